#include "app/events/EventsFixture.h"
#include "animals/ACFMEditAnimalDlg.h"
#include "animals/ACFMOffspringDlg.h"
#include "breeding/ACFMBreeding.h"
#include "breeding/ACFMBreedingPages.h"

#include "core/BreedingVocabulary.h"
#include "core/Clock.h"
#include "db/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t Triple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

// A cattle farm: a species with a gestation, a heat cycle and two breeding reminders, a
// bull and two cows.
class BreedingDlgTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    SetClockForTests(QDateTime(QDate(2020, 6, 1), QTime(12, 0)));
    species_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      SetText(s.NAME, u"Cattle");
      s.GESTATION = Triple(280, 283, 290);
      s.HEAT = Triple(18, 21, 24);
      s.BRDREM1D = 14;
      SetText(s.BRDREM1L, u"Move to calving pen");
    });
    herd_ = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { SetText(c.NAME, u"Herd"); });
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
      SetText(a.NAME, name);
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
    ui.planDialog([name, screenshot](QDialog& dialog) {
      auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
      EXPECT_TRUE(QTest::qWaitFor([&] { return list->records()->count() > 0; }, 5000));
      if (screenshot) SaveScreenshot(dialog, screenshot);
      int found = -1;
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

  template <class W = QWidget>
  static W* PageControl(BreedingDlg& dialog, int page, int id) {
    return static_cast<BreedingPage*>(dialog.tabs()->widget(page))->dialogLayout()->control<W>(id);
  }

  UiScript ui;
  RecordId species_ = 0, herd_ = 0, bull_ = 0, daisy_ = 0, bella_ = 0;
};

}  // namespace

TEST_F(BreedingDlgTest, ABreedingOfTwoDamsIsWrittenWithItsResultsAndReminders) {
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(db_, *breeding, daisy_);
  dialog.show();
  Settle();
  ExpectDialogWindowButtons(dialog);
  ASSERT_EQ(dialog.dams().size(), 1u) << "opened for a cow: she is the first dam";

  pickSire(dialog, u"Bull"_s);
  EXPECT_EQ(Control<QLineEdit>(dialog, BreedingDlg::kSire)->text(), u"Bull"_s);
  auto* type = Control<QComboBox>(dialog, BreedingDlg::kType);
  type->setCurrentIndex(type->findData(3));
  Q_EMIT type->activated(type->currentIndex());
  EXPECT_EQ(Control<QLabel>(dialog, BreedingDlg::kDateLabel)->text(), u"Bred"_s);

  // Daisy is confirmed with a conception date; Bella is added and stays unconfirmed.
  BreedingResultEntry& daisy = dialog.dams()[0];
  SetText(daisy.result.CONCPTNDATE, u"a20200101");
  SetText(daisy.result.HEAT1, u"a20191201");
  auto* resultType = PageControl<QComboBox>(dialog, 1, BreedingResultsPage::kType);
  resultType->setCurrentIndex(resultType->findData(int(kResultConfirmed)));
  Q_EMIT resultType->activated(resultType->currentIndex());
  EXPECT_EQ(daisy.result.TYPE, kResultConfirmed);

  for (int n = 0; n < dialog.tabs()->count(); ++n) {
    dialog.tabs()->setCurrentIndex(n);
    Settle();
    SaveScreenshot(dialog, ("Breeding_" + dialog.tabs()->tabText(n).toUtf8()).constData());
  }
  EXPECT_EQ(PageControl<QLineEdit>(dialog, 2, BreedingRemindersPage::kDueDate)->text().isEmpty(), false);

  addDam(dialog, u"Bella"_s);
  ASSERT_EQ(dialog.dams().size(), 2u);
  ui.planAnswer(IDOK);
  addDam(dialog, u"Bella"_s);
  ASSERT_EQ(ui.boxes().size(), 1u) << "a dam already listed is refused";

  Control<QLineEdit>(dialog, BreedingDlg::kFee)->setText(u"12.5"_s);
  auto* feeType = Control<QComboBox>(dialog, BreedingDlg::kFeeType);
  feeType->setCurrentIndex(feeType->findData(1));
  Press(dialog, BreedingDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);

  EXPECT_EQ(StoredOne(u"SELECT AFID_SIRE, TYPE, TRIM(FEE), FEETYPE FROM dbBreeding"_s),
            QStringLiteral("%1|3|12.500|1").arg(bull_));
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, TYPE, TRIM(CONCPTNDATE), TRIM(HEAT1) FROM dbBreedingXref ORDER BY AFID_BRX"_s),
            (QStringList{QStringLiteral("%1|1|a20200101|a20191201").arg(daisy_), QStringLiteral("%1|0||").arg(bella_)}));
  EXPECT_EQ(Stored(u"SELECT FLAGS & 95, TRIM(DATE) FROM dbReminder ORDER BY FLAGS & 95"_s),
            (QStringList{u"1|e2020092320201003"_s, u"64|e2020100720201017"_s}));
}

