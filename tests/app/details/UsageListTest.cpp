// The Usage list: the records that refer to a reference item.
#include "core/texts/TextUtil.h"
#include "DetailsFixture.h"

#include "details/UsageList.h"

#include "ui/DialogLayout.h"
#include "db/records/FinanceRecords.h"
#include "db/records/MediaRecords.h"

#include <QDialog>

#include <algorithm>

namespace {

// These tests store records that point at one reference item, ask AddUsageRows for the rows of
// that item, and compare them with a hand-written list. Usage does the asking: it fills a list of
// its own, reads the kind and key out of each node, and sorts the pairs. An expected list is
// therefore written in ascending order of kind and then key, and says nothing about display order.
// The last test takes the longer way through UsageListFill, with a dialog, a layout and a
// comparison function, and there the order on screen does count.
class UsageTest : public DetailsTest {
 protected:
  // (kind, key) of every row, sorted.
  std::vector<std::pair<int, RecordId>> Usage(int table, RecordId item, int listType = 0, int* result = nullptr) {
    // The list lives only for this call, so kinds and keys are copied out before it goes and no
    // node pointer leaves the method.
    RecordListView list;
    const int r = AddUsageRows(nullptr, db_, &list, table, item, listType);
    if (result) *result = r;
    std::vector<std::pair<int, RecordId>> rows;
    for (int row = 0; row < list.records()->count(); ++row) {
      const ListNode* node = DetailNodeAt(&list, row);
      rows.emplace_back(node->kind, node->key);
    }
    // Sorting frees the comparison from the order of the searches, but equal pairs are kept. A
    // record listed twice by mistake, or once where two rows are due, still fails the test.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  using Rows = std::vector<std::pair<int, RecordId>>;
};

TEST_F(UsageTest, ALocationListsEveryKindOfRecordThatNamesIt) {
  const RecordId unused = AddLocation(u"Unused");
  int result = 0;
  // An item that nothing refers to gives no rows and still the result 1, so an empty list does not
  // count as a failure.
  EXPECT_EQ(Usage(kTableLocations, unused, 0, &result), Rows{});
  EXPECT_EQ(result, 1);

  const RecordId barn = AddLocation(u"Barn");
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId bull = AddAnimal(u"Bull");
  const RecordId type = AddEventType(u"Check", 1);
  const RecordId event = AddEvent(type, u"a20230101", barn);
  LinkEvent(event, cow);
  LinkEvent(event, bull);  // one event, two animals: two rows
  // An event type belongs to no animal, so its row has the key 0 and appears below as {8, 0}.
  Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) { t.AFID_LOC = barn; });
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
    b.AFID_SIRE = bull;
    b.LOCATION = barn;
  });
  // The result has a LOCATION of its own, so the one breeding leads to two rows: {15, bull} for
  // the sire and {16, cow} for the result.
  Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = breeding;
    r.AFID_ANI = cow;
    r.LOCATION = barn;
  });
  Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
    m.AFID_ANI = cow;
    m.AFID_LOC = barn;
  });
  Add<EggRecord>(kTableEggs, [&](EggRecord& e) {
    e.AFID_ANI = cow;
    e.AFID_LOC = barn;
  });
  Add<MediaObjectRecord>(kTableObjects, [&](MediaObjectRecord& o) {
    o.AFID_XXX = cow;
    o.TARGET = 1;
    o.AFID_LOC = barn;
  });
  // The row key is AFID_XXX only where TARGET is 1. With TARGET 2 the 55 is not taken for an
  // animal and the row becomes {24, 0}, next to {24, cow} from the object above.
  Add<MediaObjectRecord>(kTableObjects, [&](MediaObjectRecord& o) {
    o.AFID_XXX = 55;
    o.TARGET = 2;
    o.AFID_LOC = barn;
  });
  EXPECT_EQ(Usage(kTableLocations, barn, 0, &result),
            (Rows{{8, 0}, {9, cow}, {9, bull}, {15, bull}, {16, cow}, {24, 0}, {24, cow}, {25, cow}, {28, cow}}));
  EXPECT_EQ(result, 1);
}

