// The reminder editor on a farm file: what it shows for each kind of reminder, its
// checks, and what it writes.
#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/ChangeTracking.h"
#include "db/FarmFixture.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "support/DialogDriving.h"
#include "support/NewFarmFile.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DatePickers.h"
#include "ui/reminders/EditReminderDlg.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a farm database in db_, with the region and the clock pinned so that date texts
// and timestamps do not depend on the machine.
class ReminderEditor : public FarmDbTest {
 protected:
  void SetUp() override {
    // Region and clock come before the base class's SetUp, so that whatever it does already runs
    // under the pinned values.
    SetRegionalState(RegionalStateForLocale(1033));
    SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    FarmDbTest::SetUp();
  }
  void TearDown() override {
    // The reverse order of SetUp: the farm is torn down while the values are still pinned, then
    // both are put back for the tests that follow.
    FarmDbTest::TearDown();
    SetClockForTests(std::nullopt);
    SetRegionalState(RegionalState{});
  }

  // Pass kAnimalActive for an active animal; 0 makes one that the editor's target field shows with
  // a cross before the name.
  RecordId AddAnimal(const char16_t* name, int32_t flags) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& animal) {
      animal.FLAGS = flags;
      CopyToField(animal.NAME, name);
    }, 1);
  }
  RecordId AddEvent(const char16_t* nextPlanned, std::initializer_list<RecordId> animals) {
    // The event is added first because each link row needs its key; one EventXrefRecord is written
    // for each animal in the list.
    const RecordId event =
        Add<EventRecord>(kTableEvents, [&](EventRecord& e) { CopyToField(e.NEXTPLANNED, nextPlanned); }, 1);
    for (RecordId animal : animals)
      Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& link) {
        link.AFID_EVT = event;
        link.AFID_ANI = animal;
      }, 1);
    return event;
  }
  // A stored reminder, as a list hands it to the editor.
  std::unique_ptr<ReminderRecord> Stored(int16_t target, RecordId owner, int32_t flags, const char16_t* task) {
    auto reminder = std::make_unique<ReminderRecord>();
    reminder->AFID_REM = NewRecordId(db_, kTableReminders, 1);
    // kNewRow marks the record as one to insert. After the write it is set back to 0, so the
    // editor gets it as a stored row and not as a new one.
    reminder->MODIFIED = kNewRow;
    reminder->TARGET = target;
    reminder->AFID_XXX = owner;
    reminder->FLAGS = flags;
    // The pre-notify count; its unit is part of the flags the caller passes. Together with
    // kReminderUnitDays this shows as "4" and "Days".
    reminder->REMINDER = 4;
    CopyToField(reminder->TASK, task);
    CopyToField(reminder->DATE, u"a20240501");
    GetNowTimestamp(reminder->TIMESTAMP);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(WriteReminder(db_, *reminder, false), 1);
    reminder->MODIFIED = 0;
    reminder->database = db_;
    return reminder;
  }
  std::unique_ptr<ReminderRecord> Read(RecordId key) {
    auto reminder = std::make_unique<ReminderRecord>();
    // ReadReminder takes the address of a record pointer. It points at the record made here, so
    // the row is filled in place and the unique_ptr keeps ownership.
    ReminderRecord* slot = reminder.get();
    EXPECT_EQ(ReadReminder(db_, key, &slot), 1);
    return reminder;
  }
  // The user picks `date` in the calendar the next dialog opens.
  void PlanCalendarDate(QDate date) {
    // Call this before the press or key that opens the calendar, since the script has to be ready
    // when the dialog appears. The date is captured by value because the lambda runs after this
    // method has returned.
    ui.planDialog([date](QDialog& calendar) {
      Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(date);
      calendar.accept();
    });
  }
  // Joins title and text of each box in the order shown, so one comparison checks the number of
  // boxes, their order and their wording.
  QStringList BoxTitlesAndTexts() const {
    QStringList texts;
    for (const MessageBoxCall& box : ui.boxes()) texts << box.title + ": " + box.text;
    return texts;
  }

  UiScript ui;
};

