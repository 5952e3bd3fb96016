// Locations: the off-site flag in the save rule, the list with its "<< No Location >>"
// row, the combo with its empty item, and delete refused while something names one.
#include "core/texts/TextUtil.h"
#include "ReferenceFixture.h"

#include "reference/LocationsList.h"

#include "support/DialogDriving.h"
#include "ui/combos/LocationCombo.h"
#include "ui/reference/NameDescDlg.h"
#include "db/records/EventRecords.h"
#include "db/records/MediaRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Runs the location functions against a farm database and the list in host_, much as the dialogs
// would call them, and checks the stored rows, the list texts and the boxes. The off-site mark is
// one bit of FLAGS, so several tests watch that bit travel between the check box, the column and
// the list.
class LocationsTest : public ReferenceTest {
 protected:
  // Key 0 stores a new location. Afterwards params_ holds what the save handed back, such as the
  // state of the check box.
  int Save(RecordId key, const char16_t* name, const char16_t* description, int offSite) {
    params_ = NameDescParams{};
    params_.db = db_;
    params_.recordId = key;
    return LocationEditSave(&host_, &params_, name, description, offSite);
  }
  // A nonzero argument puts the "<< No Location >>" row above the stored ones.
  void Fill(int withSpecialRow) {
    PrepareListView(host_.list(), 1000, 0);
    EXPECT_EQ(LocationListFill(&host_, db_, host_.list(), withSpecialRow, LocationListCompare, 1, 0), 1);
  }
  // Sets the sort state first, since the comparison takes column and direction from the host at
  // the time it runs.
  void Sort(int column, int direction) {
    host_.sortOn(column, direction);
    host_.list()->records()->sortRows(
        [this](const void* a, const void* b) { return LocationListCompare(a, b, &host_); });
  }
  NameDescParams params_;
};

TEST_F(LocationsTest, TheOffSiteBoxAloneIsAChangeThatKeepsTheOtherFlags) {
  // The bit 0x40 is there to show that a save leaves the flags it does not own alone.
  const RecordId barn = AddLocation(u"Barn", 0x40);
  EXPECT_EQ(Save(barn, u"Barn", u"", 1), 1);
  // 0x40 is 64, and the off-site bit adds 1, which makes 65. The mask keeps the three lowest bits
  // of MODIFIED, where the change of the flag shows as 4.
  EXPECT_EQ(Stored("select FLAGS, MODIFIED & 7 from dbLocations"), QStringList{"65|4"});
  EXPECT_EQ(params_.checked, 1);
  // The old timestamp is a marker that survives if the next save writes nothing.
  SqliteExec(farmPath(), "update dbLocations set TIMESTAMP = '20000101000000'");
  EXPECT_EQ(Save(barn, u"Barn", u"", 1), 1);
  EXPECT_EQ(Stored("select TIMESTAMP from dbLocations"), QStringList{"20000101000000"}) << "nothing differs";
  // Clearing the box takes away the off-site bit alone: 65 becomes 64, not 0.
  EXPECT_EQ(Save(barn, u"Barn", u"", 0), 1);
  EXPECT_EQ(Stored("select FLAGS from dbLocations"), QStringList{"64"});

  EXPECT_EQ(Save(0, u"Show ground", u"county fair", 1), 1);
  // Leaves out the barn, so the query returns the new row alone.
  EXPECT_EQ(Stored("select NAME, DESCRIPTION, FLAGS from dbLocations where AFID_LOC <> " +
                   QByteArray::number(barn)),
            QStringList{"Show ground|county fair|1"});
  PlanOk(2);
  // A new location named like the barn in capitals is a duplicate, as names are compared without
  // regard to case.
  EXPECT_EQ(Save(0, u"BARN", u"", 0), 0);
  EXPECT_EQ(Save(barn, u"Paddock|3", u"", 0), 0);
  EXPECT_EQ(BoxTexts(), (QStringList{"This value already exists in the database",
                                     "You cannot have a '|' in the value"}));
}

TEST_F(LocationsTest, TheNoLocationRowComesFirstAndTheOffSiteColumnSortsByItsFlag) {
  AddLocation(u"Barn");
  AddLocation(u"vet clinic", kOffSiteLocation);
  AddLocation(u"Aisle");
  Fill(1);
  EXPECT_EQ(host_.column(0), (QStringList{"<< No Location >>", "Aisle", "Barn", "vet clinic"}));
  // The special row has no off-site text at all, neither Yes nor No.
  EXPECT_EQ(host_.column(1), (QStringList{"", "No", "No", "Yes"}));
  EXPECT_EQ(GetSelectedListItem(host_.list()), 0);
  Sort(1, -1);
  // Descending puts Yes above No while the special row keeps its place. The comparison stops after
  // two rows, since Aisle and Barn have the same flag and their order is not what is tested.
  EXPECT_EQ(host_.column(0).mid(0, 2), (QStringList{"<< No Location >>", "vet clinic"}));
  Sort(0, -1);
  EXPECT_EQ(host_.column(0), (QStringList{"<< No Location >>", "vet clinic", "Barn", "Aisle"}));

  SelectListRow(host_.list(), 0);
  // A single answer for two calls: the special row can be neither edited nor deleted, but the two
  // refusals together show one box.
  PlanOk();
  EXPECT_EQ(LocationListEdit(&host_, db_, host_.list()), 0);
  EXPECT_EQ(LocationListDelete(&host_, db_, host_.list()), 0);
  EXPECT_EQ(BoxTexts(), QStringList{"Please select an item from the list"});
}

