// The first details list: its rows for an animal and their texts.
#include "core/texts/TextUtil.h"
#include "DetailsFixture.h"

#include "core/quantities/QuantityText.h"
#include "core/dates/StoredDate.h"
#include "db/SqliteFile.h"

namespace {

// Expected dates go through the same formatter as the list, so the tests check which stored date
// was chosen and not how dates are worded. Stored ranges starting with "e" work as well as single
// dates.
QString Date(const char16_t* stored) { return FormatStoredDate(QString::fromUtf16(stored), 0); }

// The smallest possible list: an animal with no records still has two rows, itself and its
// pedigree. Both show its name and leave the date column empty.
TEST_F(DetailsTest, AnimalWithoutRecordsGivesItselfAndItsPedigree) {
  const RecordId animal = AddAnimal(u"Bella");
  ASSERT_EQ(FillDetails1(animal), 1);
  ASSERT_EQ(details1_.records()->count(), 2);
  const ListNode* self = Details1Row(kRowAnimal);
  const ListNode* pedigree = Details1Row(kRowPedigree);
  ASSERT_TRUE(self && pedigree);
  // The two rows are told apart by more than their kind: the pedigree row carries the animal's id
  // in its field, the animal's own row has 0 there.
  EXPECT_EQ(self->field, 0);
  EXPECT_EQ(pedigree->field, animal);
  for (const ListNode* node : {self, pedigree}) {
    EXPECT_EQ(Text1(node, 3), "Bella");
    EXPECT_EQ(Text1(node, 2), "");
  }
  EXPECT_EQ(Text1(self, 0), "AN");
  EXPECT_EQ(Text1(pedigree, 1), "Pedigree");
  // Row 0 is selected when nothing asks to be reselected.
  EXPECT_EQ(GetSelectedListItem(&details1_), 0);
}

// Gives one dam a record of each linked kind, then looks at the same breeding from the sire's
// side.
TEST_F(DetailsTest, RowsOfEveryRecordKindWithTheirTexts) {
  const RecordId field = AddLocation(u"North Field");
  // The number is the classification from which column 0 gets its code: 3 gives "LC", 7 gives
  // "AC", and 0 has no code and shows "?".
  const RecordId check = AddEventType(u"Health Check", 3);
  const RecordId show = AddEventType(u"Show", 7);
  const RecordId odd = AddEventType(u"Odd", 0);
  const RecordId dam = AddAnimal(u"Daisy");
  const RecordId sire = AddAnimal(u"Duke");
  // The order of these three calls matters, because the rows are looked up below by position in
  // the reverse order.
  LinkEvent(AddEvent(check, u"a20230410", field), dam);
  LinkEvent(AddEvent(show, u"a20230601"), dam);
  LinkEvent(AddEvent(odd, u"a20230701"), dam);
  // The second date makes this breeding a range, which the sire's row shows further down.
  const RecordId breeding = AddBreeding(sire, u"a20230105", u"a20230107");
  AddResult(breeding, dam, 2, u"", u"a20230601");
  const RecordId idType = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Ear Tag"); });
  // The dam has no direct reference to the tag. The row follows the cross reference to the
  // identifier for column 3 and from there to its type for column 1; alternative names work the
  // same way.
  const RecordId tag = Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& i) {
    i.AFID_IDT = idType;
    CopyToField(i.IDVVALUE, u"UK 123");
  });
  Add<IdXrefRecord>(kTableIdXref, [&](IdXrefRecord& x) {
    x.AFID_IDV = tag;
    x.AFID_ANI = dam;
  });
  const RecordId nameType = Add<NameTypeRecord>(kTableNameTypes, [](NameTypeRecord& t) { CopyToField(t.NAME, u"Herd Book"); });
  const RecordId alias = Add<AltNameRecord>(kTableNames, [&](AltNameRecord& n) {
    n.AFID_NMT = nameType;
    CopyToField(n.NMVVALUE, u"Daisy of Acre");
  });
  Add<NameXrefRecord>(kTableNameXref, [&](NameXrefRecord& x) {
    x.AFID_NMV = alias;
    x.AFID_ANI = dam;
  });
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = dam;
    CopyToField(c.DATE, u"a20230301");
    CopyToField(c.COMMENT, u"Glossy coat");
  });

  ASSERT_EQ(FillDetails1(dam), 1);
  // The animal and its pedigree, three events, then one row each for the breeding result, the
  // identifier, the name and the characteristic: 9 in all.
  EXPECT_EQ(details1_.records()->count(), 2 + 3 + 1 + 1 + 1 + 1);
  EXPECT_EQ(CountOfKind(details1_, kRowEventLink), 3);

  // Events: classification code, type, date and location. The rows went in at the top,
  // so the last event stored comes first.
  const ListNode* oddRow = Details1Row(kRowEventLink, 0);
  const ListNode* showRow = Details1Row(kRowEventLink, 1);
  const ListNode* checkRow = Details1Row(kRowEventLink, 2);
  EXPECT_EQ(Text1(checkRow, 0), "LC");
  EXPECT_EQ(Text1(showRow, 0), "AC");
  EXPECT_EQ(Text1(oddRow, 0), "?");
  EXPECT_EQ(Text1(checkRow, 1), "Health Check");
  EXPECT_EQ(Text1(checkRow, 2), Date(u"a20230410"));
  EXPECT_EQ(Text1(checkRow, 3), "North Field");

  const ListNode* result = Details1Row(kRowBreedingResult);
  ASSERT_NE(result, nullptr);
  // The key records whose side the row is seen from. Here it is the dam, which gives "as Dam"; the
  // offspring test below finds the calf there.
  EXPECT_EQ(result->key, dam);
  EXPECT_EQ(Text1(result, 1), "as Dam");
  EXPECT_EQ(Text1(result, 2), Date(u"a20230601"));
  EXPECT_EQ(Text1(result, 3), "Delivered");
  EXPECT_EQ(Text1(Details1Row(kRowIdLink), 1), "Ear Tag");
  EXPECT_EQ(Text1(Details1Row(kRowIdLink), 3), "UK 123");
  EXPECT_EQ(Text1(Details1Row(kRowNameLink), 1), "Herd Book");
  EXPECT_EQ(Text1(Details1Row(kRowNameLink), 3), "Daisy of Acre");
  EXPECT_EQ(Text1(Details1Row(kRowCharacteristic), 3), "Glossy coat");

  // The sire sees the breeding as sire, its dates as one range.
  ASSERT_EQ(FillDetails1(sire), 1);
  const ListNode* asSire = Details1Row(kRowBreeding);
  ASSERT_NE(asSire, nullptr);
  EXPECT_EQ(Text1(asSire, 1), "as Sire");
  // A stored range is "e" followed by the digits of both dates: a20230105 and a20230107 become
  // e2023010520230107.
  EXPECT_EQ(Text1(asSire, 2), Date(u"e2023010520230107"));
  EXPECT_EQ(Text1(asSire, 3), "Bred");
}

