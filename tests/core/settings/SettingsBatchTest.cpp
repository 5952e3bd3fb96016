// Savers that store several values at once write the settings file once, not once per
// value: each write flushes the whole file to disk.
#include "core/settings/GeneralOptions.h"
#include "core/lists/ListColumnSets.h"
#include "core/lists/ListColumnSettings.h"
#include "core/settings/SettingsStore.h"

#include "support/SettingsFileWrites.h"

#include <gtest/gtest.h>

// Each saver runs twice, first to prepare the file and then, with different values, under the
// counter. Reading the values back afterwards rules out a saver that reaches a single write by
// dropping some of them.
TEST(SettingsBatch, GeneralOptionsAreStoredInOneWrite) {
  GeneralOptions options;
  options.checkForUpdates = true;
  options.updateEveryDays = 12;
  options.locationTracking = false;
  options.groupingMilk = 2;
  options.groupingEggs = 3;
  options.backups = QStringLiteral("/srv/farm backups");
  options.reminders[0] = {4, 1};
  ASSERT_TRUE(SaveGeneralOptions(GeneralOptions{}));  // the settings file and its keys exist

  // Must come after the preparing save, whose own write would otherwise be able to raise the count
  // above 1.
  SettingsFileWrites writes;
  ASSERT_TRUE(SaveGeneralOptions(options));
  EXPECT_EQ(writes.count(), 1);

  const GeneralOptions back = LoadGeneralOptions();
  EXPECT_TRUE(back.checkForUpdates);
  EXPECT_EQ(back.updateEveryDays, 12u);
  EXPECT_FALSE(back.locationTracking);
  EXPECT_EQ(back.groupingMilk, 2u);
  EXPECT_EQ(back.groupingEggs, 3u);
  EXPECT_EQ(back.backups, QStringLiteral("/srv/farm backups"));
  EXPECT_EQ(back.reminders[0].count, 4u);
  EXPECT_EQ(back.reminders[0].unit, 1u);
}

TEST(SettingsBatch, ListColumnWidthsAndOrderAreStoredInOneWrite) {
  const ListColumnSet& set = ListColumnTable[0];
  // These widths differ from the ones saved below, so reading "80,120" back shows that the second
  // save took effect; 10 and 20 would be left from this one. The order stays {1, 0} in both saves.
  SaveListColumns(set.listId, ListColumnTable, set.subId, {10, 20}, {1, 0}, u"ENU");
  SettingsFileWrites writes;
  SaveListColumns(set.listId, ListColumnTable, set.subId, {80, 120}, {1, 0}, u"ENU");
  EXPECT_EQ(writes.count(), 1);
  char16_t widths[64] = {};
  char16_t order[64] = {};
  LoadListColumns(set.listId, ListColumnTable, set.subId, widths, 64, order, 64, u"ENU");
  EXPECT_EQ(std::u16string(widths), u"80,120");
  EXPECT_EQ(std::u16string(order), u"1,0");
}
