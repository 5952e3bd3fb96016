/*
 * Drives the breeding dialog the way a user does and checks what reaches the database. The
 * fixtures store a small cattle farm; a test then opens the dialog on a new or stored breeding,
 * works its controls and pages, presses OK and queries the tables. Pickers, calendars and message
 * boxes are modal and hold up the press that opens them, so their answers are queued in one shared
 * script beforehand. The last fixture also logs the SQL statements and measures memory, to keep
 * breedings of many dams quick and small.
 */
#include "core/texts/TextUtil.h"
#include "support/LanguageCases.h"
#include "app/events/EventsFixture.h"
#include "animals/EditAnimalDlg.h"
#include "animals/OffspringDlg.h"
#include "breeding/BreedingDlg.h"
#include "breeding/BreedingPages.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/Clock.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "db/rows/RowAccess.h"
#include "support/ScopedLocale.h"
#include "support/AllocatedBytes.h"
#include "support/StatementLog.h"
#include "db/events/EventTypes.h"
#include "db/schema/RowLookupIndexes.h"
#include "core/dates/DateArithmetic.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/reference/NameDescDlg.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <map>
#include <string>

#include "support/AmountCases.h"
#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"

using namespace Qt::StringLiterals;

namespace {

// Packs minimum, average and maximum into one number, three digits for each of the lower two: 110,
// 113 and 116 give 110113116. The tests below also write such values as literals, where 112 alone
// fills just the maximum and 115 * 1000 just the average.
constexpr int32_t DayTriple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

// A cattle farm: a species with a gestation, a heat cycle and two breeding reminders, a
// bull and two cows.
class BreedingDlgTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    // Pins today to 1 June 2020, so that the deliveries of 10 May lie in the past whenever the
    // suite runs.
    SetClockForTests(QDateTime(QDate(2020, 6, 1), QTime(12, 0)));
    species_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Cattle");
      s.GESTATION = DayTriple(280, 283, 290);
      s.HEAT = DayTriple(18, 21, 24);
      s.BRDREM1D = 14;
      CopyToField(s.BRDREM1L, u"Move to calving pen");
    });
    herd_ = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Herd"); });
    bull_ = AddOf(u"Bull", 1);
    daisy_ = AddOf(u"Daisy", 2);
    bella_ = AddOf(u"Bella", 2);
  }
  void TearDown() override {
    SetClockForTests(std::nullopt);
    EventsTest::TearDown();
  }

  // An animal of the herd (the animal lists show animals through their categories).
  RecordId AddOf(const char16_t* name, int16_t gender) {
    const RecordId animal = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = species_;
      a.GENDER = gender;
      a.FLAGS = 0x2;
    });
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = herd_;
      x.AFID_ANI = animal;
    });
    return animal;
  }

  // Plans the animals (or species) list to choose the row named `name`, or to be
  // cancelled for an empty name.
  void planPick(const QString& name, const char* screenshot = nullptr) {
    // Queues a handler that runs once the next list dialog is open, so this must be called before
    // the press that opens it.
    ui.planDialog([name, screenshot](QDialog& dialog) {
      auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
      // The rows may arrive after the dialog is shown, so the handler waits up to five seconds for
      // the first one before it searches.
      EXPECT_TRUE(QTest::qWaitFor([&] { return list->records()->count() > 0; }, 5000));
      if (screenshot) SaveScreenshot(dialog, screenshot);
      int found = -1;
      // Compares the end of the cell, since other text may stand before the name. Every string
      // ends with an empty one, hence the extra check for an empty name. With several matches the
      // last row wins, and a name that is not found cancels the dialog just like an empty name.
      for (int row = 0; row < list->records()->count(); ++row)
        if (list->records()->cellText(row, 0).endsWith(name) && !name.isEmpty()) found = row;
      if (found < 0) {
        dialog.reject();
        return;
      }
      SelectListRow(list, found);
      Press(dialog, ListManagerDlg::kOkButton);
    });
  }
  void pickSire(BreedingDlg& dialog, const QString& name) {
    planPick(name, "Breeding_SirePicker");
    Press(dialog, BreedingDlg::kPickSire);
  }
  void addDam(BreedingDlg& dialog, const QString& name) {
    planPick(name);
    Press(dialog, BreedingDlg::kAddDam);
  }

  // Daisy's result of `breeding`: delivered on 10 May 2020 at `location`.
  RecordId AddDaisysDelivery(RecordId breeding, RecordId location) {
    return Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      r.AFID_BRD = breeding;
      r.AFID_ANI = daisy_;
      r.TYPE = kResultDelivered;
      r.LOCATION = location;
      CopyToField(r.DLVDATE, u"a20200510");
    });
  }

  // Call it before the dialog is built: the test that turns tracking on expects the location
  // drop-down to open without an empty entry.
  static void SetLocationTracking(bool on) {
    const uint32_t value = on ? 1 : 0;
    WriteRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, u"LocationTracking");
  }
  // Plans the location dialog to store a location of that name, or to be cancelled for
  // an empty one.
  void planNewLocation(const QString& name) {
    ui.planDialog([name](QDialog& dialog) {
      if (name.isEmpty()) return dialog.reject();
      Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(name);
      Press(dialog, NameDescDlg::kOkButton);
    });
  }
  // A name that is not stored gives an empty text, which toInt turns into 0; callers check for 0
  // before they use the key.
  RecordId LocationNamed(const QString& name) {
    return StoredOne(u"SELECT AFID_LOC FROM dbLocations WHERE NAME = '"_s + name + u"'"_s).toInt();
  }

  // Plans Edit Animal to store a new animal of that name in the herd, and the Offspring
  // Information dialog that follows to take it (or to be cancelled).
  void planEditAnimal(const QString& name) {
    ui.planDialog([this, name](QDialog& editor) {
      Control<QLineEdit>(editor, EditAnimalDlg::kName)->setText(name);
      // The herd is the only category of the fixture, so row 0 is the herd. Without it the new
      // animal would be missing from the lists, which show animals through their categories.
      Control<RecordListView>(editor, EditAnimalDlg::kCategories)->records()->setChecked(0, true);
      // Queued inside the handler, so that the answer is added just before the OK that asks for
      // it.
      ui.planAnswer(IDYES);  // its gender stays unknown
      Press(editor, EditAnimalDlg::kOk);
    });
  }
  // Accepting takes the first offspring type; cancelling leaves the caller to deal with an animal
  // that Edit Animal has already stored.
  void planOffspringInformation(bool ok) {
    ui.planDialog([ok](QDialog& information) {
      if (!ok) return information.reject();
      Control<QComboBox>(information, OffspringDlg::kType)->setCurrentIndex(0);
      Press(information, OffspringDlg::kOk);
    });
  }

  template <class W = QWidget>
  static W* PageControl(BreedingDlg& dialog, int page, int id) {
    // The page number is the tab index: 1 for results, 2 for reminders and 3 for gestation. The
    // cast is unchecked, so each tab asked for has to hold a BreedingPage.
    return static_cast<BreedingPage*>(dialog.tabs()->widget(page))->dialogLayout()->control<W>(id);
  }

  // One script serves the whole test and its boxes add up, so later checks compare against an
  // earlier count or look at the last box.
  UiScript ui;
  // Row keys set by SetUp; 0 stands for no row.
  RecordId species_ = 0, herd_ = 0, bull_ = 0, daisy_ = 0, bella_ = 0;
};