TEST_F(DetailsTest, AnimalBornOfAResultShowsItAsOffspringWhileAMissingResultShowsNothing) {
  const RecordId dam = AddAnimal(u"Daisy");
  const RecordId breeding = AddBreeding(AddAnimal(u"Duke"), u"a20230105");
  // The result is merely of type 1 but has a delivery date. The calf's row must show that delivery
  // regardless of the type.
  const RecordId result = AddResult(breeding, dam, 1, u"", u"a20231010");
  const RecordId calf = AddAnimal({.name = u"Calf", .breedingResult = result});
  // Refers to a result number that does not exist, which must neither add a row nor make the fill
  // fail.
  const RecordId orphan = AddAnimal({.name = u"Orphan", .breedingResult = result + 100});

  ASSERT_EQ(FillDetails1(calf), 1);
  const ListNode* born = Details1Row(kRowBreedingResult);
  ASSERT_NE(born, nullptr);
  EXPECT_EQ(born->key, calf);
  EXPECT_EQ(Text1(born, 1), "as Offspring");
  // Whatever the result's type, the offspring sees its delivery.
  EXPECT_EQ(Text1(born, 2), Date(u"a20231010"));
  EXPECT_EQ(Text1(born, 3), "Delivered");

  ASSERT_EQ(FillDetails1(orphan), 1);
  // The animal and its pedigree, and no third row for the missing result.
  EXPECT_EQ(details1_.records()->count(), 2);
}