TEST_F(UsageTest, ASpeciesListsItsAnimalsAndTheSpeciesThatNameItAsParent) {
  const RecordId horse = AddSpecies(u"Horse");
  const RecordId mare = AddAnimal({.name = u"Mare", .species = horse});
  // The mule names the horse only as its dam, which is enough for the row {6, 0}. A species row
  // has no animal, hence the 0.
  Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
    CopyToField(s.NAME, u"Mule");
    s.AFID_DAM = horse;
  });
  // A species key that differs from the horse's keeps the donkey out of the result; without this
  // animal, a search that ignored the species would pass.
  AddAnimal({.name = u"Donkey", .species = horse + 100});
  EXPECT_EQ(Usage(kTableSpecies, horse), (Rows{{4, mare}, {6, 0}}));
}

TEST_F(UsageTest, AMedicationListsEventLinksFromBothItsSearches) {
  const RecordId pen = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
  // The stock item points back at the medication, which gives the medication a second path to an
  // event: through AFID_MIN as well as through AFID_MEDNAME.
  const RecordId item = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) { i.AFID_MEDNAME = pen; });
  const RecordId type = AddEventType(u"Dose", 2, 0x20);
  const RecordId a = AddAnimal(u"A");
  const RecordId b = AddAnimal(u"B");
  const RecordId c = AddAnimal(u"C");
  // Each call adds a new event that names the medication; an inventory of 0 leaves it without a
  // stock item.
  const auto given = [&](RecordId inventory) {
    return AddEvent(type, u"a20230101", [&](EventRecord& e) {
      e.AFID_MEDNAME = pen;
      e.AFID_MIN = inventory;
    });
  };
  const RecordId first = given(0);
  LinkEvent(first, a);
  LinkEvent(first, b);
  LinkEvent(given(0), b);
  LinkEvent(given(item), c);  // names the medication and draws on its stock: listed twice
  // The first event gives a and b, the second gives b again, and the third gives c once for each
  // path, five rows in all. Rows are per link and search, and duplicates are not merged.
  EXPECT_EQ(Usage(kTableMedications, pen), (Rows{{9, a}, {9, b}, {9, b}, {9, c}, {9, c}}));
  // Seen from the stock item only the third event counts, since the other two have 0 in AFID_MIN,
  // and c is listed once.
  EXPECT_EQ(Usage(kTableMedicalInventory, item), (Rows{{9, c}}));
}

TEST_F(UsageTest, AContactListsItsLinksButNotThoseOfMilkings) {
  const RecordId vet = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Vet"); });
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId bull = AddAnimal(u"Bull");
  // TARGET decides what kind of record AFID_XXX refers to, so the same contact can be tied to a
  // farm, an animal, an event, a breeding or a breeding result.
  const auto link = [&](RecordId key, int16_t target) {
    Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
      x.AFID_XXX = key;
      x.TARGET = target;
      x.AFID_CON = vet;
    });
  };
  link(0, 0);    // owns the farm
  link(cow, 1);  // an owner of the cow
  link(77, 5);   // a milking: not searched
  const RecordId type = AddEventType(u"Check", 1, 0x4000);
  // This event names the vet in its own AFID_AB field and needs no contact link; it yields {9,
  // bull}.
  LinkEvent(AddEvent(type, u"a20230101", [&](EventRecord& e) { e.AFID_AB = vet; }), bull);
  const RecordId party = AddEvent(type, u"a20230102");
  LinkEvent(party, cow);
  // The link holds the event's key, yet the row shows the animal linked to that event: {9, cow}.
  link(party, 2);
  const RecordId breeding = AddBreeding(bull, u"a20230105");
  link(breeding, 3);
  // The key stored here is the one AddResult returns, and the row again resolves to an animal,
  // {16, cow}. The breeding link above resolves to its sire, {15, bull}.
  link(AddResult(breeding, cow, 0), 4);
  EXPECT_EQ(Usage(kTableContacts, vet), (Rows{{4, cow}, {9, cow}, {9, bull}, {14, 0}, {15, bull}, {16, cow}}));
}