TEST_F(BreedingDlgTest, ABreedingOfTwoDamsIsWrittenWithItsResultsAndReminders) {
  const RecordId barn = AddLocation(u"Barn");
  // The dialog is opened on an empty record, which makes this a new breeding; the third argument
  // is the animal it is opened for.
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(db_, *breeding, daisy_);
  dialog.show();
  Settle();
  ExpectDialogWindowButtons(dialog);
  ASSERT_EQ(dialog.dams().rows.size(), 1u) << "opened for a cow: she is the first dam";

  pickSire(dialog, u"Bull"_s);
  EXPECT_EQ(Control<QLineEdit>(dialog, BreedingDlg::kSire)->text(), u"Bull"_s);
  auto* type = Control<QComboBox>(dialog, BreedingDlg::kType);
  type->setCurrentIndex(type->findData(3));
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it to run the code that reacts to a chosen type.
  Q_EMIT type->activated(type->currentIndex());
  EXPECT_EQ(Control<QLabel>(dialog, BreedingDlg::kDateLabel)->text(), u"Bred"_s);

  // Daisy is confirmed with a conception date; Bella is added and stays unconfirmed.
  ASSERT_NE(dialog.shownDam(), nullptr);
  // A reference to the entry the dialog itself holds, so the dates written here are what the
  // dialog later saves. It is used only while Daisy is the shown dam.
  BreedingResultEntry& daisy = *dialog.shownDam();
  CopyToField(daisy.result.CONCPTNDATE, u"a20200101");
  CopyToField(daisy.result.HEAT1, u"a20191201");
  auto* resultType = PageControl<QComboBox>(dialog, 1, BreedingResultsPage::kType);
  resultType->setCurrentIndex(resultType->findData(int(kResultConfirmed)));
  Q_EMIT resultType->activated(resultType->currentIndex());
  EXPECT_EQ(daisy.result.TYPE, kResultConfirmed);

  // Each page is brought to the front and given time to settle before it is captured, so that all
  // of them are laid out and painted at least once with a confirmed dam.
  for (int n = 0; n < dialog.tabs()->count(); ++n) {
    dialog.tabs()->setCurrentIndex(n);
    Settle();
    SaveScreenshot(dialog, ("Breeding_" + dialog.tabs()->tabText(n).toUtf8()).constData());
  }
  // The due date follows from the conception date and the gestation of the species, so it must be
  // filled although nobody typed it.
  EXPECT_EQ(PageControl<QLineEdit>(dialog, 2, BreedingRemindersPage::kDueDate)->text().isEmpty(), false);

  addDam(dialog, u"Bella"_s);
  ASSERT_EQ(dialog.dams().rows.size(), 2u);
  // The answer is for the refusal box that follows the second choice of Bella; the picker itself
  // is planned inside addDam.
  ui.planAnswer(IDOK);
  addDam(dialog, u"Bella"_s);
  ASSERT_EQ(ui.boxes().size(), 1u) << "a dam already listed is refused";

  Control<QLineEdit>(dialog, BreedingDlg::kFee)->setText(u"12.5"_s);
  auto* location = Control<QComboBox>(dialog, BreedingDlg::kLocation);
  location->setCurrentIndex(location->findText(u"Barn"_s));
  auto* feeType = Control<QComboBox>(dialog, BreedingDlg::kFeeType);
  feeType->setCurrentIndex(feeType->findData(1));
  // The save writes the breeding, one result for each dam and the reminders in one press; the
  // queries below check each table.
  Press(dialog, BreedingDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);

  // The fee typed as 12.5 is stored with three decimals, as 12.500.
  EXPECT_EQ(StoredOne(u"SELECT AFID_SIRE, TYPE, TRIM(FEE), FEETYPE, LOCATION FROM dbBreeding"_s),
            QStringLiteral("%1|3|12.500|1|%2").arg(bull_).arg(barn));
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, TYPE, TRIM(CONCPTNDATE), TRIM(HEAT1) FROM dbBreedingXref ORDER BY AFID_BRX"_s),
            (QStringList{QStringLiteral("%1|1|a20200101|a20191201").arg(daisy_), QStringLiteral("%1|0||").arg(bella_)}));
  // The due date is the conception on 1 January 2020 plus 280 to 290 days, which is 7 to 17
  // October. The reminder of the species comes 14 days earlier, 23 September to 3 October. Bella
  // is unconfirmed and adds none, so there are two rows and not four.
  EXPECT_EQ(Stored(u"SELECT FLAGS & 95, TRIM(DATE) FROM dbReminder ORDER BY FLAGS & 95"_s),
            (QStringList{u"1|e2020092320201003"_s, u"64|e2020100720201017"_s}));
}

TEST_F(BreedingDlgTest, RefusedFieldsKeepTheDialogOpenAndWriteNothing) {
  AddLocation(u"Barn");
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(db_, *breeding, bull_);
  dialog.show();
  Settle();
  auto* location = Control<QComboBox>(dialog, BreedingDlg::kLocation);
  // A location is chosen first, so that a missing one cannot be the reason for either refusal.
  location->setCurrentIndex(location->findText(u"Barn"_s));
  EXPECT_EQ(Control<QLineEdit>(dialog, BreedingDlg::kSire)->text(), u"Bull"_s) << "opened for a bull: he is the sire";
  EXPECT_FALSE(Control(dialog, BreedingDlg::kPickSire)->isVisibleTo(&dialog));
  EXPECT_FALSE(Control(dialog, BreedingDlg::kNewSire)->isVisibleTo(&dialog));
  // Two answers for two presses of OK: the first stops at the fee "abc", and the second, with the
  // fee emptied, gets past it and stops at the missing dam.
  ui.planAnswer(IDOK);
  ui.planAnswer(IDOK);
  Control<QLineEdit>(dialog, BreedingDlg::kFee)->setText(u"abc"_s);
  Press(dialog, BreedingDlg::kOk);
  Control<QLineEdit>(dialog, BreedingDlg::kFee)->clear();
  Press(dialog, BreedingDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, u"Error: Must be numeric"_s);
  EXPECT_EQ(ui.boxes()[1].title, u"Dam"_s) << "no dam listed";
  // The result stays 0 because neither refusal closed the dialog.
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbBreeding"_s), u"0"_s);
}

