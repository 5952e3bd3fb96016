// The second details list: which field rows each record shows, and its commands.
#include "core/texts/TextUtil.h"
#include "DetailsFixture.h"
#include "production/MilkingEditor.h"

#include "support/UiScript.h"

#include <QComboBox>

namespace {

using Fields = std::vector<int32_t>;

// Each case lists the field bits of the rows in list order. Two separate rules are at work:
// hideEmpty leaves out fields without a value, while 0x400 and 0x800 depend on the animal. The
// steer lacks those two even when empty fields are shown, and the spayed female (flag 0x1) lacks
// them although the cow has them.
TEST_F(DetailsTest, AnimalRowsLeaveEmptyFieldsOutOnlyWhenHidden) {
  const RecordId species = AddSpecies(u"Cattle");
  const RecordId cow = AddAnimal({.name = u"Cow", .species = species, .gender = 2});
  const RecordId steer = AddAnimal({.name = u"Steer", .species = species, .gender = 1});
  const RecordId spayed = AddAnimal({.name = u"Spayed", .species = species, .gender = 2, .flags = 0x1});
  const RecordId calf = AddAnimal({.name = u"Calf", .breedingResult = 77});
  // No result 77 is stored in this test: the link being set is enough for the parent rows 0x20 and
  // 0x40 to stay. The calf has no species, so 0x1 is missing from its rows.
  struct Case {
    RecordId animal;
    bool hide;
    Fields fields;
  };
  const Case cases[] = {
      {steer, true, {0x4, 0x1, 0x200, 0x10, kTimestampField}},
      {cow, true, {0x4, 0x1, 0x200, 0x10, 0x400, 0x800, kTimestampField}},
      {spayed, true, {0x4, 0x1, 0x200, 0x10, kTimestampField}},
      // Born of a recorded result: the parents count as given.
      {calf, true, {0x4, 0x200, 0x10, 0x20, 0x40, kTimestampField}},
      {steer, false, {0x4, 0x1, 0x2, 0x200, 0x10, 0x8, 0x20, 0x40, 0x100, kTimestampField}},
  };
  for (const Case& c : cases) {
    context_.hideEmpty = c.hide;
    ASSERT_EQ(FillDetails1(c.animal), 1);
    details2_.records()->clear();
    ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowAnimal)), 1);
    EXPECT_EQ(Fields2(kRowAnimal), c.fields) << "animal " << c.animal << " hide " << c.hide;
  }
  // All rows share one copy of the animal, apart from the Details-1 row's.
  const ListNode* first = DetailNodeAt(&details2_, 0);
  const ListNode* last = DetailNodeAt(&details2_, details2_.records()->count() - 1);
  EXPECT_EQ(first->record, last->record);
  // An edit made in the copy behind this list therefore leaves the first list's row as it was.
  EXPECT_NE(first->record, Details1Row(kRowAnimal)->record);
}

// Dimension 1 holds 40 but has no type, so it gets no row even with empty fields shown; dimension
// 2 has both its type and its value.
TEST_F(DetailsTest, CharacteristicDimensionsNeedTheirType) {
  const RecordId cow = AddAnimal(u"Cow");
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = cow;
    c.AFID_DIM2 = 5;
    c.DIMENSION1 = 40;  // a value without a type
    c.DIMENSION2 = 12;
  });
  context_.hideEmpty = false;
  ASSERT_EQ(FillDetails1(cow), 1);
  ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowCharacteristic)), 1);
  EXPECT_EQ(Fields2(kRowCharacteristic),
            (Fields{0x2, 0x4, 0x8, 0x80, 0x1000, 0x2000, 0x4000, 0x8000, kTimestampField}));
}

