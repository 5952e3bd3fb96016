// In-place editing of the second details list under a real (offscreen) window: the
// editors, their keys and focus rules, pending bits, the cascades, Save and Undo.
#include "core/texts/TextUtil.h"
#include "support/AmountCases.h"
#include "support/LanguageCases.h"
#include "DetailsFixture.h"

#include "details/DetailCellEditors.h"
#include "details/DetailSave.h"
#include "details/FieldDetailsTexts.h"
#include "main/MainDetailEditing.h"

#include "core/dates/StoredTime.h"
#include "core/quantities/DecimalAmount.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/RowAccess.h"
#include "support/ReadingOrder.h"
#include "support/UiScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// Puts a DetailCellEditing on the second details list, in a window that is really shown, with the
// edit state kept in the test. Accepted values go into the list's own copy of a record and set the
// field's bit in PendingFieldBits; the database changes when SaveDetailEdits succeeds, and
// ResetDetailItem takes a field back to its stored value. A test therefore calls Show(), opens a
// cell with Open(), begin() or a click, ends the edit by key or end(), and then looks at the copy,
// the bits and the stored row.
class DetailEditingTest : public DetailsTest {
 protected:
  void SetUp() override {
    DetailsTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so it is checked here before
    // its objects are used.
    if (HasFatalFailure()) return;
    services_ = MainDetailEditServices();
    // Replaces the medication picker: it notes which mode it was asked for and returns the planned
    // id at once, so no dialog blocks the test.
    services_.pickMedication = [this](QWidget*, DbHandle, RecordId, int inventory) -> RecordId {
      pickedInventory_ = inventory;
      return plannedPick_;
    };
    // The first function builds the context anew at each call, so a test can change hideEmpty_
    // later and the next edit sees it. The second counts the changes of state.
    editing_ = new DetailCellEditing(
        &details2_, &state_, services_,
        [this] {
          DetailsContext context = context_;
          context.hideEmpty = hideEmpty_;
          return context;
        },
        [this] { ++stateChanges_; });
    details2_.resize(640, 480);
    other_.show();
    details2_.show();
    // Clicks are aimed at cell rectangles and the focus is tested, both of which need a window on
    // the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details2_));
  }
  void TearDown() override {
    // Holds pointers to details2_ and state_, so it goes before the base fixture clears up.
    delete editing_;
    DetailsTest::TearDown();
  }

  // Fills Details 1 for the animal and Details 2 for its first row of `kind`.
  const ListNode* Show(RecordId animal, int kind) {
    FillDetails1(animal);
    const ListNode* node = Details1Row(kind);
    if (!node) return nullptr;
    // Drops the pending bits and the open mark of an earlier row, so several cases can share one
    // test. The current row has to point into the Details 1 just filled, as the stored record is
    // looked up with it.
    state_ = DetailsEditState{};
    state_.CurrentDetails1Row = node;
    details2_.records()->clear();
    FillDetails2List(context_, &details2_, node);
    return node;
  }
  // Negative when the field has no row; Open() relies on this, and tests use it to see whether a
  // row is there.
  int Row(int kind, int32_t field) const { return FindDetailRow(&details2_, kind, field); }
  template <class T>
  T* Copy(int kind) const {
    // The record held by the list, with the pending edits in it, not the stored one. It belongs to
    // the list, so a pointer to it must not be used after Show() has filled the list again.
    const ListNode* node = RowOfKind(details2_, kind);
    return node ? node->recordAs<T>() : nullptr;
  }
  // True only if begin() returned 1, an editor in the cell. A 0 can also mean that a picker did
  // the work or that the field has to wait for another, so tests of those cases call begin()
  // themselves.
  bool Open(int kind, int32_t field) {
    const int row = Row(kind, field);
    return row >= 0 && editing_->begin(row) == 1;
  }
  // A click into the value cell of a row, as the user does it.
  void ClickValue(int kind, int32_t field) {
    // Column 1 holds the value; the click goes to the viewport, where an item view gets its mouse
    // events.
    const QRect cell = details2_.visualRect(details2_.records()->index(Row(kind, field), 1));
    QTest::mouseClick(details2_.viewport(), Qt::LeftButton, {}, cell.center());
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // Outside a running event loop processEvents() leaves deleteLater() requests waiting, so
    // closed editors would still be found as children without this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  RecordId EventFor(RecordId animal, RecordId type, std::function<void(EventRecord&)> fill) {
    const RecordId event = AddEvent(type, u"a20240301", fill);
    LinkEvent(event, animal);
    return event;
  }
  RecordId AddListEntry(const char16_t* name, int16_t type) {
    return Add<ListEntryRecord>(kTableLists, [&](ListEntryRecord& e) {
      CopyToField(e.NAME, name);
      e.TYPE = type;
    });
  }