TEST_F(LocationsTest, ALocationNamedByAnEventTypeOrAMediaItemIsNotDeleted) {
  const RecordId pen = AddLocation(u"Pen");
  const RecordId shed = AddLocation(u"Shed");
  AddLocation(u"Free");
  // One reference comes from an event type and one from a media item, so the delete check has to
  // look in both tables.
  Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
    CopyToField(t.NAME, u"Shearing");
    t.AFID_LOC = pen;
  });
  Add<MediaObjectRecord>(kTableObjects, [&](MediaObjectRecord& o) {
    o.AFID_XXX = 3;
    o.TARGET = 1;
    o.AFID_LOC = shed;
  });
  Fill(0);
  PlanOk(2);
  for (const char* name : {"Pen", "Shed"}) {
    // No refill is needed between the rounds, as a refused delete leaves its row in the list.
    SelectListRow(host_.list(), host_.column(0).indexOf(name));
    EXPECT_EQ(LocationListDelete(&host_, db_, host_.list()), 0) << name;
  }
  EXPECT_EQ(BoxTexts(), (QStringList{"Cannot delete this item as it is referenced by this Acrefield.",
                                     "Cannot delete this item as it is referenced by this Acrefield."}));
  SelectListRow(host_.list(), host_.column(0).indexOf("Free"));
  ui.planAnswer(IDYES);
  EXPECT_EQ(LocationListDelete(&host_, db_, host_.list()), 1);
  EXPECT_EQ(Stored("select NAME from dbLocations order by NAME"), (QStringList{"Pen", "Shed"}));
  // The list loses the row along with the table, without being filled again.
  EXPECT_EQ(host_.list()->records()->count(), 2);
}

TEST_F(LocationsTest, TheComboOfARecordWithoutLocationShowsTheEmptyItemWithKeyZero) {
  const RecordId barn = AddLocation(u"Barn  ");
  AddLocation(u"Apiary");
  QComboBox combo;
  // Key 0 selects the empty item at index 0, whereas the combo of lookup entries selects nothing
  // for it. The three items are the empty one, Apiary and Barn.
  EXPECT_EQ(FillLocationCombo(nullptr, &combo, db_, 0, 1), 1);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.currentText(), QString());
  EXPECT_EQ(SelectedLocationKey(&combo), 0);
  EXPECT_EQ(combo.itemText(1), QStringLiteral("Apiary"));
  EXPECT_EQ(FillLocationCombo(nullptr, &combo, db_, barn, 1), 1);
  // The spaces stored after the name are not part of the text shown.
  EXPECT_EQ(combo.currentText(), QStringLiteral("Barn"));
  EXPECT_EQ(SelectedLocationKey(&combo), barn);
}

TEST_F(LocationsTest, AddAndEditGoThroughTheDialog) {
  Fill(0);
  ui.planDialog([](QDialog& dialog) {
    // The same dialog class edits lookup entries too, so the label is what tells the user that a
    // location is being named.
    EXPECT_EQ(Control<QLabel>(dialog, NameDescDlg::kNameLabel)->text(), QStringLiteral("Location"));
    Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(QStringLiteral("Hill field"));
    Control<QCheckBox>(dialog, NameDescDlg::kCheckBox)->setChecked(true);
    Press(dialog, NameDescDlg::kOkButton);
  });
  const RecordId hill = LocationListAdd(&host_, db_, host_.list(), 1);
  ASSERT_NE(hill, 0);
  EXPECT_EQ(host_.column(1), QStringList{"Yes"});
  // The new row is selected, which is what lets the edit below find it.
  EXPECT_EQ(SelectedRecord<ListedRow>(host_.list())->key, hill);

  ui.planDialog([](QDialog& dialog) {
    // The box opens checked because the flag was stored with the add; clearing it must bring the
    // column and FLAGS back.
    EXPECT_TRUE(Control<QCheckBox>(dialog, NameDescDlg::kCheckBox)->isChecked());
    Control<QCheckBox>(dialog, NameDescDlg::kCheckBox)->setChecked(false);
    Press(dialog, NameDescDlg::kOkButton);
  });
  EXPECT_EQ(LocationListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(host_.column(1), QStringList{"No"});
  EXPECT_EQ(Stored("select NAME, FLAGS from dbLocations"), QStringList{"Hill field|0"});
}

}  // namespace
