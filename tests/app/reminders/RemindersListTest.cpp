// The reminders list on the generic list dialog over a farm file: the filters and the
// order after a fill, Completed, adding and editing under a filter that hides the
// result, the delete rules and the find.
#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/reminders/ReminderVocabulary.h"
#include "db/FarmFixture.h"
#include "db/FarmRows.h"
#include "db/reminders/ReminderList.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/reminders/EditReminderDlg.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/reminders/ReminderReplicationDlg.h"
#include "ui/reminders/RemindersList.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using L = ListManagerDlg;

// Checks the reminders list against a clock fixed at 10 March 2024, 9:00, so that which rows are
// due or overdue does not depend on the day of the run. A test stores its reminders, then calls
// Open, which fills the list; List, Column, Select and ChooseFilter work on that dialog and need
// Open to have run. The list is shown without blocking, so the test body goes on beside it, but
// the editor, the replication dialog and the message boxes it opens must be planned in `ui` before
// the press that brings them up. Outcomes are read from the rows, the recorded boxes and the
// database.
class RemindersListTest : public FarmDbTest {
 protected:
  // Region and clock are set before the farm file is opened, so that whatever the base SetUp does
  // already runs under them.
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    FarmDbTest::SetUp();
  }
  // The dialog goes first, while the farm file it works on is still open. Clock and region are
  // reset last, so that the fixed date does not carry over into other tests.
  void TearDown() override {
    dialog_.reset();
    FarmDbTest::TearDown();
    SetClockForTests(std::nullopt);
    SetRegionalState(RegionalState{});
  }

  // The defaults make a general reminder with no owner, time or notice. A stored date is a letter
  // and eight digits, such as a20240315 for 15 March 2024. `preNotify` counts in the unit given by
  // `flags`: 2 with kReminderUnitWeeks is two weeks.
  RecordId AddReminder(const char16_t* task, const char16_t* date, int32_t flags = kReminderUnitDays,
                       int16_t target = kReminderTypeAllListGeneral, RecordId owner = 0, int32_t time = 0,
                       int16_t preNotify = 0) {
    return Insert<ReminderRecord>(db_, kTableReminders,
                                  [](DbHandle d, ReminderRecord& r) { return WriteReminder(d, r, false); },
                                  [&](ReminderRecord& r) {
                                    CopyToField(r.TASK, task);
                                    CopyToField(r.DATE, date);
                                    r.FLAGS = flags;
                                    r.TARGET = target;
                                    r.AFID_XXX = owner;
                                    r.TIME = time;
                                    r.REMINDER = preNotify;
                                  });
  }

  // Opens the list as ShowRemindersList does and lets it fill.
  L& Open(int view, RecordId key, int16_t target, int filter) {
    params_ = std::make_unique<ListDialogParams>();
    SetUpRemindersList(*params_, db_, view, key, target, filter);
    dialog_ = std::make_unique<L>(*params_);
    // Uses show() and not a modal call, so control comes back here and the test can look at the
    // list between its steps.
    dialog_->show();
    Settle();
    return *dialog_;
  }
  RecordListView* List() { return dialog_->list(); }
  // The rows as their cells of `column`, in list order.
  QStringList Column(int column) {
    QStringList texts;
    for (int row = 0; row < List()->records()->count(); ++row) texts << List()->records()->cellText(row, column);
    return texts;
  }
  void Select(int row) { SelectListRow(List(), row); }
  // Setting the index from code does not make Qt emit activated, which it keeps for a choice by
  // the user, so the signal is raised by hand. The rows follow the filter constants: 0 is All and
  // 1 is Active.
  void ChooseFilter(int row) {
    auto* combo = Control<QComboBox>(*dialog_, L::kFilterCombo);
    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
    Settle();
  }
  // Gives the texts of every box since the test began, not just the new ones. A test that wants
  // the latest has to remember the earlier count.
  QStringList Boxes() const {
    QStringList texts;
    for (const MessageBoxCall& box : ui.boxes()) texts << box.text;
    return texts;
  }
  // The editor the next RunModal opens: a task, a date from the calendar, optionally the
  // replication dialog driven by `replicate`, then OK.
  void PlanEditor(const char* task, QDate date, std::function<void(QDialog&)> replicate = {}) {
    // Captures by value, because this runs after PlanEditor has returned and its parameters are
    // gone. A null task, an invalid date or an empty `replicate` leaves that part of the editor as
    // it was.
    ui.planDialog([this, task, date, replicate](QDialog& editor) {
      if (task) Control<QPlainTextEdit>(editor, EditReminderDlg::kTask)->setPlainText(task);
      if (date.isValid()) {
        // Planned here, just before the press that opens it, because the calendar comes up on top
        // of the editor.
        ui.planDialog([date](QDialog& calendar) {
          Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(date);
          calendar.accept();
        });
        Press(editor, EditReminderDlg::kCalendar);
      }
      // Comes after the date has been set, so the copies are counted from the new date.
      if (replicate) {
        ui.planDialog(replicate);
        Press(editor, EditReminderDlg::kReplicate);
      }
      Press(editor, EditReminderDlg::kOk);
    });
  }

  UiScript ui;
  // Declared before dialog_ and so destroyed after it, as the dialog is built from these.
  std::unique_ptr<ListDialogParams> params_;
  std::unique_ptr<L> dialog_;
};