  DetailEditServices services_;
  DetailCellEditing* editing_ = nullptr;
  // Shared by pointer with editing_, so tests can both read it and set it by hand.
  DetailsEditState state_;
  QWidget other_;  // another window that may take the focus
  bool hideEmpty_ = false;
  int stateChanges_ = 0;
  RecordId plannedPick_ = 0;
  // -1 means that the picker has not been asked.
  int pickedInventory_ = -1;
};

TEST_F(DetailEditingTest, EscapeLeavesEveryKindOfEditorUnchanged) {
  const RecordId species = AddSpecies(u"Goat", 0, 21021021);
  const RecordId goat = AddAnimal({.name = u"Nanny", .species = species, .gender = 2});
  const RecordId sire = AddAnimal({.name = u"Billy", .species = species, .gender = 1});
  const RecordId units = AddListEntry(u"ml", 5);
  const RecordId type = AddEventType(u"Treated", 7, 0x20 | 0x800);
  EventFor(goat, type, [&](EventRecord& e) {
    e.AFID_MEDNAME = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
    CopyToField(e.DOSE, u"2.000");
    e.AFID_UNITS = units;
  });
  const RecordId breeding = AddBreeding(sire, u"a20240101", u"a20240105");
  AddResult(breeding, goat, 1, u"a20240102");

  struct Case {
    int details1Kind;
    int kind;
    int32_t field;
    std::function<void()> type;  // what the user types before Escape
  };
  // The cases run through texts, a note, a choice, a date, an amount with units and a time with
  // its check box.
  const std::vector<Case> cases = {
      {kRowAnimal, kRowAnimal, 0x4, [&] { editing_->lineEdit()->setText(QStringLiteral("Other")); }},
      {kRowAnimal, kRowAnimal, 0x100, [&] { QTest::keyClicks(editing_->noteEdit(), QStringLiteral("a note")); }},
      {kRowAnimal, kRowAnimal, 0x10, [&] { QTest::keyClick(editing_->comboBox()->view(), Qt::Key_Down); }},
      {kRowEventLink, kRowEvent, 0x2, [&] { editing_->lineEdit()->setText(QStringLiteral("5/5/2020")); }},
      {kRowEventLink, kRowEvent, 0x1000, [&] { editing_->lineEdit()->setText(QStringLiteral("9")); }},
      {kRowBreedingResult, kRowBreedingResult, 0x400, [&] { editing_->lineEdit()->setText(QStringLiteral("x")); }},
      {kRowBreedingResult, kRowBreedingResult, 0x800, [&] {
         editing_->timeCheck()->setChecked(true);
         editing_->timeEdit()->setTime(QTime(9, 30));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " field " << c.field);
    ASSERT_NE(Show(goat, c.details1Kind), nullptr);
    const ListNode* node = DetailNodeAt(&details2_, Row(c.kind, c.field));
    ASSERT_NE(node, nullptr);
    const void* record = DetailRowRecord(*node);
    // The stored record is compared with the list's copy after Escape, so a value that slipped
    // into the copy shows even if no pending bit was set.
    const RecordBlockPtr before = StoredRecordForRow(db_, *node, state_.CurrentDetails1Row);
    ASSERT_TRUE(Open(c.kind, c.field));
    c.type();
    // Finds whichever editor is open. Line edits come first, so a dose is left from its number and
    // not from its units; a plain choice is left through its popup while that is on show, since
    // the popup gets the keys then.
    QWidget* target = editing_->lineEdit();
    if (!target) target = editing_->noteEdit();
    if (!target) target = editing_->timeEdit();
    if (!target) target = editing_->comboBox()->view()->isVisible() ? static_cast<QWidget*>(editing_->comboBox()->view()) : editing_->comboBox();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(editing_->isOpen());
    EXPECT_TRUE(DetailFieldEquals(c.kind, c.field, record, DetailBlockRecord(c.kind, before.get())));
    EXPECT_EQ(state_.PendingFieldBits, 0u);
  }
}

TEST_F(DetailEditingTest, TextEditorsStayOpenWhenTheFocusLeavesListAndNoteEditorsTakeTheirValue) {
  const RecordId goat = AddAnimal(u"Nanny");
  ASSERT_NE(Show(goat, kRowAnimal), nullptr);

  ASSERT_TRUE(Open(kRowAnimal, 0x4));
  editing_->lineEdit()->setText(QStringLiteral("  Daisy "));
  other_.activateWindow();
  other_.setFocus();
  Settle();
  EXPECT_TRUE(editing_->isOpen()) << "a text editor waits for Enter, Escape or a click on the list";
  QTest::keyClick(editing_->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(editing_->isOpen());
  // Blanks at both ends are cut when the value is accepted: "  Daisy " becomes "Daisy".
  EXPECT_EQ(QString::fromUtf16(Copy<AnimalRecord>(kRowAnimal)->NAME), QStringLiteral("Daisy"));
  EXPECT_EQ(state_.PendingFieldBits, 0x4u);

  details2_.activateWindow();
  // The list's window must be active again, or the note editor would have no focus to lose.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&details2_));
  ASSERT_TRUE(Open(kRowAnimal, 0x100));
  QTest::keyClicks(editing_->noteEdit(), QStringLiteral("line"));
  QTest::keyClick(editing_->noteEdit(), Qt::Key_Return);
  QTest::keyClicks(editing_->noteEdit(), QStringLiteral("two"));
  EXPECT_TRUE(editing_->isOpen()) << "Enter is a new line in a note";
  other_.activateWindow();
  other_.setFocus();
  Settle();
  EXPECT_FALSE(editing_->isOpen());
  // Losing the focus accepted the note, with the line break that Enter had put in.
  EXPECT_EQ(QString::fromUtf16(Copy<AnimalRecord>(kRowAnimal)->ANINOTE), QStringLiteral("line\ntwo"));
  EXPECT_EQ(state_.PendingFieldBits, 0x4u | 0x100u);

  // Typing the stored value again clears the mark.
  details2_.activateWindow();
  ASSERT_TRUE(Open(kRowAnimal, 0x4));
  // The copy holds Daisy by now, but the bit is worked out against the database: Nanny is what is
  // stored, so 0x4 goes and the note's 0x100 stays.
  editing_->lineEdit()->setText(QStringLiteral("Nanny"));
  QTest::keyClick(editing_->lineEdit(), Qt::Key_Enter);
  EXPECT_EQ(state_.PendingFieldBits, 0x100u);
}

TEST_F(DetailEditingTest, DatePairAndTimeEditorsStayOpenWhenTheFocusLeaves) {
  const RecordId species = AddSpecies(u"Goat", 0, 21021021);
  const RecordId goat = AddAnimal({.name = u"Nanny", .species = species, .gender = 2});
  const RecordId sire = AddAnimal({.name = u"Billy", .species = species, .gender = 1});
  const RecordId units = AddListEntry(u"ml", 5);
  const RecordId type = AddEventType(u"Treated", 7, 0x20 | 0x800);
  EventFor(goat, type, [&](EventRecord& e) {
    e.AFID_MEDNAME = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
    CopyToField(e.DOSE, u"2.000");
    e.AFID_UNITS = units;
  });
  const RecordId breeding = AddBreeding(sire, u"a20240101", u"a20240105");
  AddResult(breeding, goat, 1, u"a20240102");

  struct Case {
    int details1Kind;
    int kind;
    int32_t field;
  };
  // A date, a dose with its units and a time. The last two have two controls in one editor, so the
  // focus leaving one of them does not show that the user has finished.
  for (const Case& c : {Case{kRowEventLink, kRowEvent, 0x2}, Case{kRowEventLink, kRowEvent, 0x1000},
                        Case{kRowBreedingResult, kRowBreedingResult, 0x800}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " field " << c.field);
    ASSERT_NE(Show(goat, c.details1Kind), nullptr);
    details2_.activateWindow();
    ASSERT_TRUE(Open(c.kind, c.field));
    other_.activateWindow();
    other_.setFocus();
    Settle();
    EXPECT_TRUE(editing_->isOpen()) << "waits for Enter, Escape or a click on the list";
    EXPECT_EQ(state_.PendingFieldBits, 0u);
    // end(true) gives the edit up; end(false), used further down, accepts it.
    editing_->end(true);
    Settle();
    EXPECT_FALSE(editing_->isOpen());
  }
}

TEST_F(DetailEditingTest, AClickOnAnotherValueTakesTheOpenEditorFirstAndKeepsOneEditor) {
  const RecordId goat = AddAnimal(u"Nanny");
  ASSERT_NE(Show(goat, kRowAnimal), nullptr);
  ClickValue(kRowAnimal, 0x4);
  ASSERT_TRUE(editing_->isOpen());
  EXPECT_TRUE(state_.CellEditOpen);
  editing_->lineEdit()->setText(QStringLiteral("Daisy"));
  // This one click has to accept Daisy, close the name's editor and open the next one.
  ClickValue(kRowAnimal, 0x8);
  ASSERT_TRUE(editing_->isOpen());
  EXPECT_EQ(editing_->editedRow(), Row(kRowAnimal, 0x8));
  // The first editor is deleted through the event loop; without this it could still be counted
  // below.
  Settle();
  EXPECT_EQ(details2_.viewport()->findChildren<QLineEdit*>().size(), 1);
  EXPECT_EQ(QString::fromUtf16(Copy<AnimalRecord>(kRowAnimal)->NAME), QStringLiteral("Daisy"));
  EXPECT_EQ(state_.PendingFieldBits, 0x4u);
  QTest::keyClick(editing_->lineEdit(), Qt::Key_Escape);

  // Enter on a selected row opens its editor; with empty fields hidden nothing opens.
  SelectListRow(&details2_, Row(kRowAnimal, 0x8));
  details2_.setFocus();
  // Return goes to the list here, not to an editor.
  QTest::keyClick(&details2_, Qt::Key_Return);
  EXPECT_TRUE(editing_->isOpen());
  editing_->end(true);
  // Read through the context function at the next attempt, so neither the click nor Return may
  // open a cell now.
  hideEmpty_ = true;
  ClickValue(kRowAnimal, 0x4);
  QTest::keyClick(&details2_, Qt::Key_Return);
  EXPECT_FALSE(editing_->isOpen());
}

TEST_F(DetailEditingTest, SpeciesTakesTheBreedWithItAndUndoBringsBothBack) {
  const RecordId goat = AddSpecies(u"Goat");
  const RecordId sheep = AddSpecies(u"Sheep");
  const RecordId nubian = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
    b.AFID_SPE = goat;
    CopyToField(b.NAME, u"Nubian");
  });
  const RecordId animal = AddAnimal({.name = u"Nanny", .species = goat, .breed = nubian});
  ASSERT_NE(Show(animal, kRowAnimal), nullptr);
  // Picks a species by name and accepts it. A failed ASSERT in here leaves only the lambda, not
  // the test.
  const auto choose = [&](const QString& name) {
    ASSERT_TRUE(Open(kRowAnimal, 0x1));
    QComboBox* combo = editing_->comboBox();
    combo->setCurrentIndex(combo->findText(name));
    editing_->end(false);
  };

  choose(QStringLiteral("Sheep"));
  AnimalRecord* copy = Copy<AnimalRecord>(kRowAnimal);
  EXPECT_EQ(copy->AFID_SPE, sheep);
  // Nubian belongs to Goat, so the change of species empties the breed, and both bits are set
  // though one cell was edited.
  EXPECT_EQ(copy->AFID_BRE, 0);
  EXPECT_EQ(state_.PendingFieldBits, 0x1u | 0x2u);
  // Back at the stored species, the stored breed returns as well and nothing is left to save.
  choose(QStringLiteral("Goat"));
  EXPECT_EQ(copy->AFID_BRE, nubian);
  EXPECT_EQ(state_.PendingFieldBits, 0u);

  // Undo of the breed while the species is pending too restores both.
  choose(QStringLiteral("Sheep"));
  // Resetting the breed alone would leave a goat's breed on a sheep, so the species has to go back
  // with it.
  ASSERT_EQ(ResetDetailItem(*editing_, Row(kRowAnimal, 0x2)), 1);
  EXPECT_EQ(copy->AFID_SPE, goat);
  EXPECT_EQ(copy->AFID_BRE, nubian);
  EXPECT_EQ(state_.PendingFieldBits, 0u);
  // The time stamp cannot be reset, which the 0 reports.
  EXPECT_EQ(ResetDetailItem(*editing_, Row(kRowAnimal, kTimestampField)), 0);
}

