// The digits fields of the shared editors show a stored number in the region's digits,
// as the amount fields do, and read the shown text back as that number: day ranges,
// reminder days, lengths, the intervals and repeats of a reminder.
#include "core/reminders/Recurrence.h"
#include "db/reference/SpeciesRules.h"
#include "support/DialogDriving.h"
#include "support/LanguageCases.h"
#include "ui/editors/EditorFields.h"
#include "ui/quantities/DimensionEntry.h"
#include "ui/reminders/ReminderReplicationDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Regions whose digits differ, and one whose digits are ASCII.
const struct {
  const char* locale;
  char16_t zero;
} kRegions[] = {{"en_US", u'0'}, {"ar_EG", u'\u0660'}, {"fa_IR", u'\u06F0'},
                {"mr_IN", u'\u0966'}, {"bn_BD", u'\u09E6'}, {"my_MM", u'\u1040'}};

}  // namespace

TEST(DigitsFields, ShowStoredNumbersInTheRegionsDigitsAndReadThemBack) {
  for (const auto& region : kRegions) {
    SCOPED_TRACE(region.locale);
    const ScopedRegionLanguage language(region.locale);
    const auto digits = [&](const char* ascii) {
      QString text;
      for (const char* c = ascii; *c; ++c) text += QChar(char16_t(region.zero + (*c - '0')));
      return text;
    };

    QWidget parent;
    const DayRangeFields range{nullptr, {new QLineEdit(&parent), new QLineEdit(&parent), new QLineEdit(&parent)}};
    ShowDayRange(range, 12150305);
    EXPECT_EQ(range.edits[0]->text(), digits("12"));
    EXPECT_EQ(range.edits[1]->text(), digits("150"));
    EXPECT_EQ(range.edits[2]->text(), digits("305"));
    uint32_t minimum = 0, average = 0, maximum = 0;
    ReadDayRange(range, &minimum, &average, &maximum);
    EXPECT_EQ(minimum, 12u);
    EXPECT_EQ(average, 150u);
    EXPECT_EQ(maximum, 305u);

    EXPECT_EQ(ReminderDaysText(21), digits("21"));
    EXPECT_EQ(TypedDaysNumber(ReminderDaysText(21).toStdU16String()), 21);
    EXPECT_EQ(ReminderDaysText(kReminderNotApplicable), digits("0"));
    EXPECT_EQ(ReminderDaysText(0), QString());

    QLineEdit whole;
    QComboBox fraction;
    FillFractionCombo(&whole, &fraction, 1, 31401);  // 31.4 cm
    EXPECT_EQ(whole.text(), digits("31"));
    EXPECT_EQ(ReadDimensionValue(&whole, &fraction, 1), 31401u);

    auto reminder = std::make_unique<ReminderRecord>();
    reminder->AFID_REM = 5;
    reminder->replication.kind = kRepeatWeekly;
    reminder->replication.weekInterval = 12;
    reminder->replication.dayValue = 1 << 1;  // Monday
    reminder->replication.repeatCount = 305;
    ReminderReplicationDlg dialog(*reminder);
    dialog.show();
    EXPECT_EQ(Control<QLineEdit>(dialog, ReminderReplicationDlg::kWeeks)->text(), digits("12"));
    EXPECT_EQ(Control<QLineEdit>(dialog, ReminderReplicationDlg::kRepeats)->text(), digits("305"));
    Press(dialog, ReminderReplicationDlg::kOk);
    ASSERT_EQ(dialog.result(), 1);
    EXPECT_EQ(reminder->replication.weekInterval, 12);
    EXPECT_EQ(reminder->replication.repeatCount, 305);
  }
}
