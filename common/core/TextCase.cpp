/*
 * Upper-cases text one code point at a time and compares strings by their mapped forms.
 */
#include "core/TextCase.h"

QString SimpleUpperCase(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A surrogate pair is joined before mapping, since its halves have no case; an unpaired half
    // passes through below unchanged.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, text.at(i + 1)));
      result.append(QChar::highSurrogate(upper));
      result.append(QChar::lowSurrogate(upper));
      ++i;
    } else {
      result.append(c.toUpper());
    }
  }
  return result;
}

bool EqualsIgnoringCase(const QString& a, const QString& b) {
  return SimpleUpperCase(a) == SimpleUpperCase(b);
}