TEST_F(DetailEditingTest, MedicalInventoryChoiceClearsTheMedicationAndUndoRestoresTheStoredLot) {
  const RecordId animal = AddAnimal(u"Nanny");
  const RecordId type = AddEventType(u"Treated", 7, 0x20 | 0x800);
  const RecordId oral = AddListEntry(u"Oral", 1);
  const RecordId drench = AddListEntry(u"Drench", 3);
  const RecordId form = AddListEntry(u"Tablet", 2);
  const RecordId medication = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
  // A lot with a route and a delivery method; the event below has neither, so what it holds of
  // them later must have come from this lot.
  const RecordId lot = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& l) {
    l.AFID_MEDNAME = medication;
    l.AFID_ROUTE = oral;
    l.AFID_DM = drench;
    l.AFID_FORM = form;
    CopyToField(l.LOT, u"L1");
  });
  const RecordId other = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& l) {
    l.AFID_MEDNAME = medication;
    CopyToField(l.LOT, u"L2");
  });
  EventFor(animal, type, [&](EventRecord& e) {
    e.AFID_MEDNAME = medication;
    e.AFID_FORM = form;
    CopyToField(e.LOT, u"own");
  });
  ASSERT_NE(Show(animal, kRowEventLink), nullptr);
  EventRecord* copy = Copy<EventRecord>(kRowEvent);

  ASSERT_TRUE(Open(kRowEvent, 0x1000040));
  editing_->comboBox()->setCurrentIndex(0);  // "Yes"
  editing_->end(false);
  // -1 says that a lot is wanted but none has been picked yet; the event's own medication, form
  // and lot text are emptied along with it.
  EXPECT_EQ(copy->AFID_MIN, -1);
  EXPECT_EQ(copy->AFID_MEDNAME, 0);
  EXPECT_EQ(copy->AFID_FORM, 0);
  EXPECT_EQ(copy->LOT[0], 0);
  EXPECT_EQ(state_.PendingFieldBits, 0x1000040u);

  // The Medication Name row now picks from the inventory; the lot brings its route and
  // delivery method when the event has none.
  plannedPick_ = lot;
  // 0 although the edit worked: the picker was called in place of an editor and had answered by
  // the time begin() returned.
  EXPECT_EQ(editing_->begin(Row(kRowEvent, 0x40)), 0);
  EXPECT_EQ(pickedInventory_, 1);
  EXPECT_EQ(copy->AFID_MIN, lot);
  EXPECT_EQ(copy->AFID_ROUTE, oral);
  EXPECT_EQ(copy->AFID_DM, drench);
  // The two fields filled from the lot need rows of their own, or the user could not see what the
  // lot brought along.
  EXPECT_GE(Row(kRowEvent, 0x100), 0);
  EXPECT_GE(Row(kRowEvent, 0x400), 0);
  EXPECT_EQ(state_.PendingFieldBits & (0x40u | 0x100u | 0x400u), 0x40u | 0x100u | 0x400u);
  (void)other;

  // The pending lot never reaches the database: Save refuses it while it is -1.
  ASSERT_EQ(ResetDetailItem(*editing_, Row(kRowEvent, 0x1000040)), 1);
  // The inventory field goes back to the stored 0 and the medication to the event's own, though a
  // lot was picked in between.
  EXPECT_EQ(copy->AFID_MIN, 0);
  EXPECT_EQ(copy->AFID_MEDNAME, medication);
  EXPECT_EQ(state_.PendingFieldBits & 0x1000040u, 0u);
}