TEST_F(RemindersListTest, DueListsOverdueRowsTooByDateAndTime) {
  // Two weeks before 15 March is 1 March, which has passed by 10 March, so this one is due
  // although its date is still ahead.
  AddReminder(u"in the lead time", u"a20240315", kReminderUnitWeeks, kReminderTypeAllListGeneral, 0, 0, 2);
  // Stored ahead of "morning", which has the same date, so only sorting by time can put the two in
  // the expected order.
  AddReminder(u"afternoon", u"a20240305", kReminderUnitDays, kReminderTypeAllListGeneral, 0, 1400001);
  AddReminder(u"later", u"a20240501");
  AddReminder(u"morning", u"a20240305", kReminderUnitDays, kReminderTypeAllListGeneral, 0, 900001);
  // Its date has passed too, but a completed reminder must not be listed as due.
  AddReminder(u"done", u"a20240301", kReminderUnitDays | kReminderCompleted);

  L& dialog = Open(kRemindersAll, 0, kReminderTypeAllListGeneral, kReminderFilterDue);
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Reminders");
  EXPECT_EQ(Control<QComboBox>(dialog, L::kFilterCombo)->currentText(), "Due");
  EXPECT_EQ(Column(kReminderColumnTask), QStringList({"morning", "afternoon", "in the lead time"}));
  EXPECT_EQ(Column(kReminderColumnStatus), QStringList({"Overdue", "Overdue", "Due"}));
  EXPECT_EQ(Column(kReminderColumnType), QStringList(3, "General"));
  // The farm column is the reminders program's only.
  EXPECT_EQ(List()->header()->sectionSize(kReminderColumnFarm), 0);
  SaveScreenshot(dialog, "reminders-list");

  // Row 0 is All: the completed and the far-off reminder come in, each at its place by date, from
  // 1 March to 1 May.
  ChooseFilter(0);
  EXPECT_EQ(Column(kReminderColumnTask),
            QStringList({"done", "morning", "afternoon", "in the lead time", "later"}));
}

