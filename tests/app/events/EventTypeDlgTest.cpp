/*
 * Opens the event type editor on records in memory, presses its controls and checks both the
 * dialog's result and the row in dbEventType. Edit shows the dialog without blocking, runs the
 * given steps and answers the result, so a message box answer must be planned before the step that
 * raises the box. New types start from a zeroed record, stored ones from Stored(key), read before
 * the edit. The last test leaves the database rows aside and checks the classification texts and
 * the classification picker.
 */
#include "app/events/EventsFixture.h"

#include "events/EventTypeDlg.h"
#include "events/EventTypeLists.h"

#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

class EventTypeDlgTest : public EventsTest {
 protected:
  // Opens the editor on `record` and lets `drive` work on it; answers its result.
  template <class Drive>
  int Edit(EventTypeRecord& record, Drive drive) {
    EditEventTypeDlg dialog(record, db_);
    dialog.show();
    Settle();
    drive(dialog);
    Settle();
    return dialog.result();
  }
  static void Name(QDialog& dialog, const QString& name) {
    Control<QLineEdit>(dialog, EditEventTypeDlg::kName)->setText(name);
  }
  // Hides the fixture's Stored(sql) within these tests; StoredOne remains. A key without a row
  // gives the zeroed record, which is how a deleted type is recognised.
  EventTypeRecord Stored(RecordId key) {
    EventTypeRecord type{};
    EXPECT_TRUE(ReadRecordInto(db_, key, type, ReadEventType));
    return type;
  }
};

TEST_F(EventTypeDlgTest, NamesAreCheckedAndOnlyChangesAreWritten) {
  const RecordId sold = AddEventType(u"Sold", kEventClassTermination);
  // A key of 0 means a new type; the save fills in AFID_ETY, which then finds the row.
  EventTypeRecord fresh{};
  EXPECT_EQ(Edit(fresh,
                 [](EditEventTypeDlg& dialog) {
                   Name(dialog, u"  Wormed  "_s);
                   Press(dialog, kRoutineRadio);
                   Press(dialog, EditEventTypeDlg::kMedication);
                   Press(dialog, EditEventTypeDlg::kDosage);
                   Press(dialog, EditEventTypeDlg::kOk);
                 }),
            1);
  ASSERT_NE(fresh.AFID_ETY, 0);
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT NAME, TYPE, FLAGS FROM dbEventType WHERE AFID_ETY = %1").arg(fresh.AFID_ETY)),
            QStringLiteral("Wormed|7|%1").arg(kEventMedication | kEventDosage));

  struct Refusal {
    const char16_t* name;
    QString box;
  };
  // SOLD collides with the stored Sold because names are compared without regard to case, and a
  // brace is refused even though Sold {2} would be unique.
  const Refusal refusals[] = {{u"SOLD", u"This value already exists in the database"_s},
                              {u"", u"Please enter a value"_s},
                              {u"Sold {2}", u"You cannot have a '{' in the value"_s}};
  for (const Refusal& refusal : refusals) {
    EventTypeRecord other{};
    ui.planAnswer(IDOK);
    EXPECT_EQ(Edit(other,
                   [&](EditEventTypeDlg& dialog) {
                     Name(dialog, QString::fromUtf16(refusal.name));
                     Press(dialog, EditEventTypeDlg::kOk);
                   }),
              0)
        << "the dialog stays open";
    EXPECT_EQ(BoxTexts().last(), refusal.box);
  }

  EventTypeRecord soldRecord = Stored(sold);
  const QString stamp = StoredOne(QStringLiteral("SELECT TIMESTAMP FROM dbEventType WHERE AFID_ETY = %1").arg(sold));
  EXPECT_EQ(Edit(soldRecord, [](EditEventTypeDlg& dialog) { Press(dialog, EditEventTypeDlg::kOk); }), 2)
      << "nothing changed: ends with 2";
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT TIMESTAMP FROM dbEventType WHERE AFID_ETY = %1").arg(sold)), stamp);
  // The case-only rename passes the check that refused SOLD above, because the only match is the
  // record being edited.
  EXPECT_EQ(Edit(soldRecord,
                 [](EditEventTypeDlg& dialog) {
                   Name(dialog, u"SOLD"_s);
                   Press(dialog, EditEventTypeDlg::kOk);
                 }),
            1)
      << "only the case changes";
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT NAME FROM dbEventType WHERE AFID_ETY = %1").arg(sold)), u"SOLD"_s);
}

TEST_F(EventTypeDlgTest, ABornTypeIsNeverSharedAndKeepsItsWeight) {
  const RecordId born =
      AddEventType(u"Born", kEventClassBorn, kEventShared | kEventTime | kEventReason);
  EventTypeRecord record = Stored(born);
  // The controls already show the corrected flags when the dialog opens; the file gets them only
  // with OK. Reason is the one stored flag that survives.
  EXPECT_EQ(Edit(record,
                 [](EditEventTypeDlg& dialog) {
                   auto* shared = Control<QCheckBox>(dialog, EditEventTypeDlg::kShared);
                   auto* weight = Control<QCheckBox>(dialog, EditEventTypeDlg::kWeight);
                   EXPECT_FALSE(shared->isChecked());
                   EXPECT_FALSE(shared->isEnabled());
                   EXPECT_TRUE(weight->isChecked());
                   EXPECT_FALSE(weight->isEnabled());
                   EXPECT_FALSE(Control(dialog, kCareGeneralRadio)->isEnabled()) << "a stored type keeps its group";
                   EXPECT_FALSE(Control(dialog, EditEventTypeDlg::kTime)->isVisible());
                   SaveScreenshot(dialog, "EventTypeEditor");
                   Name(dialog, u"Birth"_s);
                   Press(dialog, EditEventTypeDlg::kOk);
                 }),
            1);
  EXPECT_EQ(Stored(born).FLAGS, kEventWeight | kEventReason) << "no Shared, no Time, Weight added";
}

