/*
 * Checks the hint in an empty date field: a pattern with the month's name at first, then the
 * region's numeric one once the setting is on and the hint is set again.
 */
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "ui/dates/DateCueBanner.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(DateCueBanner, ShowsTheRegionalPatternWhenNumericDatesAreChosen) {
  SetRegionalState(RegionalStateForLocale(1033));
  QLineEdit edit;
  SetDateCueBanner(&edit);
  EXPECT_EQ(edit.placeholderText(), "dd Month yyyy");
  uint32_t on = 1;
  WriteRegistryDword(nullptr, ProductKeyPath, &on, u"Options\\Defaults", u"DisplayRegionalDate");
  SetDateCueBanner(&edit);
  EXPECT_EQ(edit.placeholderText(), "mm/dd/yyyy");
  SetRegionalState(RegionalState{});
}
