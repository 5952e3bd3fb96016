#include "core/texts/TextNumber.h"

#include <gtest/gtest.h>

// Every script's decimal digits read as the ASCII digit of their value; what is not a
// decimal digit (a superscript, a Roman numeral, the Arabic decimal separator, a letter)
// stays as it is, so that a text that is no number stays no number.
TEST(TextNumber, AsciiDigitsReadsTheDigitsOfEveryScript) {
  const struct {
    const char16_t* typed;
    const char16_t* ascii;
  } cases[] = {
      {u"\u0661\u0662", u"12"},                      // Arabic-Indic
      {u"\u06F1\u06F2\u06F5", u"125"},               // Persian
      {u"\u09E7\u09E8", u"12"},                      // Bengali
      {u"\u0967\u0966", u"10"},                      // Devanagari (Marathi)
      {u"\uFF19\uFF18", u"98"},                      // full-width
      {u"\U0001D7D0\U0001D7D7", u"29"},              // mathematical bold, two UTF-16 units each
      {u" 7 ", u" 7 "},
      {u"\u0661\u066B\u0665", u"1\u066B5"},          // the decimal separator is no digit
      {u"x\u00B2\u216B", u"x\u00B2\u216B"},          // nor are superscripts and Roman numerals
      {u"\U0001F404\u0663", u"\U0001F404" u"3"},     // a character of two units stays whole
      {u"", u""},
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    EXPECT_EQ(AsciiDigits(typed), QString::fromUtf16(c.ascii)) << typed.toStdString();
  }
}

// A digits field reads "1905" in the digits of every script the validator lets through
// (every character of the category Nd), blanks at its ends, and 0 when it is empty.
TEST(TextNumber, DigitsFieldNumberReadsEveryScriptsDigits) {
  int scripts = 0;
  for (char32_t zero = 0x30; zero <= 0x10FFFF; ++zero) {
    if (QChar::category(zero) != QChar::Number_DecimalDigit || QChar::digitValue(zero) != 0) continue;
    QString typed;
    for (const int digit : {1, 9, 0, 5}) typed += QStringView(QChar::fromUcs4(zero + digit));
    ++scripts;
    EXPECT_EQ(DigitsFieldNumber(typed), 1905) << "zero U+" << std::hex << uint32_t(zero);
    EXPECT_EQ(DigitsFieldNumber(QStringLiteral(" ") + typed + QStringLiteral(" ")), 1905);
  }
  EXPECT_GT(scripts, 50);
  EXPECT_EQ(DigitsFieldNumber(u""), 0);
  EXPECT_EQ(DigitsFieldNumber(u"  "), 0);
}