TEST_F(DetailEditingTest, HeatsWaitForTheHeatBeforeAndUndoOfAnEmptyHeatEmptiesTheLaterOnes) {
  const RecordId species = AddSpecies(u"Goat", 0, 21021021);
  const RecordId sire = AddAnimal({.name = u"Billy", .species = species, .gender = 1});
  const RecordId dam = AddAnimal({.name = u"Nanny", .species = species, .gender = 2});
  AddResult(AddBreeding(sire, u"a20240101"), dam, 1);
  ASSERT_NE(Show(dam, kRowBreedingResult), nullptr);
  EXPECT_EQ(editing_->begin(Row(kRowBreedingResult, 0x4000)), 0) << "the 3rd heat waits for the 2nd";

  // A reference into the list's copy, taken once; the edits below change that record in place.
  BreedingXrefRecord& copy = Copy<BreedingResultBlock>(kRowBreedingResult)->result;
  // Entered in order, as a heat waits for the one before it. The dates are typed month first:
  // 2/13/2024 is kept as a20240213.
  for (auto [field, text] : {std::pair{0x1000, "1/2/2024"}, {0x2000, "1/23/2024"}, {0x4000, "2/13/2024"}}) {
    ASSERT_TRUE(Open(kRowBreedingResult, field));
    editing_->lineEdit()->setText(QString::fromLatin1(text));
    QTest::keyClick(editing_->lineEdit(), Qt::Key_Return);
  }
  EXPECT_EQ(QString::fromUtf16(copy.HEAT3), QStringLiteral("a20240213"));
  EXPECT_EQ(state_.PendingFieldBits, 0x1000u | 0x2000u | 0x4000u);
  // The stored second heat is empty, so undoing it would leave a gap before the third; the third
  // is emptied too, and only the first heat's bit remains.
  ASSERT_EQ(ResetDetailItem(*editing_, Row(kRowBreedingResult, 0x2000)), 1);
  EXPECT_EQ(copy.HEAT2[0], 0);
  EXPECT_EQ(copy.HEAT3[0], 0);
  EXPECT_EQ(state_.PendingFieldBits, 0x1000u);
}