// The rows of an event are chosen by its type, and the fill starts from the key of the link
// between event and animal, not from the event's own key. Each call replaces the rows of the one
// before, so no clearing is needed between the steps.
TEST_F(DetailsTest, EventRowsFollowTheTypesFields) {
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId plain = AddEventType(u"Weigh", 1);
  const RecordId link = LinkEvent(AddEvent(plain, u"a20230410"), cow);
  context_.hideEmpty = false;
  ASSERT_EQ(FillEventDetailRows(context_, &details2_, link), 1);
  EXPECT_EQ(Fields2(kRowEvent), (Fields{0x2, 0x8, 0x20, kTimestampField}));
  EXPECT_EQ(Fields2(kRowEventLink), Fields{0x4});
  // The clipboard row stands before the last-update row and holds the link.
  const int clipboardRow = FindDetailRow(&details2_, kRowEventLink, 0x4);
  EXPECT_EQ(clipboardRow, details2_.records()->count() - 2);
  EXPECT_EQ(DetailNodeAt(&details2_, clipboardRow)->recordKey(), link);

  // A second party without a name and without a contact: one empty row labelled by default.
  const RecordId party = AddEventType(u"Sale", 6, 0x80000 | 0x8);
  const RecordId sale = LinkEvent(AddEvent(party, u"a20230501"), cow);
  ASSERT_EQ(FillEventDetailRows(context_, &details2_, sale), 1);
  EXPECT_EQ(Fields2(kRowEvent), (Fields{0x2, 0x8, 0x10, 0x20, kTimestampField}));
  const ListNode* contact = RowOfKind(details2_, kRowContact);
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(QString::fromUtf16(contact->recordAs<ContactBlock>()->label), "2nd Party");
  EXPECT_EQ(contact->recordAs<ContactBlock>()->contact.AFID_CON, 0);
  EXPECT_EQ(FindDetailRow(&details2_, kRowContact, 0x2), 4);  // after COMMENT

  // Hidden empty fields: the empty row goes; a linked contact stays with the type's label.
  context_.hideEmpty = true;
  const RecordId buyer = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"J. Smith"); });
  // LinkEvent returned the key of the link, so the event's own key is taken from one of its rows.
  // This must happen before the next fill puts another event's rows in the list.
  const RecordId event = DetailNodeAt(&details2_, 0)->recordKey();
  Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
    x.AFID_XXX = event;
    x.TARGET = 2;
    x.TYPE = 4;
    x.AFID_CON = buyer;
  });
  // This type has a label for the second party, but its event has no contact. The label alone does
  // not keep the row when empty fields are hidden.
  const RecordId buyerType = AddEventType(u"Sold", 6, 0x80000, u"Buyer");
  const RecordId sold = LinkEvent(AddEvent(buyerType, u"a20230502"), cow);
  ASSERT_EQ(FillEventDetailRows(context_, &details2_, sold), 1);
  EXPECT_EQ(RowOfKind(details2_, kRowContact), nullptr);
  ASSERT_EQ(FillEventDetailRows(context_, &details2_, sale), 1);
  // The fills since the last lookup freed the row that contact pointed to, so it has to be found
  // again.
  contact = RowOfKind(details2_, kRowContact);
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(contact->recordAs<ContactBlock>()->contact.AFID_CON, buyer);
}

// An event can name its medicine directly or draw on an inventory item through AFID_MIN. Both
// events here carry form 3, but only the direct one gets the form row 0x200: the other takes its
// medication fields from the item, which has a lot and no form. The second block of a medication
// row differs likewise, being the inventory item for the lot row and the medication record for the
// direct event.
TEST_F(DetailsTest, MedicationRowsComeFromTheInventoryItemWhenTheEventDrawsOnOne) {
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId dose = AddEventType(u"Dose", 2, 0x20);
  const RecordId medicine = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
  const RecordId item = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) {
    i.AFID_MEDNAME = medicine;
    CopyToField(i.LOT, u"L-7");
  });
  context_.hideEmpty = true;
  const RecordId fromStock = LinkEvent(AddEvent(dose, u"a20230410", [&](EventRecord& e) {
                                         e.AFID_MIN = item;
                                         e.AFID_MEDNAME = medicine;
                                         e.AFID_FORM = 3;  // the event's own form does not count
                                       }),
                                       cow);
  ASSERT_EQ(FillEventDetailRows(context_, &details2_, fromStock), 1);
  EXPECT_EQ(Fields2(kRowEvent), (Fields{0x2, 0x1000040, 0x40, 0x4000, kTimestampField}));
  const ListNode* lot = DetailNodeAt(&details2_, FindDetailRow(&details2_, kRowEvent, 0x4000));
  ASSERT_NE(lot->secondRecordAs<MedInventoryRecord>(), nullptr);
  EXPECT_EQ(lot->secondRecordAs<MedInventoryRecord>()->AFID_MIN, item);

  const RecordId direct = LinkEvent(AddEvent(dose, u"a20230411", [&](EventRecord& e) {
                                      e.AFID_MEDNAME = medicine;
                                      e.AFID_FORM = 3;
                                    }),
                                    cow);
  ASSERT_EQ(FillEventDetailRows(context_, &details2_, direct), 1);
  EXPECT_EQ(Fields2(kRowEvent), (Fields{0x2, 0x1000040, 0x40, 0x200, kTimestampField}));
  EXPECT_EQ(DetailNodeAt(&details2_, 1)->secondRecordAs<MedicationRecord>()->AFID_MED, medicine);
  // Rows outside the medication carry no second block.
  EXPECT_EQ(DetailNodeAt(&details2_, 0)->secondRecord, nullptr);
}