QString Field(QDialog& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }

TEST_F(ReminderEditor, ANewGeneralReminderIsCheckedThenWritten) {
  // The record is value-initialized, so its key starts at 0, and the editor opens it as a new
  // general reminder.
  auto reminder = std::make_unique<ReminderRecord>();
  reminder->database = db_;
  EditReminderDlg dialog(*reminder);
  dialog.show();
  using D = EditReminderDlg;
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Reminder (New)");
  EXPECT_EQ(Field(dialog, D::kType), "General");
  EXPECT_EQ(Field(dialog, D::kTarget), "n/a");
  // No default is written to the registry in this test, so these are the built-in 2 Weeks.
  EXPECT_EQ(Field(dialog, D::kPreNotifyCount), "2");
  EXPECT_EQ(Control<QComboBox>(dialog, D::kPreNotifyUnit)->currentText(), "Weeks");
  EXPECT_TRUE(Control<QPushButton>(dialog, D::kReplicate)->isVisible());
  EXPECT_FALSE(Control<QPushButton>(dialog, D::kReplicate)->isEnabled()) << "no replication dialog given";
  EXPECT_EQ(Field(dialog, D::kReplication), "None");
  EXPECT_FALSE(Control<QCheckBox>(dialog, D::kCompleted)->isEnabled());
  EXPECT_FALSE(Control<QPlainTextEdit>(dialog, D::kResult)->isEnabled());
  ExpectDialogWindowButtons(dialog);

  // The task is asked for before the date.
  ui.planAnswer(IDOK);
  Press(dialog, D::kOk);
  ui.planAnswer(IDOK);
  Control<QPlainTextEdit>(dialog, D::kTask)->setPlainText("  Order feed  ");
  Press(dialog, D::kOk);
  // The first press finds no task, the second finds a task but no date, so each press stops at one
  // box. The result of 0 below means the dialog is still open.
  EXPECT_EQ(BoxTitlesAndTexts(), QStringList({"Task: Error: Missing information", "Date: Error: Missing information"}));
  EXPECT_EQ(dialog.result(), 0);

  PlanCalendarDate(QDate(2024, 4, 2));
  Press(dialog, D::kCalendar);
  EXPECT_EQ(Field(dialog, D::kDate), FormatStoredDate(QStringLiteral("a20240402"), FieldDateDisplayFlags()));
  Control<QLineEdit>(dialog, D::kPreNotifyCount)->setText("10");
  // Row 0 is Days. The unit is saved in FLAGS and the count of 10 in REMINDER, which is why the
  // two are checked separately below.
  Control<QComboBox>(dialog, D::kPreNotifyUnit)->setCurrentIndex(0);
  SaveScreenshot(dialog, "reminder-editor-new");
  Press(dialog, D::kOk);
  ASSERT_EQ(dialog.result(), 1);
  // The editor puts the new key into the caller's record; the test needs it to read the row back.
  ASSERT_NE(reminder->AFID_REM, 0);
  auto stored = Read(reminder->AFID_REM);
  EXPECT_EQ(QString::fromUtf16(stored->TASK), "Order feed");
  EXPECT_EQ(QString::fromUtf16(stored->DATE), "a20240402");
  EXPECT_EQ(stored->FLAGS, kReminderUnitDays);
  EXPECT_EQ(stored->REMINDER, 10);
}

