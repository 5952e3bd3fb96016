/*
 * Drives the medication page of the event editor through its widgets and checks what pressing OK
 * leaves in the database. A test takes parameters from NewEvent, builds an EditEventDlg on them,
 * fills controls found with Page, presses OK, then compares the dialog result, the message boxes
 * and the stored rows. SetUp supplies the animal, event type, medication and list entries that the
 * typed texts must match. Boxes and nested dialogs open during a press or click, so their answers
 * are planned before it.
 */
#include "core/texts/TextUtil.h"
#include "support/AmountCases.h"
#include "support/LanguageCases.h"
#include "app/events/EventsFixture.h"

#include "events/EditEventDlg.h"
#include "events/EventMedicationPage.h"
#include "events/MedInventoryDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextBuffer.h"
#include "core/dates/StoredDate.h"
#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "reference/LookupLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <clocale>

using namespace Qt::StringLiterals;

namespace {

// SetUp puts this mask on the "Treated" event type, so one type covers all the medical fields the
// tests fill in.
constexpr int32_t kMedicalFields = kEventMedication | kEventDosage | kEventCostPerTreatment | kEventNextPlanned;

class MedicationPageTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    ewe_ = AddAnimal(u"Ewe");
    type_ = AddEventType(u"Treated", kEventClassIllness, kMedicalFields, AddLocation(u"Barn"));
    penicillin_ = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Penicillin"); });
    ml_ = Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& l) {
      CopyToField(l.NAME, u"ml");
      // TYPE decides which list an entry belongs to: "ml" goes under 5 and "Oral" under 1, and the
      // tests then pick them by text in the units and route boxes.
      l.TYPE = 5;
    });
    Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& l) {
      CopyToField(l.NAME, u"Oral");
      l.TYPE = 1;
    });
  }
  // Gives parameters for an event not stored yet: only the animal and the event type are filled. A
  // test that edits an existing event reads it into params->event afterwards. The read is checked
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<EventEditParams> NewEvent() {
    auto params = std::make_unique<EventEditParams>();
    params->animal = ewe_;
    EXPECT_TRUE(ReadRecordInto(db_, type_, params->eventType, ReadEventType));
    return params;
  }
  // Looks the id up in the medication page's own layout, so a test can fill a control without
  // first switching to its tab.
  template <class W = QWidget>
  static W* Page(EditEventDlg& editor, int id) {
    return DialogLayout::Of(editor.page(kEventMedicationPage))->control<W>(id);
  }

  // Ids of the rows SetUp adds; tests use them to build records and to spell out the expected
  // foreign keys.
  RecordId ewe_ = 0, type_ = 0, penicillin_ = 0, ml_ = 0;
};

TEST_F(MedicationPageTest, ADoseAndCostAreStoredWithThreeDecimalsAndAPointUnderAGermanLocale) {
  const QLocale before;
  // Qt's default locale, the region and the C library's numeric locale are all set to German
  // before the editor exists, so a decimal comma slipping in from one of them would show up in the
  // stored text.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const ScopedRegionLanguage region("de_DE");
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  auto params = NewEvent();
  EditEventDlg editor(*params, db_);
  editor.show();
  editor.tabs()->setCurrentWidget(editor.page(kEventMedicationPage));
  Page<QLineEdit>(editor, EventMedicationPage::kMedication)->setText(u"Penicillin"_s);
  Page<QLineEdit>(editor, EventMedicationPage::kDose)->setText(u"5"_s);
  Page<QComboBox>(editor, EventMedicationPage::kUnits)->setCurrentText(u"ml"_s);
  Page<QLineEdit>(editor, EventMedicationPage::kCost)->setText(u"12,5"_s);
  // The date is typed as FormatStoredDate writes it under the current settings, and must come back
  // in its stored form a20300101.
  Page<QLineEdit>(editor, EventMedicationPage::kNextPlanned)->setText(FormatStoredDate(u"a20300101"_s, 0));
  SaveScreenshot(editor, "EventMedicationPage");
  Press(editor, EditEventDlg::kOk);
  // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and German
  // number settings would carry over into later tests.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(before);
  ASSERT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
  // A typed 5 is stored as 5.000 and 12,5 as 12.500, while medication and units are stored as ids.
  EXPECT_EQ(StoredOne(u"SELECT AFID_MEDNAME, DOSE, AFID_UNITS, CPT, NEXTPLANNED FROM dbEvent"_s),
            u"%1|5.000|%2|12.500|a20300101"_s.arg(penicillin_).arg(ml_));
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbReminder WHERE TARGET = 2"_s), u"1"_s);
}

