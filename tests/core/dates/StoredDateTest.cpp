#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "support/LanguageCases.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr uint32_t kUs = 1033;
constexpr uint32_t kUk = 2057;
constexpr uint32_t kFrance = 1036;
constexpr uint32_t kGermany = 1031;
constexpr uint32_t kRussia = 1049;

void UseLocale(uint32_t lcid) { SetRegionalState(RegionalStateForLocale(lcid)); }

void FixToday(int year, int month, int day) { SetClockForTests(QDateTime(QDate(year, month, day), QTime(12, 0))); }

class StoredDates : public testing::Test {
 protected:
  void SetUp() override { FixToday(2024, 6, 1); }
  void TearDown() override { SetRegionalState(RegionalState{}); }
};

struct ParseCase {
  uint32_t locale;
  const char16_t* typed;
  const char16_t* stored;
  int plainDate;
};

TEST_F(StoredDates, ParsesTypedDatesInEachLocale) {
  const ParseCase cases[] = {
      {kUs, u"", u"", 0},
      {kUs, u"    ", u"", 0},
      {kUs, u"dead", u"B", 0},
      {kUs, u"Dead ", u"B", 0},
      {kUs, u"UNKNOWN", u"A", 0},
      {kUs, u"1995", u"a19950000", 1},
      {kUs, u"ABT 1995", u"b19950000", 0},
      {kUs, u"abt. 1995", u"b19950000", 0},
      {kUs, u"15 Mar 2010", u"a20100315", 1},
      {kUs, u"Mar 2010", u"a20100300", 1},
      {kUs, u"15 march 2010", u"a20100315", 1},
      {kUs, u"Spring 2001", u"i20010321", 0},
      {kUs, u"winter 1999", u"l19991221", 0},
      {kUs, u"Spring of 2001", u"0Spring of 2001", 0},
      {kUs, u"BET 1995 AND 2000", u"e1995000020000000", 0},
      {kUs, u"BET 1 Mar 2000 - 5 Apr 2001", u"e2000030120010405", 0},
      {kUs, u"Either 1995 or 2000", u"h1995000020000000", 0},
      {kUs, u"ABT 1995 OR 2000", u"0ABT 1995 OR 2000", 0},
      {kUs, u"1995 AND 2000", u"01995 AND 2000", 0},
      {kUs, u"ABT ", u"0ABT", 0},
      {kUs, u"ABT xyz", u"0ABT xyz", 0},
      {kUs, u"Mar. 2010", u"a20100300", 1},
      {kUs, u"15-Mar-2010", u"015-Mar-2010", 0},
      {kUs, u"03/15/10", u"a20100315", 1},
      {kUs, u"7/4/24", u"a20240704", 1},
      {kUs, u"7/4/25", u"a19250704", 1},
      {kUs, u"BET 1/2/2000 - 3/4/2001", u"e2000010220010304", 0},
      {kUs, u"CAL 2/3/2000", u"g20000203", 0},
      {kUs, u"a very long word: abcdefghijklmnopqrstuvwxyz", u"0a very long word: abcdefghijklmnopqrstuvwxyz", 0},
      // A number too large for the year's four digits is kept as typed.
      {kUs, u"1 Mar 123456", u"01 Mar 123456", 0},
      // Days the calendar does not have are no dates, so nothing takes them as exact.
      {kUs, u"2/29/2023", u"02/29/2023", 0},
      {kUs, u"2/30/2024", u"02/30/2024", 0},
      {kUs, u"4/31/2024", u"04/31/2024", 0},
      {kUs, u"30 Feb 2024", u"030 Feb 2024", 0},
      {kUs, u"BET 1/2/2000 - 13/4/2001", u"0BET 1/2/2000 - 13/4/2001", 0},
      {kUs, u"2/29/2024", u"a20240229", 1},
      {kUs, u"29 Feb", u"a00000229", 1},
      {kUk, u"15/03/10", u"a20100315", 1},
      {kUk, u"03/15/2010", u"003/15/2010", 0},
      {kUk, u"15.03.2010", u"a20100315", 1},
      {kUk, u"15 Mar 2010", u"a20100315", 1},
      {kFrance, u"15/03/10", u"a20100315", 1},
      {kFrance, u"15 mars 2010", u"a20100315", 1},
      {kFrance, u"15 MARS 2010", u"a20100315", 1},
      {kFrance, u"15 March 2010", u"a20100315", 1},
      {kFrance, u"3 fevr 2011", u"a20110203", 1},
      {kFrance, u"1 janv 2010", u"a20100101", 1},
      {kFrance, u"BET 1 mars 2000 - 5 avr 2001", u"e2000030120010405", 0},
      // An abbreviated name's period is part of the name, typed or left out, in any case;
      // a period after a name that has none still splits the words.
      {kFrance, u"15 janv. 2026", u"a20260115", 1},
      {kFrance, u"Bef 15 JANV. 2026", u"c20260115", 0},
      {kGermany, u"15 Dez. 2026", u"a20261215", 1},
      {kGermany, u"15 dez 2026", u"a20261215", 1},
      {kGermany, u"Dez.2026", u"a20261200", 1},
      {kGermany, u"15 Dez.. 2026", u"015 Dez.. 2026", 0},
      {kGermany, u"15.12.2026", u"a20261215", 1},
      // Standalone forms, where the locale has other names within a date.
      {kGermany, u"1 Mär 2026", u"a20260301", 1},
      {kRussia, u"1 март 2026", u"a20260301", 1},
      {kRussia, u"1 мая 2026", u"a20260501", 1},
      {kRussia, u"май 2026", u"a20260500", 1},
      // Partial dates in numbers as they are shown: "00" for a part not known, no year.
      {kUs, u"02/29", u"a00000229", 1},
      {kUs, u"02/00/2024", u"a20240200", 1},
      {kUs, u"00/00/2024", u"a20240000", 1},
      {kUs, u"01/01/0024", u"a00240101", 1},
      {kUs, u"BET 02/29 AND 03/01", u"e0000022900000301", 0},
      {kUs, u"2/29", u"02/29", 0},
      {kUs, u"02-29", u"002-29", 0},
      {kUs, u"00/00", u"000/00", 0},
      {kUs, u"02/29x", u"002/29x", 0},
      {kUk, u"29/02", u"a00000229", 1},
      {kGermany, u"00.12.2026", u"a20261200", 1},
      // A year of four digits is the year, never a day or a two-digit year.
      {kUs, u"0024", u"a00240000", 1},
      {kUs, u"ABT 0024", u"b00240000", 0},
      {kUs, u"24", u"a00000024", 1},
      // Digits of other scripts are the digits they stand for.
      {kUs, u"\u0661\u0665 Mar \u0662\u0660\u0662\u0666", u"a20260315", 1},
      {kUs, u"\u06F0\u06F3/\u06F1\u06F5/\u06F2\u06F0\u06F1\u06F0", u"a20100315", 1},
  };
  for (const ParseCase& c : cases) {
    UseLocale(c.locale);
    char16_t stored[256] = {u'x'};
    int plain = -1;
    EXPECT_EQ(ParseDateText(c.typed, stored, 256, &plain), 1);
    EXPECT_EQ(QString::fromUtf16(stored), QString::fromUtf16(c.stored))
        << c.locale << " " << QString::fromUtf16(c.typed).toStdString();
    EXPECT_EQ(plain, c.plainDate) << QString::fromUtf16(c.typed).toStdString();
  }
}

