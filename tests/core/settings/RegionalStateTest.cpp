/*
 * Checks how a chosen locale turns into date order, separator, units and month names, and how
 * those values are then read back. Most tests put a state in place with ApplyLocale or
 * SetRegionalState and then call functions that take no state argument, so the state is shared by
 * the whole process. The fixture resets it after each test. Two tests go through stored settings
 * instead: one is read at start-up, the other at each call. The last test checks the table that
 * maps locales to Windows numbers and uses no fixture, as it changes nothing.
 */
#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixture for the tests that change the regional state or the language. Both outlive a test, so
// without the reset a later test would start with the locale of an earlier one.
class Regional : public testing::Test {
 protected:
  void TearDown() override {
    SetRegionalState(RegionalState{});
    InitLanguage(0x0411, nullptr, ProductKeyPath, kLanguageFileVersion);
  }
};

// The month rows in use end at the first row whose month is 0. If no row is 0, the result is the
// size of the whole array.
int MonthRows() {
  const RegionalState state = CurrentRegionalState();
  return int(std::find_if(std::begin(state.monthNames), std::end(state.monthNames),
                          [](const MonthNameEntry& row) { return row.month == 0; }) -
             std::begin(state.monthNames));
}

TEST_F(Regional, LocaleValuesFollowTheChosenLocale) {
  const struct {
    uint32_t lcid;
    int order;
    const char16_t* separator;
    int metric;
    int monthRows;
  } cases[] = {
      {1033, kDateOrderMonthDayYear, u"/", 0, 24},
      {2057, kDateOrderDayMonthYear, u"/", 1, 48},
      {1036, kDateOrderDayMonthYear, u"/", 1, 48},
      {1031, kDateOrderDayMonthYear, u".", 1, 52},  // and "Mär", "Jun", "Jul", "Sep" on their own
      {1053, kDateOrderYearMonthDay, u"-", 1, 48},
  };
  for (const auto& c : cases) {
    ApplyLocale(c.lcid);
    EXPECT_EQ(GetDateOrder(), c.order) << c.lcid;
    // Room for a separator of one character and its terminator, with one unit to spare.
    char16_t separator[3];
    GetDateSeparator(separator, 3);
    EXPECT_EQ(QString::fromUtf16(separator), QString::fromUtf16(c.separator)) << c.lcid;
    EXPECT_EQ(IsMetricLocale(), c.metric) << c.lcid;
    EXPECT_EQ(MonthRows(), c.monthRows) << c.lcid;
  }
}

TEST_F(Regional, DateSeparatorOtherThanDashDotOrSlashAnswersDash) {
  for (const char16_t* stored : {u". ", u" ", u"/"}) {
    RegionalState state = RegionalStateForLocale(2057);
    // The copy below brings no terminator with it. Clearing first ends the text and removes what
    // is left of the locale's own separator.
    std::fill(std::begin(state.dateSeparator), std::end(state.dateSeparator), u'\0');
    std::copy_n(stored, std::char_traits<char16_t>::length(stored), state.dateSeparator);
    SetRegionalState(state);
    // The pointer is compared as a view, so by its text and not by its address. A dot followed by
    // a blank is not a plain dot and therefore gives a dash.
    EXPECT_EQ(DateSeparator(), stored == std::u16string_view(u"/") ? "/" : "-");
  }
}

// With French chosen, the English names are known as well. A name may end at a period, a dash or
// the end of the text but not inside a longer word, so "Mar-15" is 3 and "Marchx" is 0. A mere
// beginning such as "ma" is no match.
TEST_F(Regional, MonthNamesMatchWithoutCaseOrAccentsAndWithOptionalPeriods) {
  SetRegionalState(RegionalStateForLocale(1036));
  const struct {
    const char16_t* word;
    int month;
  } cases[] = {
      {u"mars", 3},  {u"March", 3}, {u"Mar", 3},    {u"MAR", 3},      {u"janv", 1},   {u"janv.", 1},
      {u"JANV", 1},  {u"février", 2}, {u"fevrier", 2}, {u"févr", 2}, {u"août", 8},  {u"aout", 8},
      {u"Mar-15", 3}, {u"Marchx", 0}, {u"ma", 0},   {u"", 0},       {u"juil. 2010", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchMonthName(c.word), c.month) << QString::fromUtf16(c.word).toStdString();
}

// A month name is the whole text the locale writes for it; the locale's own names come
// before the English ones and a longer name before one it begins with.
TEST_F(Regional, MonthNamesAreFoundAtTheStartOfATextAsTheLocaleWritesThem) {
  // Keeps the process-wide default locale, which the loop replaces and the fixture does not reset.
  const QLocale before;
  // The length counts the UTF-16 units that belong to the name. "thg 10 2026" gives 10 with length
  // 6, not 1 with length 5, and "thg 1x" gives nothing because a letter follows. In "bas_CM" the
  // word "may" is the locale's own name for month 11 and wins over the English May.
  const struct {
    const char* locale;
    const char16_t* text;
    int month;
    qsizetype length;
  } cases[] = {
      {"vi_VN", u"thg 1 2026", 1, 5},      {"vi_VN", u"thg 10 2026", 10, 6},   {"vi_VN", u"thg 1x", 0, 0},
      {"ca_ES", u"de gen. 2026", 1, 7},    {"ca_ES", u"de gen 2026", 1, 6},    {"ca_ES", u"d’abr.", 4, 6},
      {"th_TH", u"ม.ค. 2026", 1, 4},       {"th_TH", u"มี.ค. 2026", 3, 5},     {"th_TH", u"มิ.ย.", 6, 5},
      {"mn_MN", u"11-р сар 2026", 11, 8},  {"ar_IQ", u"تشرين الأول 2026", 10, 11},
      {"bas_CM", u"may 2026", 11, 3},      {"bas_CM", u"March 2026", 3, 5},    {"de_DE", u"Mär. 2026", 3, 3},
      {"de_DE", u"Marz 2026", 3, 4},       {"de_DE", u"2026", 0, 0},
      // Turkish capitals: "I" is the capital of "ı"; one typed for "İ" is read as well.
      {"tr_TR", u"ARALIK 2026", 12, 6},    {"tr_TR", u"aralık", 12, 6},
      {"tr_TR", u"NİSAN 2026", 4, 5},      {"tr_TR", u"NISAN 2026", 4, 5},     {"az_AZ", u"İYUL 2026", 7, 4},
  };
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    // Number 0 names no locale, so the state is built from the default set on the line before. In
    // the other order each case would run with the names of the previous one.
    SetRegionalState(RegionalStateForLocale(0));
    const MonthNameMatch match = MonthNameAt(QString::fromUtf16(c.text));
    EXPECT_EQ(match.month, c.month) << c.locale << " " << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(match.length, c.length) << c.locale << " " << QString::fromUtf16(c.text).toStdString();
  }
  QLocale::setDefault(before);
}