// A fee is typed as the user's locale writes amounts: with a decimal comma, or in Arabic
// digits with either decimal separator. Each is stored as the amount typed.
TEST_F(BreedingDlgTest, AFeeTypedAsTheLocaleWritesItIsStored) {
  AddLocation(u"Barn");
  // U+0661 U+0662 are the Arabic digits 1 and 2, and U+066B is the Arabic decimal separator. The
  // last case mixes Arabic digits with a plain point. All four mean 12.50.
  const struct {
    const char* locale;
    const char16_t* fee;
  } cases[] = {{"fr_FR", u"12,50"},
               {"de_DE", u"12,50"},
               {"ar_EG", u"\u0661\u0662\u066B\u0665\u0660"},
               {"ar_EG", u"\u0661\u0662.\u0665\u0660"}};
  for (const auto& c : cases) {
    const QString fee = QString::fromUtf16(c.fee);
    SCOPED_TRACE(std::string(c.locale) + " " + fee.toStdString());
    // Both the Qt locale and the region are set before the dialog is built, and as scoped objects
    // declared earlier they outlive it and are undone after each case.
    const ScopedLocale scoped{QLocale(QString::fromLatin1(c.locale))};
    const ScopedRegionLanguage region(c.locale);
    auto breeding = std::make_unique<BreedingRecord>();
    BreedingDlg dialog(db_, *breeding, bull_);
    dialog.show();
    Settle();
    addDam(dialog, u"Daisy"_s);
    auto* location = Control<QComboBox>(dialog, BreedingDlg::kLocation);
    location->setCurrentIndex(location->findText(u"Barn"_s));
    // The text is typed character by character and not set at once, because QLineEdit::setText
    // bypasses an input validator. The next line then shows that no character was dropped on the
    // way.
    TypeCharacters(Control<QLineEdit>(dialog, BreedingDlg::kFee), fee);
    EXPECT_EQ(Control<QLineEdit>(dialog, BreedingDlg::kFee)->text(), fee);
    auto* feeType = Control<QComboBox>(dialog, BreedingDlg::kFeeType);
    feeType->setCurrentIndex(feeType->findData(1));
    Press(dialog, BreedingDlg::kOk);
    EXPECT_EQ(dialog.result(), 1);
    // The streamed message is evaluated only when the check fails, so front() is not reached while
    // the list is empty.
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text.toStdString();
  }
  // Four equal rows, one for each case: the stored form does not depend on the locale the fee was
  // typed in.
  EXPECT_EQ(Stored(u"SELECT TRIM(FEE), FEETYPE FROM dbBreeding"_s), QStringList(4, u"12.500|1"_s));
}

// The fee in the machine's region (the suite runs under several).
using BreedingFeeFieldTest = BreedingDlgTest;

// The fee field shows a stored fee as the region writes numbers and a breeding saved
// untouched keeps it exactly; a typed fee is read with the region's marks or refused
// saying how to type it.
TEST_F(BreedingFeeFieldTest, ShowsAndReadsAsTheRegionWritesNumbers) {
  const RecordId barn = AddLocation(u"Barn");
  for (const QString& amount : kUntouchedAmounts) {
    SCOPED_TRACE(amount.toStdString());
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
      b.AFID_SIRE = bull_;
      b.LOCATION = barn;
      CopyToField(b.DATE, u"a20190801");
      CopyToField(b.FEE, Utf16Chars(amount));
      b.FEETYPE = 1;
    });
    // A breeding without a dam is refused, so each one gets a result to make the untouched save
    // possible.
    AddDaisysDelivery(breeding, barn);
    auto record = std::make_unique<BreedingRecord>();
    ASSERT_EQ(ReadRecordInto(db_, breeding, *record, ReadBreeding), 1);
    BreedingDlg dialog(db_, *record, daisy_);
    dialog.show();
    Settle();
    // First half: the field shows the stored amount in the region's form, so the save has to turn
    // that text back without rounding or reformatting it.
    EXPECT_EQ(Control<QLineEdit>(dialog, BreedingDlg::kFee)->text(), AmountFieldText(amount));
    Press(dialog, BreedingDlg::kOk);
    ASSERT_EQ(dialog.result(), 1) << BoxTexts().join(u'|').toStdString();
    // Read without TRIM, unlike in the other tests, because the column must come back character
    // for character.
    EXPECT_EQ(StoredOne(u"SELECT FEE FROM dbBreeding WHERE AFID_BRD = %1"_s.arg(breeding)), amount);
  }
  for (const TypedAmount& c : TypedAmountsOf(RegionalLocale())) {
    SCOPED_TRACE(c.typed.toStdString());
    // The keys stored before the attempt. A refused fee must leave this list as it was, although
    // breedings of earlier cases are already in the table.
    const QStringList before = Stored(u"SELECT AFID_BRD FROM dbBreeding"_s);
    auto breeding = std::make_unique<BreedingRecord>();
    BreedingDlg dialog(db_, *breeding, bull_);
    dialog.show();
    Settle();
    addDam(dialog, u"Daisy"_s);
    auto* location = Control<QComboBox>(dialog, BreedingDlg::kLocation);
    location->setCurrentIndex(location->findText(u"Barn"_s));
    Control<QLineEdit>(dialog, BreedingDlg::kFee)->setText(c.typed);
    auto* feeType = Control<QComboBox>(dialog, BreedingDlg::kFeeType);
    feeType->setCurrentIndex(feeType->findData(1));
    // An empty stored value marks a typed amount that is to be refused. Planning an answer for the
    // accepted ones too would leave it queued for a later box.
    if (c.stored.isEmpty()) ui.planAnswer(IDOK);
    Press(dialog, BreedingDlg::kOk);
    if (c.stored.isEmpty()) {
      EXPECT_EQ(dialog.result(), 0);
      ASSERT_FALSE(ui.boxes().empty());
      // The last box is the one of this case, since the script also keeps those of the cases
      // before.
      EXPECT_EQ(ui.boxes().back().text, UnclearAmountMessage());
      EXPECT_EQ(Stored(u"SELECT AFID_BRD FROM dbBreeding"_s), before);
      continue;
    }
    ASSERT_EQ(dialog.result(), 1) << BoxTexts().join(u'|').toStdString();
    // The highest key belongs to the breeding just saved.
    EXPECT_EQ(StoredOne(u"SELECT FEE FROM dbBreeding ORDER BY AFID_BRD DESC LIMIT 1"_s), c.stored);
  }
}

// The dam's owner link is written inside the breeding's save: its failure is shown once,
// by the dialog, and the breeding is not written.
TEST_F(BreedingDlgTest, AFailedWriteInsideTheSaveShowsOneBoxAndWritesNothing) {
  const RecordId owner = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) {
    CopyToField(c.NAME, u"Ann");
    c.TYPE = 1;
  });
  // Gives Daisy an owner. Without one the save would have no owner link to write, and the trigger
  // below would never fire.
  Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
    x.AFID_XXX = daisy_;
    x.TARGET = 1;
    x.TYPE = 1;
    x.AFID_CON = owner;
  });
  AddLocation(u"Barn");
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(db_, *breeding, daisy_);
  dialog.show();
  Settle();
  ASSERT_EQ(dialog.dams().rows.size(), 1u);
  ASSERT_NE(dialog.shownDam(), nullptr);
  ASSERT_EQ(dialog.shownDam()->owners, std::vector<RecordId>{owner});
  pickSire(dialog, u"Bull"_s);
  auto* location = Control<QComboBox>(dialog, BreedingDlg::kLocation);
  location->setCurrentIndex(location->findText(u"Barn"_s));
  // The link stored above has TARGET 1 and is not affected; the trigger refuses just inserts with
  // TARGET 4, which the save uses for the owners of a dam's result.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbContactXref WHEN NEW.TARGET = 4 "
       "BEGIN SELECT RAISE(ABORT, 'owner link refused'); END");

  ui.planAnswer(IDOK);
  Press(dialog, BreedingDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(u"Database error: "_s)) << ui.boxes()[0].text.toStdString();
  EXPECT_TRUE(ui.boxes()[0].text.contains(u"owner link refused"_s)) << ui.boxes()[0].text.toStdString();
  // After a failed save the dialog stays open with its result at 0, so the user can try again or
  // cancel.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
  // Both counts must be 0 whichever rows went in before the refused link, which holds only if the
  // failure rolls the whole save back.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbBreeding"_s), u"0"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbBreedingXref"_s), u"0"_s);
}

