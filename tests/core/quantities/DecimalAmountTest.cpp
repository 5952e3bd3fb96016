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

TEST(DecimalAmount, GermanLocaleStillWritesAPoint) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed; the text must not follow it
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("5"), 11).text, QStringLiteral("5.000"));
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("5,5"), 11).text, QStringLiteral("5.500"));
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(before);
}
