// The simple lookup lists: names unique per kind, the save rule, delete refused while an
// event, a characteristic or a medical-inventory item refers to an entry, the combo and
// the two-column list of all entries.
#include "ReferenceFixture.h"

#include "reference/LookupLists.h"

#include "support/DialogDriving.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/combos/ListEntryCombo.h"
#include "db/records/EventRecords.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Drives the lookup-list functions directly, without the manager dialog around them: rows go into
// a farm database, the functions run against the list in host_, and the results are read back from
// the row texts, the table and the message boxes shown. All kinds share the table dbLists and
// differ by TYPE, so the helpers take the kind as an argument.
class ListEntriesTest : public ReferenceTest {
 protected:
  // Key 0 stores a new entry and any other key edits that one. The parameters are rebuilt on each
  // call so that nothing carries over, and they stay in params_ afterwards, where a test reads the
  // key of the entry just saved.
  int Save(int16_t kind, RecordId key, const char16_t* name) {
    params_ = NameDescParams{};
    params_.db = db_;
    params_.kind = static_cast<uint16_t>(kind);
    params_.recordId = key;
    return ListEntryEditSave(&host_, &params_, name, u"", 0);
  }
  void Fill(int16_t kind) {
    // The number passed for the list differs by kind: units, stored as TYPE 5, give 1070 + 5 - 1 =
    // 1074.
    PrepareListView(host_.list(), 1070 + kind - 1, 0);
    EXPECT_EQ(ListEntryListFill(&host_, db_, host_.list(), ListEntryListCompare, 1, kind), 1);
  }
  // Selects the row named `name` and deletes it.
  int Delete(int16_t kind, const char* name) {
    // Filled again for each delete, so the row is looked up among the entries stored at that
    // moment and of that kind.
    Fill(kind);
    // A name that is not listed gives row -1, which leaves nothing selected.
    SelectListRow(host_.list(), host_.column(0).indexOf(name));
    return ListEntryListDelete(&host_, db_, host_.list(), kind);
  }
  NameDescParams params_;
};

TEST_F(ListEntriesTest, NamesAreUniqueWithinTheirKindOnly) {
  EXPECT_EQ(Save(kListUnits, 0, u"Müller"), 1);
  // Read before the next Save, which resets params_.
  const RecordId unit = params_.recordId;
  // Four answers for the four refused saves below; the route entry is accepted without a box.
  PlanOk(4);
  // The two names differ in ü and Ü as well, so a comparison that folds ASCII letters alone would
  // let this one through.
  EXPECT_EQ(Save(kListUnits, 0, u"MÜLLER"), 0);
  EXPECT_EQ(Save(kListRoute, 0, u"MÜLLER"), 1) << "the same name as a route";
  EXPECT_EQ(Save(kListUnits, 0, u"cc~"), 0);
  EXPECT_EQ(Save(kListUnits, 0, u"{ml}"), 0);
  EXPECT_EQ(Save(kListUnits, 0, u""), 0);
  EXPECT_EQ(BoxTexts(), (QStringList{"This value already exists in the database", "You cannot have a '~' in the value",
                                     "You cannot have a '{' in the value", "Please enter a value"}));
  EXPECT_EQ(Stored("select NAME, TYPE, MODIFIED from dbLists order by TYPE"),
            (QStringList{"MÜLLER|1|536870912", "Müller|5|536870912"}));

  // An old timestamp serves as a marker: if it is still there after a save, the row was not
  // written. MODIFIED is zeroed so that the value read further down comes from the later saves
  // alone.
  SqliteExec(farmPath(), "update dbLists set TIMESTAMP = '20000101000000', MODIFIED = 0");
  // Saving the same name returns 1 although nothing is written, and the entry does not count as a
  // duplicate of itself.
  EXPECT_EQ(Save(kListUnits, unit, u"Müller"), 1);
  EXPECT_EQ(Stored("select TIMESTAMP from dbLists where TYPE = 5"), QStringList{"20000101000000"});
  EXPECT_EQ(Save(kListUnits, unit, u"müller"), 1) << "only the letter case differs";
  EXPECT_EQ(Stored("select NAME, MODIFIED from dbLists where TYPE = 5"), QStringList{"müller|268435457"});

  // Exactly 25 characters, the length the name field of the editor allows. A column or buffer one
  // character short would lose the final k.
  const char16_t* const longest = u"Twenty-five characters ok";
  EXPECT_EQ(Save(kListDimensions, 0, longest), 1);
  EXPECT_EQ(Stored("select NAME from dbLists where TYPE = 6"), QStringList{QString::fromUtf16(longest)});
}