TEST_F(BreedingDlgTest, AnAnimalOfUnknownGenderIsNotOfferedABreeding) {
  const RecordId steer = AddOf(u"Steer", 0);
  // Only a message box is planned and no dialog: gender 0 is turned away before the breeding
  // dialog opens, and the call returns 0.
  ui.planAnswer(IDOK);
  EXPECT_EQ(ShowAddBreedingDialog(nullptr, db_, steer), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, u"Animal not eligible for Breeding, gender is 'unknown'"_s);
}

TEST_F(BreedingDlgTest, OffspringAreCreatedLinkedOrRefusedOnTheResultsPage) {
  AddEventType(u"Born", 3);
  const RecordId barn = AddLocation(u"Barn");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
    b.AFID_SIRE = bull_;
    b.LOCATION = barn;
    CopyToField(b.DATE, u"a20190801");
  });
  // Daisy's result is already delivered on 10 May in the barn, which is where the born event of
  // each new offspring takes its date and place from.
  const RecordId result = AddDaisysDelivery(breeding, barn);
  // An animal born of another breeding, and one whose recorded mother is Bella.
  const RecordId other = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = bull_; });
  const RecordId otherResult = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = other;
    r.AFID_ANI = bella_;
  });
  const RecordId stray = AddOf(u"Stray", 2);
  // Sets the link directly, so that Stray already counts as the offspring of Bella's result in the
  // other breeding.
  Exec(QStringLiteral("UPDATE dbAnimals SET AFID_BRX = %1 WHERE AFID_ANI = %2").arg(otherResult).arg(stray).toUtf8().constData());
  const RecordId heifer = AddOf(u"Heifer", 2);
  // Only the recorded mother is set here, not a breeding result, so linking Heifer to Daisy raises
  // a question and not a refusal.
  Exec(QStringLiteral("UPDATE dbAnimals SET AFID_MOTHER = %1 WHERE AFID_ANI = %2").arg(bella_).arg(heifer).toUtf8().constData());

  auto record = std::make_unique<BreedingRecord>();
  ASSERT_EQ(ReadRecordInto(db_, breeding, *record, ReadBreeding), 1);
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(1);
  Settle();
  auto* offspring = PageControl<RecordListView>(dialog, 1, BreedingResultsPage::kOffspring);
  const auto pressOnPage = [&](int id) { PageControl<QAbstractButton>(dialog, 1, id)->click(); };
  // Planned in the order in which the dialogs open: first the editor that stores the animal, then
  // the information about it as offspring.
  planEditAnimal(u"Calf"_s);
  planOffspringInformation(true);
  pressOnPage(BreedingResultsPage::kNewOffspring);
  ASSERT_EQ(offspring->records()->count(), 1);
  ASSERT_NE(dialog.shownDam(), nullptr);
  ASSERT_EQ(dialog.shownDam()->offspring.size(), 1u);
  // A reference into the offspring vector, good only until the list grows; it is not used after
  // the next offspring is added.
  const BreedingOffspring& calf = dialog.shownDam()->offspring[0];
  EXPECT_EQ(calf.animal.NAME, u"Calf"_s);
  EXPECT_EQ(QString::fromUtf16(calf.bornEvent.DATE), u"a20200510"_s) << "born on the delivery date";
  EXPECT_EQ(calf.bornEvent.AFID_LOC, barn);
  EXPECT_TRUE(PageControl(dialog, 1, BreedingResultsPage::kEditOffspring)->isVisibleTo(&dialog));
  SaveScreenshot(dialog, "Breeding_Results_offspring");

  // A new animal whose offspring information is cancelled is deleted after asking.
  planEditAnimal(u"Spare"_s);
  planOffspringInformation(false);
  // The Yes for the gender question is queued only once the editor runs, after this one. Both
  // answers are Yes, so their order does not matter.
  ui.planAnswer(IDYES);
  pressOnPage(BreedingResultsPage::kNewOffspring);
  EXPECT_EQ(offspring->records()->count(), 1);
  // Edit Animal had already stored the animal, so an unchanged offspring list is not enough: its
  // row has to be gone from the table as well.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbAnimals WHERE NAME LIKE 'Spare%'"_s), u"0"_s);

  // One animal for each reason to refuse. The boxes are told apart by the end of their text, so a
  // refusal for the wrong reason fails the test.
  const struct {
    const char16_t* name;
    const char16_t* refusal;
  } refused[] = {
      {u"Bull", u"(Animal is Sire)"},
      {u"Daisy", u"(Animal is already in Dam list)"},
      {u"Calf", u"(Already listed as an offspring for this Dam)"},
      {u"Stray", u"(Already referenced in another breeding event)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(QString::fromUtf16(r.name).toStdString());
    // Counted anew for each case, so that exactly one further box is asked for and not just any
    // earlier one.
    const size_t boxes = ui.boxes().size();
    planPick(QString::fromUtf16(r.name));
    ui.planAnswer(IDOK);
    pressOnPage(BreedingResultsPage::kLinkOffspring);
    ASSERT_EQ(ui.boxes().size(), boxes + 1);
    EXPECT_TRUE(ui.boxes().back().text.endsWith(QString::fromUtf16(r.refusal))) << ui.boxes().back().text.toStdString();
  }
  planPick(u"Heifer"_s);
  // Heifer's recorded mother is Bella while the dam here is Daisy, so the dialog asks first. No
  // leaves the list at one; the second try answers Yes and goes on to the offspring information.
  ui.planAnswer(IDNO);
  pressOnPage(BreedingResultsPage::kLinkOffspring);
  EXPECT_TRUE(ui.boxes().back().text.startsWith(u"The mother of this animal"_s));
  EXPECT_EQ(offspring->records()->count(), 1) << "No keeps the animal out";

  planPick(u"Heifer"_s);
  ui.planAnswer(IDYES);
  planOffspringInformation(true);
  pressOnPage(BreedingResultsPage::kLinkOffspring);
  EXPECT_EQ(offspring->records()->count(), 2);

  Press(dialog, BreedingDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  // Heifer's mother held Bella and ends at 0 once she is linked to Daisy's result; Calf never had
  // one recorded.
  EXPECT_EQ(Stored(QStringLiteral("SELECT TRIM(NAME), AFID_MOTHER FROM dbAnimals WHERE AFID_BRX = %1 ORDER BY NAME")
                       .arg(result)),
            (QStringList{u"Calf|0"_s, u"Heifer|0"_s}));
  // One born event for each of the two offspring, dated on the delivery. The cancelled animal and
  // the refused ones left none.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent WHERE TRIM(DATE) = 'a20200510'"_s), u"2"_s);
}

// A delivery picked years after the breeding (the wrong year) is more than a gestation
// holds: it is refused with a message and the result keeps what it had.
TEST_F(BreedingDlgTest, ADeliveryMoreDaysAfterTheBreedingThanAGestationHoldsIsRefused) {
  auto record = std::make_unique<BreedingRecord>();
  record->AFID_SIRE = bull_;
  CopyToField(record->DATE, u"a20200101");
  // The bull was removed four days after the breeding date, so a gestation counted from this
  // breeding is a range four days wide.
  CopyToField(record->RMVDATE, u"a20200105");
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(1);
  Settle();
  auto* type = PageControl<QComboBox>(dialog, 1, BreedingResultsPage::kType);
  type->setCurrentIndex(type->findData(int(kResultDelivered)));
  Q_EMIT type->activated(type->currentIndex());
  auto* delivery = PageControl<QLineEdit>(dialog, 1, BreedingResultsPage::kDelivery);
  // The calendar is modal, so its answer is planned before the click that opens it.
  const auto pick = [&](QDate date) {
    ui.planDialog([date](QDialog& calendar) {
      Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(date);
      Press(calendar, CalendarDlg::kOk);
    });
    PageControl<QAbstractButton>(dialog, 1, BreedingResultsPage::kDeliveryCalendar)->click();
  };
  // 1,457 to 1,461 days; then 2,188 to 2,192 days, which packed would overflow.
  for (QDate late : {QDate(2024, 1, 1), QDate(2026, 1, 1)}) {
    SCOPED_TRACE(late.toString(Qt::ISODate).toStdString());
    const size_t boxes = ui.boxes().size();
    ui.planAnswer(IDOK);
    pick(late);
    ASSERT_EQ(ui.boxes().size(), boxes + 1);
    EXPECT_TRUE(ui.boxes().back().text.contains(u"999"_s)) << ui.boxes().back().text.toStdString();
    // Field and record are both checked: a date left in either one would still be shown or saved
    // after the refusal.
    EXPECT_EQ(delivery->text(), QString());
    ASSERT_NE(dialog.shownDam(), nullptr);
    EXPECT_EQ(dialog.shownDam()->result.DLVDATE[0], u'\0');
    EXPECT_EQ(dialog.shownDam()->result.GESTATION, 0);
  }
  // Within the limit the same picker works, so the refusals above leave the page usable. 8 October
  // is 281 days after 1 January and 277 after 5 January.
  pick(QDate(2020, 10, 8));
  EXPECT_FALSE(delivery->text().isEmpty());
  // 277 to 281 days, a day more when the time picked passes the breeding's.
  const GestationTriple took = GestationTriple::Unpack(dialog.shownDam()->result.GESTATION);
  EXPECT_EQ(took.maximum - took.minimum, 4);
  EXPECT_NEAR(took.maximum, 281, 1);
}

// A new breeding as a user makes it: the cow's result delivered on a day picked in the
// calendar, then a new calf. The page goes on showing the cow's result with the calf.
TEST_F(BreedingDlgTest, AfterANewCalfTheResultsPageStillShowsTheDamsResult) {
  AddEventType(u"Born", 3);
  const RecordId barn = AddLocation(u"Barn");
  auto record = std::make_unique<BreedingRecord>();
  record->AFID_SIRE = bull_;
  record->LOCATION = barn;
  CopyToField(record->DATE, u"a20190801");
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(1);
  Settle();
  auto* type = PageControl<QComboBox>(dialog, 1, BreedingResultsPage::kType);
  type->setCurrentIndex(type->findData(int(kResultDelivered)));
  // Emitted by hand, since setCurrentIndex alone does not count as a choice by the user and would
  // not switch the page to a delivered result.
  Q_EMIT type->activated(type->currentIndex());
  ui.planDialog([](QDialog& calendar) {
    Control<QCalendarWidget>(calendar, CalendarDlg::kCalendar)->setSelectedDate(QDate(2020, 5, 10));
    Press(calendar, CalendarDlg::kOk);
  });
  PageControl<QAbstractButton>(dialog, 1, BreedingResultsPage::kDeliveryCalendar)->click();
  auto* delivery = PageControl<QLineEdit>(dialog, 1, BreedingResultsPage::kDelivery);
  // Kept as the page showed it before the calf was added, to compare with the text shown
  // afterwards.
  const QString delivered = delivery->text();
  ASSERT_FALSE(delivered.isEmpty());

  planEditAnimal(u"Calf"_s);
  planOffspringInformation(true);
  PageControl<QAbstractButton>(dialog, 1, BreedingResultsPage::kNewOffspring)->click();
  Settle();
  SaveScreenshot(dialog, "Breeding_Results_new_calf");

  auto* dams = Control<RecordListView>(dialog, BreedingDlg::kDams);
  // Selection, type, delivery date and offspring are checked separately, because the page could
  // lose any one of them while the entry behind it is still right.
  EXPECT_EQ(GetSelectedListItem(dams), 0) << "the dam stays selected";
  ASSERT_NE(dialog.shownDam(), nullptr);
  EXPECT_EQ(dialog.shownDam()->offspring.size(), 1u);
  EXPECT_TRUE(type->isEnabled());
  EXPECT_EQ(type->currentData().toInt(), int(kResultDelivered));
  EXPECT_EQ(delivery->text(), delivered);
  EXPECT_TRUE(delivery->isVisibleTo(&dialog));
  auto* offspring = PageControl<RecordListView>(dialog, 1, BreedingResultsPage::kOffspring);
  ASSERT_EQ(offspring->records()->count(), 1);
  EXPECT_TRUE(offspring->isVisibleTo(&dialog));
  EXPECT_TRUE(offspring->records()->cellText(0, 0).endsWith(u"Calf"_s));
  EXPECT_EQ(GetSelectedListItem(offspring), 0) << "the new calf's row is selected";
  EXPECT_TRUE(PageControl(dialog, 1, BreedingResultsPage::kEditOffspring)->isVisibleTo(&dialog));

  Press(dialog, BreedingDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  // The link to the result is written by the breeding's save, so a calf that was stored but never
  // linked would not be counted.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbAnimals WHERE TRIM(NAME) = 'Calf' AND AFID_BRX <> 0"_s), u"1"_s);
}

TEST_F(BreedingDlgTest, TheGestationPageOffersTheDamsHistoryOverallAndWithThisSire) {
  const RecordId otherBull = AddOf(u"Other bull", 1);
  RecordId opened = 0;
  // Three deliveries of Daisy, two of them by Bull. The first gives only a maximum of 112, the
  // second only an average of 115, and the third all of 110, 113 and 116.
  for (auto [sire, gestation] : {std::pair{bull_, 112}, {otherBull, 115 * 1000}, {bull_, 110113116}}) {
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = sire; });
    Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      r.AFID_BRD = breeding;
      r.AFID_ANI = daisy_;
      r.TYPE = kResultDelivered;
      r.GESTATION = gestation;
    });
    // Remembers the first breeding, whose gestation is 112, as the one to open.
    if (!opened) opened = breeding;
  }
  auto record = std::make_unique<BreedingRecord>();
  ASSERT_EQ(ReadRecordInto(db_, opened, *record, ReadBreeding), 1);
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(3);
  Settle();
  // Reads count, minimum, average and maximum of one history row as a single text.
  const auto row = [&](std::initializer_list<int> ids) {
    QStringList texts;
    for (int id : ids) texts << PageControl<QLineEdit>(dialog, 3, id)->text();
    return texts.join(u' ');
  };
  // All three results count, but 112 has no average part, so the average is (115 + 113) / 2 = 114.
  // With this sire alone 113 is the only average, while the count is still 2.
  EXPECT_EQ(row({1450, 1433, 1434, 1435}), u"3 110 114 116"_s);
  EXPECT_EQ(row({1451, 1437, 1438, 1439}), u"2 110 113 116"_s) << "the two breedings of this bull";
  SaveScreenshot(dialog, "Breeding_Gestation_history");

  // Recalculate reads the stored results again, the open one with its gestation as
  // edited here; a source chosen then takes the numbers shown.
  ASSERT_NE(dialog.shownDam(), nullptr);
  // Changed in memory only: the table still holds 112, so a recalculation that used the stored
  // value for the open breeding would miss the 120.
  dialog.shownDam()->result.GESTATION = 120;
  const RecordId later = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = otherBull; });
  Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = later;
    r.AFID_ANI = daisy_;
    r.TYPE = kResultDelivered;
    // A fourth result stored while the dialog is open; it can only appear once the history is read
    // again.
    r.GESTATION = 105 * 1000;
  });
  PageControl<QAbstractButton>(dialog, 3, BreedingGestationPage::kRecalculate)->click();
  // The averages are now 115, 113 and 105, which make 111, and the maximum is the edited 120. The
  // new result is by the other bull, so the next row keeps its count of 2 and its average of 113.
  EXPECT_EQ(row({1450, 1433, 1434, 1435}), u"4 105 111 120"_s);
  EXPECT_EQ(row({1451, 1437, 1438, 1439}), u"2 110 113 120"_s);
  PageControl<QAbstractButton>(dialog, 3, BreedingGestationPage::kDamHistory)->click();
  // The low four bits of FLAGS hold the chosen source, and 1 is the dam's own history.
  EXPECT_EQ(dialog.shownDam()->result.FLAGS & 0xF, 1);
  // The outer bands lie just outside the range taken over: a minimum of 105 ends the first at 104,
  // and a maximum of 120 starts the last at 121.
  EXPECT_EQ(PageControl<QLabel>(dialog, 3, BreedingGestationPage::kBands[0])->text(), u"0-104"_s);
  EXPECT_EQ(PageControl<QLabel>(dialog, 3, BreedingGestationPage::kBands[4])->text(), u"121-"_s);
}