TEST_F(RemindersListTest, CompletedLeavesTheActiveListAndStaysUnderAll) {
  AddReminder(u"first", u"a20240305");
  AddReminder(u"second", u"a20240306");
  L& dialog = Open(kRemindersAll, 0, kReminderTypeAllListGeneral, kReminderFilterActive);
  auto* completed = Control<QPushButton>(dialog, L::kCustomButton1);
  // The button is there only while the selected row can still be completed: hidden with no
  // selection, shown for an open reminder, and hidden again once the selected one is done.
  EXPECT_FALSE(completed->isVisible());
  Select(0);
  ASSERT_TRUE(completed->isVisible());
  EXPECT_EQ(completed->text(), "Completed");
  completed->click();
  EXPECT_EQ(Column(kReminderColumnTask), QStringList({"second"}));

  // Under All the completed "first" is back as row 0, so row 1 is "second". This time the row
  // stays listed and only its status changes.
  ChooseFilter(0);
  Select(1);
  completed->click();
  EXPECT_EQ(Column(kReminderColumnStatus), QStringList({"Completed", "Completed"}));
  EXPECT_FALSE(completed->isVisible());
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder WHERE FLAGS & 0x40000000"), "2");
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(RemindersListTest, ANewReminderHiddenByTheFilterIsSavedWithAWarning) {
  L& dialog = Open(kRemindersGeneral, 0, kReminderTypeGeneral, kReminderFilterCompleted);
  EXPECT_EQ(Control<QComboBox>(dialog, L::kFilterCombo)->currentText(), "Completed");
  PlanEditor("Order feed", QDate(2024, 4, 2));
  // Answers the warning, which appears because a new reminder is not completed and the Completed
  // filter therefore hides it.
  ui.planAnswer(IDOK);
  Press(dialog, L::kNewButton);
  EXPECT_EQ(Boxes(), QStringList({"One or more reminders not shown because of setting selected in dropdown list"}));
  EXPECT_EQ(List()->records()->count(), 0);
  EXPECT_EQ(QueryOne("SELECT TARGET, TASK, DATE FROM dbReminder"), "0|Order feed|a20240402");

  // Under Active it is listed, with its copies.
  ChooseFilter(1);
  // The repeat count is the number of copies on top of the reminder itself: every 7 days with 2
  // repeats gives 1, 8 and 15 April, three rows in all.
  PlanEditor("Muck out", QDate(2024, 4, 1), [](QDialog& replication) {
    Control<QLineEdit>(replication, ReminderReplicationDlg::kDays)->setText("7");
    Control<QAbstractButton>(replication, ReminderReplicationDlg::kDailyEvery)->click();
    Control<QLineEdit>(replication, ReminderReplicationDlg::kRepeats)->setText("2");
    Press(replication, ReminderReplicationDlg::kOk);
  });
  Press(dialog, L::kNewButton);
  // The new rows are added at the end: "Order feed" of 2 April stays ahead of the three that start
  // on 1 April.
  EXPECT_EQ(Column(kReminderColumnTask), QStringList({"Order feed", "Muck out", "Muck out", "Muck out"}));
  EXPECT_EQ(Stored("SELECT DATE FROM dbReminder WHERE TASK = 'Muck out' ORDER BY AFID_REM"),
            QStringList({"a20240401", "a20240408", "a20240415"}));
  // The one box is the warning from the Completed filter; adding under Active raised none.
  EXPECT_EQ(ui.boxes().size(), 1u);
}

// A new overdue reminder with two copies 30 days apart (not due yet, two weeks' notice
// and all): each copy joins the list only where the filter takes it; the ones left out
// are warned about.
TEST_F(RemindersListTest, ANewReminderCopiesAreListedOnlyWhereTheFilterTakesThem) {
  L& dialog = Open(kRemindersGeneral, 0, kReminderTypeGeneral, kReminderFilterDue);
  const QString notShown = "One or more reminders not shown because of setting selected in dropdown list";
  struct Case {
    int filterRow;
    int listed;  // rows the new reminder and its copies add to the list
    bool warned;
  };
  // The filter constants serve as row numbers of the combo box. Of 9 March, 8 April and 8 May only
  // the first has passed by 10 March, so Due and Overdue take one row, Active and All take three.
  const Case cases[] = {{kReminderFilterDue, 1, true}, {kReminderFilterOverdue, 1, true},
                        {kReminderFilterActive, 3, false}, {kReminderFilterAll, 3, false}};
  for (const Case& c : cases) {
    ChooseFilter(c.filterRow);
    const qsizetype boxesBefore = Boxes().size();
    // Reminders from the earlier rounds are still stored and are listed again when the filter
    // changes, so the difference is compared. Under Active the list goes from 6 rows to 9.
    const int before = List()->records()->count();
    PlanEditor("Muck out", QDate(2024, 3, 9), [](QDialog& replication) {
      Control<QLineEdit>(replication, ReminderReplicationDlg::kDays)->setText("30");
      Control<QAbstractButton>(replication, ReminderReplicationDlg::kDailyEvery)->click();
      Control<QLineEdit>(replication, ReminderReplicationDlg::kRepeats)->setText("2");
      Press(replication, ReminderReplicationDlg::kOk);
    });
    if (c.warned) ui.planAnswer(IDOK);
    Press(dialog, L::kNewButton);
    EXPECT_EQ(List()->records()->count() - before, c.listed) << c.filterRow;
    EXPECT_EQ(Boxes().mid(boxesBefore), c.warned ? QStringList{notShown} : QStringList{}) << c.filterRow;
    // Under Due and Overdue every listed row is due: none has an empty status.
    if (c.warned) {
      // An empty cell would match here, as Qt treats a null and an empty string as equal.
      EXPECT_FALSE(Column(kReminderColumnStatus).contains(QString())) << c.filterRow;
    }
  }
  // Four rounds of three reminders each: those left out of the list are stored all the same.
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "12");
}