TEST_F(ListEntriesTest, AFailedWriteShowsTheDatabaseErrorOnceAndKeepsNothing) {
  // The trigger stops inserts but not reads, so the check for duplicates still passes and the
  // failure comes from the write itself.
  SqliteExec(farmPath(),
             "create trigger refuse before insert on dbLists begin select raise(abort, 'disk says no'); end");
  PlanOk();
  EXPECT_EQ(Save(kListUnits, 0, u"ml"), 0);
  // An assertion that ends the test, because the next lines index the first box.
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Database error"))) << BoxTexts()[0].toStdString();
  EXPECT_TRUE(BoxTexts()[0].contains(QStringLiteral("disk says no"))) << BoxTexts()[0].toStdString();
  // The key stays 0, so a further save with these parameters would still be that of a new entry.
  EXPECT_EQ(params_.recordId, 0);
  EXPECT_EQ(Stored("select count(*) from dbLists"), QStringList{"0"});
}

TEST_F(ListEntriesTest, AnEntryInUseIsNotDeleted) {
  const RecordId ml = AddEntry(kListUnits, u"ml");
  const RecordId tablets = AddEntry(kListUnits, u"tablets");
  const RecordId doses = AddEntry(kListUnits, u"doses");
  AddEntry(kListUnits, u"free");
  const RecordId oral = AddEntry(kListRoute, u"oral");
  const RecordId girth = AddEntry(kListDimensions, u"Girth");
  AddEntry(kListDimensions, u"Height");
  // Each reference below sits in a different column, so a delete check that skipped one of them
  // would let its entry go.
  Add<EventRecord>(kTableEvents, [&](EventRecord& e) { e.AFID_UNITS = ml; });
  // The medical inventory counts too: its quantity and its remaining units, its route.
  Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& m) {
    m.Q_AFID_UNITS = tablets;
    m.AFID_ROUTE = oral;
  });
  Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& m) { m.R_AFID_UNITS = doses; });
  // The third dimension column is used, which a check of the first one alone would miss.
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) { c.AFID_DIM3 = girth; });

  // One OK for each refused delete: three units, one route and one dimension.
  PlanOk(5);
  for (const char* unit : {"ml", "tablets", "doses"}) EXPECT_EQ(Delete(kListUnits, unit), 0) << unit;
  EXPECT_EQ(Delete(kListRoute, "oral"), 0);
  EXPECT_EQ(Delete(kListDimensions, "Girth"), 0);
  EXPECT_EQ(ui.boxes().size(), 5u);
  for (const MessageBoxCall& box : ui.boxes())
    EXPECT_EQ(box.text, QStringLiteral("Cannot delete this item as it is referenced by this Acrefield."));
  // An entry that nothing refers to is deleted after a question, answered here with Yes. The
  // refused ones above got an OK instead.
  ui.planAnswer(IDYES);
  EXPECT_EQ(Delete(kListUnits, "free"), 1);
  ui.planAnswer(IDYES);
  EXPECT_EQ(Delete(kListDimensions, "Height"), 1);
  // Read without another fill: the delete itself takes the row out of the open list.
  EXPECT_EQ(host_.column(0), QStringList{"Girth"});
  // Sorted on the upper-case name so that the capital of Girth does not decide its place.
  EXPECT_EQ(Stored("select NAME from dbLists order by upper(NAME)"),
            (QStringList{"doses", "Girth", "ml", "oral", "tablets"}));
}

