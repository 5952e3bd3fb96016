/*
 * Reads whole numbers from text without a locale: DigitsFieldNumber turns the digits of other
 * scripts into ASCII with AsciiDigits and passes the result to LeadingInteger, which counts ASCII
 * digits only.
 */
#include "core/texts/TextNumber.h"

#include <algorithm>

long long LeadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Tested before multiplying: at most 2^40 goes on, so the result stays near 1.1e13 and cannot
    // overflow; further digits are dropped.
    if (value > (1LL << 40)) break;
    value = value * 10 + (text[i].unicode() - u'0');
  }
  return negative ? -value : value;
}

long long DigitsFieldNumber(QStringView text) {
  return LeadingInteger(AsciiDigits(text));
}

bool IsDigitText(QStringView text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString AsciiDigits(QStringView text) {
  QString ascii;
  ascii.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t code = text[i].unicode();
    // Digits outside the BMP take two units and become one; a lone surrogate is copied as it is.
    const bool pair = QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (pair) code = QChar::surrogateToUcs4(text[i], text[i + 1]);
    if (QChar::isDigit(code)) {
      ascii += QChar(u'0' + QChar::digitValue(code));
    } else {
      ascii += text[i];
      if (pair) ascii += text[i + 1];
    }
    if (pair) ++i;
  }
  return ascii;
}