// The gestation rows show in the region's digits, as every digits field, and a source
// chosen counts its bands from the days as they show.
TEST_F(BreedingDlgTest, TheGestationRowsShowInTheRegionsDigitsAndCountAsTheyShow) {
  RecordId opened = 0;
  for (const int32_t gestation : {112, 110113116}) {
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = bull_; });
    Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      r.AFID_BRD = breeding;
      r.AFID_ANI = daisy_;
      r.TYPE = kResultDelivered;
      r.GESTATION = gestation;
    });
    if (!opened) opened = breeding;
  }
  auto record = std::make_unique<BreedingRecord>();
  ASSERT_EQ(ReadRecordInto(db_, opened, *record, ReadBreeding), 1);
  QStringList englishBands;
  // English comes first, because its bands become the reference for the other regions.
  for (const char* locale : {"en_US", "ar_EG", "fa_IR", "mr_IN"}) {
    SCOPED_TRACE(locale);
    const ScopedRegionLanguage region(locale);
    // "2 110 113 116" as the region writes its digits.
    QString history;
    // Converts the expected text digit by digit and leaves the spaces, so that one history serves
    // all regions.
    for (const QChar c : u"2 110 113 116"_s) history += c.isDigit() ? DigitsFieldText(c.digitValue()) : QString(c);
    BreedingDlg dialog(db_, *record, daisy_);
    dialog.show();
    dialog.tabs()->setCurrentIndex(3);
    Settle();
    QStringList row;
    for (int id : {1451, 1437, 1438, 1439}) row << PageControl<QLineEdit>(dialog, 3, id)->text();
    EXPECT_EQ(row.join(u' '), history);
    // Choosing the source counts the bands from the fields as they show. Code that understood only
    // the digits 0 to 9 would get other numbers in the regions that write their own.
    PageControl<QAbstractButton>(dialog, 3, BreedingGestationPage::kDamSireHistory)->click();
    QStringList bands;
    for (const int id : BreedingGestationPage::kBands) bands << PageControl<QLabel>(dialog, 3, id)->text();
    if (englishBands.isEmpty()) englishBands = bands;
    EXPECT_EQ(bands, englishBands);
    // Closed without saving, so the next region opens the same stored breeding.
    dialog.reject();
  }
  EXPECT_EQ(englishBands.first(), u"0-109"_s);
}

