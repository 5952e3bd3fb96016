/*
 * Tests the reading of birth and death keys, the search for events by class, and the upkeep of
 * rows when an event link is removed. Each test stores its rows through the fixture's Add methods
 * and Link, calls the tested functions on db_, then compares their out parameters or a raw query
 * with the expected values. The chain under test runs from an animal over its links to events and
 * their types, and beside that over AFID_BRX to a breeding result with a delivery date.
 */
#include "db/events/EventRowsFixture.h"

#include "core/dates/StoredDate.h"
#include "db/animals/AnimalLists.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"

#include <unordered_map>

namespace {

// Expected where the deciding event has the date text A instead of a day. The cases keep it apart
// from kNoDateSortKey, which they expect for an animal with neither an event nor a delivery to go
// by.
constexpr int32_t kUnknownKey = 999999981;

// The cases pass 0 as `latest` for the date of a born event, and 1 for a delivery or a died event.
int32_t Key(const char16_t* date, int latest) { return StoredDateSortKey(date, latest); }

}  // namespace

// Link order alone does not settle which event counts. Of the deaths a20190101 and then a20180101
// the first linked wins, while after a20190101 a later link with A gives the unknown key. A born
// event outranks the delivery date even when the two differ.
TEST_F(EventRowsTest, BirthAndDeathKeysFollowTheLifeCycleRules) {
  const RecordId born = AddEventType(u"Born", kEventClassBorn);
  const RecordId died = AddEventType(u"Died", kEventClassDied);
  struct Case {
    const char16_t* name;
    std::vector<std::pair<RecordId, const char16_t*>> events;  // in the order of their links
    const char16_t* delivery;                                   // of the animal's breeding result, null: none
    int32_t born;
    int32_t died;
    // The result the animal was born of: its own (with `delivery`), the one of the case
    // before (twins), or a key no result has (the result was deleted by another program).
    enum { kOwn, kTwin, kGone } result = kOwn;
  };
  // The order of the rows matters: a kTwin case takes the breeding result left by the case before
  // it. The three animals of the delivery a20220405 must therefore stay together, with the kOwn
  // row first.
  const std::vector<Case> cases = {
      {u"Unknown birth", {{born, u"A"}}, nullptr, kUnknownKey, kNoDateSortKey},
      {u"Unknown, then a dated birth", {{born, u"A"}, {born, u"a20200501"}}, nullptr, Key(u"a20200501", 0),
       kNoDateSortKey},
      {u"Delivery only", {}, u"a20210302", Key(u"a20210302", 1), kNoDateSortKey},
      {u"A born event wins over the delivery", {{born, u"a20200101"}}, u"a20210302", Key(u"a20200101", 0),
       kNoDateSortKey},
      {u"Dead, then a date", {{died, u"B"}, {died, u"a20190101"}}, nullptr, kNoDateSortKey, Key(u"a20190101", 1)},
      {u"A date, then Unknown", {{died, u"a20190101"}, {died, u"A"}}, nullptr, kNoDateSortKey, kUnknownKey},
      {u"Two dates", {{died, u"a20190101"}, {died, u"a20180101"}}, nullptr, kNoDateSortKey, Key(u"a20190101", 1)},
      {u"Nothing", {}, nullptr, kNoDateSortKey, kNoDateSortKey},
      {u"One of three born of one delivery", {}, u"a20220405", Key(u"a20220405", 1), kNoDateSortKey},
      {u"Two", {}, nullptr, Key(u"a20220405", 1), kNoDateSortKey, Case::kTwin},
      {u"Three, with a born event", {{born, u"a20220406"}}, nullptr, Key(u"a20220406", 0), kNoDateSortKey, Case::kTwin},
      {u"Born of a result that is gone", {}, nullptr, kNoDateSortKey, kNoDateSortKey, Case::kGone},
  };
  std::vector<RecordId> animals;
  // Declared outside the loop so that a kTwin case, which sets nothing, still finds the key of the
  // previous case.
  RecordId result = 0;
  for (const Case& c : cases) {
    if (c.result == Case::kOwn) result = c.delivery ? AddBreedingResult(c.delivery) : 0;
    // A key without a row in the breeding results. The animal then points at nothing, and the
    // expected birth key is the same as for an animal with no result.
    if (c.result == Case::kGone) result = 999999;
    const RecordId animal = AddAnimal(c.name, result);
    // Kept at the same index as its case, which the checking loop relies on.
    animals.push_back(animal);
    for (const auto& [type, date] : c.events) Link(AddEvent(type, date), animal);
  }
  // The whole list is read once, after every animal is stored, and then held against the single
  // reads below, so the two ways of reading cannot drift apart unnoticed.
  std::unordered_map<RecordId, BirthAndDeath> all;
  ASSERT_EQ(ReadBirthAndDeathSortKeys(db_, &all), 1);
  for (size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(QString::fromUtf16(cases[n].name).toStdString());
    int32_t birth = 0;
    int32_t death = 0;
    ASSERT_EQ(GetBirthAndDeathSortKeys(db_, animals[n], &birth, &death), 1);
    EXPECT_EQ(birth, cases[n].born);
    EXPECT_EQ(death, cases[n].died);
    // An animal the list leaves out is judged as a default BirthAndDeath, so leaving it out passes
    // only where the defaults equal the expected keys.
    const BirthAndDeath listed = all.count(animals[n]) ? all[animals[n]] : BirthAndDeath{};
    EXPECT_EQ(listed.born, cases[n].born) << "the list reads the same keys";
    EXPECT_EQ(listed.died, cases[n].died);
  }
}

