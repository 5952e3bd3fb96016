#include "core/quantities/DecimalAmount.h"

#include "core/texts/TextNumber.h"
#include "support/LanguageCases.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

TEST(DecimalAmount, ReadsAndWritesThreeDecimalsWithAPoint) {
  struct Case {
    const char* typed;
    DecimalAmountStatus status;
    const char* text;
  };
  using S = DecimalAmountStatus;
  const Case cases[] = {
      {"", S::kEmpty, ""},           {"   ", S::kEmpty, ""},          {"5", S::kNumber, "5.000"},
      {" 12.5 ", S::kNumber, "12.500"}, {"2,25", S::kUnclearMarks, ""}, {"-0", S::kNumber, "0.000"},
      {"-3.1", S::kNumber, "-3.100"}, {"0.0004", S::kNumber, "0.000"}, {"-0.0004", S::kNumber, "0.000"},
      {"-0.0006", S::kNumber, "-0.001"}, {"999999", S::kNumber, "999999.000"},
      {"1000000", S::kTooLong, ""},  {"-99999", S::kNumber, "-99999.000"}, {"-100000", S::kTooLong, ""},
      {"abc", S::kNotNumber, ""},    {"1.2.3", S::kUnclearMarks, ""},  {"1,000.5", S::kNumber, "1000.500"},
      {"-", S::kNotNumber, ""},      {"1e5", S::kNotNumber, ""},    {"5-", S::kNotNumber, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const DecimalAmount amount = ReadDecimalAmount(QString::fromUtf8(c.typed), 11, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(amount.status, c.status);
    EXPECT_EQ(amount.text, QString::fromUtf8(c.text));
    if (amount.text == QStringLiteral("0.000")) {
      EXPECT_FALSE(std::signbit(amount.value));
    }
  }
}

// The digits of every script and the Arabic decimal separator, as a user of that script
// types them, whatever the locale; a separator still counts once, and a comma that is
// not the locale's mark is no decimal.
TEST(DecimalAmount, ReadsTheDigitsAndSeparatorOfOtherScripts) {
  const struct {
    const char16_t* typed;
    DecimalAmountStatus status;
    const char* text;
  } cases[] = {
      {u"\u0661\u0662\u066B\u0665\u0660", DecimalAmountStatus::kNumber, "12.500"},   // Arabic
      {u"\u0661\u0662.\u0665", DecimalAmountStatus::kNumber, "12.500"},
      {u"-\u06F3\u066B\u06F2\u06F5", DecimalAmountStatus::kNumber, "-3.250"},          // Persian
      {u"\u0967\u0966.\u096B", DecimalAmountStatus::kNumber, "10.500"},                  // Devanagari
      {u"\u0967\u0966,\u096B", DecimalAmountStatus::kUnclearMarks, ""},
      {u"\uFF17", DecimalAmountStatus::kNumber, "7.000"},                                  // full-width
      {u"\U0001D7D0\U0001D7D7", DecimalAmountStatus::kNumber, "29.000"},                  // two units a digit
      {u"\u0661\u066B\u0662\u066B\u0663", DecimalAmountStatus::kUnclearMarks, ""},
      {u"\u0661\u066B\u0662,\u0663", DecimalAmountStatus::kUnclearMarks, ""},
      {u"\u066B", DecimalAmountStatus::kNotNumber, ""},
      {u"\u00B2", DecimalAmountStatus::kNotNumber, ""},                                    // no decimal digit
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    SCOPED_TRACE(typed.toStdString());
    const DecimalAmount amount = ReadDecimalAmount(typed, 11, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(amount.status, c.status);
    EXPECT_EQ(amount.text, QString::fromLatin1(c.text));
  }
}

TEST(DecimalAmount, GermanLocaleReadsItsMarksAndStoresAPoint) {
  const QLocale before;
  const ScopedRegionLanguage german("de_DE");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed; the text must not follow it
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("5"), 11).text, QStringLiteral("5.000"));
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("5,5"), 11).text, QStringLiteral("5.500"));
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("1.234"), 11).text, QStringLiteral("1234.000"));
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("1.234,5"), 11).text, QStringLiteral("1234.500"));
  EXPECT_EQ(ReadDecimalAmount(QStringLiteral("1.5"), 11).status, DecimalAmountStatus::kUnclearMarks);
  EXPECT_EQ(AmountFieldText(u"1234.500"), QStringLiteral("1234,500"));
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(before);
}

namespace {

// Stored amounts as the program writes them, and as other programs and older versions
// left them (fewer or more decimals, no whole part, leading zeros).
constexpr const char16_t* kStoredAmounts[] = {u"1234.500", u"1234567.250", u"7.000",  u"-42.125", u"0.000",
                                              u"-0.500",   u"999999.000",  u"12.5",   u"3",       u"0.0004",
                                              u".75",      u"-99999.000",  u"007.10", u"2."};

}  // namespace