TEST_F(StoredDates, TwoDigitYearsFollowTheCurrentYear) {
  UseLocale(kUk);
  const struct {
    int year;
    const char16_t* stored;
  } cases[] = {{2009, u"a19100315"}, {2010, u"a20100315"}, {2099, u"a20100315"}, {2110, u"a21100315"}};
  for (const auto& c : cases) {
    FixToday(c.year, 12, 31);
    EXPECT_EQ(ParseDateText(QStringLiteral("15/03/10")), QString::fromUtf16(c.stored)) << c.year;
  }
}

TEST_F(StoredDates, FreeTextIsCutToTheCapacityButNeverDropped) {
  UseLocale(kUs);
  char16_t stored[8];
  ParseDateText(u"sometime last spring", stored, 8, nullptr);
  EXPECT_EQ(QString::fromUtf16(stored), QStringLiteral("0someti"));
}

struct FormatCase {
  uint32_t locale;
  const char16_t* stored;
  uint32_t flags;
  const char16_t* shown;
};

TEST_F(StoredDates, FormatsStoredDatesInEachLocale) {
  const FormatCase cases[] = {
      {kUs, u"", 0, u""},
      {kUs, u"b19950000", kDateLongWords, u"About 1995"},
      {kUs, u"b19950000", 0, u"Abt 1995"},
      {kUs, u"b19950000", kDateLongWords | kDateNumeric, u"About 00/00/1995"},
      {kUs, u"a20100315", 0, u"15 Mar 2010"},
      {kUs, u"a20100315", kDateNumeric, u"03/15/2010"},
      {kUs, u"a20100300", 0, u"Mar 2010"},
      {kUs, u"a00000315", 0, u"15 Mar"},
      {kUs, u"c20100315", 0, u"Bef 15 Mar 2010"},
      {kUs, u"e1995000020000000", 0, u"Bet 1995 and 2000"},
      {kUs, u"e1995000020000000", kDateLongWords, u"Between 1995 and 2000"},
      {kUs, u"e19950000", 0, u"Bet 1995 and "},
      {kUs, u"h2000030120010405", 0, u"Either 1 Mar 2000 or 5 Apr 2001"},
      {kUs, u"a2010031520100320", 0, u"15 Mar 2010-20 Mar 2010"},
      {kUs, u"b", kDateLongWords, u"About "},
      {kUs, u"i20010321", 0, u"Spring 2001"},
      {kUs, u"A", 0, u"Unknown"},
      {kUs, u"B", kDateLongWords, u"Dead"},
      {kUs, u"0sometime in May", 0, u"sometime in May"},
      {kUs, u"a20100315", kDateNeverYear, u"15 Mar"},
      {kUs, u"a20100315", kDateYearAfter360Days, u"15 Mar 2010"},
      {kUs, u"a20240515", kDateYearAfter360Days, u"15 May"},
      {kUs, u"a20240415", kDateYearAfter30Days | kDateNeverYear, u"15 Apr 2024"},
      {kUk, u"a20100315", kDateNumeric, u"15/03/2010"},
      {kUk, u"b19950000", kDateLongWords | kDateNumeric, u"About 00/00/1995"},
      {kUk, u"a00000315", kDateNumeric, u"15/03"},
      {kFrance, u"a20100315", 0, u"15 mars 2010"},
      {kFrance, u"a20100115", 0, u"15 janv. 2010"},
      {kFrance, u"a20100315", kDateNumeric, u"15/03/2010"},
  };
  for (const FormatCase& c : cases) {
    UseLocale(c.locale);
    char16_t shown[256];
    EXPECT_EQ(FormatStoredDate(c.stored, shown, 256, c.flags), 1);
    EXPECT_EQ(QString::fromUtf16(shown), QString::fromUtf16(c.shown))
        << c.locale << " " << QString::fromUtf16(c.stored).toStdString() << " " << c.flags;
  }
}