// A confirmed result has no delivery yet, so the row shows the best date it can get: the due date
// if the species has a gestation, else the conception date, else the breeding date. The three dams
// each end at a different step.
TEST_F(DetailsTest, ConfirmedResultShowsDueDateOrConceptionOrBreedingDate) {
  const RecordId sire = AddAnimal(u"Duke");
  // The average sits in the middle three digits of the packed gestation, so 283 days are stored as
  // 283000.
  const RecordId bred = AddSpecies(u"Cattle", 283 * 1000);
  const RecordId barren = AddSpecies(u"Other");
  const RecordId cow = AddAnimal({.name = u"Cow", .species = bred, .gender = 2});
  const RecordId ewe = AddAnimal({.name = u"Ewe", .species = barren, .gender = 2});
  const RecordId nanny = AddAnimal({.name = u"Nanny", .species = barren, .gender = 2});
  const RecordId breeding = AddBreeding(sire, u"a20230105");
  AddResult(breeding, cow, 1);
  // This dam's species has no gestation, so no due date can be worked out and the conception date
  // is used.
  AddResult(breeding, ewe, 1, u"a20230110");
  AddResult(breeding, nanny, 1);

  struct Case {
    RecordId dam;
    const char16_t* date;
    const char* details;
  };
  // 2023-01-05 + 283 days = 2023-10-15.
  for (const Case& c : {Case{cow, u"a20231015", "Due Date"}, Case{ewe, u"a20230110", "Conception"},
                        Case{nanny, u"a20230105", "Bred"}}) {
    ASSERT_EQ(FillDetails1(c.dam), 1);
    const ListNode* row = Details1Row(kRowBreedingResult);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Text1(row, 2), Date(c.date)) << c.details;
    EXPECT_EQ(Text1(row, 3), c.details);
  }
}

// The same three milkings are listed under each grouping option, and the count in each group shows
// where the option splits them.
TEST_F(DetailsTest, MilkingRecordsGroupByThePeriodOfTheOption) {
  const RecordId cow = AddAnimal(u"Cow");
  AddMilking(cow, u"a20100120", MakeQuantity(64, kUnitQuarts));
  AddMilking(cow, u"a20100201", MakeQuantity(32, kUnitQuarts));
  // Added last although it is the earliest, so the first date of a group has to be found by
  // comparing dates and not by taking the first record read.
  AddMilking(cow, u"a20100105", MakeQuantity(32, kUnitQuarts));

  struct Case {
    uint32_t grouping;
    std::vector<int32_t> counts;  // in list order: the newest group first
  };
  // Option 3 separates the months: one milking in February comes first, then two in January. The
  // other options keep all three together.
  for (const Case& c : {Case{0, {3}}, Case{3, {1, 2}}, Case{2, {3}}, Case{1, {3}}}) {
    SetMilkGrouping(c.grouping);
    ASSERT_EQ(FillDetails1(cow), 1);
    std::vector<int32_t> counts;
    // Details1Row gives a null pointer once there is no further row of the kind, and that ends the
    // loop.
    for (int i = 0; const ListNode* row = Details1Row(kRowMilking, i); ++i)
      counts.push_back(row->recordAs<MilkingBlock>()->group.count);
    EXPECT_EQ(counts, c.counts) << "grouping " << c.grouping;
  }

  SetMilkGrouping(0);
  ASSERT_EQ(FillDetails1(cow), 1);
  const ListNode* all = Details1Row(kRowMilking);
  const MilkingBlock& block = *all->recordAs<MilkingBlock>();
  EXPECT_EQ(QString::fromUtf16(block.group.firstDate), "a20100105");
  EXPECT_EQ(QString::fromUtf16(block.group.lastDate), "a20100201");
  // Besides the group's summary, the block holds one milking of its own, here the one with the
  // earliest date.
  EXPECT_EQ(QString::fromUtf16(block.milking.DATE), "a20100105");
  EXPECT_EQ(all->key, cow);
  EXPECT_EQ(Text1(all, 2), Date(u"a20100105") + " to " + Date(u"a20100201"));
}

