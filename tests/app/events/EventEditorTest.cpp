/*
 * Drives the dialogs that add, edit and delete events against a farm database, then compares what
 * they showed with the rows left in the file. The Show functions block until their dialogs close,
 * so a test queues its handlers first: PlanTypeChoice, PlanEditor and PlanSelectAnimals for
 * dialogs, ui.planAnswer for message boxes. Plans must be queued in the order the dialogs open;
 * one that opens from inside the editor is planned by the drive function just before the press
 * that opens it. Only the page test constructs the editor itself and steps through it without
 * PlanEditor.
 */
#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"

#include "events/EditEventDlg.h"
#include "events/EventGeneralPage.h"

#include "core/dates/StoredDate.h"

#include "animals/AnimalListRows.h"
#include "animals/SelectAnimalsDlg.h"
#include "details/DetailNodes.h"

#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// A control of the editor's General page.
template <class W = QWidget>
W* General(EditEventDlg& editor, int id) {
  // The page has its own layout, so its ids are looked up there; Press and Control work on the ids
  // of the editor itself.
  return DialogLayout::Of(editor.page(kEventGeneralPage))->control<W>(id);
}

class EventEditorTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    paddock_ = AddLocation(u"Paddock");
  }

  // The next list dialog is the event-type picker: choose the type named `name`.
  void PlanTypeChoice(const QString& name) {
    // The handler runs after this method has returned, so it holds its own copy of the name; a
    // reference could dangle.
    ui.planDialog([name](QDialog& d) {
      // The cast is unchecked: a plan queued out of order would treat some other dialog as the
      // picker.
      auto& picker = static_cast<ListManagerDlg&>(d);
      Settle();
      RecordListView* list = picker.list();
      // The loop does not stop at a match, so of two types with the same name the later row is
      // selected last; with no match, OK is pressed on whatever selection the list had.
      for (int row = 0; row < list->records()->count(); ++row)
        if (list->records()->cellText(row, 0) == name) SelectListRow(list, row);
      Press(picker, ListManagerDlg::kOkButton);
    });
  }
  // The next dialog is the event editor: let `drive` work on it, then press OK.
  template <class Drive>
  void PlanEditor(Drive drive) {
    ui.planDialog([drive](QDialog& d) {
      auto& editor = static_cast<EditEventDlg&>(d);
      Settle();
      drive(editor);
      // A drive function that ends the editor itself, as a cancel does, leaves it hidden, and OK
      // is then not pressed.
      if (editor.isVisible()) Press(editor, EditEventDlg::kOk);
    });
  }
  // The next dialog is Select Animals: tick the animals named.
  void PlanSelectAnimals(QStringList names) {
    ui.planDialog([names](QDialog& d) {
      auto& select = static_cast<SelectAnimalsDlg&>(d);
      RecordListModel* rows = select.list()->records();
      for (int row = 0; row < rows->count(); ++row)
        if (names.contains(rows->cellText(row, 0)))
          rows->setData(rows->index(row, 0), Qt::Checked, Qt::CheckStateRole);
      Press(select, SelectAnimalsDlg::kOk);
    });
  }

  // Files the animals under one category: Select Animals lists filed animals.
  void File(std::initializer_list<RecordId> animals) {
    const RecordId flock = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Flock"); });
    for (RecordId animal : animals)
      Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
        x.AFID_CAT = flock;
        x.AFID_ANI = animal;
      });
  }

  RecordId paddock_ = 0;
};