TEST_F(Regional, StartUpReadsTheLocaleSetting) {
  uint32_t uk = 2057;
  // The setting has to be stored before InitRegionalSettings runs, since that call reads it.
  ASSERT_EQ(WriteRegistryDword(nullptr, ProductKeyPath, &uk, u"Options\\Defaults", u"Locale"), ERROR_SUCCESS);
  InitRegionalSettings();
  EXPECT_EQ(CurrentRegionalState().chosenLocale, 2057u);
  EXPECT_EQ(RegionalLocale().territory(), QLocale::UnitedKingdom);
  EXPECT_EQ(GetDateOrder(), kDateOrderDayMonthYear);
  EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0000"));  // no language files here
  const InstalledLocales& installed = GetInstalledLocales();
  EXPECT_GT(installed.count, 20);
  // The list ends with a 0 after its last number, so it can be walked with the count or up to the
  // 0.
  EXPECT_EQ(installed.ids[installed.count], 0u);
  EXPECT_TRUE(std::find(installed.ids, installed.ids + installed.count, 1036u) != installed.ids + installed.count);
}

// Nothing is initialised again between the writes and the checks, so a stored value has to take
// effect by itself. The value 2 counts as off: the answer is 1 for a stored 1 alone.
TEST_F(Regional, RegionalDateDisplayIsReadAtEveryCall) {
  ApplyLocale(2057);
  EXPECT_EQ(IsRegionalDateDisplay(), 0);
  EXPECT_EQ(DateCueBannerText(), "dd Month yyyy");
  for (uint32_t value : {1u, 2u}) {
    ASSERT_EQ(WriteRegistryDword(nullptr, ProductKeyPath, &value, u"Options\\Defaults", u"DisplayRegionalDate"),
              ERROR_SUCCESS);
    EXPECT_EQ(IsRegionalDateDisplay(), value == 1 ? 1 : 0);
  }
  // The loop above left 2 stored, so the display is turned on again. The hint then follows the
  // order and separator of the locale: "dd/mm/yyyy" for 2057 and "yyyy-mm-dd" for 1053.
  uint32_t on = 1;
  WriteRegistryDword(nullptr, ProductKeyPath, &on, u"Options\\Defaults", u"DisplayRegionalDate");
  EXPECT_EQ(DateCueBannerText(), "dd/mm/yyyy");
  ApplyLocale(1053);
  EXPECT_EQ(DateCueBannerText(), "yyyy-mm-dd");
}

TEST(LocaleTable, MapsWindowsNumbersBothWays) {
  EXPECT_EQ(LcidOfLocale(QLocale(QLocale::English, QLocale::UnitedStates)), 1033u);
  EXPECT_EQ(LcidOfLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)), 2057u);
  EXPECT_EQ(LcidOfLocale(QLocale(QLocale::French, QLocale::France)), 1036u);
  EXPECT_EQ(LcidOfLocale(QLocale(QLocale::English, QLocale::Singapore)), 1033u);  // the language's usual form
  // 0 is the answer for a locale that has no number in the table.
  EXPECT_EQ(LcidOfLocale(QLocale(QLocale::Zulu, QLocale::SouthAfrica)), 0u);
  EXPECT_EQ(LocaleOfLcid(2057).territory(), QLocale::UnitedKingdom);
  EXPECT_EQ(LocaleOfLcid(1036).language(), QLocale::French);
  // 2057 is 2 * 1024 + 9: the low ten bits are the language and the bits above them its regional
  // form.
  EXPECT_EQ(PrimaryLanguageOf(2057), 9);
  EXPECT_EQ(SubLanguageOf(2057), 2);
  EXPECT_EQ(GeoIdOfLocale(QLocale(QLocale::English, QLocale::UnitedStates)), 244);
  EXPECT_EQ(GeoIdOfLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)), 242);
  EXPECT_EQ(GeoIdOfLocale(QLocale(QLocale::French, QLocale::France)), 84);
  for (const LocaleEntry& entry : KnownLocales()) {
    EXPECT_EQ(LocaleOfLcid(entry.lcid).language(), entry.language) << entry.lcid;
    // Compares addresses, not contents. If two entries had the same number, the search would
    // return one of them and the check would fail for the other.
    EXPECT_EQ(FindLocaleByLcid(entry.lcid), &entry) << "each LCID appears once: " << entry.lcid;
  }
}

}  // namespace
