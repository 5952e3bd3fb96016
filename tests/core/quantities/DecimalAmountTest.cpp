#include "core/quantities/DecimalAmount.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

TEST(DecimalAmount, ReadsAndWritesThreeDecimalsWithAPoint) {
  struct Case {
    const char* typed;
    DecimalAmountStatus status;
    const char* text;
  };
  using S = DecimalAmountStatus;
  const Case cases[] = {
      {"", S::kEmpty, ""},           {"   ", S::kEmpty, ""},          {"5", S::kNumber, "5.000"},
      {" 12.5 ", S::kNumber, "12.500"}, {"2,25", S::kNumber, "2.250"}, {"-0", S::kNumber, "0.000"},
      {"-3.1", S::kNumber, "-3.100"}, {"0.0004", S::kNumber, "0.000"}, {"-0.0004", S::kNumber, "0.000"},
      {"-0.0006", S::kNumber, "-0.001"}, {"999999", S::kNumber, "999999.000"},
      {"1000000", S::kTooLong, ""},  {"-99999", S::kNumber, "-99999.000"}, {"-100000", S::kTooLong, ""},
      {"abc", S::kNotNumber, ""},    {"1.2.3", S::kNotNumber, ""},  {"1,000.5", S::kNotNumber, ""},
      {"-", S::kNotNumber, ""},      {"1e5", S::kNotNumber, ""},    {"5-", S::kNotNumber, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const DecimalAmount amount = ReadDecimalAmount(QString::fromUtf8(c.typed), 11);
    EXPECT_EQ(amount.status, c.status);
    EXPECT_EQ(amount.text, QString::fromUtf8(c.text));
    if (amount.text == QStringLiteral("0.000")) {
      EXPECT_FALSE(std::signbit(amount.value));
    }
  }
}

// The digits of every script and the Arabic decimal separator, as a user of that script
// types them, whatever the locale; a separator still counts once.
TEST(DecimalAmount, ReadsTheDigitsAndSeparatorOfOtherScripts) {
  const struct {
    const char16_t* typed;
    DecimalAmountStatus status;
    const char* text;
  } cases[] = {
      {u"\u0661\u0662\u066B\u0665\u0660", DecimalAmountStatus::kNumber, "12.500"},   // Arabic
      {u"\u0661\u0662.\u0665", DecimalAmountStatus::kNumber, "12.500"},
      {u"-\u06F3\u066B\u06F2\u06F5", DecimalAmountStatus::kNumber, "-3.250"},          // Persian
      {u"\u0967\u0966,\u096B", DecimalAmountStatus::kNumber, "10.500"},                  // Devanagari
      {u"\uFF17", DecimalAmountStatus::kNumber, "7.000"},                                  // full-width
      {u"\U0001D7D0\U0001D7D7", DecimalAmountStatus::kNumber, "29.000"},                  // two units a digit
      {u"\u0661\u066B\u0662\u066B\u0663", DecimalAmountStatus::kNotNumber, ""},
      {u"\u0661\u066B\u0662,\u0663", DecimalAmountStatus::kNotNumber, ""},
      {u"\u066B", DecimalAmountStatus::kNotNumber, ""},
      {u"\u00B2", DecimalAmountStatus::kNotNumber, ""},                                    // no decimal digit
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    SCOPED_TRACE(typed.toStdString());
    const DecimalAmount amount = ReadDecimalAmount(typed, 11);
    EXPECT_EQ(amount.status, c.status);
    EXPECT_EQ(amount.text, QString::fromLatin1(c.text));
  }
}

TEST(DecimalAmount, GermanLocaleStillWritesAPoint) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed; the text must not follow it
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("5"), 11).text, QStringLiteral("5.000"));
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("5,5"), 11).text, QStringLiteral("5.500"));
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(before);
}