TEST_F(EventEditorTest, AddEventWritesOneEventForThreeAnimals) {
  const RecordId ewe = AddAnimal(u"Ewe");
  File({ewe, AddAnimal(u"Ram"), AddAnimal(u"Lamb")});
  // kEventShared is what lets the editor take more than one animal, and paddock_ is the type's
  // location, which the event is expected to store although the editor is never told it.
  const RecordId wormed = AddEventType(u"Wormed", kEventClassRoutine, kEventShared | kEventReason, paddock_);
  PlanTypeChoice(u"Wormed"_s);
  PlanEditor([this](EditEventDlg& editor) {
    // The stored form a20240301 is typed as the formatter writes it, so no date format is fixed
    // here.
    General<QLineEdit>(editor, EventGeneralPage::kDate)->setText(FormatStoredDate(u"a20240301"_s, 0));
    General<QLineEdit>(editor, EventGeneralPage::kReason)->setText(u"  spring  "_s);
    PlanSelectAnimals({u"Ram"_s, u"Lamb"_s});
    Press(editor, EditEventDlg::kAddAnimals);
    EXPECT_EQ(editor.animals()->records()->count(), 3);
  });
  QDialog host;
  RecordListView details(&host);
  EXPECT_EQ(ShowAddEventWithTypesDialog(nullptr, db_, &details, ewe, 0), 1);
  EXPECT_EQ(Stored(u"SELECT AFID_ETY, DATE, AFID_LOC, REASON FROM dbEvent"_s),
            QStringList{QStringLiteral("%1|a20240301|%2|spring").arg(wormed).arg(paddock_)});
  // Three animals and one event give 3|1; three separate events would give 3|3.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(DISTINCT AFID_ANI), COUNT(DISTINCT AFID_EVT) FROM dbEventXref"_s), u"3|1"_s);
  // Three links were stored, but the details list belongs to Ewe, so it gains only hers.
  ASSERT_EQ(details.records()->count(), 1) << "the new link goes into the details list";
  EXPECT_EQ(DetailNodeAt(&details, 0)->kind, kRowEventLink);
  EXPECT_EQ(DetailNodeAt(&details, 0)->recordAs<EventXrefRecord>()->AFID_ANI, ewe);
}

TEST_F(EventEditorTest, ASecondBornEventIsRefusedAlsoThroughAClipboardEntry) {
  const RecordId ewe = AddAnimal(u"Ewe");
  File({ewe});
  const RecordId born = AddEventType(u"Born", kEventClassBorn, kEventWeight, paddock_);
  Link(AddEvent(born, u"a20200101"), ewe);

  PlanTypeChoice(u"Born"_s);
  // The box answered here comes right after the type choice: Ewe is known already, so no editor is
  // planned.
  ui.planAnswer(IDOK);
  EventXrefRecord link{};
  auto event = std::make_unique<EventRecord>();
  // The call answers 1 even though the type was refused; the link key that stays 0 shows that
  // nothing was added.
  EXPECT_EQ(ShowAddEventDialog(nullptr, db_, ewe, &link, event.get(), kEventClassBorn), 1);
  EXPECT_EQ(BoxTexts().last(), u"Animal already has a 'born' event, cannot have a duplicate."_s);
  EXPECT_EQ(link.AFID_EVX, 0);

  const RecordId entry = Add<ClipboardEntryRecord>(kTableClipboard, [](ClipboardEntryRecord& c) {
    c.TYPE = 1;
    CopyToField(c.NAME, u"Spring lambs");
  });
  // From a clipboard entry no animal is known when the type is chosen, so the same rule can only
  // be applied at the editor's OK.
  PlanTypeChoice(u"Born"_s);
  PlanEditor([this](EditEventDlg& editor) {
    EXPECT_EQ(editor.animals()->records()->count(), 0) << "a clipboard entry starts with no animal";
    EXPECT_EQ(General<QLineEdit>(editor, EventGeneralPage::kClipboard)->text(), u"Spring lambs"_s);
    auto* location = General<QComboBox>(editor, EventGeneralPage::kLocation);
    location->setCurrentIndex(location->findText(u"Paddock"_s));
    PlanSelectAnimals({u"Ewe"_s});
    Press(editor, EditEventDlg::kAddAnimals);
    ui.planAnswer(IDOK);
    Press(editor, EditEventDlg::kOk);
    EXPECT_TRUE(editor.isVisible()) << "refused: the editor stays open";
    // Cancelling hides the editor, which keeps PlanEditor from pressing OK again.
    Press(editor, EditEventDlg::kCancel);
  });
  EXPECT_EQ(ShowAddEventWithTypesDialog(nullptr, db_, nullptr, 0, entry), 0);
  EXPECT_EQ(BoxTexts().last(), u"Animal already has a 'born' event, cannot have a duplicate."_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"1"_s);
}

