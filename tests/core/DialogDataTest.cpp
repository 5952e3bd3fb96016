// The plain-data side of the dialog framework: placement packing, the
// column-set table and its width rules, saved column settings, prompt settings.
#include "core/lists/ListColumnSets.h"
#include "core/lists/ListColumnSettings.h"
#include "core/prompts/PromptParams.h"
#include "core/prompts/PromptSettings.h"
#include "core/texts/TextUtil.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/WindowPlacement.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Reads one saved value straight from the store, so a test can check the exact text
// SaveListColumns wrote without trusting LoadListColumns. The buffer starts uninitialised, so
// ReadListSetting has to leave a terminated string in it.
std::u16string ReadListValue(const char16_t* name) {
  char16_t buffer[kListSettingCapacity];
  ReadListSetting(0, ProductKeyPath, name, buffer, kListSettingCapacity);
  return buffer;
}

}  // namespace

TEST(WindowPlacement, ValuesPackLowAndHighWordsAsSignedNumbers) {
  // The first argument goes into the low word: 800 is 0x0320 and 600 is 0x0258. Negative values
  // keep their 16-bit two's complement form, so -8 becomes 0xFFF8 and -30 becomes 0xFFE2.
  EXPECT_EQ(PackPlacement(800, 600), 0x02580320u);
  EXPECT_EQ(PackPlacement(-8, -30), 0xFFE2FFF8u);
  // Unpacking has to sign-extend each half separately; otherwise -8 would come back as 65528.
  // Mixed signs show that a negative low word does not disturb the high one.
  const PlacementPair back = UnpackPlacement(PackPlacement(-8, 1200));
  EXPECT_EQ(back.low, -8);
  EXPECT_EQ(back.high, 1200);

  // Starts at a value that is neither 0 nor saved, which proves that the failed read itself writes
  // the 0.
  uint32_t value = 99;
  EXPECT_NE(ReadPlacementValue(ProductKeyPath, kWindowsSubKey, u"NoneSize", &value), 0);
  EXPECT_EQ(value, 0u);  // a missing value reads as 0
  ASSERT_EQ(WritePlacementValue(ProductKeyPath, kWindowsSubKey, u"TestPos", PackPlacement(10, 20)), 0);
  EXPECT_EQ(ReadPlacementValue(ProductKeyPath, kWindowsSubKey, u"TestPos", &value), 0);
  EXPECT_EQ(value, PackPlacement(10, 20));
}

