/*
 * Drives the breeding clipboard dialog against a test database and checks which columns it shows,
 * what the cells hold, and what its show-completed, delete and add controls do. The fixture stores
 * a goat species, an egg-laying species and a buck; a test adds females and, through AddResult,
 * their breedings, and Open then queries the rows and shows the dialog. Because the rows are
 * queried in Open, everything a test expects to see must be stored first. Answers to message boxes
 * and scripts for nested dialogs are queued before the press that raises them.
 */
#include "core/texts/TextUtil.h"
#include "app/clipboards/ClipboardsFixture.h"

#include "clipboards/BreedingClipboardDlg.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/StoredDate.h"
#include "db/queries/Queries.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class BreedingClipboardTest : public ClipboardsTest {
 protected:
  void SetUp() override {
    // Must run first: it creates the category that AddInBarn links the buck to.
    ClipboardsTest::SetUp();
    // Gestation 150 days, no heat cycle, three breeding reminders (the second n/a).
    goats_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Goat");
      CopyToField(s.DAM_LABEL, u"Doe");
      s.GESTATION = 150150150;  // 150 days
      s.BRDREM1D = 30;
      s.BRDREM2D = -1;
      s.BRDREM3D = 7;
      CopyToField(s.BRDREM1L, u"Move");
    });
    AddSpecies(u"Chicken", 0x2);
    // Gender 1 makes him the sire; AddInBarn's default of 2 is what the tests use for females.
    buck_ = AddInBarn(u"Buck", goats_, 1);
  }
  // Stores a separate breeding by the buck for each call and links the dam to it. The returned key
  // is that of the link row, which carries the result type, not that of the breeding.
  RecordId AddResult(RecordId dam, int16_t type, const char16_t* date) {
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
      b.AFID_SIRE = buck_;
      b.TYPE = 1;
      CopyToField(b.DATE, date);
    });
    return Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& x) {
      x.AFID_BRD = breeding;
      x.AFID_ANI = dam;
      x.TYPE = type;
    });
  }
  // Loads the species and the rows from the fixture's category and hands both to the dialog. The
  // dialog has to exist before the rows are queried, since the query takes it as an argument.
  std::unique_ptr<BreedingClipboardDlg> Open() {
    auto dialog = std::make_unique<BreedingClipboardDlg>(db_, 0, 1);
    SpeciesArray species(LoadSpeciesByEggOption(db_, 0));
    EXPECT_TRUE(dialog->open(std::move(species), QueryClipboardRows(dialog.get(), db_, category_, nullptr, 0)));
    dialog->show();
    Settle();
    return dialog;
  }
  // Reads one column from top to bottom in the list's current order, so expected values follow the
  // sort and not the order of insertion.
  static QStringList Column(RecordClipboardFrame& d, int column) {
    QStringList texts;
    for (int row = 0; row < d.list()->records()->count(); ++row) texts << d.list()->records()->cellText(row, column);
    return texts;
  }
  RecordId goats_ = 0;
  RecordId buck_ = 0;
};

TEST_F(BreedingClipboardTest, ASpeciesWithoutHeatAndThreeRemindersShowsItsColumnsAndDates) {
  // The column set depends on the species: a third reminder without heat gives 9, and a heat of 21
  // turns the same record into 3. The stored goat has no heat and a third reminder of 7, so the
  // dialog below must report 9 too.
  SpecieRecord goat{};
  goat.BRDREM3D = 7;
  EXPECT_EQ(BreedingClipboardColumnSubId(goat), 9);
  goat.HEAT = 21;
  EXPECT_EQ(BreedingClipboardColumnSubId(goat), 3);

  // Daisy is stored before Bella, so finding Bella in row 0 proves that the list sorts by name.
  const RecordId daisy = AddInBarn(u"Daisy", goats_);
  const RecordId bella = AddInBarn(u"Bella", goats_);
  AddResult(daisy, kResultConfirmed, u"a20240101");
  AddResult(bella, kResultUnconfirmed, u"a20240201");
  auto dialog = Open();
  EXPECT_EQ(dialog->list()->columnSubId(), 9);
  EXPECT_EQ(dialog->list()->records()->headerData(0, Qt::Horizontal).toString(), u"Doe"_s);
  EXPECT_EQ(dialog->list()->records()->headerData(13, Qt::Horizontal).toString(), u"Move"_s);
  EXPECT_EQ(dialog->list()->header()->sectionSize(1), 0) << "no heat columns";
  // Reminders start at column 13, so three of them take 13 to 15 and column 16 is the first one
  // left without width.
  EXPECT_EQ(dialog->list()->header()->sectionSize(16), 0) << "only three reminder columns";
  EXPECT_EQ(Column(*dialog, 0), (QStringList{u"Bella"_s, u"Daisy"_s})) << "ordered by name";
  EXPECT_EQ(Column(*dialog, 7), (QStringList{u"?"_s, u"Yes"_s}));
  EXPECT_EQ(Column(*dialog, 12), (QStringList{u"Buck"_s, u"Buck"_s}));
  // Due 150 days after 1 January 2024: 30 May; the first reminder 30 days before.
  EXPECT_EQ(Column(*dialog, 18), (QStringList{QString(), FormatStoredDate(u"a20240530"_s, 0)}));
  // Bella's result is unconfirmed, so her due date and reminders stay blank. Daisy's first
  // reminder is 30 May less 30 days, 30 April; her second, stored as -1, reads n/a in the next
  // column.
  EXPECT_EQ(Column(*dialog, 13), (QStringList{QString(), FormatStoredDate(u"a20240430"_s, 0)}));
  EXPECT_EQ(Column(*dialog, 14), (QStringList{QString(), u"n/a"_s}));
  ExpectDialogWindowButtons(*dialog);
  EXPECT_TRUE(Control(*dialog, RecordClipboardFrame::kExport)->isVisible());
  EXPECT_FALSE(Control(*dialog, RecordClipboardFrame::kEdit)->isVisible());
  // Edit is hidden until a row is selected, hence the check on both sides of this call.
  SelectListRow(dialog->list(), 1);
  EXPECT_TRUE(Control(*dialog, RecordClipboardFrame::kEdit)->isVisible());
  EXPECT_EQ(dialog->list()->records()->headerData(9, Qt::Horizontal).toString(), u"Bred"_s) << "type 1 names its dates Bred";
  SaveScreenshot(*dialog, "BreedingClipboard");
}