// In the machine's region: the dose and cost fields show a stored amount as the region
// writes numbers and an event saved untouched keeps both exactly; a typed amount is read
// with the region's marks or refused saying how to type it.
TEST_F(MedicationPageTest, DoseAndCostShowAndReadAsTheRegionWritesNumbers) {
  // SetUp keeps no member for the barn, so its id is taken from the event type that was created
  // with it.
  const RecordId barn = NewEvent()->eventType.AFID_LOC;
  for (const QString& amount : kUntouchedAmounts) {
    SCOPED_TRACE(amount.toStdString());
    // The event is written straight to the table, so the amounts start out exactly as listed,
    // without passing through the editor.
    const RecordId event = AddEvent(type_, [&](EventRecord& e) {
      CopyToField(e.DATE, u"a20240301");
      e.AFID_LOC = barn;
      e.AFID_MEDNAME = penicillin_;
      CopyToField(e.DOSE, Utf16Chars(amount));
      e.AFID_UNITS = ml_;
      CopyToField(e.CPT, Utf16Chars(amount));
    });
    Link(event, ewe_);
    auto params = NewEvent();
    ASSERT_TRUE(ReadRecordInto(db_, event, params->event, ReadEvent));
    EditEventDlg editor(*params, db_);
    editor.show();
    EXPECT_EQ(Page<QLineEdit>(editor, EventMedicationPage::kDose)->text(), AmountFieldText(amount));
    EXPECT_EQ(Page<QLineEdit>(editor, EventMedicationPage::kCost)->text(), AmountFieldText(amount));
    Press(editor, EditEventDlg::kOk);
    ASSERT_EQ(editor.result(), 1) << (ui.boxes().empty() ? QString() : ui.boxes().back().title).toStdString();
    // Compared as text, so even a change in the number of decimals would fail.
    EXPECT_EQ(StoredOne(u"SELECT DOSE, CPT FROM dbEvent WHERE AFID_EVT = %1"_s.arg(event)), amount + u'|' + amount);
  }
  for (const TypedAmount& c : TypedAmountsOf(RegionalLocale())) {
    SCOPED_TRACE(c.typed.toStdString());
    for (const int field : {int(EventMedicationPage::kDose), int(EventMedicationPage::kCost)}) {
      // Accepted amounts from earlier rounds stay in the table, so a refusal is proved by an
      // unchanged id list, not by an empty one.
      const QStringList before = Stored(u"SELECT AFID_EVT FROM dbEvent"_s);
      auto params = NewEvent();
      EditEventDlg editor(*params, db_);
      editor.show();
      Page<QLineEdit>(editor, EventMedicationPage::kMedication)->setText(u"Penicillin"_s);
      // A valid dose keeps the cost as the only field in question; when the dose itself is under
      // test, the typed amount replaces this 1 two lines on.
      Page<QLineEdit>(editor, EventMedicationPage::kDose)->setText(u"1"_s);
      Page<QComboBox>(editor, EventMedicationPage::kUnits)->setCurrentText(u"ml"_s);
      Page<QLineEdit>(editor, field)->setText(c.typed);
      const qsizetype boxes = ui.boxes().size();
      // An empty stored text marks an amount that must be refused, and only then does a box need
      // an answer.
      if (c.stored.isEmpty()) ui.planAnswer(IDOK);
      Press(editor, EditEventDlg::kOk);
      if (c.stored.isEmpty()) {
        EXPECT_TRUE(editor.isVisible());
        ASSERT_EQ(ui.boxes().size(), size_t(boxes + 1));
        EXPECT_EQ(ui.boxes().back().text, UnclearAmountMessage());
        EXPECT_EQ(Stored(u"SELECT AFID_EVT FROM dbEvent"_s), before);
        continue;
      }
      ASSERT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
      const QString column = field == EventMedicationPage::kDose ? u"DOSE"_s : u"CPT"_s;
      // The highest id is the event just saved, as earlier rounds leave theirs behind.
      EXPECT_EQ(StoredOne(u"SELECT %1 FROM dbEvent ORDER BY AFID_EVT DESC LIMIT 1"_s.arg(column)), c.stored);
    }
  }
}

TEST_F(MedicationPageTest, BadMedicationFieldsKeepTheEditorOpenWithTheirMessage) {
  struct Case {
    const char* medication;
    const char* dose;
    bool units;
    const char* route;
    QString title, message;
  };
  // Each row breaks one rule, and the box title names the field at fault. 1000000 is numeric but
  // too long, a dose of 0 counts as missing, and a route alone still calls for a medication.
  const Case cases[] = {
      {"Penicillin", "abc", true, "", u"Dose"_s, u"Error: Must be numeric"_s},
      {"Penicillin", "1000000", true, "", u"Dose"_s, QString::fromUtf16(kAmountTooLongText)},
      {"Penicillin", "2", false, "", u"Units"_s, u"Error: Missing information"_s},
      {"Penicillin", "0", true, "", u"Dose"_s, u"Error: Missing information"_s},
      {"", "", false, "Oral", u"Medication"_s, u"Error: Missing information"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dose);
    auto params = NewEvent();
    EditEventDlg editor(*params, db_);
    editor.show();
    Page<QLineEdit>(editor, EventMedicationPage::kMedication)->setText(QString::fromUtf8(c.medication));
    Page<QLineEdit>(editor, EventMedicationPage::kDose)->setText(QString::fromUtf8(c.dose));
    if (c.units) Page<QComboBox>(editor, EventMedicationPage::kUnits)->setCurrentText(u"ml"_s);
    Page<QComboBox>(editor, EventMedicationPage::kRoute)->setCurrentText(QString::fromUtf8(c.route));
    ui.planAnswer(IDOK);
    Press(editor, EditEventDlg::kOk);
    EXPECT_TRUE(editor.isVisible());
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().title, c.title);
    EXPECT_EQ(ui.boxes().back().text, c.message);
  }
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent"_s), u"0"_s);
}