TEST_F(DetailEditingTest, AmountsAreStoredWithThreeDecimalsAndAFailedSaveKeepsTheEditsPending) {
  const RecordId animal = AddAnimal(u"Nanny");
  const RecordId units = AddListEntry(u"ml", 5);
  const RecordId type = AddEventType(u"Treated", 7, 0x20 | 0x800 | 0x2000);
  const RecordId medication = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
  // No units are given, which makes the first save below fail.
  const RecordId event = EventFor(animal, type, [&](EventRecord& e) { e.AFID_MEDNAME = medication; });
  ASSERT_NE(Show(animal, kRowEventLink), nullptr);
  EventRecord* copy = Copy<EventRecord>(kRowEvent);

  const ScopedRegionLanguage region("de_DE");  // a decimal comma
  // The point groups and the comma divides in this region, so 1.234 is 1234.000 and 2,5 is 2.500.
  // A typed 0 is an amount, not an empty field. The last value stays in the copy and is the one
  // saved in the end.
  for (auto [typed, stored] : {std::pair{"5", "5.000"}, {"0", "0.000"}, {"1.234", "1234.000"}, {"2,5", "2.500"}}) {
    ASSERT_TRUE(Open(kRowEvent, 0x1000));
    editing_->lineEdit()->setText(QString::fromLatin1(typed));
    QTest::keyClick(editing_->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(QString::fromUtf16(copy->DOSE), QString::fromLatin1(stored)) << typed;
  }
  // A dose without units is refused on the reopened units combo; nothing is written.
  UiScript script;
  script.planAnswer(IDOK);
  const uint32_t pending = state_.PendingFieldBits;
  EXPECT_EQ(SaveDetailEdits(*editing_), 0);
  EXPECT_EQ(state_.PendingFieldBits, pending);
  ASSERT_TRUE(editing_->isOpen());
  // Dose and units share the row of field 0x1000, so the missing units are asked for there.
  EXPECT_EQ(editing_->editedRow(), Row(kRowEvent, 0x1000));
  ASSERT_FALSE(script.boxes().empty());
  EXPECT_EQ(script.boxes().back().text, QStringLiteral("Error: Missing information"));
  editing_->end(true);

  // With units the dose and units are written, and only they.
  copy->AFID_UNITS = units;
  // The units were put into the copy without an editor, so the state is set by hand; the one bit
  // 0x1000 covers the dose and its units.
  state_.PendingFieldBits = 0x1000;
  state_.CellEditOpen = false;
  ASSERT_EQ(SaveDetailEdits(*editing_), 1);
  EXPECT_EQ(state_.PendingFieldBits, 0u);
  auto stored = std::make_unique<EventRecord>();
  // ReadEvent takes the address of a pointer; this one points to the record owned by stored, which
  // is then read below.
  EventRecord* slot = stored.get();
  ASSERT_TRUE(ReadEvent(db_, event, &slot));
  EXPECT_EQ(QString::fromUtf16(stored->DOSE), QStringLiteral("2.500"));
  EXPECT_EQ(stored->AFID_UNITS, units);
}

TEST_F(DetailEditingTest, ABreedingsFeeNeedsItsTypeAndIsStoredWithThreeDecimals) {
  const RecordId sire = AddAnimal({.name = u"Billy", .gender = 1});
  const RecordId breeding = AddBreeding(sire, u"a20240101");
  ASSERT_NE(Show(sire, kRowBreeding), nullptr);
  BreedingRecord* copy = Copy<BreedingRecord>(kRowBreeding);
  ASSERT_NE(copy, nullptr);
  const ScopedRegionLanguage region("de_DE");  // a decimal comma
  ASSERT_TRUE(Open(kRowBreeding, 0x100));
  editing_->lineEdit()->setText(u"12,5"_s);
  QTest::keyClick(editing_->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(QString::fromUtf16(copy->FEE), u"12.500"_s);
  EXPECT_EQ(state_.PendingFieldBits, 0x100u);
  UiScript script;
  script.planAnswer(IDOK);
  EXPECT_EQ(SaveDetailEdits(*editing_), 0) << "a fee without its type";
  // The bit is kept after the refusal, so the typed fee is not lost and the save can be tried
  // again.
  EXPECT_EQ(state_.PendingFieldBits, 0x100u);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Error: Missing information"));
  editing_->end(true);

  // Set without a bit of its own: 0x100 alone is pending, yet the type has to be written together
  // with the fee.
  copy->FEETYPE = 1;
  state_.CellEditOpen = false;
  ASSERT_EQ(SaveDetailEdits(*editing_), 1);
  auto stored = std::make_unique<BreedingRecord>();
  BreedingRecord* slot = stored.get();
  ASSERT_TRUE(ReadBreeding(db_, breeding, &slot));
  EXPECT_EQ(QString::fromUtf16(stored->FEE), QStringLiteral("12.500"));
  EXPECT_EQ(stored->FEETYPE, 1);
}

// The amounts of the details list in the machine's region (the suite runs under several).
using DetailAmountsTest = DetailEditingTest;

// A dose, cost or fee cell and its editor show a stored amount as the region writes
// numbers; taken back untouched and saved, it stays exactly as stored. A typed amount is
// read with the region's marks; one that could be read two ways is kept as typed and
// refused at the save, saying how to type it, in an editor that shows it as typed.
TEST_F(DetailAmountsTest, CellsShowAndReadAsTheRegionWritesNumbers) {
  // Gives the list the cell texts that the checks below read; the state goes in as a function
  // because it changes between calls.
  SetDetails2ListTexts(&details2_, reader_, [this] { return state_; });
  const RecordId animal = AddAnimal({.name = u"Billy", .gender = 1});
  const RecordId ml = AddListEntry(u"ml", 5);
  const RecordId type = AddEventType(u"Treated", 7, 0x20 | 0x800 | 0x2000);
  const RecordId medication = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
  const auto stored = [&](const QString& sql) { return QueryOne(sql.toUtf8().constData()); };
  struct Cell {
    int kind;
    int32_t field;
    // Column and table in one, such as "DOSE FROM dbEvent", to be put after SELECT.
    QString column;
    QString suffix;
  };
  const Cell cells[] = {{kRowEvent, 0x1000, u"DOSE FROM dbEvent"_s, u" ml"_s},
                        {kRowEvent, 0x8000, u"CPT FROM dbEvent"_s, QString()},
                        {kRowBreeding, 0x100, u"FEE FROM dbBreeding"_s, u" / "_s}};
  const auto showCell = [&](const Cell& cell) {
    return Show(animal, cell.kind == kRowEvent ? kRowEventLink : kRowBreeding) != nullptr;
  };
  for (const QString& amount : kUntouchedAmounts) {
    SCOPED_TRACE(amount.toStdString());
    // Leaves one event and one breeding per round, which lets the second loop read its column
    // without a WHERE.
    Exec("DELETE FROM dbEvent; DELETE FROM dbEventXref; DELETE FROM dbBreeding");
    const RecordId event = EventFor(animal, type, [&](EventRecord& e) {
      e.AFID_MEDNAME = medication;
      CopyToField(e.DOSE, Utf16Chars(amount));
      e.AFID_UNITS = ml;
      CopyToField(e.CPT, Utf16Chars(amount));
    });
    const RecordId breeding = AddBreeding(animal, u"a20240101");
    Exec(u"UPDATE dbBreeding SET FEE = '%1', FEETYPE = 1"_s.arg(amount).toUtf8().constData());
    for (const Cell& cell : cells) {
      SCOPED_TRACE(cell.column.toStdString());
      ASSERT_TRUE(showCell(cell));
      // The cell is compared up to its suffix only, as more text may follow the fee's " / ".
      EXPECT_TRUE(details2_.records()->cellText(Row(cell.kind, cell.field), 1).startsWith(AmountFieldText(amount) + cell.suffix))
          << details2_.records()->cellText(Row(cell.kind, cell.field), 1).toStdString();
      ASSERT_TRUE(Open(cell.kind, cell.field));
      EXPECT_EQ(editing_->lineEdit()->text(), AmountFieldText(amount));
      QTest::keyClick(editing_->lineEdit(), Qt::Key_Return);
      EXPECT_EQ(state_.PendingFieldBits, 0u) << "untouched";
      // Return on an untouched amount sets no bit, so the amount would not be saved at all;
      // setting the bit sends it through the save, which must write it back unchanged.
      state_.PendingFieldBits = uint32_t(cell.field);  // saved all the same
      state_.CellEditOpen = false;
      ASSERT_EQ(SaveDetailEdits(*editing_), 1);
      EXPECT_EQ(stored(u"SELECT "_s + cell.column + (cell.kind == kRowEvent ? u" WHERE AFID_EVT = %1"_s.arg(event)
                                                                             : u" WHERE AFID_BRD = %1"_s.arg(breeding))),
                amount);
    }
  }
  // An empty stored text marks an amount that can be read in two ways; otherwise it is what the
  // database has to hold. The rows are those of the last round above, and each accepted amount
  // replaces the one before.
  for (const TypedAmount& c : TypedAmountsOf(RegionalLocale())) {
    SCOPED_TRACE(c.typed.toStdString());
    for (const Cell& cell : cells) {
      SCOPED_TRACE(cell.column.toStdString());
      const QString before = stored(u"SELECT "_s + cell.column);
      // Fills the list again from the database and clears the bits, so a refused amount does not
      // carry over to the next cell.
      ASSERT_TRUE(showCell(cell));
      ASSERT_TRUE(Open(cell.kind, cell.field));
      editing_->lineEdit()->setText(c.typed);
      QTest::keyClick(editing_->lineEdit(), Qt::Key_Return);
      EXPECT_TRUE(details2_.records()->cellText(Row(cell.kind, cell.field), 1).startsWith(
          c.stored.isEmpty() ? c.typed : AmountFieldText(c.stored)));
      UiScript script;
      // An answer is planned for the refused amounts alone, as an accepted one should raise no
      // box.
      if (c.stored.isEmpty()) script.planAnswer(IDOK);
      state_.CellEditOpen = false;
      if (c.stored.isEmpty()) {
        EXPECT_EQ(SaveDetailEdits(*editing_), 0);
        ASSERT_FALSE(script.boxes().empty());
        EXPECT_EQ(script.boxes().back().text, UnclearAmountMessage());
        ASSERT_TRUE(editing_->isOpen());
        EXPECT_EQ(editing_->lineEdit()->text(), c.typed) << "reopened as typed";
        // Gives the reopened editor up; the refused text must not have reached the column.
        editing_->end(true);
        EXPECT_EQ(stored(u"SELECT "_s + cell.column), before);
        continue;
      }
      ASSERT_EQ(SaveDetailEdits(*editing_), 1) << (script.boxes().empty() ? QString() : script.boxes().back().text).toStdString();
      EXPECT_EQ(stored(u"SELECT "_s + cell.column), c.stored);
    }
  }
}

TEST_F(DetailEditingTest, RightToLeftALengthsEditorStillReadsLeftToRight) {
  const RecordId cow = AddAnimal(u"Cow");
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = cow;
    c.AFID_DIM1 = AddListEntry(u"Length", 6);
    // MakeQuantity takes the amount and a code for its unit, here 314 and 1.
    c.DIMENSION1 = static_cast<int32_t>(MakeQuantity(314, 1));  // 31.4 cm
  });
  // Made before the list is filled and the editor opened, so that both come up in a right-to-left
  // application.
  const RightToLeftApplication rightToLeft;
  ASSERT_NE(Show(cow, kRowCharacteristic), nullptr);
  ASSERT_EQ(details2_.layoutDirection(), Qt::RightToLeft);
  ASSERT_TRUE(Open(kRowCharacteristic, 0x20));
  Settle();
  QWidget* whole = editing_->lineEdit();
  QWidget* fraction = editing_->comboBox();
  // The whole part still has to lie left of the fraction, since numbers are read from left to
  // right in right-to-left scripts too.
  EXPECT_LT(whole->mapToGlobal(QPoint(0, 0)).x(), fraction->mapToGlobal(QPoint(0, 0)).x());
  // The fraction has two digits, so 31.4 reads as 31.40.
  EXPECT_EQ(TextReadLeftToRight({whole, fraction}), "31.40");
  editing_->end(true);
}

}  // namespace