TEST_F(BreedingClipboardTest, CompletedResultsShowOnRequestAndADeletedResultLeavesTheList) {
  const RecordId daisy = AddInBarn(u"Daisy", goats_);
  AddResult(daisy, kResultDelivered, u"a20230101");
  const RecordId open = AddResult(daisy, kResultConfirmed, u"a20240101");
  auto dialog = Open();
  EXPECT_EQ(dialog->list()->records()->count(), 1);
  // A click also emits clicked, as a user's would, which setChecked alone does not.
  Control<QCheckBox>(*dialog, RecordClipboardFrame::kShowCompleted)->click();
  EXPECT_EQ(dialog->list()->records()->count(), 2);

  SelectListRow(dialog->list(), dialog->list()->records()->count() - 1);
  // The key is read before the delete, because the row is gone from the list afterwards.
  const RecordId selected = SelectedRecord<BreedingClipboardRow>(dialog->list())->join.breedingXref.AFID_BRX;
  ui.planAnswer(IDYES);
  Press(*dialog, RecordClipboardFrame::kDelete);
  EXPECT_EQ(dialog->list()->records()->count(), 1);
  EXPECT_EQ(StoredOne(QStringLiteral("SELECT COUNT(*) FROM dbBreedingXref WHERE AFID_BRX = %1").arg(selected)), u"0"_s);
  // The first count shows that the selected link is gone, this one that the dam's other result
  // stayed.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbBreedingXref"_s), u"1"_s);
  (void)open;
}

TEST_F(BreedingClipboardTest, AddOffersTheSpeciesFemalesAndAsksBeforeASecondRowOfADam) {
  const RecordId daisy = AddInBarn(u"Daisy", goats_);
  // The hen shares the barn and the gender with Daisy, so only her species can keep her out of the
  // picker.
  AddInBarn(u"Hen", AddSpecies(u"Duck", 0x2));
  AddResult(daisy, kResultConfirmed, u"a20240101");
  auto dialog = Open();
  QStringList offered;
  // This runs while the press on Add below is still in progress, which is why it collects the
  // names into a variable that outlives the picker.
  ui.planDialog([&](QDialog& picker) {
    auto* list = Control<RecordListView>(picker, ListManagerDlg::kList);
    // The picker may still be filling when it opens, so the script waits up to five seconds for a
    // first row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->records()->count() > 0; }, 5000));
    EXPECT_EQ(picker.windowTitle(), u"Acrefield Manager - Dam"_s);
    for (int row = 0; row < list->records()->count(); ++row) offered << list->records()->cellText(row, 0);
    SelectListRow(list, 0);
    Press(picker, ListManagerDlg::kOkButton);
  });
  // Answers the question that follows OK in the picker, since Daisy already has a row.
  ui.planAnswer(IDNO);
  Press(*dialog, RecordClipboardFrame::kAdd);
  EXPECT_EQ(offered, QStringList{u"Daisy"_s}) << "the goats of the barn, not the buck or the duck";
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, u"Animal is already in list, continue?"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbBreeding"_s), u"1"_s) << "No opens no Breeding dialog";
}

TEST_F(BreedingClipboardTest, ACategoryWithOnlyMalesSaysSoAndCloses) {
  ui.planAnswer(IDOK);
  // The buck from SetUp is the only animal in the category. The call still returns 1 after the
  // message is closed.
  EXPECT_EQ(ShowBreedingClipboard(nullptr, db_, true, category_), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text,
            u"There are no animals in the selected category that are eligible for the 'Breeding Clipboard'"_s);
}

}  // namespace