TEST_F(RemindersListTest, EditingWithRepeatsUnderOverdueWritesTheUnlistedCopies) {
  AddReminder(u"Check fences", u"a20240305", kReminderUnitDays, kReminderTypeGeneral);
  L& dialog = Open(kRemindersGeneral, 0, kReminderTypeGeneral, kReminderFilterOverdue);
  ASSERT_EQ(List()->records()->count(), 1);
  Select(0);
  // No task and no date are given, so the edit changes nothing but the repeats.
  PlanEditor(nullptr, QDate(), [](QDialog& replication) {
    Control<QLineEdit>(replication, ReminderReplicationDlg::kDays)->setText("1");
    Control<QAbstractButton>(replication, ReminderReplicationDlg::kDailyEvery)->click();
    Control<QLineEdit>(replication, ReminderReplicationDlg::kRepeats)->setText("3");
    Press(replication, ReminderReplicationDlg::kOk);
  });
  ui.planAnswer(IDOK);
  Press(dialog, L::kEditButton);
  EXPECT_EQ(Boxes(), QStringList({"One or more reminders not shown because of setting selected in dropdown list"}));
  // Editing keeps the single row it was opened from. The copies of 6, 7 and 8 March are written
  // but not added to the list, which is what the warning tells the user.
  EXPECT_EQ(List()->records()->count(), 1);
  EXPECT_EQ(Stored("SELECT DATE FROM dbReminder ORDER BY AFID_REM"),
            QStringList({"a20240305", "a20240306", "a20240307", "a20240308"}));
}

TEST_F(RemindersListTest, ARepeatFromAnInexactDateIsRefusedOnTheDate) {
  // Day 00 means the month is known but not the day, so there is no date from which to count the
  // copies.
  AddReminder(u"Shear", u"b20240500", kReminderUnitDays, kReminderTypeGeneral);
  L& dialog = Open(kRemindersGeneral, 0, kReminderTypeGeneral, kReminderFilterAll);
  Select(0);
  // Written out instead of using PlanEditor, because the editor stays open after OK here and must
  // be closed by the test.
  ui.planDialog([this](QDialog& editor) {
    ui.planDialog([](QDialog& replication) {
      Control<QLineEdit>(replication, ReminderReplicationDlg::kDays)->setText("1");
      Control<QAbstractButton>(replication, ReminderReplicationDlg::kDailyEvery)->click();
      Press(replication, ReminderReplicationDlg::kOk);
    });
    Press(editor, EditReminderDlg::kReplicate);
    ui.planAnswer(IDOK);
    Press(editor, EditReminderDlg::kOk);
    // A result of 0 shows that OK did not accept the editor. The reject below is then needed to
    // end it, or the press on Edit would not return.
    EXPECT_EQ(editor.result(), 0);
    editor.reject();
  });
  Press(dialog, L::kEditButton);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "Date");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "1");
}