TEST_F(MedicationPageTest, ADoseDrawnFromInventoryAsksForTheRemainingQuantity) {
  const RecordId item = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) {
    i.AFID_MEDNAME = penicillin_;
    CopyToField(i.QUANTITY, u"10.000");
    i.Q_AFID_UNITS = ml_;
    CopyToField(i.REMAINING, u"10.000");
    i.R_AFID_UNITS = ml_;
  });
  auto params = NewEvent();
  // With the inventory item and the name filled in, the editor opens with the inventory box ticked
  // and the medication already shown.
  ASSERT_TRUE(ReadRecordInto(db_, item, params->inventoryItem, ReadMedInventory));
  CopyToField(params->medicationName, u"Penicillin");
  EditEventDlg editor(*params, db_);
  editor.show();
  EXPECT_TRUE(Page<QCheckBox>(editor, EventMedicationPage::kUseInventory)->isChecked());
  EXPECT_EQ(Page<QLineEdit>(editor, EventMedicationPage::kMedication)->text(), u"Penicillin"_s);
  Page<QLineEdit>(editor, EventMedicationPage::kDose)->setText(u"2"_s);
  Page<QComboBox>(editor, EventMedicationPage::kUnits)->setCurrentText(u"ml"_s);
  QString shownDose;
  // Saving the dose opens the inventory dialog inside the OK press. The label text is copied out
  // here and compared after the press has returned.
  ui.planDialog([&](QDialog& d) {
    auto& remaining = static_cast<EditMedInventoryDlg&>(d);
    DialogLayout* layout = remaining.dialogLayout();
    shownDose = layout->control<QLabel>(EditMedInventoryDlg::kDoseAfter)->text();
    layout->control<QLineEdit>(EditMedInventoryDlg::kRemaining)->setText(u"8"_s);
    Press(remaining, EditMedInventoryDlg::kOk);
  });
  Press(editor, EditEventDlg::kOk);
  ASSERT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
  EXPECT_EQ(shownDose, u"Dose: "_s + AmountFieldText(u"2.000") + u" ml"_s);
  // The event points to the inventory item through AFID_MIN and leaves AFID_MEDNAME at 0, though
  // the medication's name was shown on the page.
  EXPECT_EQ(StoredOne(u"SELECT AFID_MIN, AFID_MEDNAME, DOSE FROM dbEvent"_s), u"%1|0|2.000"_s.arg(item));
  EXPECT_EQ(StoredOne(u"SELECT REMAINING, FLAGS FROM dbMedicalInventory"_s), u"8.000|0"_s);
}

TEST_F(MedicationPageTest, TheFormPickerOpensOnTheFormTheEventHolds) {
  for (const char16_t* name : {u"Tablet", u"Liquid", u"Paste"})
    Add<ListEntryRecord>(kTableLists, [name](ListEntryRecord& l) {
      CopyToField(l.NAME, name);
      l.TYPE = kListForm;
    });
  auto params = NewEvent();
  EditEventDlg editor(*params, db_);
  editor.show();
  editor.tabs()->setCurrentWidget(editor.page(kEventMedicationPage));
  Page<QLineEdit>(editor, EventMedicationPage::kForm)->setText(u"Liquid"_s);
  QString selected;
  ui.planDialog([&](QDialog& d) {
    auto* list = d.findChild<RecordListView*>();
    ASSERT_NE(list, nullptr);
    // The selection can be read only after the three forms have arrived; qWaitFor keeps events
    // running meanwhile, for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->records()->count() == 3; }, 5000)) << "the list is filled once shown";
    if (const auto* entry = SelectedRecord<ListEntryRecord>(list)) selected = QString::fromUtf16(entry->NAME);
    d.reject();
  });
  Page<QToolButton>(editor, EventMedicationPage::kFormList)->click();
  EXPECT_EQ(selected, u"Liquid"_s);
  EXPECT_EQ(Page<QLineEdit>(editor, EventMedicationPage::kForm)->text(), u"Liquid"_s) << "Cancel keeps the form";
}

}  // namespace