TEST_F(BreedingDlgTest, NewLocationsAreStoredAndChosenForTheBreedingAndForTheDamsResult) {
  // Set before the dialog opens; with tracking on a breeding needs a location, and this one is
  // stored without any.
  SetLocationTracking(true);
  const RecordId bornType = AddEventType(u"Born", 3);
  const RecordId barn = AddLocation(u"Barn");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
    b.AFID_SIRE = bull_;
    CopyToField(b.DATE, u"a20190801");
  });
  const RecordId result = AddDaisysDelivery(breeding, barn);
  Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = breeding;
    r.AFID_ANI = bella_;
    r.TYPE = kResultConfirmed;
    CopyToField(r.CONCPTNDATE, u"a20190901");
    CopyToField(r.HEAT1, u"a20190810");
  });
  std::vector<RecordId> bornEvents;
  // Both calves belong to Daisy's result and have their born events in the barn, so each place
  // checked later must have been moved by the dialog.
  for (const char16_t* name : {u"Calf 1", u"Calf 2"}) {
    const RecordId calf = AddOf(name, 0);
    Exec(QStringLiteral("UPDATE dbAnimals SET AFID_BRX = %1 WHERE AFID_ANI = %2").arg(result).arg(calf).toUtf8().constData());
    bornEvents.push_back(AddEvent(bornType, [&](EventRecord& e) {
      CopyToField(e.DATE, u"a20200510");
      e.AFID_LOC = barn;
    }));
    Link(bornEvents.back(), calf);
  }

  auto record = std::make_unique<BreedingRecord>();
  ASSERT_EQ(ReadRecordInto(db_, breeding, *record, ReadBreeding), 1);
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  Settle();
  auto* location = Control<QComboBox>(dialog, BreedingDlg::kLocation);
  EXPECT_EQ(location->currentIndex(), -1) << "tracking offers no empty entry";
  // OK with no location chosen is refused, and the dialog stays open for the rest of the test.
  ui.planAnswer(IDOK);
  Press(dialog, BreedingDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, u"Location"_s);
  EXPECT_EQ(ui.boxes()[0].text, u"Error: Missing information"_s);

  planNewLocation(QString());
  Press(dialog, BreedingDlg::kNewLocation);
  EXPECT_EQ(location->currentIndex(), -1) << "a cancelled location chooses nothing";
  planNewLocation(u"Hill field"_s);
  Press(dialog, BreedingDlg::kNewLocation);
  const RecordId hill = LocationNamed(u"Hill field"_s);
  ASSERT_NE(hill, 0);
  EXPECT_EQ(SelectedLocationKey(location), hill);

  // The Results page's new location becomes the result's and the born location of every
  // listed offspring, also of those left after one is removed.
  dialog.tabs()->setCurrentIndex(1);
  Settle();
  auto* resultLocation = PageControl<QComboBox>(dialog, 1, BreedingResultsPage::kLocation);
  EXPECT_EQ(resultLocation->currentText(), u"Barn"_s);
  // The result has a location of its own, apart from the breeding's: Hill field must stay with the
  // breeding while Paddock goes to Daisy's result.
  planNewLocation(u"Paddock"_s);
  PageControl<QAbstractButton>(dialog, 1, BreedingResultsPage::kNewLocation)->click();
  const RecordId paddock = LocationNamed(u"Paddock"_s);
  ASSERT_NE(paddock, 0);
  EXPECT_EQ(SelectedLocationKey(resultLocation), paddock);
  SaveScreenshot(dialog, "Breeding_Results_new_location");
  ASSERT_NE(dialog.shownDam(), nullptr);
  BreedingResultEntry& daisy = *dialog.shownDam();
  EXPECT_EQ(daisy.result.LOCATION, paddock);
  ASSERT_EQ(daisy.offspring.size(), 2u);
  for (const BreedingOffspring& calf : daisy.offspring) EXPECT_EQ(calf.bornEvent.AFID_LOC, paddock);
  auto* offspring = PageControl<RecordListView>(dialog, 1, BreedingResultsPage::kOffspring);
  SelectListRow(offspring, 0);
  ui.planAnswer(IDYES);
  // Taking a calf off the list asks first. The one left over must keep the paddock and not fall
  // back to the barn read from the table.
  PageControl<QAbstractButton>(dialog, 1, BreedingResultsPage::kRemoveOffspring)->click();
  ASSERT_EQ(daisy.offspring.size(), 1u);
  EXPECT_EQ(daisy.offspring[0].bornEvent.AFID_LOC, paddock);
  // Goes through every page of both dams. Moving to Bella also leaves Daisy with unsaved changes,
  // and the stored locations checked below prove that they survived the switch.
  for (int dam : {0, 1}) {
    dialog.selectDam(dam);
    for (int n = 0; n < dialog.tabs()->count(); ++n) {
      dialog.tabs()->setCurrentIndex(n);
      Settle();
      SaveScreenshot(dialog, QStringLiteral("Breeding_stored_dam%1_%2").arg(dam).arg(n).toUtf8().constData());
    }
  }

  Press(dialog, BreedingDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(StoredOne(u"SELECT LOCATION FROM dbBreeding"_s).toInt(), hill);
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT LOCATION FROM dbBreedingXref WHERE AFID_BRX = %1").arg(result)).toInt(),
            paddock);
  // The join finds events through calves still linked to the result, so the removed calf is not
  // among them and a single row in the paddock remains.
  EXPECT_EQ(Stored(QStringLiteral("SELECT e.AFID_LOC FROM dbEvent e JOIN dbEventXref x ON x.AFID_EVT = e.AFID_EVT "
                                  "JOIN dbAnimals a ON a.AFID_ANI = x.AFID_ANI WHERE a.AFID_BRX = %1")
                       .arg(result)),
            QStringList{QString::number(paddock)});
}