// In every locale: what a field shows for a stored amount reads back as that amount, and
// while untouched as the stored text itself; a number as the locale writes it (its
// digits, decimal and group marks, its groups) is read as that number; the locale's group
// mark where no group stands, a point or comma that is not one of its marks, and the
// stored form where "." is not the decimal mark are never read as another number.
TEST(DecimalAmount, EveryLocaleShowsAndReadsItsOwnMarksAndRefusesTheUnclear) {
  const auto read = [](const QString& text, const QLocale& locale) { return ReadDecimalAmount(text, 20, locale); };
  const QList<QLocale> locales = EveryLocale();
  ASSERT_FALSE(locales.isEmpty());
  for (const QLocale& locale : locales) {
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    SCOPED_TRACE(testing::Message() << locale.name().toStdString() << " decimal '" << decimal.toStdString()
                                    << "' group '" << group.toStdString() << "'");
    for (const char16_t* stored : kStoredAmounts) {
      const QString storedText = QString::fromUtf16(stored);
      const QString shown = AmountFieldText(storedText, locale);
      SCOPED_TRACE(storedText.toStdString() + " shown " + shown.toStdString());
      const DecimalAmount again = read(shown, locale);
      ASSERT_EQ(again.status, DecimalAmountStatus::kNumber);
      EXPECT_EQ(again.text, QString::number(storedText.toDouble() == 0 ? 0.0 : storedText.toDouble(), 'f', 3));
      EXPECT_EQ(ReadAmountField(shown, storedText, 11, locale).text, storedText);
      EXPECT_EQ(ReadAmountField(QStringLiteral(" ") + shown + QStringLiteral(" "), storedText, 11, locale).text,
                storedText);
    }
    EXPECT_EQ(ReadAmountField(QString(), u"", 11, locale).status, DecimalAmountStatus::kEmpty);
    EXPECT_EQ(ReadAmountField(AmountFieldText(u"5.000", locale), u"5.000", 11, locale).value, 5.0);
    for (const auto& [value, decimals, stored] : {std::tuple{1234.5, 1, "1234.500"},
                                                  std::tuple{1234567.25, 2, "1234567.250"},
                                                  std::tuple{7.0, 0, "7.000"},
                                                  std::tuple{-42.125, 3, "-42.125"}}) {
      const QString written = locale.toString(value, 'f', decimals);
      EXPECT_EQ(read(written, locale).text, QString::fromLatin1(stored)) << written.toStdString();
    }
    EXPECT_EQ(read(QStringLiteral("1") + decimal + QStringLiteral("5"), locale).text, QStringLiteral("1.500"));
    EXPECT_EQ(read(QStringLiteral("1234") + decimal + QStringLiteral("5"), locale).text, QStringLiteral("1234.500"));
    const bool ownScriptMarks = !QStringList{u"."_s, u","_s}.contains(decimal) && !QStringList{u"."_s, u","_s}.contains(group);
    if (decimal != QStringLiteral(".") && !ownScriptMarks) {
      // Refused, or the number the locale writes so ("1234.500" is 1234500 in Spain).
      EXPECT_NE(read(QStringLiteral("1234.500"), locale).text, QStringLiteral("1234.500"))
          << "the stored form is no amount typed here";
    }
    ASSERT_NE(group, decimal);
    const DecimalAmount outOfPlace = read(QStringLiteral("1") + group + QStringLiteral("5"), locale);
    const DecimalAmount grouped = read(QStringLiteral("1") + group + QStringLiteral("234"), locale);
    EXPECT_EQ(outOfPlace.status, DecimalAmountStatus::kUnclearMarks);
    EXPECT_EQ(grouped.text, QStringLiteral("1234.000"));
    const QString millions = QStringLiteral("1") + group + QStringLiteral("234") + group + QStringLiteral("567");
    if (AsciiDigits(locale.toString(1234567)) == millions) {
      EXPECT_EQ(read(millions + decimal + QStringLiteral("5"), locale).text, QStringLiteral("1234567.500"));
    }
    EXPECT_EQ(read(QStringLiteral("12") + group + QStringLiteral("34") + decimal + QStringLiteral("5"), locale).status,
              DecimalAmountStatus::kUnclearMarks);
    // A point, a comma or an apostrophe that is neither of the locale's marks; where the
    // locale's marks are of its own script, a point is the decimal point.
    if (ownScriptMarks) {
      EXPECT_EQ(read(u"1.5"_s, locale).text, u"1.500"_s);
      EXPECT_EQ(read(u"1.234"_s, locale).text, u"1.234"_s);
    }
    for (const QString& mark : {QStringLiteral("."), QStringLiteral(","), QStringLiteral("'")}) {
      if (mark == decimal || mark == group || (ownScriptMarks && mark == u"."_s)) continue;
      for (const QString& typed : {QStringLiteral("1") + mark + QStringLiteral("5"),
                                   QStringLiteral("1") + mark + QStringLiteral("234")}) {
        EXPECT_EQ(read(typed, locale).status, DecimalAmountStatus::kUnclearMarks) << typed.toStdString();
      }
    }
  }
}