TEST_F(EventRowsTest, FindersAndTheBornCheck) {
  const RecordId born = AddEventType(u"Born", kEventClassBorn);
  const RecordId sold = AddEventType(u"Sold", kEventClassTermination);
  const RecordId ewe = AddAnimal(u"Ewe");
  const RecordId first = AddEvent(born, u"a20200101");
  Link(first, ewe);
  const RecordId second = AddEvent(born, u"a20210101");
  const RecordId secondLink = Link(second, ewe);
  Link(AddEvent(sold, u"a20220101"), ewe);

  EventXrefRecord link{};
  auto event = std::make_unique<EventRecord>();
  ASSERT_TRUE(FindBornEvent(db_, ewe, &link, event.get()));
  EXPECT_EQ(link.AFID_EVX, secondLink) << "of two born events, the last linked";
  EXPECT_EQ(event->AFID_EVT, second);
  // link and event still hold the born event found above, so the zeros below show that a search
  // without a match clears both and still returns true.
  ASSERT_TRUE(FindDiedEvent(db_, ewe, &link, event.get()));
  EXPECT_EQ(link.AFID_EVX, 0) << "no died type: nothing found";
  EXPECT_EQ(event->AFID_EVT, 0);

  int found = 0;
  ASSERT_TRUE(HasClassifiedEvent(db_, ewe, kEventClassBorn, &found));
  EXPECT_EQ(found, 1);
  ASSERT_TRUE(HasClassifiedEvent(db_, ewe, kEventClassTermination, &found));
  EXPECT_EQ(found, 1);
  // found is 1 from the call before, so the 0 below has to be written by this call.
  ASSERT_TRUE(HasClassifiedEvent(db_, AddAnimal(u"Lamb"), kEventClassBorn, &found));
  EXPECT_EQ(found, 0);
  const RecordId ram = AddAnimal(u"Ram");
  Link(first, ram);
  // The ram's only born event is `first`, and passing its key as the last argument leaves it out
  // of the search. Without that, an edited born event would be refused because of itself.
  ASSERT_TRUE(HasClassifiedEvent(db_, ram, kEventClassBorn, &found, first));
  EXPECT_EQ(found, 0) << "the event being edited does not count against itself";

  int isBorn = 0;
  ASSERT_TRUE(IsBornEventType(db_, born, &isBorn));
  EXPECT_EQ(isBorn, 1);
  ASSERT_TRUE(IsBornEventType(db_, sold, &isBorn));
  EXPECT_EQ(isBorn, 0);
}