// A type that cannot be found is not a failure: the fill returns 1 and leaves the list empty.
// Callers cannot tell from the result alone whether rows were made.
TEST_F(DetailsTest, AnIdentifierWhoseTypeIsGoneShowsNoRows) {
  const RecordId tag = Add<IdentifierRecord>(kTableIds, [](IdentifierRecord& i) {
    i.AFID_IDT = 99;
    CopyToField(i.IDVVALUE, u"X1");
  });
  EXPECT_EQ(FillIdDetailRows(context_, &details2_, tag), 1);
  EXPECT_EQ(details2_.records()->count(), 0);
  const RecordId type = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Tag"); });
  // Only the type is set, so with empty fields hidden the value gets no row.
  const RecordId typed = Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& i) { i.AFID_IDT = type; });
  context_.hideEmpty = true;
  EXPECT_EQ(FillIdDetailRows(context_, &details2_, typed), 1);
  EXPECT_EQ(Fields2(kRowIdentifier), (Fields{0x2, kTimestampField}));
}

// Rows of the breeding itself carry result number 0 and the results count from 1, so rows of the
// same kind and field can be told apart. The calf's row follows the rows of the result it was born
// of and shares its number 2. Result 1 has no dates, hence only three rows with empty fields
// hidden.
TEST_F(DetailsTest, ABreedingListsItsRowsThenEachResultNumbered) {
  const RecordId sire = AddAnimal(u"Duke");
  const RecordId breeding = AddBreeding(sire, u"a20230105");
  AddResult(breeding, AddAnimal(u"Daisy"), 0);
  const RecordId second = AddResult(breeding, AddAnimal(u"Bella"), 2, u"", u"a20231010");
  AddAnimal({.name = u"Calf", .breedingResult = second});
  context_.hideEmpty = true;
  ASSERT_EQ(FillDetails1(sire), 1);
  ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowBreeding)), 1);

  std::vector<std::pair<int, int>> rows;  // (kind, result number)
  for (int row = 0; row < details2_.records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(&details2_, row);
    rows.emplace_back(node->kind, node->resultNumber);
  }
  const std::vector<std::pair<int, int>> expected = {
      {15, 0}, {15, 0}, {15, 0},                    // the breeding: SIRE, DATE, TIMESTAMP
      {16, 1}, {16, 1}, {16, 1},                    // result 1: ANI, TYPE, TIMESTAMP
      {16, 2}, {16, 2}, {16, 2}, {16, 2}, {257, 2}  // result 2: ANI, TYPE, DLVDATE, TIMESTAMP, the calf
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(Fields2(kRowBreeding), (Fields{0x1, 0x8, kTimestampField}));
  EXPECT_EQ(Fields2(kRowBreedingResult), (Fields{0x2, 0x200, kTimestampField, 0x2, 0x200, 0x8, kTimestampField}));
  // The rows of one result share its copy; the two results do not.
  const int firstOfTwo = FindDetailRow(&details2_, kRowBreedingResult, 0x200);
  EXPECT_EQ(DetailNodeAt(&details2_, firstOfTwo)->record, DetailNodeAt(&details2_, firstOfTwo + 1)->record);
  EXPECT_NE(DetailNodeAt(&details2_, 3)->record, DetailNodeAt(&details2_, firstOfTwo)->record);
  // A result row carries the breeding it belongs to as its second block.
  EXPECT_EQ(DetailNodeAt(&details2_, firstOfTwo)->secondRecordAs<BreedingRecord>()->AFID_BRD, breeding);
}

