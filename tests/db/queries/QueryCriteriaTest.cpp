/*
 * Runs the event, egg and milking query readers against rows the tests insert themselves, and
 * checks which rows reach the callback. A QueryCriteria object carries the filters; the reader
 * calls back for a joined row that passes, and the test collects one field of it to compare. The
 * same criteria object serves several reads inside a test, so a filter set for an earlier read
 * still holds in the next one unless it is reset.
 */
#include "db/queries/QueryCriteria.h"

#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class QueryReads : public FarmDbTest {
 protected:
  // Bird 0 makes a flock record, which is told apart by its species alone; size 0 counts as no
  // size given, which the "No Value" read below relies on.
  RecordId AddEgg(RecordId bird, RecordId species, int16_t count, int16_t size, RecordId location = 0) {
    return Insert<EggRecord>(db_, kTableEggs, [](DbHandle d, EggRecord& r) { return WriteEgg(d, r, false); },
                             [&](EggRecord& r) {
                               r.AFID_ANI = bird;
                               r.AFID_SPE = species;
                               r.QUANTITY = count;
                               r.SIZE = size;
                               r.AFID_LOC = location;
                               CopyToField(r.DATE, u"a20240105");
                             });
  }
  RecordId AddMilking(RecordId animal, int16_t how, int32_t quantity) {
    return Insert<MilkingRecord>(db_, kTableMilking, [](DbHandle d, MilkingRecord& r) { return WriteMilking(d, r, false); },
                                 [&](MilkingRecord& r) {
                                   r.AFID_ANI = animal;
                                   r.HOW = how;
                                   r.QUANTITY = quantity;
                                   CopyToField(r.DATE, u"a20240105");
                                 });
  }
};

}  // namespace

TEST_F(QueryReads, EventsPassTheirTypeDateLocationAndComment) {
  const RecordId ewe = AddAnimal(db_, 0, u"Ewe");
  const RecordId ram = AddAnimal(db_, 0, u"Ram");
  const auto event = [&](RecordId type, const char16_t* date, RecordId location, const char16_t* comment) {
    return AddEvent(db_, [&](EventRecord& e) {
      e.AFID_ETY = type;
      CopyToField(e.DATE, date);
      e.AFID_LOC = location;
      CopyToField(e.COMMENT, comment);
    });
  };
  // One event linked to two animals has to come back twice, because the reader yields a row per
  // link and not per event.
  const RecordId shared = event(7, u"a20240105", 0, u"Blue tag");
  LinkEvent(db_, shared, ewe);
  LinkEvent(db_, shared, ram);
  LinkEvent(db_, event(8, u"a20240105", 0, u"other type"), ewe);
  LinkEvent(db_, event(7, u"a20230105", 0, u"too early"), ewe);
  // Stored with spaces at both ends but expected below without them, so this row also checks that
  // the comment comes back trimmed.
  LinkEvent(db_, event(7, u"a20240301", 5, u"  has a location  "), ram);

  QueryCriteria c;
  EventTypeRecord type{};
  type.AFID_ETY = 7;
  CopyToField(type.NAME, u"Shearing");
  c.EventTypeRecords = std::vector<EventTypeRecord>{type};
  c.DateTest.Modifier = kDateModOnOrAfter;
  CopyToField(c.DateTest.Date1, u"a20240101");
  c.DateTest.IgnoreTime = 1;
  // A multiset keeps both equal comments of the shared event and leaves the row order open.
  std::multiset<std::u16string> found;
  ASSERT_TRUE(ReadEventQueryRows(db_, c, [&](const EventXrefEventJoinRecord& row, const EventTypeRecord& t) {
              EXPECT_EQ(std::u16string(t.NAME), u"Shearing");
              found.insert(row.event.COMMENT);
            }));
  EXPECT_EQ(found, (std::multiset<std::u16string>{u"Blue tag", u"Blue tag", u"has a location"}));

  // Type and date criteria stay in force from the first read. kNoLocationKey passes events whose
  // location is 0, so the event at location 5 drops out. "Blue tag" passes on "blue" alone: one
  // matching word is enough and case is ignored.
  c.LocationKeys = std::vector<int32_t>{kNoLocationKey};
  c.TextModifier = kTextContainsAny;
  c.TextIgnoreCase = 1;
  CopyToField(c.TextWords[0], u"red");
  CopyToField(c.TextWords[1], u"blue");
  found.clear();
  ASSERT_TRUE(ReadEventQueryRows(db_, c, [&](const EventXrefEventJoinRecord& row, const EventTypeRecord&) {
    found.insert(row.event.COMMENT);
  }));
  EXPECT_EQ(found, (std::multiset<std::u16string>{u"Blue tag", u"Blue tag"}));
}

TEST_F(QueryReads, EggsByFlockAndByBirdAreApart) {
  const RecordId hen = AddAnimal(db_, 3, u"Hen");
  AddEgg(hen, 3, 4, 2);
  AddEgg(0, 3, 10, 0);
  AddEgg(0, 4, 12, 5);
  AddEgg(999, 3, 1, 1);  // a bird that no longer exists

  QueryCriteria c;
  std::vector<int> counts;
  const auto take = [&](const EggAnimalJoinRecord& row) { counts.push_back(row.egg.QUANTITY); };
  // With true the reader yields eggs of single birds, here the hen's 4. Flock rows have no bird,
  // and bird 999 finds no animal to join.
  ASSERT_TRUE(ReadEggQueryRows(db_, c, true, take));
  EXPECT_EQ(counts, std::vector<int>{4});

  counts.clear();
  // With false it yields flock records. Species 3 leaves the 10: the 12 belongs to species 4, and
  // the other species 3 rows name a bird.
  c.SpeciesKeys = std::vector<int32_t>{3};
  ASSERT_TRUE(ReadEggQueryRows(db_, c, false, take));
  EXPECT_EQ(counts, std::vector<int>{10});

  // Only "No Value": the flock records without a size.
  counts.clear();
  // An unset list is no criterion, so both flock rows are open again; the 12 then fails because it
  // has size 5.
  c.SpeciesKeys.reset();
  c.EggSizeNoValue = 1;
  ASSERT_TRUE(ReadEggQueryRows(db_, c, false, take));
  EXPECT_EQ(counts, std::vector<int>{10});

  // A given but empty list passes nothing.
  counts.clear();
  c.EggSizeNoValue = 0;
  c.SpeciesKeys = std::vector<int32_t>{};
  ASSERT_TRUE(ReadEggQueryRows(db_, c, false, take));
  EXPECT_TRUE(counts.empty());
}

TEST_F(QueryReads, MilkingsPassAnimalAndHow) {
  const RecordId cow = AddAnimal(db_, 1, u"Daisy");
  const RecordId other = AddAnimal(db_, 1, u"Bella");
  AddMilking(cow, kMilkingHowHand, 12802);
  AddMilking(cow, 7, 12802);  // an unknown method never passes a How criterion
  AddMilking(other, kMilkingHowMachine, 12802);

  QueryCriteria c;
  c.AnimalKeys = std::vector<int32_t>{cow};
  // Daisy has two milkings but is expected once, since the value 7 matches none of these flags.
  // Bella's row would pass on How and is kept out by AnimalKeys.
  c.HowOn = c.HowHand = c.HowMachine = c.HowUnspecified = 1;
  std::vector<std::u16string> names;
  ASSERT_TRUE(ReadMilkingQueryRows(db_, c, [&](const MilkingAnimalJoinRecord& row) { names.push_back(row.animal.NAME); }));
  EXPECT_EQ(names, std::vector<std::u16string>{u"Daisy"});
}