TEST_F(EventRowsTest, RemovingTheLastLinkRemovesTheEventAndItsReminder) {
  const RecordId treated = AddEventType(u"Wormed", kEventClassCareGeneral, kEventShared);
  const RecordId a = AddAnimal(u"A");
  const RecordId b = AddAnimal(u"B");
  const RecordId c = AddAnimal(u"C");
  const RecordId shared = AddEvent(treated, u"a20240101", u"a20300101");
  const RecordId linkA = Link(shared, a);
  Link(shared, b);
  Link(shared, c);
  AddEventReminder(shared);
  const RecordId single = AddEvent(treated, u"a20240201", u"a20300101");
  const RecordId singleLink = Link(single, a);
  AddEventReminder(single);

  EventXrefRecord link{};
  // RemoveEventLink takes the link's record, not its key, so the stored row is read back first.
  EXPECT_TRUE(ReadRecordInto(db_, linkA, link, ReadEventXref));
  ASSERT_TRUE(RemoveEventLink(db_, link, 0));
  EXPECT_EQ(Query("SELECT AFID_ANI FROM dbEventXref WHERE AFID_EVT = " + QByteArray::number(shared) +
                  " ORDER BY AFID_ANI"),
            (std::vector<QString>{QString::number(b), QString::number(c)}))
      << "one of three links goes";
  EXPECT_EQ(Count("dbEvent"), 2);
  EXPECT_EQ(Count("dbReminder"), 2);

  // This event has a single link, so its event row and reminder go with it. The shared event keeps
  // two links, and therefore both of its rows.
  EXPECT_TRUE(ReadRecordInto(db_, singleLink, link, ReadEventXref));
  ASSERT_TRUE(RemoveEventLink(db_, link, 0));
  EXPECT_EQ(Query("SELECT AFID_EVT FROM dbEvent"), std::vector<QString>{QString::number(shared)});
  EXPECT_EQ(Query("SELECT AFID_XXX FROM dbReminder"), std::vector<QString>{QString::number(shared)});
}

TEST_F(EventRowsTest, RemovingABornLinkUnlinksTheAnimalFromItsBreedingResult) {
  const RecordId born = AddEventType(u"Born", kEventClassBorn);
  const RecordId result = AddBreedingResult(u"a20240301");
  const RecordId lamb = AddAnimal(u"Lamb", result);
  EventXrefRecord link{};
  EXPECT_TRUE(ReadRecordInto(db_, Link(AddEvent(born, u"a20240301"), lamb), link, ReadEventXref));
  // The last argument is 1 here, for a born event, where the removals in the test above pass 0.
  ASSERT_TRUE(RemoveEventLink(db_, link, 1));
  // The mask keeps just the two bits of interest, and both must be set: the expected text is
  // 0|268435584, the mask in decimal after the cleared breeding result.
  EXPECT_EQ(QueryOne("SELECT AFID_BRX, MODIFIED & 0x10000080 FROM dbAnimals"), QString("0|%1").arg(0x10000080));
  EXPECT_EQ(Count("dbEvent"), 0);
}

TEST_F(EventRowsTest, DeliveryFollowsTheBornEventOnlyWhenItDiffers) {
  const RecordId result = AddBreedingResult(u"a20240301", 0);
  // A known old time stamp makes an unwanted write visible, and MODIFIED starts at 0 so that the
  // later comparison sees only the bits set by the sync.
  Exec("UPDATE dbBreedingXref SET TIMESTAMP = '20000101000000', MODIFIED = 0");
  ASSERT_TRUE(SyncDeliveryFromBirthEvent(db_, result, u"a20240301", 0));
  EXPECT_EQ(QueryOne("SELECT TIMESTAMP FROM dbBreedingXref"), "20000101000000") << "nothing to write";
  // Both the date and the location differ now, so the row is written. The expected text is
  // a20240302|7|268435496, the last part being 0x10000028 in decimal.
  ASSERT_TRUE(SyncDeliveryFromBirthEvent(db_, result, u"a20240302", 7));
  EXPECT_EQ(QueryOne("SELECT DLVDATE, LOCATION, MODIFIED FROM dbBreedingXref"),
            QString("a20240302|7|%1").arg(0x10000028));
  EXPECT_TRUE(SyncDeliveryFromBirthEvent(db_, 0, u"a20240302", 7)) << "no breeding result";
}