TEST_F(EventEditorTest, DeletingTheLastLinkRemovesTheEventAndItsReminder) {
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId wormed = AddEventType(u"Wormed", kEventClassRoutine, kEventShared);
  const RecordId event = AddEvent(wormed, u"a20240101");
  const RecordId linkKey = Link(event, ewe);
  Add<ReminderRecord>(kTableReminders, [&](ReminderRecord& r) {
    // The reminder is tied to the event by the event's key in AFID_XXX together with TARGET 2.
    r.AFID_XXX = event;
    r.TARGET = 2;
    r.FLAGS = 0x20 | 0x2000;
    CopyToField(r.TASK, u"Wormed");
    CopyToField(r.DATE, u"a20300101");
  });
  EventXrefRecord link{};
  EXPECT_TRUE(ReadRecordInto(db_, linkKey, link, ReadEventXref));
  QDialog host;
  RecordListView details(&host);
  ListNode node;
  node.kind = kRowEventLink;
  node.record = MakeRecordBlock(link);
  InsertDetailRow(&details, 0, node, true);

  ui.planAnswer(IDNO);
  EXPECT_EQ(DeleteAnimalEvent(&host, db_, &details, 0, link), 0);
  EXPECT_EQ(details.records()->count(), 1) << "No changes nothing";
  ui.planAnswer(IDYES);
  EXPECT_EQ(DeleteAnimalEvent(&host, db_, &details, 0, link), 1);
  EXPECT_EQ(BoxTexts().last(), u"Are you sure you want to delete this item?"_s);
  EXPECT_EQ(details.records()->count(), 0);
  // The three counts are joined as text, so 000 means that all three tables are empty; a reminder
  // left behind would read 001.
  EXPECT_EQ(StoredOne(u"SELECT (SELECT COUNT(*) FROM dbEvent) || (SELECT COUNT(*) FROM dbEventXref) || "
                      u"(SELECT COUNT(*) FROM dbReminder)"_s),
            u"000"_s);
}

TEST_F(EventEditorTest, AnEditClearsTheColumnsNoPageShows) {
  const RecordId ewe = AddAnimal(u"Ewe");
  // The type lost its end date, reason and treatment fields; it keeps the medication.
  const RecordId treated = AddEventType(u"Treated", kEventClassIllness, kEventMedication, paddock_);
  const RecordId penicillin =
      Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Penicillin"); });
  const RecordId event = AddEvent(treated, [&](EventRecord& e) {
    CopyToField(e.DATE, u"a20240101");
    CopyToField(e.DATE2, u"a20240105");
    CopyToField(e.REASON, u"lame");
    CopyToField(e.COMMENT, u"left fore");
    CopyToField(e.SYMPTOMS, u"limping");
    e.AFID_MEDNAME = penicillin;
    e.AFID_LOC = paddock_;
  });
  EventXrefRecord link{};
  EXPECT_TRUE(ReadRecordInto(db_, Link(event, ewe), link, ReadEventXref));
  // MODIFIED starts from 0, so that every bit found later comes from the edit.
  SqliteExec(farmPath(), "UPDATE dbEvent SET MODIFIED = 0, TIMESTAMP = '20000101000000'");

  PlanEditor([](EditEventDlg& editor) {
    EXPECT_EQ(editor.tabs()->count(), 2) << "General and Medication";
    EXPECT_FALSE(General(editor, EventGeneralPage::kReason)->isEnabled());
  });
  EXPECT_EQ(ShowEditEventDialog(nullptr, db_, nullptr, 0, ewe, &link), 1);
  // DATE, COMMENT and the medication survive while the three unshown texts are emptied; TRIM
  // allows for padding. The expected MODIFIED is 4 + 16 + 262144 + 268435456 = 268697620.
  EXPECT_EQ(StoredOne(u"SELECT DATE, TRIM(DATE2), TRIM(REASON), COMMENT, TRIM(SYMPTOMS), AFID_MEDNAME, MODIFIED "
                      u"FROM dbEvent"_s),
            QStringLiteral("a20240101|||left fore||%1|%2").arg(penicillin).arg(0x4 | 0x10 | 0x40000 | 0x10000000));
  EXPECT_NE(link.AFID_EVX, 0);

  // The first edit already emptied the unshown columns, so an untouched OK now finds no
  // difference; it still answers 1.
  PlanEditor([](EditEventDlg&) {});
  const QString stamp = StoredOne(u"SELECT TIMESTAMP FROM dbEvent"_s);
  EXPECT_EQ(ShowEditEventDialog(nullptr, db_, nullptr, 0, ewe, &link), 1);
  EXPECT_EQ(StoredOne(u"SELECT TIMESTAMP FROM dbEvent"_s), stamp) << "nothing changed, nothing written";
}