// The refresh compares the rows in the list with those the result should now have, adds and
// removes the difference and leaves the others in place. The type steers this: 1 shows the
// conception row 0x400, 2 adds delivery 0x8, stillborn 0x80 and the calf, 0 takes all of these
// away.
TEST_F(DetailsTest, RefreshingAResultAfterItsTypeChangedKeepsTheRowsThatStand) {
  const RecordId species = AddSpecies(u"Cattle", 0, 21000);  // heat cycles
  const RecordId dam = AddAnimal({.name = u"Daisy", .species = species, .gender = 2});
  const RecordId breeding = AddBreeding(AddAnimal(u"Duke"), u"a20230105");
  const RecordId result = AddResult(breeding, dam, 1, u"a20230110");
  AddAnimal({.name = u"Calf", .breedingResult = result});
  context_.hideEmpty = true;
  ASSERT_EQ(FillDetails1(dam), 1);
  ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowBreedingResult)), 1);
  EXPECT_EQ(Fields2(kRowBreedingResult), (Fields{0x2, 0x200, 0x400, kTimestampField}));
  const ListNode* type = DetailNodeAt(&details2_, FindDetailRow(&details2_, kRowBreedingResult, 0x200));
  // The address of the row is kept so that the check after the refresh can tell a row that stayed
  // from one that was removed and made again with the same field.
  const void* typeRow = details2_.records()->rawRecordAt(FindDetailRow(&details2_, kRowBreedingResult, 0x200));

  // The in-place editor changes the shared copy: Confirmed becomes Delivered.
  BreedingXrefRecord& edited = type->recordAs<BreedingResultBlock>()->result;
  edited.TYPE = 2;
  CopyToField(edited.DLVDATE, u"a20231015");
  edited.STILLBORN = 1;
  // The position goes in as the index of the result's first row and comes out one past its last,
  // here the end of the list because nothing follows the calf's row.
  int position = FindDetailRow(&details2_, kRowBreedingResult, 0x2);
  ASSERT_EQ(FillBreedingResultDetailRows(context_, &details2_, *Details1Row(kRowBreedingResult), &position, true, 0), 1);
  EXPECT_EQ(Fields2(kRowBreedingResult), (Fields{0x2, 0x200, 0x400, 0x8, 0x80, kTimestampField}));
  EXPECT_EQ(details2_.records()->rawRecordAt(FindDetailRow(&details2_, kRowBreedingResult, 0x200)), typeRow);
  EXPECT_EQ(CountOfKind(details2_, kRowOffspring), 1);
  EXPECT_EQ(position, details2_.records()->count());

  // Back to Unconfirmed: conception, delivery, stillborn and offspring rows go.
  edited.TYPE = 0;
  position = 0;
  ASSERT_EQ(FillBreedingResultDetailRows(context_, &details2_, *Details1Row(kRowBreedingResult), &position, true, 0), 1);
  EXPECT_EQ(Fields2(kRowBreedingResult), (Fields{0x2, 0x200, kTimestampField}));
  EXPECT_EQ(CountOfKind(details2_, kRowOffspring), 0);

  // Shown empty fields: heat rows (the species has heat cycles) after TYPE.
  context_.hideEmpty = false;
  // Clearing drops the edited copy, and the new fill makes one without the edits: the result is
  // Confirmed again, so 0x400 is back and the delivery row 0x8 is not. The reference edited must
  // not be used from here on.
  details2_.records()->clear();
  ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowBreedingResult)), 1);
  EXPECT_EQ(Fields2(kRowBreedingResult),
            (Fields{0x2, 0x200, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x400, 0x800, 0x100, kTimestampField}));
}

// Under this grouping a milking row of the first list stands for a month, and the second list
// shows that month's records. The records are added as 20 January, 1 February, 5 January: February
// must be left out, and the two of January must come by date, not in the order of adding.
TEST_F(DetailsTest, GroupRowsAreTheGroupsRecordsInDateOrder) {
  const RecordId cow = AddAnimal(u"Cow");
  AddMilking(cow, u"a20100120", MakeQuantity(64, kUnitQuarts));
  AddMilking(cow, u"a20100201", MakeQuantity(32, kUnitQuarts));
  const RecordId first = AddMilking(cow, u"a20100105", MakeQuantity(32, kUnitQuarts));
  SetMilkGrouping(3);
  // Passing the key of one milking selects the group row that contains it, which is how the
  // January row is found below.
  ASSERT_EQ(FillDetails1(cow, first, kRowMilking), 1);
  const ListNode* january = DetailNodeAt(&details1_, GetSelectedListItem(&details1_));
  EXPECT_EQ(Details2ColumnSubSet(january), 1);
  ASSERT_EQ(FillDetails2List(context_, &details2_, january), 1);
  ASSERT_EQ(details2_.records()->count(), 2);
  QStringList dates;
  for (int row = 0; row < 2; ++row) {
    const ListNode* node = DetailNodeAt(&details2_, row);
    EXPECT_EQ(node->field, 0x2);
    // The rows keep the key of the animal; the milking itself is in the record block.
    EXPECT_EQ(node->key, cow);
    dates << QString::fromUtf16(node->recordAs<MilkingBlock>()->milking.DATE);
  }
  EXPECT_EQ(dates, (QStringList{"a20100105", "a20100120"}));
}

