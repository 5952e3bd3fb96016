/*
 * Runs the incubation clipboard dialog against a test database and checks its list, its date and
 * state columns and its Edit and Delete buttons. The fixture adds a species with a packed
 * gestation, a hen and a cock in the barn; each test stores eggs, opens the dialog and reads the
 * cells back as text. Eggs have to be stored before the dialog is opened, because the list is
 * filled from a query made at that moment. Edits go through a callback that the test hands in.
 */
#include "core/texts/TextUtil.h"
#include "app/clipboards/ClipboardsFixture.h"

#include "clipboards/IncubationClipboardDlg.h"

#include "core/dates/StoredDate.h"
#include "db/breeding/Incubations.h"
#include "db/queries/Queries.h"
#include "ui/lists/ListView.h"

#include <QCheckBox>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace {

class IncubationClipboardTest : public ClipboardsTest {
 protected:
  void SetUp() override {
    ClipboardsTest::SetUp();
    chickens_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Chicken");
      s.OPTIONS = 0x2;
      s.GESTATION = 19021023;  // 19 to 23 days, 21 on average
    });
    hen_ = AddInBarn(u"Henny", chickens_);
    cock_ = AddInBarn(u"Rooster", chickens_, 1);
  }
  // Stores one egg and returns its id. A parent of 0 is left unset, and an empty lay date gives an
  // egg without an estimate; dates use the stored form, "a" and then year, month and day.
  RecordId AddEgg(const char16_t* id, int16_t status, const char16_t* laid, RecordId hen, RecordId cock = 0) {
    return Add<IncubationRecord>(kTableIncubation, [&](IncubationRecord& egg) {
      CopyToField(egg.EGGID, id);
      egg.STATUS = status;
      CopyToField(egg.DATE, laid);
      egg.AFID_HEN = hen;
      egg.AFID_COCK = cock;
    });
  }
  // The editor is moved into the dialog; with the default empty one the Add button stays hidden.
  // Events are settled before returning, so that tests read a finished list.
  std::unique_ptr<IncubationClipboardDlg> Open(IncubationEditor editor = {}) {
    auto dialog = std::make_unique<IncubationClipboardDlg>(db_, 0, 1, std::move(editor));
    SpeciesArray species(LoadSpeciesWithOptions(db_, 0x2));
    EXPECT_TRUE(dialog->open(std::move(species), QueryClipboardRows(dialog.get(), db_, category_, nullptr, 1)));
    dialog->show();
    Settle();
    return dialog;
  }
  static QStringList Column(RecordClipboardFrame& d, int column) {
    QStringList texts;
    for (int row = 0; row < d.list()->records()->count(); ++row) texts << d.list()->records()->cellText(row, column);
    return texts;
  }
  RecordId chickens_ = 0;
  RecordId hen_ = 0;
  RecordId cock_ = 0;
};

TEST_F(IncubationClipboardTest, ListsOpenEggsOfTheCategoryWithTheirEstimates) {
  // Has the hens' species but is not put in the barn with AddInBarn, so the egg "Foreign" is left
  // out because of its hen's category alone.
  const RecordId stranger = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
    CopyToField(a.NAME, u"Elsewhere");
    a.AFID_SPE = chickens_;
    a.GENDER = 2;
  });
  AddEgg(u"E2", 2, u"a20240501", hen_);
  AddEgg(u"E1", 1, u"a20240510", 0, cock_);
  AddEgg(u"E3", 0, u"", hen_);
  AddEgg(u"Hatched", 3, u"a20240401", hen_);
  AddEgg(u"Foreign", 1, u"a20240401", stranger);
  const RecordId methods = AddEgg(u"E4", 1, u"a20240401", hen_);
  Add<IncubationXrefRecord>(kTableIncubationXref, [&](IncubationXrefRecord& x) {
    x.AFID_INC = methods;
    CopyToField(x.DATE, u"a20240501");
  });
  Add<IncubationXrefRecord>(kTableIncubationXref, [&](IncubationXrefRecord& x) {
    x.AFID_INC = methods;
    CopyToField(x.DATE, u"a20240510");
  });
  auto dialog = Open();
  EXPECT_EQ(Column(*dialog, 0), (QStringList{u"E1"_s, u"E2"_s, u"E3"_s, u"E4"_s})) << "by identification";
  // E1 was laid on 10 May, so 21 days give 31 May; E2's 1 May gives 22 May. E3 has no date and no
  // estimate. E4 counts from its later method on 10 May, not from its lay date of 1 April, and
  // ends on 31 May too.
  const QString estimated = u"Estimated "_s;
  // Without the full range the average alone: 21 days from the lay date or the last method.
  EXPECT_EQ(Column(*dialog, 8), (QStringList{estimated + FormatStoredDate(u"a20240531"_s, 0),
                                             estimated + FormatStoredDate(u"a20240522"_s, 0), QString(),
                                             estimated + FormatStoredDate(u"a20240531"_s, 0)}));
  EXPECT_EQ(Column(*dialog, 7)[3], FormatStoredDate(u"a20240510"_s, 0));
  EXPECT_EQ(Column(*dialog, 5), (QStringList{u"Unconfirmed"_s, u"Fertile"_s, u"Stasis"_s, u"Unconfirmed"_s}));

  Control<QCheckBox>(*dialog, RecordClipboardFrame::kFullRange)->click();
  // E2 again: 1 May plus 19 and plus 23 days is 20 to 24 May, written as "e" followed by both
  // dates.
  EXPECT_EQ(Column(*dialog, 8)[1], estimated + FormatStoredDate(u"e2024052020240524"_s, 0));
  EXPECT_EQ(Column(*dialog, 0)[0], u"E1"_s) << "not sorted again";

  dialog->list()->header()->sectionClicked(8);  // by End Date: rows without one last
  EXPECT_EQ(Column(*dialog, 0).last(), u"E3"_s);

  Control<QCheckBox>(*dialog, RecordClipboardFrame::kShowCompleted)->click();
  // The four open eggs and the hatched one; the foreign egg stays out.
  EXPECT_EQ(dialog->list()->records()->count(), 5);
  EXPECT_FALSE(Control(*dialog, RecordClipboardFrame::kAdd)->isVisible()) << "no Incubation dialog handed in";
  ExpectDialogWindowButtons(*dialog);
  SaveScreenshot(*dialog, "IncubationClipboard");
}

