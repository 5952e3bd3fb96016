/*
 * Checks the validator for digit fields together with the conversion that turns accepted text into
 * a number. The first test walks the Unicode code points, passing doubled digits through the
 * validator and then through AsciiDigits, so what may be typed can also be read back; the second
 * checks the length limit.
 */
#include "ui/editors/DigitsValidator.h"

#include "core/texts/TextNumber.h"

#include <QValidator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the text by value because validate() wants a modifiable QString; the cursor is put at the
// end, as after typing.
QValidator::State Validate(const QValidator& validator, QString text) {
  int position = int(text.size());
  return validator.validate(text, position);
}

}  // namespace

// Every decimal digit Unicode knows is taken and reads as its value; what is no decimal
// digit (a separator, a sign, a letter, a superscript) is refused.
TEST(DigitsValidator, TakesTheDigitsOfEveryScriptAndNothingElse) {
  const auto validator = std::unique_ptr<QValidator>(NewDigitsValidator(nullptr));
  int digits = 0;
  for (char32_t code = 1; code <= 0x10FFFF; ++code) {
    if (!QChar::isDigit(code)) continue;
    ++digits;
    // Above U+FFFF one digit takes two UTF-16 units, so it is built from UCS-4 rather than from a
    // single QChar.
    const QString digit = QString::fromUcs4(&code, 1);
    ASSERT_EQ(Validate(*validator, digit + digit), QValidator::Acceptable) << std::hex << uint32_t(code);
    // A doubled digit d reads as 11 * d: two sevens give 77.
    ASSERT_EQ(AsciiDigits(digit + digit).toUInt(), uint(QChar::digitValue(code) * 11)) << std::hex << uint32_t(code);
  }
  EXPECT_GT(digits, 600) << "the digits of some sixty scripts";
  for (const char16_t* refused : {u"1.5", u"1,5", u"\u0661\u066B\u0665", u"-1", u"+1", u"1 2", u"a", u"\u00B2", u"\u216B"})
    EXPECT_EQ(Validate(*validator, QString::fromUtf16(refused)), QValidator::Invalid) << QString::fromUtf16(refused).toStdString();
  EXPECT_EQ(Validate(*validator, QString()), QValidator::Acceptable);
}

TEST(DigitsValidator, TakesAtMostItsNumberOfDigits) {
  const auto validator = std::unique_ptr<QValidator>(NewDigitsValidator(nullptr, 2));
  EXPECT_EQ(Validate(*validator, QString::fromUtf16(u"\u0661\u0662")), QValidator::Acceptable);
  EXPECT_EQ(Validate(*validator, QString::fromUtf16(u"\u0661\u0662\u0663")), QValidator::Invalid);
}