// A group keeps a count for each unit to choose how to show the sum, and a total in ounces so that
// different units can be added.
TEST_F(DetailsTest, MilkingGroupCountsUnitsAndTotalsOunces) {
  const RecordId cow = AddAnimal(u"Cow");
  const uint32_t quarts = MakeQuantity(320, kUnitQuarts);   // 10 quarts
  const uint32_t gallons = MakeQuantity(256, kUnitGallons);  // 2 gallons
  AddMilking(cow, u"a20100105", quarts);
  AddMilking(cow, u"a20100105", gallons);
  ASSERT_EQ(FillDetails1(cow), 1);
  const ListNode* row = Details1Row(kRowMilking);
  const MilkingGroup& group = row->recordAs<MilkingBlock>()->group;
  // The array is indexed by unit number; one record each in quarts and gallons raises two of the
  // five counters.
  EXPECT_EQ(std::vector<int64_t>(group.unitCounts, group.unitCounts + 5), (std::vector<int64_t>{0, 0, 1, 1, 0}));
  // Each quantity is converted separately and then added, as the group does it record by record,
  // so the expected total includes the same rounding.
  const auto ounces = [](uint32_t q) { return QuantityAmount(ConvertQuantity(q, kUnitPoundsOunces)); };
  EXPECT_EQ(group.total, int32_t(ounces(quarts) + ounces(gallons)));
  // One day only: a single date.
  EXPECT_EQ(Text1(row, 2), Date(u"a20100105"));
  // A tie between gallons and quarts goes to gallons.
  EXPECT_EQ(MilkingGroupDisplayUnit(group), kUnitGallons);
  // Leaves the amount in front open and checks the number of records that ends the text.
  EXPECT_TRUE(Text1(row, 3).endsWith(", 2 Record(s)")) << Text1(row, 3).toStdString();
}

// The unit with the highest count wins. Ties do not simply follow the unit number: 2 beats 3, but
// 3 beats 1, and a group without counts falls back to pounds and ounces.
TEST_F(DetailsTest, MilkingSummaryUsesTheUnitMostRecordsUse) {
  struct Case {
    std::vector<int64_t> counts;  // units 0 to 4
    int unit;
  };
  for (const Case& c : {Case{{0, 0, 3, 3, 0}, kUnitGallons}, Case{{2, 0, 0, 0, 2}, kUnitPoundsOunces},
                        Case{{0, 1, 0, 0, 2}, kUnitLiters}, Case{{0, 2, 0, 2, 0}, kUnitQuarts},
                        Case{{0, 0, 0, 0, 0}, kUnitPoundsOunces},
                        // More records than a 16-bit counter holds: 100,000 read as 34,464.
                        Case{{0, 0, 40000, 0, 100000}, kUnitLiters}}) {
    MilkingGroup group{};
    for (int i = 0; i < 5; ++i) group.unitCounts[i] = c.counts[i];
    EXPECT_EQ(MilkingGroupDisplayUnit(group), c.unit);
  }
  // Counted record by record.
  MilkingGroup mixed{};
  // The cases above set the counters directly; here AddToMilkingGroup must count just as far
  // without wrapping.
  for (int i = 0; i < 100000; ++i) AddToMilkingGroup(mixed, MakeQuantity(1000, kUnitLiters));
  for (int i = 0; i < 40000; ++i) AddToMilkingGroup(mixed, MakeQuantity(128, kUnitGallons));
  EXPECT_EQ(mixed.unitCounts[kUnitLiters], 100000);
  EXPECT_EQ(MilkingGroupDisplayUnit(mixed), kUnitLiters);
  MilkingGroup group{};
  group.unitCounts[kUnitGallons] = 1;
  // No entered amounts are stored in this group, just a count and a total, so the text has to come
  // from converting the ounces: 1376 / 137.6 = 10 gallons.
  group.total = 1376;  // 10 gallons of milk, in ounces
  EXPECT_EQ(MilkingGroupQuantityText(group), "10 gal");
}