// A window is put within the screen's available area; its minimum counts only where the
// area has room for it.
TEST(WindowPlacement, ClampKeepsTheWindowWithinTheAreaEvenBelowItsMinimum) {
  // The area starts at y 30, so its exclusive edges are x 1366 and y 730. The "moved back in" case
  // follows from them: 1366 - 600 gives x 766 and 730 - 400 gives y 330.
  const QRect area(0, 30, 1366, 700);
  struct Case {
    const char* what;
    QRect saved;
    QSize minimum;
    QRect expected;
  };
  // Size is settled before position: raise to the minimum, cut to the area, then shift. With a
  // minimum of 682 x 853 the height is cut to 700, which leaves y 30 as the one place it fits,
  // while x 200 stays.
  const Case cases[] = {
      {"fits", {100, 100, 600, 400}, {300, 200}, {100, 100, 600, 400}},
      {"raised to its minimum", {100, 100, 200, 100}, {300, 200}, {100, 100, 300, 200}},
      {"larger than the area", {-50, 0, 3000, 2000}, {300, 200}, {0, 30, 1366, 700}},
      {"moved back in", {1300, 650, 600, 400}, {300, 200}, {766, 330, 600, 400}},
      {"minimum taller than the area", {200, 40, 682, 853}, {682, 853}, {200, 30, 682, 700}},
      {"minimum wider and taller", {0, 0, 900, 900}, {1500, 900}, {0, 30, 1366, 700}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampPlacement(c.saved, c.minimum, area), c.expected) << c.what;
}

TEST(ListColumnSets, TableHoldsSeventyOneConsistentSets) {
  int sets = 0;
  std::set<std::pair<int, int>> keys;
  std::set<std::u16string> names;
  // The table has no stored length; an entry with list id 0 ends it.
  for (const ListColumnSet* set = ListColumnTable; set->listId != 0; ++set) {
    ++sets;
    SCOPED_TRACE(std::string(set->name, set->name + 3));
    EXPECT_TRUE(keys.insert({set->listId, set->subId}).second) << "list id and sub id pick one set";
    EXPECT_TRUE(names.insert(set->name).second);
    const int count = ListColumnCount(*set);
    ASSERT_GT(count, 0);
    // Column ids run on from the list id without gaps, so an id gives its index by subtraction,
    // and inserting a column renumbers those after it.
    for (int i = 0; i < count; ++i) EXPECT_EQ(set->columns[i].columnId, set->listId + i);
    EXPECT_EQ(set->lastColumnId, set->listId + count - 1);
  }
  // Adding or removing a set in the table means changing this number too.
  EXPECT_EQ(sets, 71);

  // Variants copy their base and change the columns they name.
  const ListColumnSet* an1 = FindListColumnSet(ListColumnTable, 1040, 1);
  ASSERT_NE(an1, nullptr);
  EXPECT_EQ(std::u16string(an1->columns[0].title.text), u"Dam");
  EXPECT_EQ(an1->columns[1].width, 0);
  EXPECT_EQ(an1->columns[7].title.number, 10325);
  const ListColumnSet* bc8 = FindListColumnSet(ListColumnTable, 1280, 9);  // even set, 3 reminders
  // Sub id 9 goes with the name BC8, so the digit in a name is not the sub id. Unused columns stay
  // in the set with width 0, which keeps the indexes the same across variants: reminders 13 to 15
  // show, 16 and 17 are hidden.
  ASSERT_NE(bc8, nullptr);
  EXPECT_EQ(std::u16string(bc8->name), u"BC8");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(bc8->columns[i].width, 0) << "heat column " << i;
  for (int i = 13; i <= 17; ++i) EXPECT_EQ(bc8->columns[i].width, i < 16 ? 170 : 0) << "reminder " << i;
  const ListColumnSet* opt = FindListColumnSet(ListColumnTable, 1050, 0);
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt->columns[1].width, kWidthRestLessScrollBar);
  // An unknown sub id gives null; the search does not fall back to sub id 0 of the same list.
  EXPECT_EQ(FindListColumnSet(ListColumnTable, 1050, 1), nullptr);
}

TEST(ListColumnSets, RestColumnsFillTheListAndSavedWidthsWin) {
  // A set built by hand, with one fixed column and one that takes the rest of a list 300 wide. The
  // rest is 300 - 100 - 2 = 198, so 2 units are kept free.
  ListColumnSet set{u"TST", 0, 900, 901, {{900, 0, u"A", 100, kAlignLeft}, {901, 0, u"B", kWidthRest, kAlignLeft}}};
  EXPECT_EQ(ComputeListColumnWidths(set, u"", 300, 17), (std::vector<int>{100, 198}));
  set.columns[0].width = 290;
  // 300 - 290 - 2 = 8: a small positive rest is used as it is, and the fallback of 50 does not act
  // as a minimum.
  EXPECT_EQ(ComputeListColumnWidths(set, u"", 300, 17), (std::vector<int>{290, 8}));
  set.columns[0].width = 400;  // nothing left: the fallback width
  EXPECT_EQ(ComputeListColumnWidths(set, u"", 300, 17), (std::vector<int>{400, 50}));
  set.columns[0].width = 100;
  set.columns[1].width = kWidthRestLessScrollBar;
  // 19 less than the plain rest of 198: the 17 passed in for the scroll bar and 2 more.
  EXPECT_EQ(ComputeListColumnWidths(set, u"", 300, 17), (std::vector<int>{100, 179}));
  // Saved widths: missing numbers give 0, junk counts as 0.
  EXPECT_EQ(ComputeListColumnWidths(set, u"120", 300, 17), (std::vector<int>{120, 0}));
  // Saved text replaces the table's widths entirely, so the rest column takes the saved 75 and is
  // not worked out again.
  EXPECT_EQ(ComputeListColumnWidths(set, u"x,75", 300, 17), (std::vector<int>{0, 75}));

  // Empty text gives an empty list, not a single 0, whereas an empty place between two commas does
  // count as 0.
  EXPECT_EQ(ParseNumberList(u""), std::vector<int>{});
  EXPECT_EQ(ParseNumberList(u"3,1,,2"), (std::vector<int>{3, 1, 0, 2}));
  EXPECT_EQ(FormatNumberList({90, 0, 800}), u"90,0,800");
}

