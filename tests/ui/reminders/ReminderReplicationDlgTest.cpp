// The replication dialog: touching a field chooses its kind, OK checks the chosen kind
// and the repeats, and the settings go into the record (and come back when it opens
// again).
#include "core/reminders/Recurrence.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/reminders/ReminderReplicationDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using D = ReminderReplicationDlg;

// QAbstractButton is the common base of radio buttons and check boxes, so this works for both.
bool Checked(QDialog& dialog, int id) { return Control<QAbstractButton>(dialog, id)->isChecked(); }
// Sets the text without giving the field focus. A test that needs the field's kind chosen calls
// Enter or DropDown as well.
void Type(QDialog& dialog, int id, const char* text) { Control<QLineEdit>(dialog, id)->setText(text); }
void Choose(QDialog& dialog, int id, int row) { Control<QComboBox>(dialog, id)->setCurrentIndex(row); }
// Sends the focus event straight to the control, so the test does not depend on the window being
// active. sendEvent returns after delivery, so the event can live on the stack.
void Enter(QDialog& dialog, int id) {
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(Control(dialog, id), &focus);
}
// Opens and closes the list without picking a row: this touches the field but leaves its value as
// it was.
void DropDown(QDialog& dialog, int id) {
  auto* list = Control<QComboBox>(dialog, id);
  list->showPopup();
  list->hidePopup();
}

// All steps run on one dialog, so each starts from the state the step before it left, and their
// order matters.
TEST(ReminderReplicationDlgTest, TouchingAFieldChoosesItsKind) {
  auto reminder = std::make_unique<ReminderRecord>();
  D dialog(*reminder);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_TRUE(Checked(dialog, D::kNone));
  EXPECT_EQ(Control<QLineEdit>(dialog, D::kRepeats)->text(), "1");

  // The first id is the kind that must be chosen, the others its sub-option. Entering the months
  // field appears twice: at first it gives the "on day" option, but after the day-kind list was
  // touched "on the" stays chosen.
  const std::pair<std::function<void()>, std::vector<int>> touches[] = {
      {[&] { Enter(dialog, D::kDays); }, {D::kDailyEvery}},
      {[&] { Control<QCheckBox>(dialog, D::kFriday)->click(); }, {D::kWeeklyEvery}},
      {[&] { Enter(dialog, D::kMonths); }, {D::kMonthlyEvery, D::kMonthlyOnDay}},
      {[&] { DropDown(dialog, D::kMonthlyDayKind); }, {D::kMonthlyEvery, D::kMonthlyOnThe}},
      {[&] { Enter(dialog, D::kMonths); }, {D::kMonthlyEvery, D::kMonthlyOnThe}},  // a sub-option stays
      {[&] { Enter(dialog, D::kWeeks); }, {D::kWeeklyEvery}},
      {[&] { Enter(dialog, D::kMonthDay); }, {D::kMonthlyEvery, D::kMonthlyOnDay}},
      {[&] { Enter(dialog, D::kYears); }, {D::kYearlyEvery, D::kYearlyOn}},
      {[&] { DropDown(dialog, D::kYearlyOfMonth); }, {D::kYearlyEvery, D::kYearlyOnThe}},
      {[&] { DropDown(dialog, D::kYearlyMonth); }, {D::kYearlyEvery, D::kYearlyOn}},
  };
  const int everies[] = {D::kNone, D::kDailyEvery, D::kWeeklyEvery, D::kMonthlyEvery, D::kYearlyEvery};
  int step = 0;
  for (const auto& [touch, expected] : touches) {
    SCOPED_TRACE(step++);
    touch();
    // Checks all five kinds at each step, so a kind left on beside the new one fails too.
    for (int id : everies) EXPECT_EQ(Checked(dialog, id), id == expected.front()) << id;
    for (size_t i = 1; i < expected.size(); ++i) EXPECT_TRUE(Checked(dialog, expected[i]));
  }
  SaveScreenshot(dialog, "reminder-replication");
  dialog.reject();
  // Cancel ends with 2, not with Qt's own value for a rejected dialog, which is 0. In these tests
  // 0 means that the dialog has not been closed.
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(reminder->replication.kind, 0);
}