// Besides the ounces, a group must keep what was entered in each unit. Rounding 14 kg to 494
// ounces and converting back would give about 14.005 kg.
TEST_F(DetailsTest, MilkingSummaryShowsRecordsOfTheShownUnitAsEntered) {
  // Whole ounces are up to half an ounce off per record: 14 kg is 493.8 ounces.
  const auto shown = [](uint32_t quantity) {
    char16_t text[128] = {};
    FormatQuantity(quantity, text, 128, 0);
    return QString::fromUtf16(text);
  };
  struct Case {
    std::vector<uint32_t> records;
    uint32_t expected;
  };
  // In the second case 10500 + 2250 = 12750 is added in liters without passing through ounces. In
  // the third, kilograms win with two records of three, so the 3000 entered is kept and the third
  // record's converted amount is added.
  for (const Case& c : {Case{{MakeQuantity(14000, kUnitKilograms)}, MakeQuantity(14000, kUnitKilograms)},
                        Case{{MakeQuantity(10500, kUnitLiters), MakeQuantity(2250, kUnitLiters)},
                             MakeQuantity(12750, kUnitLiters)},
                        // The odd record out is converted; the others count as entered.
                        Case{{MakeQuantity(1000, kUnitKilograms), MakeQuantity(2000, kUnitKilograms),
                              MakeQuantity(1600, kUnitPoundsOunces)},
                             MakeQuantity(3000 + QuantityAmount(ConvertQuantity(MakeQuantity(1600, kUnitPoundsOunces),
                                                                                kUnitKilograms)),
                                          kUnitKilograms)}}) {
    MilkingGroup group{};
    for (uint32_t quantity : c.records) AddToMilkingGroup(group, quantity);
    EXPECT_EQ(MilkingGroupQuantityText(group), shown(c.expected)) << c.records.size();
  }
}

// A lifetime of records is totalled whole: 3,000 milkings of 15 l pass the 42,949.67 l a
// packed quantity holds, 100,000 records pass a 16-bit counter, and 33,000 egg counts
// of 65,535 pass 2^31 eggs.
TEST_F(DetailsTest, ALifetimeOfRecordsIsCountedAndTotalledWhole) {
  struct Case {
    const char* what;
    // The number of records in total, counting the one stored through the helper.
    int copies;
    uint32_t quantity;  // a milking's, or 0 for egg counts of 65,535
    const char* details;
  };
  // The sums behind the texts: 3000 x 15 = 45000 l, and 19200 / 128 = 150 gal, times 3000 = 450000
  // gal. For the eggs, 33000 x 65535 = 2162655000, which is more than 2147483648.
  const Case cases[] = {
      {"3,000 milkings of 15 l", 3000, MakeQuantity(15000, kUnitLiters), "45000 l, 3000 Record(s)"},
      {"100,000 milkings of 15 l", 100000, MakeQuantity(15000, kUnitLiters), "1500000 l, 100000 Record(s)"},
      {"3,000 milkings of 150 gal", 3000, MakeQuantity(19200, kUnitGallons), "450000 gal, 3000 Record(s)"},
      {"33,000 egg counts", 33000, 0, "2162655000 Egg(s), 33000 Record(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new animal for each case keeps the records of one case out of the totals of the next.
    const RecordId animal = AddAnimal(u"Cow");
    // One record goes in normally and is then duplicated in its table, hence one copy fewer than
    // the total.
    if (c.quantity != 0)
      CopyRow("dbMilking", "AFID_MLK", AddMilking(animal, u"a20100105", c.quantity), c.copies - 1);
    else
      CopyRow("dbEggs", "AFID_EGG", AddEgg(animal, u"a20100105", int16_t(-1)), c.copies - 1);
    ASSERT_EQ(FillDetails1(animal), 1);
    const ListNode* row = Details1Row(c.quantity != 0 ? kRowMilking : kRowEggs);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Text1(row, 3), c.details);
    if (c.quantity != 0) {
      // The unit's own counter must reach the full number too, since it decides which unit is
      // shown.
      EXPECT_EQ(row->recordAs<MilkingBlock>()->group.unitCounts[QuantityUnitOf(c.quantity)], c.copies);
    }
  }
}

// Units 7 and 42 are outside the five known ones, so their amounts cannot be converted. The
// records still count towards the 3, while the total is the 2 l of the first one, and the text
// says which units were left out.
TEST_F(DetailsTest, AMilkingInAnUnknownUnitIsLeftOutOfTheTotalAndNamed) {
  const RecordId cow = AddAnimal(u"Cow");
  AddMilking(cow, u"a20100105", MakeQuantity(2000, kUnitLiters));
  AddMilking(cow, u"a20100106", MakeQuantity(500, 7));
  AddMilking(cow, u"a20100107", MakeQuantity(300, 42));
  ASSERT_EQ(FillDetails1(cow), 1);
  EXPECT_EQ(Text1(Details1Row(kRowMilking), 3), "2 l, 3 Record(s), 2 not in the total (unknown unit 7, 42)");
}