TEST_F(EventTypeDlgTest, ATypeInUseAsksBeforeAFieldGoesAndCannotBeDeleted) {
  const RecordId sold = AddEventType(u"Sold", kEventClassTermination, kEventReason);
  const RecordId unused = AddEventType(u"Moved", kEventClassGeneral, kEventReason);
  Link(AddEvent(sold, u"a20240101"), AddAnimal(u"Ewe"));

  EventTypeRecord record = Stored(sold);
  ui.planAnswer(IDNO);
  // No OK is pressed in either edit, so the stored flags stay as they are.
  Edit(record, [](EditEventTypeDlg& dialog) {
    Press(dialog, EditEventTypeDlg::kReason);
    EXPECT_TRUE(Control<QCheckBox>(dialog, EditEventTypeDlg::kReason)->isChecked()) << "No keeps the field";
  });
  EXPECT_TRUE(BoxTexts().last().startsWith(u"This Event Type is in use by an event"_s));
  EventTypeRecord other = Stored(unused);
  // No answer is planned here; the unchanged number of boxes proves that no question came.
  const size_t boxes = ui.boxes().size();
  Edit(other, [](EditEventTypeDlg& dialog) {
    Press(dialog, EditEventTypeDlg::kReason);
    EXPECT_FALSE(Control<QCheckBox>(dialog, EditEventTypeDlg::kReason)->isChecked());
  });
  EXPECT_EQ(ui.boxes().size(), boxes) << "a type no event uses never asks";

  QDialog host;
  RecordListView list(&host);
  list.records()->setColumns({u"Name"_s}, {Qt::AlignLeft});
  EventTypeListFill(&host, db_, &list, {}, 1, 0);
  ASSERT_EQ(list.records()->count(), 2);
  // The row is found by key, so the check does not depend on how the list is ordered.
  for (int row = 0; row < 2; ++row)
    if (list.records()->recordAt<ListedRow>(row)->key == sold) SelectListRow(&list, row);
  ui.planAnswer(IDOK);
  EXPECT_EQ(EventTypeListDelete(&host, db_, &list), 0);
  EXPECT_EQ(BoxTexts().last(), u"Cannot delete this item as it is referenced by this Acrefield."_s);
  EXPECT_EQ(list.records()->count(), 2);
}

TEST_F(EventTypeDlgTest, ARenameOfATypeDeletedMeanwhileIsReported) {
  const RecordId gone = AddEventType(u"Sheared", kEventClassCareGeneral);
  EventTypeRecord record = Stored(gone);
  ui.planAnswer(IDOK);
  EXPECT_EQ(Edit(record,
                 [&](EditEventTypeDlg& dialog) {
                   // The row goes while the dialog is open, so the record still describes a type
                   // that the save can no longer find; the dialog reports it and stays open.
                   SqliteExec(farmPath(), "DELETE FROM dbEventType");
                   Name(dialog, u"Clipped"_s);
                   Press(dialog, EditEventTypeDlg::kOk);
                 }),
            0);
  EXPECT_EQ(BoxTexts().last(), u"This event type no longer exists in the database."_s);
  EXPECT_EQ(Stored(gone).AFID_ETY, 0) << "nothing written";
}

TEST_F(EventTypeDlgTest, ClassificationTextsAndTheQueryRule) {
  EXPECT_EQ(EventClassificationText(kEventClassBorn), u"Acquisition (Born)"_s);
  EXPECT_EQ(EventClassificationGroupText(kEventClassInjury), u"Animal Care"_s);
  // 42 is no known classification: its group falls back to Life Cycle and its text to General.
  EXPECT_EQ(EventClassificationGroupText(42), u"Life Cycle"_s);
  EXPECT_EQ(EventClassificationText(42), u"General"_s);
  EXPECT_EQ(EventClassificationFilterText(kEventClassDied), u"Life Cycle (Termination - Died)"_s);
  // The rule runs one way: choosing Acquisition takes in Born, but choosing Born does not take in
  // plain Acquisition.
  EXPECT_TRUE(ClassificationSelects(kEventClassAcquisition, kEventClassBorn));
  EXPECT_FALSE(ClassificationSelects(kEventClassBorn, kEventClassAcquisition));
  EXPECT_FALSE(ClassificationSelects(kEventClassGeneral, kEventClassCareGeneral));

  EventTypeRecord chosen{};
  SelectEventClassificationDlg dialog(chosen);
  dialog.show();
  // The radio chooses the group and the box narrows it to Born; the Died box is disabled under
  // Acquisition. Select ends the dialog with 3, not 1.
  Press(dialog, kAcquisitionRadio);
  Press(dialog, kBornBox);
  EXPECT_FALSE(Control(dialog, kDiedBox)->isEnabled());
  Press(dialog, SelectEventClassificationDlg::kSelect);
  EXPECT_EQ(dialog.result(), 3);
  EXPECT_EQ(chosen.TYPE, kEventClassBorn);
}

}  // namespace