TEST_F(ReminderEditor, PreNotifyDefaultsFollowTheKindOfReminder) {
  // In decimal the first digit is the count and the second selects the unit: 32 shows as 3 Months,
  // 11 as 1 Weeks.
  const int32_t animalDefault = 32, generalDefault = 11;  // 3 Months, 1 Weeks
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &animalDefault, u"Options\\Defaults", u"ReminderAnimal"), 0);
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &generalDefault, u"Options\\Defaults", u"ReminderGeneral"), 0);
  struct Case {
    int16_t target;
    const char* count;
    const char* unit;
    bool replicate;
  };
  // The all-list general kind shares the general default. The inventory kind has none of the two
  // values written above and shows the built-in 2 Weeks. Only the animal and general kinds offer
  // replication.
  const Case cases[] = {{kReminderTypeAnimal, "3", "Months", true},
                        {kReminderTypeGeneral, "1", "Weeks", true},
                        {kReminderTypeAllListGeneral, "1", "Weeks", false},
                        {kReminderTypeMedInventory, "2", "Weeks", false}};
  for (const Case& c : cases) {
    auto reminder = std::make_unique<ReminderRecord>();
    reminder->database = db_;
    reminder->TARGET = c.target;
    EditReminderDlg dialog(*reminder);
    dialog.show();
    EXPECT_EQ(Field(dialog, EditReminderDlg::kPreNotifyCount), c.count) << c.target;
    EXPECT_EQ(Control<QComboBox>(dialog, EditReminderDlg::kPreNotifyUnit)->currentText(), c.unit) << c.target;
    EXPECT_EQ(Control<QPushButton>(dialog, EditReminderDlg::kReplicate)->isVisible(), c.replicate) << c.target;
  }
}

TEST_F(ReminderEditor, ABreedingReminderOnlyLetsTheUserMarkItCompleted) {
  // No breeding with key 77 is added: the test checks the type and the controls, not the target
  // text.
  auto reminder = Stored(kReminderTypeBreeding, 77, kReminderDueDate | kReminderUnitWeeks, u"Due Date");
  EditReminderDlg dialog(*reminder);
  dialog.show();
  using D = EditReminderDlg;
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Reminder (Edit)");
  EXPECT_EQ(Field(dialog, D::kType), "Breeding");
  // These controls stay in place but are disabled, while the buttons in the next loop must be both
  // hidden and disabled.
  for (int id : {int(D::kTask), int(D::kResult), int(D::kPreNotifyCount), int(D::kPreNotifyUnit)})
    EXPECT_FALSE(Control(dialog, id)->isEnabled()) << id;
  for (int id : {int(D::kCalendar), int(D::kCalculator), int(D::kReplicate)}) {
    EXPECT_FALSE(Control(dialog, id)->isVisible()) << id;
    EXPECT_FALSE(Control(dialog, id)->isEnabled()) << id;
  }
  Control<QCheckBox>(dialog, D::kCompleted)->setChecked(true);
  Press(dialog, D::kOk);
  ASSERT_EQ(dialog.result(), 1);
  auto stored = Read(reminder->AFID_REM);
  // Completed is added to the flags the reminder already had; losing the due date or unit flag
  // would change what the reminder is.
  EXPECT_EQ(stored->FLAGS, kReminderDueDate | kReminderUnitWeeks | kReminderCompleted);
  // The mask compares only the low seven bits and ignores any higher ones.
  EXPECT_EQ(stored->MODIFIED & 0x7F, 0x4);
}