// The user's own locale, as a user whose system is set to it has it.
class StoredDatesInUserLocales : public StoredDates {
 protected:
  void TearDown() override {
    QLocale::setDefault(before_);
    StoredDates::TearDown();
  }
  static void UseUserLocale(const QLocale& locale) {
    QLocale::setDefault(locale);
    SetRegionalState(RegionalStateForLocale(0));
  }
  static QStringList ShownDates() {
    QStringList stored;
    for (int month = 1; month <= 12; ++month) {
      const int day = 2 * month + 5;
      const QString monthDay = QStringLiteral("%1%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
      const QString monthOnly = monthDay.left(2) + u"00"_s;
      stored << u"a2026"_s + monthDay << u"b2026"_s + monthOnly << u"c0000"_s + monthDay << u"d2039"_s + monthDay
             << u"e2026"_s + monthDay + u"2027"_s + monthOnly << u"a0024"_s + monthDay << u"a0000"_s + monthOnly;
    }
    stored << u"a20240000"_s << u"a00240000"_s << u"b00050000"_s << u"a00000229"_s << u"e1995000020000000"_s
           << u"e19950000"_s << u"e00000301"_s << u"d99991231"_s << u"c21000700"_s << u"a00990101"_s;
    return stored;
  }
  const QLocale before_;
};

// The same text with its ASCII digits in the digits of the locale, as its user types them.
QString InLocaleDigits(const QString& text, const QLocale& locale) {
  const QList<uint> zero = locale.zeroDigit().toUcs4();
  if (zero.size() != 1 || zero[0] == u'0') return text;
  QString local;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      const char32_t digit = zero[0] + uint(c.digitValue());
      local += QString::fromUcs4(&digit, 1);
    } else {
      local += c;
    }
  }
  return local;
}