TEST_F(RemindersListTest, WhatDeleteAsksAndDoes) {
  // Three reminders with different delete rules, dated April, May and June so that they are rows
  // 0, 1 and 2: the event's own, the one for its next planned procedure, and a breeding due date.
  const RecordId event = AddEvent(db_, [](EventRecord& e) { CopyToField(e.NEXTPLANNED, u"a20240501"); });
  AddReminder(u"a: event's own", u"a20240401", kReminderUnitDays, kReminderTypeEvent, event);
  AddReminder(u"b: booster", u"a20240501", kReminderNextPlanned | kReminderUnitDays, kReminderTypeEvent, event);
  AddReminder(u"c: due date", u"a20240601", kReminderDueDate, kReminderTypeBreeding, 9);
  L& dialog = Open(kRemindersAll, 0, kReminderTypeAllListGeneral, kReminderFilterAll);
  ASSERT_EQ(Column(kReminderColumnTask), QStringList({"a: event's own", "b: booster", "c: due date"}));

  // The event's own reminder cannot be deleted from here. The press does nothing and shows no box,
  // so no answer is planned.
  Select(0);
  Press(dialog, L::kDeleteButton);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(List()->records()->count(), 3);

  Select(1);
  ui.planAnswer(IDNO);
  Press(dialog, L::kDeleteButton);
  EXPECT_EQ(List()->records()->count(), 3);
  Select(1);
  ui.planAnswer(IDYES);
  Press(dialog, L::kDeleteButton);
  // With the booster gone the due date reminder has moved up from row 2 to row 1. It gets the
  // plain question, as no event field depends on it.
  Select(1);
  ui.planAnswer(IDYES);
  Press(dialog, L::kDeleteButton);
  EXPECT_EQ(Boxes(), QStringList({"Deleting this reminder will clear the 'Next Planned Procedure' field for the "
                                  "event.  Continue?",
                                  "Deleting this reminder will clear the 'Next Planned Procedure' field for the "
                                  "event.  Continue?",
                                  "Are you sure you want to delete this item?"}));
  EXPECT_EQ(Column(kReminderColumnTask), QStringList({"a: event's own"}));
  // Saying Yes to the booster also emptied the field of the event, as its question announced;
  // otherwise the event would still name a date without a reminder.
  EXPECT_EQ(QueryOne("SELECT trim(NEXTPLANNED) FROM dbEvent"), "");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "1");
}

TEST_F(RemindersListTest, FindSelectsATaskOrResult) {
  AddReminder(u"Deworm", u"a20240301");
  AddReminder(u"Vaccination", u"a20240302");
  const RecordId third = AddReminder(u"Weigh", u"a20240303");
  // AddReminder takes no result text, so it is set in the database before the list is filled. The
  // capitals make the search for "vacc" show that case is ignored.
  Exec(QString("UPDATE dbReminder SET RESULT = 'VACCINE GIVEN' WHERE AFID_REM = %1").arg(third).toUtf8().constData());
  L& dialog = Open(kRemindersAll, 0, kReminderTypeAllListGeneral, kReminderFilterAll);
  // Typing alone starts the search: "Deworm" does not match and "Vaccination" in row 1 does. Find
  // Next goes on to row 2, whose task "Weigh" does not match but whose result does.
  QTest::keyClicks(Control<QLineEdit>(dialog, L::kFindEdit), "vacc");
  EXPECT_EQ(GetSelectedListItem(List()), 1);
  Press(dialog, L::kFindNextButton);
  EXPECT_EQ(GetSelectedListItem(List()), 2);
}

}  // namespace