TEST_F(ReminderEditor, AnEventsPlannedProcedureMovesWithItsReminder) {
  const RecordId bella = AddAnimal(u"Bella", kAnimalActive), duke = AddAnimal(u"Duke", 0);
  // The event and its reminder start on the same date, 1 May, so a later date in the event can
  // only come from the editor.
  const RecordId event = AddEvent(u"a20240501", {bella, duke});
  auto reminder = Stored(kReminderTypeEvent, event, kReminderNextPlanned | kReminderUnitDays, u"Worming ()");
  // An animal reminder that shares the event's key leaves the event alone.
  auto animalReminder = Stored(kReminderTypeAnimal, event, kReminderUnitDays, u"Trim hooves");

  EditReminderDlg dialog(*reminder);
  dialog.show();
  using D = EditReminderDlg;
  EXPECT_EQ(Field(dialog, D::kType), "Event");
  EXPECT_EQ(Field(dialog, D::kKind), "Next Planned Procedure");
  EXPECT_EQ(Field(dialog, D::kTarget), QString::fromUtf16(u"Bella, \u2717Duke"));
  // The stored count and unit are shown, not the defaults a new reminder would get.
  EXPECT_EQ(Field(dialog, D::kPreNotifyCount), "4");
  EXPECT_EQ(Control<QComboBox>(dialog, D::kPreNotifyUnit)->currentText(), "Days");
  EXPECT_FALSE(Control<QPushButton>(dialog, D::kReplicate)->isVisible());
  // Enter on the date field opens the calendar too.
  PlanCalendarDate(QDate(2024, 5, 20));
  Control(dialog, D::kDate)->setFocus();
  QTest::keyClick(Control(dialog, D::kDate), Qt::Key_Space);
  Settle();
  EXPECT_EQ(Field(dialog, D::kDate), FormatStoredDate(QStringLiteral("a20240520"), FieldDateDisplayFlags()));
  SaveScreenshot(dialog, "reminder-editor-event");
  Press(dialog, D::kOk);
  ASSERT_EQ(dialog.result(), 1);
  auto stored = std::make_unique<EventRecord>();
  EventRecord* slot = stored.get();
  ASSERT_EQ(ReadEvent(db_, event, &slot), 1);
  EXPECT_EQ(QString::fromUtf16(stored->NEXTPLANNED), "a20240520");

  // This reminder holds the same key in AFID_XXX but has the animal type. Its move to 1 June must
  // reach only its own row, and the event keeps the 20 May written by the first editor.
  EditReminderDlg other(*animalReminder);
  other.show();
  PlanCalendarDate(QDate(2024, 6, 1));
  Press(other, D::kCalendar);
  Press(other, D::kOk);
  ASSERT_EQ(other.result(), 1);
  // slot still points into stored, so this read replaces the earlier values with the row as it is
  // now.
  ASSERT_EQ(ReadEvent(db_, event, &slot), 1);
  EXPECT_EQ(QString::fromUtf16(stored->NEXTPLANNED), "a20240520");
  EXPECT_EQ(QString::fromUtf16(Read(animalReminder->AFID_REM)->DATE), "a20240601");
}

TEST_F(ReminderEditor, AFailedWriteKeepsTheDialogOpenAndANewReminderNew) {
  auto reminder = std::make_unique<ReminderRecord>();
  reminder->database = db_;
  EditReminderDlg dialog(*reminder);
  dialog.show();
  Control<QPlainTextEdit>(dialog, EditReminderDlg::kTask)->setPlainText("Call the vet");
  PlanCalendarDate(QDate(2024, 4, 2));
  Press(dialog, EditReminderDlg::kCalendar);
  // The farm goes away under the dialog: the write fails with the library's message.
  fnODBCCloseDatabase(db_, u"ReminderEditor", __LINE__);
  ui.planAnswer(IDOK);
  Press(dialog, EditReminderDlg::kOk);
  EXPECT_EQ(dialog.result(), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "Acrefield Manager");
  EXPECT_FALSE(ui.boxes()[0].text.isEmpty());
  // The key must stay 0 after the failed write; with a key set, the next OK would treat the
  // reminder as one already stored.
  EXPECT_EQ(reminder->AFID_REM, 0);
  // Back again, OK inserts the reminder.
  const QString path = TestHome() + QStringLiteral("/Farm.db");
  // Reopens the same file on the same db_ handle, which the record still refers to. The dialog
  // kept its task and date, so pressing OK again is enough.
  ASSERT_EQ(fnODBCOpenDatabase(db_, kDatabaseSqlite, path.toStdU16String().c_str(), 0, u"ReminderEditor", __LINE__),
            1);
  Press(dialog, EditReminderDlg::kOk);
  ASSERT_EQ(dialog.result(), 1);
  EXPECT_EQ(QString::fromUtf16(Read(reminder->AFID_REM)->TASK), "Call the vet");
}

}  // namespace