TEST_F(UsageTest, ListEntriesByTheirListType) {
  const RecordId cow = AddAnimal(u"Cow");
  // No list entry is stored under this key; the search only compares the number with the columns
  // of the referring records.
  const RecordId route = 40;
  const RecordId type = AddEventType(u"Dose", 2, 0x20);
  LinkEvent(AddEvent(type, u"a20230101", [&](EventRecord& e) { e.AFID_ROUTE = route; }), cow);
  // The list type picks the columns to search. The event holds 40 in AFID_ROUTE, which type 1
  // finds, while types 2 and 7 return nothing for the same key.
  EXPECT_EQ(Usage(kTableLists, route, 1), (Rows{{9, cow}}));
  EXPECT_EQ(Usage(kTableLists, route, 2), Rows{});
  EXPECT_EQ(Usage(kTableLists, route, 7), Rows{});

  // A dimension type: each characteristics record once, whichever columns name it.
  const RecordId height = 41;
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = cow;
    c.AFID_DIM1 = height;
    c.AFID_DIM3 = height;
  });
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = cow;
    c.AFID_DIM4 = height;
  });
  // Three columns hold the height, but two of them are in one record, so there are two rows and
  // not three.
  EXPECT_EQ(Usage(kTableLists, height, 6), (Rows{{23, cow}, {23, cow}}));
}

TEST_F(UsageTest, TypesAndFinanceAndTablesWithoutSearches) {
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId tagType = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Tag"); });
  const RecordId tag = Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& i) { i.AFID_IDT = tagType; });
  // The type is reached in two steps: the link names the identifier, and the identifier names its
  // type. The row carries the animal of the link.
  Add<IdXrefRecord>(kTableIdXref, [&](IdXrefRecord& x) {
    x.AFID_IDV = tag;
    x.AFID_ANI = cow;
  });
  EXPECT_EQ(Usage(kTableIdTypes, tagType), (Rows{{18, cow}}));
  Add<FinTransactionRecord>(kTableFinancial, [&](FinTransactionRecord& f) {
    f.AFID_XXX = cow;
    f.AFID_CUR = 3;
  });
  EXPECT_EQ(Usage(kTableCurrency, 3), (Rows{{34, cow}}));
  // The transaction has 3 as its currency, not as an account, so the same number asked of the
  // accounts table finds nothing.
  EXPECT_EQ(Usage(kTableFinAccounts, 3), Rows{});
  int result = 0;
  // A table with no searches behaves like an unused item: no rows, and the result is still 1.
  EXPECT_EQ(Usage(kTableReminders, 1, 0, &result), Rows{});
  EXPECT_EQ(result, 1);
}

TEST_F(UsageTest, TheFillCallbackRefillsSortsAndSelectsTheFirstRow) {
  const RecordId horse = AddSpecies(u"Horse");
  // B is added before A, so A can only come first in the end if the fill really sorts.
  AddAnimal({.name = u"B", .species = horse});
  AddAnimal({.name = u"A", .species = horse});
  QDialog dialog;
  DialogLayout* layout = CreateDialogLayout(&dialog);
  auto* list = new RecordListView(&dialog);
  layout->registerControl(kUsageListId, list);
  ASSERT_TRUE(PrepareListView(list, 1220, 0));
  // The nodes arrive as untyped pointers. Reading them as AnimalRecord is valid only because each
  // row here is an animal; a species row in the list would need a check of the kind first.
  const ListCompare byName = [](const void* a, const void* b, QDialog*) {
    return QString::fromUtf16(static_cast<const ListNode*>(a)->recordAs<AnimalRecord>()->NAME)
        .compare(QString::fromUtf16(static_cast<const ListNode*>(b)->recordAs<AnimalRecord>()->NAME));
  };
  // The second pass proves that the fill empties the list before adding: the count stays at 2,
  // where appending would make it 4.
  for (int fill = 0; fill < 2; ++fill) {
    EXPECT_EQ(UsageListFill(&dialog, db_, list, 0, byName, 1, kTableSpecies, horse, 0, 0, 0, 0), 1);
    ASSERT_EQ(list->records()->count(), 2);
  }
  EXPECT_EQ(QString::fromUtf16(DetailNodeAt(list, 0)->recordAs<AnimalRecord>()->NAME), "A");
  EXPECT_EQ(GetSelectedListItem(list), 0);
  // After the fill the layout's first list has the column -1, so no column is marked as the sorted
  // one.
  EXPECT_EQ(layout->lists[0].column, -1);
}

}  // namespace