// What the program shows of a stored date, in words or in numbers, must be read back as
// that same date in every locale the user may have, or editing a record would turn its
// date into free text (or, worse, into another date).
TEST_F(StoredDatesInUserLocales, EveryShownDateReadsBackAsItsStoredDate) {
  const QList<QLocale> locales = EveryLocale();
  ASSERT_GT(locales.size(), 500);
  const uint32_t flagSets[] = {0, kDateLongWords, kDateNumeric, kDateLongWords | kDateNumeric};
  const QStringList shownDates = ShownDates();
  int failures = 0;
  for (const QLocale& locale : locales) {
    UseUserLocale(locale);
    for (const QString& stored : shownDates) {
      for (const uint32_t flags : flagSets) {
        const QString shown = FormatStoredDate(stored, flags);
        QStringList forms{shown};
        if (const QString localDigits = InLocaleDigits(shown, locale); localDigits != shown) forms << localDigits;
        for (const QString& form : forms) {
          const QString read = ParseDateText(form);
          if (read == stored) continue;
          ADD_FAILURE() << locale.bcp47Name().toStdString() << " (" << locale.name().toStdString() << ") \""
                        << form.toStdString() << "\" flags " << flags << " reads back as " << read.toStdString()
                        << ", stored " << stored.toStdString();
          if (++failures == 40) return;  // enough to see the fault
        }
      }
    }
  }
}

// A test's switch of the region's language (ScopedRegionLanguage) from a region whose
// month names were read already: every date it shows in words reads back, so an editor
// takes back the date it shows ("5 März 2024" was refused, read with the English names).
TEST_F(StoredDatesInUserLocales, ASwitchOfTheRegionsLanguageReadsTheMonthNamesItShows) {
  UseLocale(kUs);
  ASSERT_EQ(MatchMonthName(u"March"), 3);
  const QList<QLocale> locales = EveryLocale();
  const QStringList shownDates = ShownDates();
  int failures = 0;
  for (const QLocale& locale : locales) {
    const ScopedRegionLanguage region(locale);
    for (const QString& stored : shownDates) {
      for (const uint32_t flags : {0u, uint32_t{kDateLongWords}}) {
        const QString shown = FormatStoredDate(stored, flags);
        const QString read = ParseDateText(shown);
        if (read == stored) continue;
        ADD_FAILURE() << locale.name().toStdString() << " \"" << shown.toStdString() << "\" reads back as "
                      << read.toStdString() << ", stored " << stored.toStdString();
        if (++failures == 40) return;  // enough to see the fault
      }
    }
  }
}