// The same command is run three times: with nothing selected, answered No, and answered Yes. Only
// the last returns 1 and removes the row.
TEST_F(DetailsTest, DeletingAMilkingRowAsksAndDeletesTheRecordFirst) {
  UiScript script;
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId milking = AddMilking(cow, u"a20100105", MakeQuantity(32, kUnitQuarts));
  ASSERT_EQ(FillDetails1(cow, milking, kRowMilking), 1);
  ASSERT_EQ(FillDetails2List(context_, &details2_, DetailNodeAt(&details1_, GetSelectedListItem(&details1_))), 1);

  // The command leaves deleting the record to this function, chosen by the kind of the row.
  context_.deleteRecord = [](int kind, QWidget* window, DbHandle database, RecordListView* list) {
    return kind == kRowMilking ? MilkingListDelete(window, database, list) : 1;
  };
  script.planAnswer(IDOK);
  EXPECT_EQ(DeleteDetails2Item(context_, &details2_), 0);  // nothing selected
  SelectListRow(&details2_, 0);
  script.planAnswer(IDNO);
  EXPECT_EQ(DeleteDetails2Item(context_, &details2_), 0);
  EXPECT_EQ(details2_.records()->count(), 1);
  // The row is not selected again: answering No left both the row and the selection as they were.
  script.planAnswer(IDYES);
  EXPECT_EQ(DeleteDetails2Item(context_, &details2_), 1);
  EXPECT_EQ(details2_.records()->count(), 0);
  // One box for each call, so the question is asked just once per deletion.
  ASSERT_EQ(script.boxes().size(), 3u);
  EXPECT_EQ(script.boxes()[0].text, "Please select an item from the list");
  EXPECT_EQ(script.boxes()[1].text, "Are you sure you want to delete this item?");

  // Filling again reads the database, which shows that the record itself is gone and not only its
  // row.
  ASSERT_EQ(FillDetails1(cow), 1);
  EXPECT_EQ(Details1Row(kRowMilking), nullptr);
}

TEST_F(DetailsTest, YesNoCombo) {
  QComboBox combo;
  // The same combo is filled twice and must still have two items, so each fill replaces the items
  // before it.
  for (int yes : {1, 0}) {
    FillYesNoCombo(&combo, yes);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Yes");
    EXPECT_EQ(combo.itemText(1), "No");
    EXPECT_EQ(IsFirstComboItemSelected(&combo), yes);
  }
  // With no item selected the answer is 0, the same as for "No".
  combo.setCurrentIndex(-1);
  EXPECT_EQ(IsFirstComboItemSelected(&combo), 0);
}

}  // namespace

namespace {

// Cell texts are computed when rows are filled and then kept, so a change in the shared record
// stays unseen until the rows are redrawn. The counting text function returns the name for every
// cell, which lets any row show whether its text is old or new.
TEST_F(DetailsTest, RedrawComputesAgainTheTextsOfTheRowsOfAKindAndMask) {
  const RecordId cow = AddAnimal(u"Cow");
  context_.hideEmpty = true;
  ASSERT_EQ(FillDetails1(cow), 1);
  int computed = 0;
  details2_.records()->setTextFunction([&](const void* record, int) {
    ++computed;
    return QString::fromUtf16(static_cast<const ListNode*>(record)->recordAs<AnimalRecord>()->NAME);
  });
  ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowAnimal)), 1);
  // The rows share one copy: an edit there shows once the rows are drawn again.
  AnimalRecord& shared = *DetailNodeAt(&details2_, 0)->recordAs<AnimalRecord>();
  CopyToField(shared.NAME, u"Bessie");
  // The fill has already computed the texts of all rows, so the count starts anew for the redraw.
  computed = 0;
  RedrawDetailRows(&details2_, kRowAnimal, 0x4 | 0x10);  // NAME and GENDER
  EXPECT_EQ(computed, 2 * 2);                            // two rows, two columns
  EXPECT_EQ(details2_.records()->cellText(FindDetailRow(&details2_, kRowAnimal, 0x4), 1), "Bessie");
  // This row was outside the mask and still has its old text, although its record already holds
  // "Bessie".
  EXPECT_EQ(details2_.records()->cellText(FindDetailRow(&details2_, kRowAnimal, 0x200), 1), "Cow");
  // The mask -1 matches every field, but the list has no row of this kind. The count staying at 4
  // also shows that cellText reads kept texts and computes none.
  RedrawDetailRows(&details2_, kRowCharacteristic, -1);
  EXPECT_EQ(computed, 4);
  // Field 0x8 is empty and hidden, and a row that is not in the list is reported as -1.
  EXPECT_EQ(FindDetailRow(&details2_, kRowAnimal, 0x8), -1);
}

}  // namespace