TEST(ListColumnSettings, StemIsPerSetAndLanguage) {
  char16_t stem[20];
  BuildListSettingsName(ListColumnTable, 0, 1120, stem, 20, u"0000");
  EXPECT_EQ(std::u16string(stem), u"CFU_0000");
  // The capacity includes the terminator: 6 leaves room for the five characters of "CFU_0", and
  // the name is cut rather than refused.
  BuildListSettingsName(ListColumnTable, 0, 1120, stem, 6, u"0000");
  EXPECT_EQ(std::u16string(stem), u"CFU_0");
  // List 1120 has no sub id 7. The stem is emptied, so the text left from the call before cannot
  // pass for a valid name.
  BuildListSettingsName(ListColumnTable, 7, 1120, stem, 20, u"0000");
  EXPECT_EQ(std::u16string(stem), u"");

  SaveListColumns(1120, ListColumnTable, 0, {90, 80, 100, 0, 0, 800}, {5, 0, 1, 2, 3, 4}, u"0000");
  // Widths and order are saved as two values under one stem, with the endings _W and _O.
  EXPECT_EQ(ReadListValue(u"CFU_0000_W"), u"90,80,100,0,0,800");
  EXPECT_EQ(ReadListValue(u"CFU_0000_O"), u"5,0,1,2,3,4");
  char16_t widths[kListSettingCapacity];
  char16_t order[kListSettingCapacity];
  LoadListColumns(1120, ListColumnTable, 0, widths, kListSettingCapacity, order, kListSettingCapacity, u"0000");
  EXPECT_EQ(std::u16string(widths), u"90,80,100,0,0,800");
  EXPECT_EQ(std::u16string(order), u"5,0,1,2,3,4");
  // Another language starts again from the table.
  LoadListColumns(1120, ListColumnTable, 0, widths, kListSettingCapacity, order, kListSettingCapacity, u"0c01");
  // Both buffers still held the first language's text, so a load that finds nothing has to empty
  // them.
  EXPECT_EQ(std::u16string(widths), u"");
  EXPECT_EQ(std::u16string(order), u"");
  // Wide columns of many sets still fit the saved text.
  SaveListColumns(1090, ListColumnTable, 0, std::vector<int>(24, 12345), std::vector<int>(24, 23), u"0000");
  // 24 widths of five digits with 23 commas make 143 characters, which must fit
  // kListSettingCapacity together with the terminator.
  LoadListColumns(1090, ListColumnTable, 0, widths, kListSettingCapacity, order, kListSettingCapacity, u"0000");
  EXPECT_EQ(ParseNumberList(widths), std::vector<int>(24, 12345));
}