TEST_F(EventEditorTest, PagesFollowTheTypeAndTheAnimalRules) {
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId ram = AddAnimal(u"Ram");
  const RecordId care = AddEventType(u"Treated", kEventClassIllness,
                                     kEventMedication | kEventWeight | kEventSymptoms | kEventSecondParty | kEventEndDate,
                                     paddock_);
  auto params = std::make_unique<EventEditParams>();
  params->animal = ewe;
  EXPECT_TRUE(ReadRecordInto(db_, care, params->eventType, ReadEventType));
  // Built and shown directly rather than through a Show function, so the test can walk the tabs
  // between presses.
  EditEventDlg editor(*params, db_);
  editor.show();
  Settle();
  QStringList tabs;
  for (int n = 0; n < editor.tabs()->count(); ++n) tabs << editor.tabs()->tabText(n);
  EXPECT_EQ(tabs, (QStringList{u"General"_s, u"Characteristics"_s, u"Medication"_s, u"Treatment"_s}));
  EXPECT_FALSE(Control(editor, EditEventDlg::kAddAnimals)->isVisible()) << "not shared: one animal only";
  for (int n = 0; n < editor.tabs()->count(); ++n) {
    editor.tabs()->setCurrentIndex(n);
    Settle();
    const QByteArray name = "EventEditor_" + editor.tabs()->tabText(n).toUtf8();
    SaveScreenshot(editor, name.constData());
    // Tab area and controls are both mapped to the editor's coordinates; rectangles relative to
    // different parents could not be compared.
    const QRect tabArea(editor.tabs()->mapTo(&editor, QPoint(0, 0)), editor.tabs()->size());
    for (const QWidget* control : editor.tabs()->currentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!control->isVisible()) continue;
      const QRect rect(control->mapTo(&editor, QPoint(0, 0)), control->size());
      EXPECT_TRUE(tabArea.contains(rect))
          << name.constData() << ": " << control->metaObject()->className() << " lies outside the tab";
    }
  }
  editor.tabs()->setCurrentIndex(0);

  // With the button hidden, the second animal is put into the list directly to reach the check
  // made at OK.
  AnimalListRow second;
  ReadAnimalListRow(db_, ram, &second);
  InsertListItem(editor.animals(), 1, second);
  ui.planAnswer(IDOK);
  Press(editor, EditEventDlg::kOk);
  EXPECT_EQ(BoxTexts().last(), u"This item is a non-shared type so only one animal is allowed in the list"_s);
  editor.animals()->records()->clear();
  ui.planAnswer(IDOK);
  Press(editor, EditEventDlg::kOk);
  EXPECT_EQ(BoxTexts().last(), u"At least one animal must be selected"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"0"_s) << "no animal: no event";
  Press(editor, EditEventDlg::kCancel);
  EXPECT_EQ(editor.result(), 2);
}

}  // namespace

namespace {

TEST_F(EventEditorTest, AnimalsNewlyLinkedToABornEventOfAKnownBreedingResultAreWrittenAgain) {
  const RecordId calf = AddAnimal(u"Calf", 5);
  const RecordId twin = AddAnimal(u"Twin");
  const RecordId late = AddAnimal(u"Late");
  File({calf, twin, late});
  // The type is stored directly with kEventShared, which the event type editor does not leave on a
  // Born type.
  const RecordId born = AddEventType(u"Born", kEventClassBorn, kEventShared, paddock_);
  const RecordId event = AddEvent(born, [this](EventRecord& e) {
    CopyToField(e.DATE, u"a20240301");
    e.AFID_LOC = paddock_;
  });
  Link(event, calf);
  const RecordId twinLink = Link(event, twin);
  // Calf and Twin are linked beforehand, so ticking Late brings the list from 2 to 3 and makes it
  // the only new link.
  PlanEditor([this](EditEventDlg& editor) {
    PlanSelectAnimals({u"Late"_s});
    Press(editor, EditEventDlg::kAddAnimals);
    EXPECT_EQ(editor.animals()->records()->count(), 3);
  });
  auto link = std::make_unique<EventXrefRecord>();
  EXPECT_TRUE(ReadRecordInto(db_, twinLink, *link, &ReadEventXref));
  EXPECT_EQ(ShowEditEventDialog(nullptr, db_, nullptr, 0, twin, link.get()), 1);
  // Its breeding-result column was written again, with the value it had.
  EXPECT_EQ(StoredOne(u"SELECT (MODIFIED & 65535) || '|' || AFID_BRX FROM dbAnimals WHERE AFID_ANI = %1"_s.arg(late)),
            u"128|0"_s);
  // The mask 65535 keeps the low 16 bits of MODIFIED: Late had the single bit 128 set, Twin has
  // none.
  EXPECT_EQ(StoredOne(u"SELECT (MODIFIED & 65535) FROM dbAnimals WHERE AFID_ANI = %1"_s.arg(twin)), u"0"_s)
      << "an animal that stays linked is not written";
}

}  // namespace