// Typed forms the program does not show itself are read as their month too.
TEST_F(StoredDatesInUserLocales, MonthNamesAreReadAsTheLocaleWritesThem) {
  const struct {
    const char* locale;
    const char16_t* typed;
    const char16_t* stored;
  } cases[] = {
      // The locale's own name before the English one: "may" is November in Basaa.
      {"bas_CM", u"15 may 2026", u"a20261115"},
      {"bas_CM", u"15 May 2026", u"a20261115"},
      {"bas_CM", u"15 June 2026", u"a20260615"},
      // With or without a final period, whether the name has one or not.
      {"de_DE", u"15 Mär. 2024", u"a20240315"},
      {"de_DE", u"15 Mär 2024", u"a20240315"},
      {"de_DE", u"15 März 2024", u"a20240315"},
      {"de_DE", u"Mär.2024", u"a20240300"},
      {"de_DE", u"15 Mär.. 2024", u"015 Mär.. 2024"},
      // Articles, blanks and inner periods belong to the name; the bare name is read too.
      {"ca_ES", u"15 de gen. 2026", u"a20260115"},
      {"ca_ES", u"15 DE GEN 2026", u"a20260115"},
      {"ca_ES", u"15 gen. 2026", u"a20260115"},
      {"ca_ES", u"1 d’abr. 2026", u"a20260401"},
      {"ca_ES", u"Bet 1 de febr. 2026 and 15 de març 2026", u"e2026020120260315"},
      {"ca_ES", u"15 January 2026", u"a20260115"},
      {"vi_VN", u"15 thg 1 2026", u"a20260115"},
      {"vi_VN", u"15 thg 10 2026", u"a20261015"},
      {"vi_VN", u"thg 12 2026", u"a20261200"},
      {"vi_VN", u"15 thg 13 2026", u"015 thg 13 2026"},
      {"mn_MN", u"15 10-р сар 2026", u"a20261015"},
      {"th_TH", u"28 ก.พ. 2026", u"a20260228"},
      {"th_TH", u"28 ก.พ 2026", u"a20260228"},
      {"th_TH", u"Abt ธ.ค. 2026", u"b20261200"},
      {"ar_IQ", u"15 تشرين الأول 2026", u"a20261015"},
      {"ar_IQ", u"15 تشرين الثاني 2026", u"a20261115"},
      {"ar_IQ", u"١٥ كانون الثاني ٢٠٢٦", u"a20260115"},
      {"lkt_US", u"15 Ištáwičhayazaŋ Wí 2026", u"a20260315"},
      // Months written in digits: a lone number that names a month is the month.
      {"dz_BT", u"༡ ༢༠༢༦", u"a20260100"},
      {"dz_BT", u"12 ༡ 2026", u"a20260112"},
      {"dz_BT", u"12 2026", u"a20261200"},
  };
  for (const auto& c : cases) {
    UseUserLocale(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(ParseDateText(QString::fromUtf16(c.typed)), QString::fromUtf16(c.stored))
        << c.locale << " " << QString::fromUtf16(c.typed).toStdString();
  }
}

// A date written with a four-digit year, a month name and a day is that date in any
// order; the region's own forms are read with their periods, words and signs; what is
// none of them stays the text typed.
TEST_F(StoredDatesInUserLocales, DatesAreReadInTheOrdersAndFormsOfTheRegion) {
  const struct {
    const char* locale;
    const char16_t* typed;
    const char16_t* stored;
  } cases[] = {
      {"en_US", u"2026 Dec 13", u"a20261213"},
      {"sv_SE", u"2026 december 13", u"a20261213"},
      {"ak_GH", u"2026 Mumu-Ɔpɛnimba 13", u"a20261213"},
      {"en_US", u"Abt 2026 Dec 13", u"b20261213"},
      {"en_US", u"Bet 2026 Dec 13 and Jan 2027", u"e2026121320270100"},
      {"en_US", u"2026 Dec", u"a20261200"},
      {"en_US", u"2026 Dec 45", u"02026 Dec 45"},
      {"en_US", u"2026 Dec 013", u"02026 Dec 013"},
      {"en_US", u"2026 Dec 2027", u"02026 Dec 2027"},
      {"en_US", u"2026 Dec 13 14", u"02026 Dec 13 14"},
      {"en_US", u"99 Dec 13", u"099 Dec 13"},
      {"en_US", u"026 Dec 13", u"0026 Dec 13"},
      {"en_US", u"December 13, 2026", u"a20261213"},
      {"en_US", u"DEC 13 2026", u"a20261213"},
      // Turkish and Azerbaijani capitals: "I" is the capital of "ı", "İ" of "i".
      {"tr_TR", u"11 ARALIK 2026", u"a20261211"},
      {"tr_TR", u"11 ARA 2026", u"a20261211"},
      {"tr_TR", u"12 aralık 2026", u"a20261212"},
      {"tr_TR", u"1 NİSAN 2026", u"a20260401"},
      {"tr_TR", u"1 NISAN 2026", u"a20260401"},
      {"tr_TR", u"1 APRIL 2026", u"a20260401"},
      {"az_AZ", u"1 İYUN 2026", u"a20260601"},
      // The period after the day, the year's words and signs, the direction marks.
      {"de_DE", u"13. Dezember 2026", u"a20261213"},
      {"de_DE", u"13. DEZEMBER 2026", u"a20261213"},
      {"de_DE", u"Abt 13. Dezember 2026", u"b20261213"},
      {"nb_NO", u"13. desember 2026", u"a20261213"},
      {"da_DK", u"13. december 2026", u"a20261213"},
      {"fi_FI", u"13. joulukuuta 2026", u"a20261213"},
      {"cs_CZ", u"13. prosince 2026", u"a20261213"},
      {"hr_HR", u"13. prosinca 2026.", u"a20261213"},
      {"hu_HU", u"2026. december 13.", u"a20261213"},
      {"hu_HU", u"2026. december 13", u"a20261213"},
      {"lt_LT", u"2026 m. gruodžio 13 d.", u"a20261213"},
      {"ja_JP", u"2026年12月13日", u"a20261213"},
      {"ko_KR", u"2026년 12월 13일", u"a20261213"},
      {"bg_BG", u"13 декември 2026 г.", u"a20261213"},
      {"ar_EG", u"١٣‏/١٢‏/٢٠٢٦", u"a20261213"},
      {"sr_Latn_RS", u"13.12.23.", u"a20231213"},
      {"bg_BG", u"13.12.23 г.", u"a20231213"},
      // Not a day of the calendar, a year not written with its four digits, a word the
      // region's forms do not write: the text typed.
      {"de_DE", u"32. Dezember 2026", u"032. Dezember 2026"},
      {"de_DE", u"13. Dezember 26", u"013. Dezember 26"},
      {"de_DE", u"13. Dezember im Jahr 2026", u"013. Dezember im Jahr 2026"},
      {"ja_JP", u"2026年2月30日", u"02026年2月30日"},
      {"ja_JP", u"2026年13月12日", u"02026年13月12日"},
      {"hu_HU", u"2026. december 32.", u"02026. december 32."},
      {"bg_BG", u"Bet 13 декември 2026 г. and 2027", u"0Bet 13 декември 2026 г. and 2027"},
  };
  for (const auto& c : cases) {
    UseUserLocale(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(ParseDateText(QString::fromUtf16(c.typed)), QString::fromUtf16(c.stored))
        << c.locale << " " << QString::fromUtf16(c.typed).toStdString();
  }
}

// A date format of the locale without its weekday and the blanks and commas that join
// it to the date ("dddd, d MMMM yyyy", "yyyy. MMMM d., dddd", "ddddที่ d MMMM yyyy").
QString WithoutWeekday(const QString& format) {
  struct Field {
    qsizetype begin, end;
  };
  QList<Field> fields;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted || (c != u'd' && c != u'M' && c != u'y')) {
      ++i;
      continue;
    }
    const qsizetype begin = i;
    while (i < format.size() && format[i] == c) ++i;
    fields.append({begin, i});
  }
  for (qsizetype f = 0; f < fields.size(); ++f) {
    const Field weekday = fields[f];
    if (format[weekday.begin] != u'd' || weekday.end - weekday.begin < 3) continue;
    if (f == 0) return format.mid(f + 1 < fields.size() ? fields[f + 1].begin : format.size());
    if (f + 1 == fields.size()) {
      QString date = format.left(weekday.begin);
      while (date.endsWith(u' ') || date.endsWith(u',') || date.endsWith(u'\u060C')) date.chop(1);
      return date;
    }
    return format.left(weekday.begin) + format.mid(fields[f + 1].begin);
  }
  return format;
}