TEST(PromptSettings, DefaultsSavedValuesAndUnknownIds) {
  // Holds only while nothing in this process has loaded the settings, so no load may come before
  // it.
  EXPECT_EQ(GetPromptSetting(kPromptSaveColumnLayout), -1) << "not loaded yet";
  LoadPromptSettings();
  EXPECT_EQ(GetPromptSetting(kPromptSaveColumnLayout), kPromptAsk);
  EXPECT_EQ(GetPromptSetting(kPromptUnknownGender), kPromptYes);
  EXPECT_EQ(GetPromptSetting(kPromptRegionalDate), kPromptNo);
  EXPECT_EQ(GetPromptSetting(kPromptMedicalInventory), kPromptNo);
  EXPECT_EQ(GetPromptSetting(kPromptEditMedia), kPromptYes);
  EXPECT_EQ(GetPromptSetting(10999), 0);
  EXPECT_EQ(GetPromptSetting(11009), 0);

  // The last argument decides whether the value is also saved: 0 changes it in memory only, 1
  // writes it to the store as well.
  SetPromptSetting(kPromptBackupAtOpen, kPromptYes, 0);
  EXPECT_EQ(GetPromptSetting(kPromptBackupAtOpen), kPromptYes);
  EXPECT_EQ(ReadSavedPromptSetting(kPromptBackupAtOpen), 0) << "not saved";
  SetPromptSetting(kPromptDuplicateName, kPromptNo, 1);
  int32_t stored = -1;
  ReadRegistryDword(0, ProductKeyPath, &stored, kDefaultsSubKey, u"PromptDupName");
  EXPECT_EQ(stored, kPromptNo);
  // A value of another type counts as missing.
  WriteRegistryString(0, ProductKeyPath, u"PromptUnkGender", kDefaultsSubKey, u"2");
  LoadPromptSettings();
  EXPECT_EQ(GetPromptSetting(kPromptBackupAtOpen), 0) << "reloading drops unsaved values";
  EXPECT_EQ(GetPromptSetting(kPromptDuplicateName), kPromptNo);
  EXPECT_EQ(GetPromptSetting(kPromptUnknownGender), kPromptYes);
  // No expectation follows; the call only has to return normally for an id it does not know.
  SetPromptSetting(4711, 1, 1);  // unknown: nothing
}

TEST(PromptParams, MessagePartsAreJoinedByBlankLines) {
  struct Case {
    const char16_t* parts[4];
    std::u16string expected;
  };
  // The separator belongs to each non-empty part after the first place, whether or not text comes
  // before it. That is why a lone second part starts with a blank line, and why an empty part
  // between two others adds no second separator.
  const Case cases[] = {
      {{u"One", u"", u"Three", u""}, u"One\r\n\r\nThree"},
      {{u"", u"Two", u"", u""}, u"\r\n\r\nTwo"},
      {{u"A", u"B", u"C", u"D"}, u"A\r\n\r\nB\r\n\r\nC\r\n\r\nD"},
      {{u"", u"", u"", u""}, u""},
  };
  for (const Case& c : cases) {
    PromptParams params{};
    for (int i = 0; i < 4; ++i) params.parts[i].defaultText = c.parts[i];
    EXPECT_EQ(ComposePromptMessage(params), c.expected);
  }
  PromptParams numbered{};
  numbered.parts[1].number = 10100;  // a number alone takes part, with its default
  numbered.parts[1].defaultText = u"OK";
  EXPECT_EQ(ComposePromptMessage(numbered), u"\r\n\r\nOK");
  // A file's path may pass any fixed width: every part is kept whole.
  PromptParams longest{};
  // Each part is 6 + 4000 + 12 = 4018 characters long, so the joined message comes to 16084 with
  // its three separators.
  const std::u16string path = u"/home/" + std::u16string(4000, u'x') + u"/Animals.xml";
  for (int i = 0; i < 4; ++i) longest.parts[i].defaultText = path;
  EXPECT_EQ(ComposePromptMessage(longest), path + u"\r\n\r\n" + path + u"\r\n\r\n" + path + u"\r\n\r\n" + path);
}