TEST_F(DetailsTest, EggGroupAddsQuantitiesAsUnsignedNumbers) {
  const RecordId hen = AddAnimal(u"Hen");
  AddEgg(hen, u"a20100105", 12);
  AddEgg(hen, u"a20100106", 6);
  // Belongs to another animal on the same day and must not be added: 12 + 6 = 18.
  AddEgg(AddAnimal(u"Other"), u"a20100106", 5);
  ASSERT_EQ(FillDetails1(hen), 1);
  const ListNode* row = Details1Row(kRowEggs);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text1(row, 3), "18 Egg(s), 2 Record(s)");
  EXPECT_EQ(Text1(row, 0), "EG");

  // A count stored as a negative 16-bit number is a large unsigned one.
  const RecordId layer = AddAnimal(u"Layer");
  AddEgg(layer, u"a20100105", int16_t(-1));
  AddEgg(layer, u"a20100106", 1);
  ASSERT_EQ(FillDetails1(layer), 1);
  // The stored -1 counts as 65535, and one more egg makes 65536. Added as signed numbers the two
  // would cancel to 0.
  EXPECT_EQ(Details1Row(kRowEggs)->recordAs<EggBlock>()->group.totalEggs, 65536);
}

// FillDetails1 takes the record to select again and its kind. Both are needed, because ids of
// different tables can be equal.
TEST_F(DetailsTest, TheRowSelectedBeforeARefillIsSelectedAgain) {
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId type = AddEventType(u"Check", 1);
  const RecordId link = LinkEvent(AddEvent(type, u"a20230410"), cow);
  // The newer event is listed above the first, so finding `link` selected means it was looked for
  // and not just taken from the top.
  LinkEvent(AddEvent(type, u"a20230411"), cow);
  AddMilking(cow, u"a20100105", MakeQuantity(32, kUnitQuarts));
  const RecordId later = AddMilking(cow, u"a20100106", MakeQuantity(32, kUnitQuarts));

  ASSERT_EQ(FillDetails1(cow, link, kRowEventLink), 1);
  const ListNode* selected = DetailNodeAt(&details1_, GetSelectedListItem(&details1_));
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->kind, kRowEventLink);
  EXPECT_EQ(selected->recordKey(), link);

  // A group is selected by any of its records.
  ASSERT_EQ(FillDetails1(cow, later, kRowMilking), 1);
  selected = DetailNodeAt(&details1_, GetSelectedListItem(&details1_));
  EXPECT_EQ(selected->kind, kRowMilking);

  // Gone: row 0.
  ASSERT_EQ(FillDetails1(cow, later + 50, kRowMilking), 1);
  EXPECT_EQ(GetSelectedListItem(&details1_), 0);
}

TEST_F(DetailsTest, TheCompareCallbackOrdersTheRows) {
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId type = AddEventType(u"Check", 1);
  LinkEvent(AddEvent(type, u"a20230410"), cow);
  // Animal first, then pedigree, then the rest: by kind, ascending.
  const auto byKind = [](const void* a, const void* b) {
    return static_cast<const ListNode*>(a)->kind - static_cast<const ListNode*>(b)->kind;
  };
  ASSERT_EQ(FillDetails1List(context_, &details1_, byKind, 3, cow, 0, 0), 1);
  std::vector<int> kinds;
  for (int row = 0; row < details1_.records()->count(); ++row) kinds.push_back(DetailNodeAt(&details1_, row)->kind);
  // The event link's kind lies between the other two, so sorting by kind puts the pedigree last,
  // unlike the order without a callback.
  EXPECT_EQ(kinds, (std::vector<int>{kRowAnimal, kRowEventLink, kRowPedigree}));
}

TEST_F(DetailsTest, ADatabaseFailureKeepsTheRowsBeforeItAndAddsNothingLater) {
  const RecordId cow = AddAnimal(u"Cow");
  // This milking would get a row in a complete fill, so its absence at the end shows that the fill
  // stopped at the failure.
  AddMilking(cow, u"a20100105", MakeQuantity(32, kUnitQuarts));
  // Another connection takes the events table away.
  ASSERT_EQ(SqliteExec(TestHome() + "/Farm.db", "DROP TABLE dbEventXref"), QString());

  // The failure is reported as 0, but the animal and pedigree rows added before the events were
  // read stay in the list.
  EXPECT_EQ(FillDetails1(cow), 0);
  EXPECT_EQ(details1_.records()->count(), 2);
  EXPECT_EQ(Details1Row(kRowMilking), nullptr);
}

}  // namespace