TEST_F(IncubationClipboardTest, EditRefreshesInPlaceAndDeleteTakesTheMethodsAlong) {
  const RecordId egg = AddEgg(u"E1", 1, u"a20240501", hen_);
  Add<IncubationXrefRecord>(kTableIncubationXref, [&](IncubationXrefRecord& x) { x.AFID_INC = egg; });
  AddEgg(u"E2", 1, u"a20240502", hen_);
  int edits = 0;
  // Stores the egg as hatched itself and returns the write's result, so the dialog sees a
  // successful edit that takes the egg out of its own filter.
  auto dialog = Open([&](QWidget*, DbHandle database, RecordId animal, IncubationRecord& incubation) {
    ++edits;
    EXPECT_EQ(animal, 0);
    incubation.STATUS = 3;  // hatched: no longer listed
    incubation.MODIFIED = 0x20;
    return WriteRowRecord(database, TableList, kTableIncubation, &incubation);
  });
  SelectListRow(dialog->list(), 0);
  Press(*dialog, RecordClipboardFrame::kEdit);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(Column(*dialog, 0), QStringList{u"E2"_s});

  SelectListRow(dialog->list(), 0);
  ui.planAnswer(IDYES);
  Press(*dialog, RecordClipboardFrame::kDelete);
  EXPECT_EQ(dialog->list()->records()->count(), 0);
  // The egg left in the table is E1, not listed any more but still stored.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubation"_s), u"1"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubationXref"_s), u"1"_s) << "E1's method stays with E1";

  EXPECT_TRUE(DeleteIncubationWithMethods(db_, egg));
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubationXref"_s), u"0"_s);
}

// The list keeps only what it shows of an egg: Edit opens the egg as stored now, and an
// egg deleted since the list was filled is not written again but leaves the list.
TEST_F(IncubationClipboardTest, EditOpensTheEggAsStoredNow) {
  struct Case {
    // SQL run behind the open dialog. The size of listed below is also the expected count of
    // stored eggs.
    const char* change;
    int edits;
    QStringList listed;
  };
  const Case cases[] = {
      {"UPDATE dbIncubation SET COMMENTS = 'turned twice', STATUS = 2", 1, {u"E1"_s}},
      {"DELETE FROM dbIncubation", 0, {}},
  };
  for (const Case& c : cases) {
    Exec("DELETE FROM dbIncubation");
    AddEgg(u"E1", 1, u"a20240501", hen_);
    QString comment;
    int16_t status = -1;
    int edits = 0;
    // Notes what it was given and writes nothing; after its 2 the row has to stay listed.
    auto dialog = Open([&](QWidget*, DbHandle, RecordId, IncubationRecord& incubation) {
      ++edits;
      comment = QString::fromUtf16(incubation.COMMENTS);
      status = incubation.STATUS;
      return 2;
    });
    // Comes after Open(), so the list still holds the old egg when Edit is pressed.
    Exec(c.change);
    SelectListRow(dialog->list(), 0);
    Press(*dialog, RecordClipboardFrame::kEdit);
    EXPECT_EQ(edits, c.edits) << c.change;
    if (c.edits) {
      EXPECT_EQ(comment, u"turned twice"_s);
      EXPECT_EQ(status, 2);
    }
    EXPECT_EQ(Column(*dialog, 0), c.listed) << c.change;
    EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubation"_s), QString::number(c.listed.size())) << c.change;
  }
}

}  // namespace