TEST(ReminderReplicationDlgTest, OkChecksTheChosenKindAndTheRepeats) {
  struct Case {
    const char* name;
    std::function<void(QDialog&)> fill;
    const char* box;  // "title: text"
  };
  // Each case fills just enough to reach one check. 366 and 32 are one above the upper limits of
  // 365 and 31. In "no ordinal" the touch on the day-kind list selects that option while its
  // ordinal is still unset.
  const Case cases[] = {
      {"days missing", [](QDialog& d) { Enter(d, D::kDays); }, "Days: Error: Missing information"},
      {"days too many", [](QDialog& d) { Enter(d, D::kDays); Type(d, D::kDays, "366"); },
       "Days: Value must be between 1 and 365"},
      {"no weekday", [](QDialog& d) { Enter(d, D::kWeeks); Type(d, D::kWeeks, "2"); },
       "Weekly: At least one day of week must be selected"},
      {"no ordinal", [](QDialog& d) { Type(d, D::kMonths, "1"); DropDown(d, D::kMonthlyDayKind); },
       "Monthly: Error: Missing information"},
      {"day 32", [](QDialog& d) { Type(d, D::kMonths, "1"); Enter(d, D::kMonthDay); Type(d, D::kMonthDay, "32"); },
       "Monthly: Value must be between 1 and 31"},
      {"no month", [](QDialog& d) { Enter(d, D::kYears); Type(d, D::kYears, "1"); Type(d, D::kYearDay, "3"); },
       "Yearly: Error: Missing information"},
      {"repeats 0", [](QDialog& d) { Enter(d, D::kDays); Type(d, D::kDays, "3"); Type(d, D::kRepeats, "0"); },
       "Repeats: Value must be between 1 and 999"},
      {"repeats empty", [](QDialog& d) { Enter(d, D::kDays); Type(d, D::kDays, "3"); Type(d, D::kRepeats, ""); },
       "Repeats: Error: Missing information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reminder = std::make_unique<ReminderRecord>();
    // A fresh script for each case, so that the box count below starts at zero.
    UiScript ui;
    D dialog(*reminder);
    dialog.show();
    c.fill(dialog);
    ui.planAnswer(IDOK);
    Press(dialog, D::kOk);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].title + ": " + ui.boxes()[0].text, QString(c.box));
    EXPECT_EQ(dialog.result(), 0);
    // A refused OK must leave the record alone, not only keep the dialog open.
    EXPECT_EQ(reminder->replication.kind, 0);
  }
}

TEST(ReminderReplicationDlgTest, TheSettingsGoIntoTheRecordAndComeBack) {
  auto reminder = std::make_unique<ReminderRecord>();
  {
    D dialog(*reminder);
    dialog.show();
    Enter(dialog, D::kYears);
    Type(dialog, D::kYears, "1");
    // Entering the years field chose the "on" option; touching the ordinal list switches to "on
    // the". The Choose calls below set rows without a touch, so the last one does not switch it
    // back.
    DropDown(dialog, D::kYearlyOrdinal);
    Choose(dialog, D::kYearlyOrdinal, 3);   // Fourth
    Choose(dialog, D::kYearlyDayKind, 7);   // Thursday
    Choose(dialog, D::kYearlyOfMonth, 10);  // November
    Choose(dialog, D::kYearlyMonth, 1);     // of the other option: not stored
    Type(dialog, D::kRepeats, "4");
    Press(dialog, D::kOk);
    ASSERT_EQ(dialog.result(), 1);
  }
  const ReminderReplication& r = reminder->replication;
  EXPECT_EQ(r.kind, kRepeatYearlyOnDayKind);
  // Rows count from 0 and the stored values from 1: row 3 gives ordinal 4, and row 10 gives month
  // 11.
  EXPECT_EQ(r.ordinal, 4);
  EXPECT_EQ(r.dayValue, kDayThursday);
  EXPECT_EQ(r.monthValue, 11);
  EXPECT_EQ(r.yearInterval, 1);
  EXPECT_EQ(r.weekInterval, 0);
  EXPECT_EQ(r.repeatCount, 4);

  // An existing reminder opens with its count; a new one always with 1.
  reminder->AFID_REM = 5;
  D again(*reminder);
  again.show();
  EXPECT_TRUE(Checked(again, D::kYearlyEvery));
  EXPECT_TRUE(Checked(again, D::kYearlyOnThe));
  EXPECT_EQ(Control<QComboBox>(again, D::kYearlyDayKind)->currentText(), "Thursday");
  EXPECT_EQ(Control<QComboBox>(again, D::kYearlyOfMonth)->currentText(), "November");
  EXPECT_EQ(Control<QLineEdit>(again, D::kRepeats)->text(), "4");
  // None stores kind 0 and no repeats.
  Control<QAbstractButton>(again, D::kNone)->click();
  Press(again, D::kOk);
  EXPECT_EQ(again.result(), 1);
  EXPECT_EQ(reminder->replication.kind, 0);
  // The old count of 4 must go together with the kind, so that None leaves no repeats behind.
  EXPECT_EQ(reminder->replication.repeatCount, 0);
}

// The weekdays ticked are the mask stored, and the fields of other kinds stay empty.
TEST(ReminderReplicationDlgTest, AWeeklyKindStoresJustItsDays) {
  auto reminder = std::make_unique<ReminderRecord>();
  D dialog(*reminder);
  dialog.show();
  Enter(dialog, D::kWeeks);
  Type(dialog, D::kWeeks, "2");
  // The weeks field has already chosen the weekly kind, so these clicks only add days to it.
  Control<QCheckBox>(dialog, D::kMonday)->click();
  Control<QCheckBox>(dialog, D::kFriday)->click();
  Type(dialog, D::kRepeats, "3");
  Press(dialog, D::kOk);
  ASSERT_EQ(dialog.result(), 1);
  const ReminderReplication& r = reminder->replication;
  EXPECT_EQ(r.kind, kRepeatWeekly);
  // One bit for each weekday: Monday is bit 1 (2) and Friday bit 5 (32), so the stored value is
  // 34.
  EXPECT_EQ(r.dayValue, (1 << 1) | (1 << 5)) << "Monday and Friday";
  EXPECT_EQ(r.weekInterval, 2);
  EXPECT_EQ(r.ordinal, 0);
  EXPECT_EQ(r.monthValue, 0);
  EXPECT_EQ(r.yearInterval, 0);
  EXPECT_EQ(r.repeatCount, 3);
}

}  // namespace