// Every region's own short and long dates (its weekday left out), as written and in
// capitals, are read as the date they write, or else kept as the text typed: never as
// another date. Few of them stay unread.
TEST_F(StoredDatesInUserLocales, EachRegionsOwnDatesReadAsTheirDateOrStayText) {
  FixToday(2026, 12, 31);  // the two-digit year of a short date is this century's
  const QDate dates[] = {QDate(2026, 12, 13), QDate(2026, 3, 4)};
  int forms = 0;
  int read = 0;
  QStringList unread;
  for (const QLocale& locale : EveryLocale()) {
    UseUserLocale(locale);
    for (const QDate& date : dates) {
      const QString stored = u"a"_s + date.toString(u"yyyyMMdd"_s);
      for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString written = locale.toString(date, WithoutWeekday(locale.dateFormat(type)));
        QStringList typed{written};
        if (const QString capitals = locale.toUpper(written); capitals != written) typed << capitals;
        for (const QString& text : typed) {
          ++forms;
          const QString result = ParseDateText(text);
          if (result == stored) {
            ++read;
          } else if (result.startsWith(kDateFreeText)) {
            unread << locale.name() + u" "_s + text;
          } else {
            ADD_FAILURE() << locale.name().toStdString() << " \"" << text.toStdString() << "\" is stored as "
                          << result.toStdString() << ", not " << stored.toStdString();
          }
        }
      }
    }
  }
  EXPECT_GE(read * 10, forms * 9) << read << " of " << forms << " read; not read:\n"
                                  << unread.join(u'\n').toStdString();
}

TEST_F(StoredDates, DisplayTextThatDoesNotFitIsCut) {
  UseLocale(kUs);
  char16_t shown[6];
  EXPECT_EQ(FormatStoredDate(u"b19950000", shown, 6, kDateLongWords), 0);
  EXPECT_EQ(QString::fromUtf16(shown), QStringLiteral("About"));
  EXPECT_EQ(FormatDatePart(u"20100315", shown, 6, 0), 0);
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(FormatDatePart(u"00000000", shown, 6, 0), 0);
}