// A breeding of a whole herd: opening it reads no whole table again for each dam (a farm
// of thousands of dams took minutes), and its dams list still shows each dam with her
// birth date.
class BreedingOfManyDamsTest : public BreedingDlgTest {
 protected:
  void SetUp() override {
    StatementLog::Install();
    BreedingDlgTest::SetUp();  // the connection opens after the log is installed
    // The query plans checked below depend on these indexes; without them a lookup by such a
    // column would have to read its whole table.
    ASSERT_TRUE(AddLookupIndexes(db_));  // as the program's open adds them
  }

  // A breeding by the bull in the barn of the first `count` of `dams`, each dam's result
  // delivered; `each` (when given) is called with every dam's result.
  std::unique_ptr<BreedingRecord> BreedingOf(const std::vector<RecordId>& dams, size_t count,
                                             const std::function<void(RecordId result)>& each = {}) {
    // The list of dams must hold at least count entries, since it is indexed without a check.
    // Every call adds a breeding and a barn of its own.
    const RecordId barn = AddLocation(u"Barn");
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
      b.AFID_SIRE = bull_;
      b.LOCATION = barn;
      CopyToField(b.DATE, u"a20190801");
    });
    for (size_t i = 0; i < count; ++i) {
      const RecordId result = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
        r.AFID_BRD = breeding;
        r.AFID_ANI = dams[i];
        r.TYPE = kResultDelivered;
        CopyToField(r.DLVDATE, u"a20200510");
      });
      if (each) each(result);
    }
    auto record = std::make_unique<BreedingRecord>();
    // A check that does not return is needed here, because the ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_EQ(ReadRecordInto(db_, breeding, *record, ReadBreeding), 1);
    return record;
  }
  std::vector<RecordId> AddCows(int count) {
    std::vector<RecordId> cows;
    for (int i = 0; i < count; ++i) cows.push_back(AddOf(Utf16Chars(u"Cow %1"_s.arg(i)), 2));
    return cows;
  }
  static bool Waiting() {
    // Qt returns null while no override cursor is set, so the pointer is tested before its shape.
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }
  // Fails for each of `statements` run `runs` times or more whose plan reads a whole table
  // other than `spared`.
  void ExpectNoScanRunEach(const std::map<std::string, int>& statements, int runs, const QString& spared = {}) {
    for (const auto& [sql, count] : statements) {
      // Reading a whole table once for the dialog is acceptable. Only statements run at least once
      // for each dam are examined, because their cost grows with the herd.
      if (count < runs) continue;
      for (const QString& step : Query(("EXPLAIN QUERY PLAN " + sql).c_str())) {
        // SQLite returns id, parent, an unused column and the detail, so the detail is everything
        // from the fourth field on. A detail that starts with SCAN goes through the whole table or
        // index, while SEARCH goes to the matching rows.
        const QString detail = step.section('|', 3);
        EXPECT_FALSE(detail.startsWith(u"SCAN "_s) && (spared.isEmpty() || !detail.startsWith(u"SCAN "_s + spared)))
            << "run " << count << " times: " << sql;
      }
    }
  }
};

// A dam's row keeps what the dams list shows of her; her whole result is read for her
// pages and let go of when she is left unchanged. Opened on a breeding of many dams, the
// dialog holds under 2 KB more for each dam (her whole result alone is over 20 KB).
TEST_F(BreedingOfManyDamsTest, ADamRowHoldsWhatTheListShowsAndOnlyTheShownDamsResult) {
  constexpr size_t kFew = 10, kMore = 100;
  const std::vector<RecordId> cows = AddCows(int(kFew + kMore));
  const auto few = BreedingOf(cows, kFew);
  // Shares its first ten dams with the smaller breeding and adds a hundred more, so the difference
  // between the two dialogs comes from those hundred.
  const auto many = BreedingOf(cows, kFew + kMore);
  // The return value is computed before the dialog is destroyed, so it counts what the open dialog
  // holds and not what it leaves behind.
  const auto heldOpen = [&](const BreedingRecord& breeding) {
    const size_t before = AllocatedBytes();
    BreedingDlg dialog(db_, breeding, 0);
    dialog.show();
    Settle();
    EXPECT_EQ(size_t(Control<RecordListView>(dialog, BreedingDlg::kDams)->records()->count()),
              dialog.dams().rows.size());
    return AllocatedBytes() - before;
  };
  (void)heldOpen(*few);  // what the first dialog leaves behind (the style, fonts) is not a dam's
  const size_t heldForFew = heldOpen(*few);
  const size_t heldForMany = heldOpen(*many);
  // The hundred further dams may add 100 * 2048 = 204800 bytes. Keeping each dam's whole result of
  // over 20 KB would take about ten times as much.
  EXPECT_LT(heldForMany, heldForFew + kMore * 2048) << heldForFew << " for " << kFew << " dams, " << heldForMany
                                                     << " for " << kFew + kMore;

  BreedingDlg dialog(db_, *few, 0);
  dialog.show();
  Settle();
  // Visits every dam without changing anything, so each entry loaded on the way has to be released
  // when the next dam is shown.
  for (int row = 0; row < int(kFew); ++row) dialog.selectDam(row);
  ASSERT_NE(dialog.shownDam(), nullptr);
  const auto heldEntries = std::count_if(dialog.dams().rows.begin(), dialog.dams().rows.end(),
                                         [](const BreedingDamRow& row) { return row.entry != nullptr; });
  EXPECT_EQ(heldEntries, 1) << "only the shown dam's";
}

