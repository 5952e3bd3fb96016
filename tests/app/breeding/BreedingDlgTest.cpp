#include "app/events/EventsFixture.h"
#include "breeding/ACFMBreeding.h"
#include "breeding/ACFMBreedingPages.h"

#include "core/BreedingVocabulary.h"
#include "core/Clock.h"
#include "db/RowAccess.h"
#include "ui/DialogLayout.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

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
    bull_ = AddOf(u"Bull", 1);
    daisy_ = AddOf(u"Daisy", 2);
    bella_ = AddOf(u"Bella", 2);
  }
  void TearDown() override {
    SetClockForTests(std::nullopt);
    EventsTest::TearDown();
  }

  RecordId AddOf(const char16_t* name, int16_t gender) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      SetText(a.NAME, name);
      a.AFID_SPE = species_;
      a.GENDER = gender;
      a.FLAGS = 0x2;
    });
  }

  template <class W = QWidget>
  static W* PageControl(BreedingDlg& dialog, int page, int id) {
    return static_cast<BreedingPage*>(dialog.tabs()->widget(page))->dialogLayout()->control<W>(id);
  }

  UiScript ui;
  RecordId species_ = 0, bull_ = 0, daisy_ = 0, bella_ = 0;
};

}  // namespace

TEST_F(BreedingDlgTest, ABreedingOfTwoDamsIsWrittenWithItsResultsAndReminders) {
  auto breeding = std::make_unique<BreedingRecord>();
  BreedingDlg dialog(db_, *breeding, daisy_);
  dialog.show();
  Settle();
  ExpectDialogWindowButtons(dialog);
  ASSERT_EQ(dialog.dams().size(), 1u) << "opened for a cow: she is the first dam";

  auto* sire = Control<QComboBox>(dialog, BreedingDlg::kSire);
  sire->setCurrentIndex(sire->findData(bull_));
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

  auto* choice = Control<QComboBox>(dialog, BreedingDlg::kDamChoice);
  choice->setCurrentIndex(choice->findData(bella_));
  Press(dialog, BreedingDlg::kAddDam);
  ASSERT_EQ(dialog.dams().size(), 2u);
  ui.planAnswer(IDOK);
  Press(dialog, BreedingDlg::kAddDam);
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
  EXPECT_FALSE(Control(dialog, BreedingDlg::kSire)->isEnabled()) << "opened for a bull: he is the sire";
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