TEST_F(StoredDates, SortKeysOrderQualifiersAroundTheSameDay) {
  const struct {
    const char16_t* stored;
    int latest;
    int32_t key;
  } cases[] = {
      {u"c20100315", 0, 201003150},
      {u"a20100315", 0, 201003151},
      {u"g20100315", 0, 201003152},
      {u"b20100315", 0, 201003153},
      {u"d20100315", 0, 201003155},
      {u"e2000030120010405", 0, 200003014},
      {u"e2000030120010405", 1, 200104054},
      {u"e19950000", 0, 199500004},
      {u"i20010321", 0, 200102691},
      {u"j20010621", 0, 200104611},
      {u"k20010921", 0, 200110151},
      {u"l20011221", 0, 200100771},
      {u"a00000315", 0, 999999991},
      {u"a00000315", 1, 1},
      {u"0free text", 0, kSortKeyFreeText},
      {u"A", 0, kSortKeyUnknown},
      {u"B", 0, kSortKeyDead},
      {u"Z20100315", 0, kSortKeyFreeText},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StoredDateSortKey(c.stored, c.latest), c.key) << QString::fromUtf16(c.stored).toStdString();
  EXPECT_EQ(DateTextSortKey(u"20100315"), 201003151);
  EXPECT_EQ(DateTextSortKey(u"00000315"), 999999991);
}

TEST_F(StoredDates, SortKeysReadBackAsShortTexts) {
  UseLocale(kUs);
  const struct {
    int32_t key;
    int yearOnly;
    const char16_t* text;
  } cases[] = {
      {201003151, 0, u"15 Mar 2010"}, {201003150, 0, u"Bef 15 Mar 2010"}, {199500004, 0, u"Abt 1995"},
      {201003151, 1, u"2010"},        {kSortKeyUnknown, 0, u"Unknown"},   {kSortKeyDead, 1, u"Dead"},
      {kSortKeyFreeText, 0, u""},     {999999993, 0, u"Abt"},             {999999993, 1, u""},
      {200102691, 0, u"Feb 2001"},    {200100771, 0, u"2001"},
  };
  for (const auto& c : cases) {
    char16_t text[51];
    EXPECT_EQ(FormatDateSortKey(c.key, text, 51, c.yearOnly), 1);
    EXPECT_EQ(QString::fromUtf16(text), QString::fromUtf16(c.text)) << c.key;
  }
}

TEST_F(StoredDates, ConvertsToAndFromDateTimeRecords) {
  EXPECT_EQ(IsExactStoredDate(u"a20100315"), 1);
  EXPECT_EQ(IsExactStoredDate(u"a2010031500000000"), 1);
  EXPECT_EQ(IsExactStoredDate(u"a20100300"), 0);
  EXPECT_EQ(IsExactStoredDate(u"a20230229"), 0) << "a day another program stored that the calendar has not";
  EXPECT_EQ(IsExactStoredDate(u"a2010031520100320"), 0);
  EXPECT_EQ(IsExactStoredDate(u"b20100315"), 0);

  SystemTime record;
  EXPECT_EQ(StoredDateToSystemTime(u"b20100300", &record), 1);
  EXPECT_EQ(record.year, 2010);
  EXPECT_EQ(record.month, 3);
  EXPECT_EQ(record.day, 1);
  EXPECT_EQ(StoredDateToSystemTime(u"a00000315", &record), 0);
  EXPECT_EQ(StoredDateToSystemTime(u"0text", &record), 0);
  EXPECT_EQ(StoredDateToSystemTime(u"", &record), 0);

  EXPECT_EQ(StoredDateToDateTime(u"a20100315", 205003, &record), 1);
  EXPECT_EQ(DateTimeOf(record), QDateTime(QDate(2010, 3, 15), QTime(14, 5)));
  EXPECT_EQ(StoredDateToDateTime(u"a00000315", 205003, &record), 1);
  EXPECT_EQ(record.year, 0);
  EXPECT_EQ(record.hour, 0);
  EXPECT_EQ(StoredDateToDateTime(u"a2010", 0, &record), 0);
  EXPECT_EQ(StoredDateToDateTime(u"A", 0, &record), 0);

  char16_t stored[kStoredDateCapacity];
  const SystemTime when = SystemTimeOf(QDate(2023, 11, 5), QTime(9, 7, 30));
  EXPECT_EQ(StoreDateAndTime(&when, stored, kStoredDateCapacity), 907301);
  EXPECT_EQ(QString::fromUtf16(stored), QStringLiteral("a20231105"));
  EXPECT_EQ(GetTodayStoredDate(stored, kStoredDateCapacity), 1);
  EXPECT_EQ(QString::fromUtf16(stored), QStringLiteral("a20240601"));
}