TEST_F(BreedingDlgTest, RefusedFieldsKeepTheDialogOpenAndWriteNothing) {
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(db_, *breeding, bull_);
  dialog.show();
  Settle();
  EXPECT_EQ(Control<QLineEdit>(dialog, BreedingDlg::kSire)->text(), u"Bull"_s) << "opened for a bull: he is the sire";
  EXPECT_FALSE(Control(dialog, BreedingDlg::kPickSire)->isVisibleTo(&dialog));
  EXPECT_FALSE(Control(dialog, BreedingDlg::kNewSire)->isVisibleTo(&dialog));
  ui.planAnswer(IDOK);
  ui.planAnswer(IDOK);
  Control<QLineEdit>(dialog, BreedingDlg::kFee)->setText(u"abc"_s);
  Press(dialog, BreedingDlg::kOk);
  Control<QLineEdit>(dialog, BreedingDlg::kFee)->clear();
  Press(dialog, BreedingDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, u"Error: Must be numeric"_s);
  EXPECT_EQ(ui.boxes()[1].title, u"Dam"_s) << "no dam listed";
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbBreeding"_s), u"0"_s);
}

TEST_F(BreedingDlgTest, AnAnimalOfUnknownGenderIsNotOfferedABreeding) {
  const RecordId steer = AddOf(u"Steer", 0);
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
    SetText(b.DATE, u"a20190801");
  });
  const RecordId result = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = breeding;
    r.AFID_ANI = daisy_;
    r.TYPE = kResultDelivered;
    r.LOCATION = barn;
    SetText(r.DLVDATE, u"a20200510");
  });
  // An animal born of another breeding, and one whose recorded mother is Bella.
  const RecordId other = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = bull_; });
  const RecordId otherResult = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = other;
    r.AFID_ANI = bella_;
  });
  const RecordId stray = AddOf(u"Stray", 2);
  Exec(QStringLiteral("UPDATE dbAnimals SET AFID_BRX = %1 WHERE AFID_ANI = %2").arg(otherResult).arg(stray).toUtf8().constData());
  const RecordId heifer = AddOf(u"Heifer", 2);
  Exec(QStringLiteral("UPDATE dbAnimals SET AFID_MOTHER = %1 WHERE AFID_ANI = %2").arg(bella_).arg(heifer).toUtf8().constData());

  auto record = std::make_unique<BreedingRecord>();
  ASSERT_EQ(ReadRecordInto(db_, breeding, *record, ReadBreeding), 1);
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(1);
  Settle();
  auto* offspring = PageControl<RecordListView>(dialog, 1, BreedingResultsPage::kOffspring);
  const auto pressOnPage = [&](int id) { PageControl<QAbstractButton>(dialog, 1, id)->click(); };
  const auto planEditAnimal = [&](const QString& name) {
    ui.planDialog([this, name](QDialog& editor) {
      Control<QLineEdit>(editor, EditAnimalDlg::kName)->setText(name);
      Control<RecordListView>(editor, EditAnimalDlg::kCategories)->records()->setChecked(0, true);
      ui.planAnswer(IDYES);  // its gender stays unknown
      Press(editor, EditAnimalDlg::kOk);
    });
  };
  const auto planOffspringInformation = [&](bool ok) {
    ui.planDialog([ok](QDialog& information) {
      if (!ok) return information.reject();
      Control<QComboBox>(information, OffspringDlg::kType)->setCurrentIndex(0);
      Press(information, OffspringDlg::kOk);
    });
  };

  planEditAnimal(u"Calf"_s);
  planOffspringInformation(true);
  pressOnPage(BreedingResultsPage::kNewOffspring);
  ASSERT_EQ(offspring->records()->count(), 1);
  ASSERT_EQ(dialog.dams()[0].offspring.size(), 1u);
  const BreedingOffspring& calf = dialog.dams()[0].offspring[0];
  EXPECT_EQ(QString::fromUtf16(calf.animal.NAME), u"Calf"_s);
  EXPECT_EQ(QString::fromUtf16(calf.bornEvent.DATE), u"a20200510"_s) << "born on the delivery date";
  EXPECT_EQ(calf.bornEvent.AFID_LOC, barn);
  EXPECT_TRUE(PageControl(dialog, 1, BreedingResultsPage::kEditOffspring)->isVisibleTo(&dialog));
  SaveScreenshot(dialog, "Breeding_Results_offspring");

  // A new animal whose offspring information is cancelled is deleted after asking.
  planEditAnimal(u"Spare"_s);
  planOffspringInformation(false);
  ui.planAnswer(IDYES);
  pressOnPage(BreedingResultsPage::kNewOffspring);
  EXPECT_EQ(offspring->records()->count(), 1);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbAnimals WHERE NAME LIKE 'Spare%'"_s), u"0"_s);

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
    const size_t boxes = ui.boxes().size();
    planPick(QString::fromUtf16(r.name));
    ui.planAnswer(IDOK);
    pressOnPage(BreedingResultsPage::kLinkOffspring);
    ASSERT_EQ(ui.boxes().size(), boxes + 1);
    EXPECT_TRUE(ui.boxes().back().text.endsWith(QString::fromUtf16(r.refusal))) << ui.boxes().back().text.toStdString();
  }
  planPick(u"Heifer"_s);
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
  EXPECT_EQ(Stored(QStringLiteral("SELECT TRIM(NAME), AFID_MOTHER FROM dbAnimals WHERE AFID_BRX = %1 ORDER BY NAME")
                       .arg(result)),
            (QStringList{u"Calf|0"_s, u"Heifer|0"_s}));
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbEvent WHERE TRIM(DATE) = 'a20200510'"_s), u"2"_s);
}

TEST_F(BreedingDlgTest, TheGestationPageOffersTheDamsHistoryOverallAndWithThisSire) {
  const RecordId otherBull = AddOf(u"Other bull", 1);
  RecordId opened = 0;
  for (auto [sire, gestation] : {std::pair{bull_, 112}, {otherBull, 115 * 1000}, {bull_, 110113116}}) {
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = sire; });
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
  BreedingDlg dialog(db_, *record, daisy_);
  dialog.show();
  dialog.tabs()->setCurrentIndex(3);
  Settle();
  const auto row = [&](std::initializer_list<int> ids) {
    QStringList texts;
    for (int id : ids) texts << PageControl<QLineEdit>(dialog, 3, id)->text();
    return texts.join(u' ');
  };
  EXPECT_EQ(row({1450, 1433, 1434, 1435}), u"3 110 114 116"_s);
  EXPECT_EQ(row({1451, 1437, 1438, 1439}), u"2 110 113 116"_s) << "the two breedings of this bull";
  SaveScreenshot(dialog, "Breeding_Gestation_history");
}