// In every locale, with its group mark, a blank and a no-break space between the groups:
// a grouped text is the number its digits make or refused, never another number; one
// whose first group is "0" (no region writes 500 as "0,500") is always refused.
TEST(DecimalAmount, AGroupedNumberIsItsDigitsOrRefusedNeverAnotherNumber) {
  const struct {
    const char16_t* typed;  // "g" stands for the mark
    double value;            // NaN: always refused
  } cases[] = {
      {u"0g500", NAN}, {u"-0g750", NAN}, {u"0g500g000", NAN}, {u"00g500", NAN}, {u"0g5", NAN},
      {u"1g234", 1234}, {u"12g345g678", 12345678}, {u"-1g234", -1234},
  };
  for (const QLocale& locale : EveryLocale()) {
    for (const QString& mark : {locale.groupSeparator(), u" "_s, u"\u00A0"_s}) {
      for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed).replace(u'g', mark);
        SCOPED_TRACE(testing::Message() << locale.name().toStdString() << " '" << typed.toStdString() << "'");
        const DecimalAmount amount = ReadDecimalAmount(typed, 20, locale);
        if (std::isnan(c.value) || amount.status != DecimalAmountStatus::kNumber) {
          EXPECT_EQ(amount.status, DecimalAmountStatus::kUnclearMarks);
          EXPECT_TRUE(amount.text.isEmpty());
        } else {
          EXPECT_EQ(amount.value, c.value);
        }
      }
    }
  }
}

// A list ordered by a column of stored amounts orders them by number, whatever the
// texts: shorter and longer decimals, signs, leading zeros; texts that are no number
// come first and equal each other.
TEST(DecimalAmount, StoredAmountsOrderByNumber) {
  const std::vector<std::vector<const char16_t*>> ascending = {
      {u"", u"abc", u"1.2.3", u"-", u"."},
      {u"-99999.000"},
      {u"-42.125"},
      {u"-0.500"},
      {u"0.000", u"0", u"-0.000", u"-0"},
      {u"0.0004"},
      {u".75"},
      {u"2.", u"2.000"},
      {u"3"},
      {u"007.10", u"7.1"},
      {u"7.125"},
      {u"9.5"},
      {u"10"},
      {u"12.5"},
      {u"1234.500"},
      {u"999999.000"},
  };
  for (size_t i = 0; i < ascending.size(); ++i) {
    for (const char16_t* a : ascending[i]) {
      for (const char16_t* same : ascending[i]) EXPECT_EQ(StoredAmountOrder(a), StoredAmountOrder(same));
      for (size_t j = i + 1; j < ascending.size(); ++j)
        for (const char16_t* b : ascending[j])
          EXPECT_LT(StoredAmountOrder(a), StoredAmountOrder(b))
              << QString::fromUtf16(a).toStdString() << " < " << QString::fromUtf16(b).toStdString();
    }
  }
}

// A digits field shows a whole number in every region's own digits, as the amount
// fields do, and reads it back as that number; a negative one another program stored
// keeps its sign.
TEST(DecimalAmount, DigitsFieldsShowTheRegionsDigitsAndReadThemBack) {
  const QList<QLocale> locales = EveryLocale();
  ASSERT_FALSE(locales.isEmpty());
  for (const QLocale& locale : locales) {
    const ScopedRegionLanguage region(locale);
    SCOPED_TRACE(locale.name().toStdString());
    for (const long long number : {0LL, 7LL, 12LL, 305LL, 9999LL, 65535LL, 2147483647LL}) {
      const QString shown = DigitsFieldText(number);
      EXPECT_EQ(shown, AmountFieldText(QString::number(number), locale));
      EXPECT_EQ(DigitsFieldNumber(shown), number);
    }
    EXPECT_EQ(DigitsFieldText(-3), u'-' + AmountFieldText(u"3", locale));
    EXPECT_EQ(DigitsFieldNumber(DigitsFieldText(-3)), -3);
  }
}

TEST(DecimalAmount, TheRefusalSaysHowToType) {
  EXPECT_EQ(UnclearAmountMessage(QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("Error: Type the amount with '.' as its decimal mark and no other marks, as in 1234.5"));
  EXPECT_EQ(UnclearAmountMessage(QLocale(QLocale::German, QLocale::Germany)),
            QStringLiteral("Error: Type the amount with ',' as its decimal mark and no other marks, as in 1234,5"));
}