TEST_F(StoredDates, OlderThanMonthsCountsThirtyDayMonthsFromNow) {
  FixToday(2024, 3, 31);
  EXPECT_EQ(IsOlderThanMonths(3, 1, 2024, 1), 1);  // 31 March, midnight: before noon
  EXPECT_EQ(IsOlderThanMonths(3, 2, 2024, 1), 0);  // 1 April
  EXPECT_EQ(IsOlderThanMonths(0, 0, 2023, 12), 1);
  EXPECT_EQ(IsOlderThanMonths(3, 15, 2024, 1), 0);
}

struct TimeCase {
  uint32_t locale;
  const char16_t* typed;
  int result;
  int32_t stored;
};

TEST_F(StoredDates, ParsesTypedTimes) {
  const TimeCase cases[] = {
      {kUs, u"2:05 PM", 1, 205003},   {kUs, u"2:05pm", 1, 205003},     {kUs, u"13:00 PM", 0, 0},
      {kUs, u"24:00", 0, 0},          {kUs, u"7", 1, 700001},          {kUs, u"", 1, 0},
      {kUs, u"14:05", 1, 1405001},    {kUs, u"12:30:15 AM", 1, 1230152}, {kUs, u"7:60", 0, 0},
      {kUs, u"7::30", 1, 700001},     {kUs, u"1:2:3:4", 0, 0},         {kUs, u"-5", 0, 0},
      {kUs, u"noon", 0, 0},           {kUk, u"2:05 pm", 1, 205003},     {kFrance, u"14:05", 1, 1405001},
  };
  for (const TimeCase& c : cases) {
    UseLocale(c.locale);
    int32_t stored = -1;
    EXPECT_EQ(ParseTimeText(c.typed, &stored), c.result) << QString::fromUtf16(c.typed).toStdString();
    if (c.result) {
      EXPECT_EQ(stored, c.stored) << QString::fromUtf16(c.typed).toStdString();
    }
  }
}

TEST_F(StoredDates, FormatsAndUnpacksTimes) {
  UseLocale(kUs);
  EXPECT_EQ(FormatTime(205003), QStringLiteral("02:05 PM"));
  EXPECT_EQ(FormatTime(1405001), QStringLiteral("14:05"));
  EXPECT_EQ(FormatTime(1230152), QStringLiteral("12:30:15 AM"));
  EXPECT_EQ(FormatTime(0), QString());
  char16_t small[4];
  EXPECT_EQ(FormatTime(1405001, small, 4), 0);

  SystemTime record;
  const struct {
    int32_t stored;
    int hour;
  } hours[] = {{1230003, 12}, {1230002, 0}, {205003, 14}, {1405001, 14}, {0, 0}};
  for (const auto& h : hours) {
    EXPECT_EQ(UnpackTime(h.stored, &record), 1);
    EXPECT_EQ(record.hour, h.hour) << h.stored;
    EXPECT_EQ(QDate(record.year, record.month, record.day), QDate(2024, 6, 1));
  }
  const SystemTime when = SystemTimeOf(QDate(2024, 1, 1), QTime(23, 59, 58));
  EXPECT_EQ(PackTime(&when), 2359581);
  EXPECT_EQ(PackTime(nullptr), 0);
}

}  // namespace

// A stored exact date keyed straight from its bytes has the key its decoded text has;
// every other form is left to the decoding.
TEST_F(StoredDates, ExactDatesAreKeyedFromTheirBytesAsFromTheirText) {
  const char* keyed[] = {"a20240105", "a00000105", "a00010101", "a99991231", "a20241399", "a00000000"};
  for (const char* stored : keyed) {
    for (const int latest : {0, 1}) {
      SCOPED_TRACE(testing::Message() << stored << " latest " << latest);
      EXPECT_EQ(ExactStoredDateSortKey(stored, latest), StoredDateSortKey(QString::fromLatin1(stored), latest));
    }
  }
  const char* decoded[] = {"", "a2024010", "a202401050", " a20240105", "a20240105 ", "a2024o105", "e2023120120240110",
                           "b20240105", "A", "a-2024010", "a\xd9\xa2" "024010"};
  for (const char* stored : decoded) EXPECT_EQ(ExactStoredDateSortKey(stored, 0), -1) << stored;
}