// The dams list is filled, and OK writes the breeding, under the wait cursor: for a
// breeding of a whole herd each takes seconds.
TEST_F(BreedingOfManyDamsTest, TheDamsListFillsAndOkSavesUnderTheWaitCursor) {
  const std::vector<RecordId> cows = AddCows(3);
  // Only the first two cows are in the breeding; the third is left for the dialog to add, which
  // makes the list fill again.
  const auto breeding = BreedingOf(cows, 2);
  BreedingDlg dialog(db_, *breeding, 0);
  dialog.show();
  Settle();
  // One sample of the cursor for each change of the list. Both signals are watched, because rows
  // may go in one by one or with a reset of the whole model.
  std::vector<bool> whileFilled;
  RecordListModel* dams = Control<RecordListView>(dialog, BreedingDlg::kDams)->records();
  QObject::connect(dams, &QAbstractItemModel::rowsInserted, &dialog, [&] { whileFilled.push_back(Waiting()); });
  QObject::connect(dams, &QAbstractItemModel::modelReset, &dialog, [&] { whileFilled.push_back(Waiting()); });
  addDam(dialog, u"Cow 2"_s);
  ASSERT_EQ(dams->count(), 3);
  // Without this the count of missed cursors below would be 0 even if no signal had ever arrived.
  EXPECT_FALSE(whileFilled.empty());
  EXPECT_EQ(std::count(whileFilled.begin(), whileFilled.end(), false), 0) << "rows went in without the wait cursor";
  // The override has to be taken back as well, or the wait cursor would stay after the list is
  // filled.
  EXPECT_FALSE(Waiting());

  std::vector<bool> whileWritten;
  StatementLog::During([&] { Press(dialog, BreedingDlg::kOk); },
                       [&](const std::string& sql) {
                         // Only statements that write are sampled; reads during the save may run
                         // before the cursor changes.
                         if (sql.starts_with("INSERT") || sql.starts_with("UPDATE") || sql.starts_with("DELETE"))
                           whileWritten.push_back(Waiting());
                       });
  EXPECT_EQ(dialog.result(), 1) << BoxTexts().join(u'|').toStdString();
  EXPECT_FALSE(whileWritten.empty());
  EXPECT_EQ(std::count(whileWritten.begin(), whileWritten.end(), false), 0) << "rows written without the wait cursor";
  EXPECT_FALSE(Waiting());
}

TEST_F(BreedingOfManyDamsTest, OpeningReadsNoWholeTableForEachDam) {
  constexpr int kDams = 4;
  const RecordId born = AddEventType(u"Born", kEventClassBorn);
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
    b.AFID_SIRE = bull_;
    CopyToField(b.DATE, u"a20190801");
  });
  for (int i = 0; i < kDams; ++i) {
    const RecordId dam = AddOf(Utf16Chars(u"Cow %1"_s.arg(i)), 2);
    // Each dam gets a born event on a day of her own, 1 to 4 March 2015, to give the list a birth
    // date to look up for every row.
    const RecordId event = Add<EventRecord>(kTableEvents, [&](EventRecord& e) {
      e.AFID_ETY = born;
      CopyToField(e.DATE, u"a2015030%1"_s.arg(i + 1));
    });
    Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = dam;
    });
    Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      r.AFID_BRD = breeding;
      r.AFID_ANI = dam;
      r.TYPE = kResultDelivered;
      CopyToField(r.DLVDATE, u"a20200510");
    });
  }
  auto record = std::make_unique<BreedingRecord>();
  ASSERT_EQ(ReadRecordInto(db_, breeding, *record, ReadBreeding), 1);
  // Declared outside the logged call, so that the dialog is still there for the checks after it.
  std::unique_ptr<BreedingDlg> dialog;
  // With four dams, a statement run once for each of them reaches the threshold of four and has
  // its plan checked.
  ExpectNoScanRunEach(StatementLog::During([&] { dialog = std::make_unique<BreedingDlg>(db_, *record, 0); }), kDams);
  RecordListModel* dams = Control<RecordListView>(*dialog, BreedingDlg::kDams)->records();
  ASSERT_EQ(dams->count(), kDams);
  // Makes sure that the opening is not quick merely because the birth dates were left out.
  for (int row = 0; row < kDams; ++row) EXPECT_FALSE(dams->cellText(row, 5).isEmpty()) << "born, row " << row;
}

// A dam's selection reads her own rows (her result, her calves, their born events and
// birth dates) through their keys and indexes: no statement run for each selected dam
// reads a whole table of the herd, so a selection takes as long in a farm of 100,000 dams
// as of 4. (The locations, a short list the user keeps, fill their drop-down whole.)
TEST_F(BreedingOfManyDamsTest, SelectingADamReadsNoWholeTable) {
  constexpr int kDams = 4;
  const RecordId born = AddEventType(u"Born", kEventClassBorn);
  // Each dam with a calf: every other calf with a born event, the others born on her delivery.
  int calves = 0;
  const auto breeding = BreedingOf(AddCows(kDams), kDams, [&](RecordId result) {
    const RecordId calf = AddAnimal(u"Calf", result);
    // Calves 1 and 3 get a born event; calves 0 and 2 have none and take their birth from the
    // delivery. Both ways must do without a whole-table read.
    if (calves++ % 2) Link(AddEvent(born, u"a20200510"), calf);
  });
  BreedingDlg dialog(db_, *breeding, 0);
  dialog.show();
  Settle();
  ExpectNoScanRunEach(StatementLog::During([&] {
                        // Runs from the last row to the first, so that each step changes the shown
                        // dam even if row 0 is already selected when the dialog opens.
                        for (int row = kDams - 1; row >= 0; --row) dialog.selectDam(row);
                      }),
                      kDams, u"dbLocations"_s);
  // Each dam's calf with its birth year, of its born event or of her delivery.
  RecordListModel* offspring = PageControl<RecordListView>(dialog, 1, BreedingResultsPage::kOffspring)->records();
  // Run outside the logged part, so these selections do not count towards the statements checked
  // above. Event and delivery both fall in 2020, so every row shows the same year.
  for (int row = 0; row < kDams; ++row) {
    dialog.selectDam(row);
    ASSERT_EQ(offspring->count(), 1) << "row " << row;
    EXPECT_EQ(offspring->cellText(0, 5), u"2020"_s) << "row " << row;
  }
}

}  // namespace