TEST_F(ListEntriesTest, AddEditAndTheListOfOneKind) {
  AddEntry(kListForm, u"powder");
  AddEntry(kListRoute, u"oral");
  Fill(kListForm);
  EXPECT_EQ(host_.column(0), QStringList{"powder"});
  // The script has to be planned before the call, as the add function opens the editor and returns
  // after it has closed.
  ui.planDialog([](QDialog& dialog) {
    Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(QStringLiteral("Bolus"));
    Press(dialog, NameDescDlg::kOkButton);
  });
  const RecordId bolus = ListEntryListAdd(&host_, db_, host_.list(), 1, kListForm);
  ASSERT_NE(bolus, 0);
  // The new entry is also the selected row, which the edits below rely on.
  EXPECT_EQ(ListEntryListSelect(&host_, host_.list()), bolus);
  EXPECT_TRUE(host_.layout()->changed);
  EXPECT_EQ(Stored("select TYPE from dbLists where NAME = 'Bolus'"), QStringList{"2"});

  // The add has set the flag; it is cleared to see whether the edit sets it again.
  host_.layout()->changed = false;
  ui.planDialog([](QDialog& dialog) { Press(dialog, NameDescDlg::kOkButton); });
  EXPECT_EQ(ListEntryListEdit(&host_, db_, host_.list(), kListForm), 0) << "unchanged: closed as cancelled";
  EXPECT_FALSE(host_.layout()->changed);
  ui.planDialog([](QDialog& dialog) {
    auto* name = Control<QLineEdit>(dialog, NameDescDlg::kNameEdit);
    EXPECT_EQ(name->maxLength(), 25);
    // A change of letter case alone counts as a change here, so the edit returns 1.
    name->setText(QStringLiteral("BOLUS"));
    Press(dialog, NameDescDlg::kOkButton);
  });
  EXPECT_EQ(ListEntryListEdit(&host_, db_, host_.list(), kListForm), 1);
  EXPECT_EQ(host_.list()->records()->cellText(GetSelectedListItem(host_.list()), 0), QStringLiteral("BOLUS"));
  // The search finds text inside a name regardless of case: "olu" matches "BOLUS".
  EXPECT_EQ(ListEntryListFind(u"olu", host_.list()->records()->rawRecordAt(GetSelectedListItem(host_.list()))), 1);

  // Row -1 clears the selection, so asking for the selected entry gives key 0 and a box.
  SelectListRow(host_.list(), -1);
  PlanOk();
  EXPECT_EQ(ListEntryListSelect(&host_, host_.list()), 0);
  EXPECT_EQ(BoxTexts(), QStringList{"Please select an item from the list"});
}

TEST_F(ListEntriesTest, ComboOfOneKindInNameOrder) {
  AddEntry(kListDeliveryMethod, u"syringe  ");
  const RecordId drench = AddEntry(kListDeliveryMethod, u"Drench");
  AddEntry(kListRoute, u"oral");
  QComboBox combo;
  // Key 0 asks for no entry and the last argument adds a blank item, so the count is 3: the blank,
  // Drench and syringe. The route entry is left out, and the spaces stored after "syringe" are
  // trimmed.
  EXPECT_EQ(FillListEntryCombo(nullptr, &combo, db_, 0, kListDeliveryMethod, 1), 1);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QString());
  EXPECT_EQ(combo.itemText(2), QStringLiteral("syringe"));
  EXPECT_EQ(combo.currentIndex(), -1) << "nothing to select";
  EXPECT_EQ(FillListEntryCombo(nullptr, &combo, db_, drench, kListDeliveryMethod, 0), 1);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Drench"));
}

TEST_F(ListEntriesTest, TheListOfAllEntriesGroupsTheKindsBeforeAnyClick) {
  AddEntry(kListDimensions, u"Length");
  AddEntry(kListUnits, u"ml");
  AddEntry(kListDimensions, u"Girth");
  AddEntry(kListRoute, u"oral");
  PrepareListView(host_.list(), 1010, 0, true);
  EXPECT_EQ(AllListEntriesFill(&host_, db_, host_.list(), {}, 1, 1), 1);
  EXPECT_EQ(host_.list()->records()->count(), 4);
  EXPECT_TRUE(host_.list()->records()->isChecked(0));
  // Column -1 means that no heading has been clicked yet, the state in which the comparison groups
  // by kind.
  EXPECT_EQ(host_.layout()->sort.column, -1);
  host_.list()->records()->sortRows(
      [this](const void* a, const void* b) { return AllListEntriesCompare(a, b, &host_); });
  // The groups follow the names of the kinds, not their TYPE numbers: Dimensions (6), Route of
  // Administration (1), Units (5). Within Dimensions, Girth precedes Length.
  EXPECT_EQ(host_.column(0), (QStringList{"Girth", "Length", "oral", "ml"}));
  EXPECT_EQ(host_.column(1), (QStringList{"Dimensions", "Dimensions", "Route of Administration", "Units"}));
  // The comparison reads the sort state from the host, so it must be set before the rows are
  // sorted. A sort on the name ignores the groups: descending, oral and ml come before both
  // dimensions.
  host_.sortOn(0, -1);
  host_.list()->records()->sortRows(
      [this](const void* a, const void* b) { return AllListEntriesCompare(a, b, &host_); });
  EXPECT_EQ(host_.column(0), (QStringList{"oral", "ml", "Length", "Girth"}));
}

}  // namespace
