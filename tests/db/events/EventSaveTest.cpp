/*
 * Tests the saving of an event together with its links, from the checks made beforehand to the
 * rows left afterwards. CheckEventAnimals and AsksInexactNextPlanned are tried on their own, while
 * SaveEvent gets a request, the event as stored and the event as edited. An empty stored record
 * means a new event. The results are read back by query, so the tests judge what reached the
 * tables and not just what SaveEvent returned. The last test makes single steps fail and expects
 * every row it looks at to be unchanged.
 */
#include "EventRowsFixture.h"

#include "core/texts/Texts.h"
#include "db/events/EventSave.h"
#include "db/events/EventTypes.h"
#include "db/rows/RowAccess.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class EventSaveTest : public EventRowsTest {
 protected:
  // A failed read marks the test as failed but does not stop it, and the caller goes on with
  // whatever the record holds.
  EventTypeRecord Type(RecordId key) {
    EventTypeRecord type{};
    EXPECT_TRUE(ReadRecordInto(db_, key, type, ReadEventType));
    return type;
  }
  std::unique_ptr<EventRecord> StoredEvent(RecordId key) {
    auto event = std::make_unique<EventRecord>();
    EXPECT_TRUE(ReadRecordInto(db_, key, *event, ReadEvent));
    return event;
  }
  // "animal" of each link of the event, in key order.
  QStringList LinkedAnimals(RecordId event) const {
    return Stored(
        QStringLiteral("SELECT AFID_ANI FROM dbEventXref WHERE AFID_EVT = %1 ORDER BY AFID_EVX").arg(event).toUtf8().constData());
  }
  // The key comes back as text, so an animal without a breeding result gives "0".
  QString BreedingResultOf(RecordId animal) const {
    return QueryOne(QStringLiteral("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = %1").arg(animal).toUtf8().constData());
  }
};

struct AnimalsCase {
  const char* name;
  int16_t classification;
  int32_t flags;
  int animals;                // how many of the test's animals the event gets (0 to 2)
  bool editsTheStoredEvent;   // the event is the one the first animal already has
  // Empty means the animals are accepted. A 0 is still a refusal, one that the born and died cases
  // expect in place of kEventFieldAnimals.
  std::optional<int32_t> field;
  // Compared only when a refusal is expected, so accepted cases leave it empty.
  TextId message{0, u""};     // the refusal's text
};

TEST_F(EventSaveTest, TheAnimalsRulesAnswerTheFieldAndTheMessage) {
  const AnimalsCase cases[] = {
      {"no animal", kEventClassGeneral, 0, 0, false, kEventFieldAnimals, kTextAtLeastOneAnimalMustBe},
      {"two animals, not shared", kEventClassGeneral, 0, 2, false, kEventFieldAnimals, kTextThisItemIsANonShared},
      {"two animals, shared", kEventClassGeneral, kEventShared, 2, false, std::nullopt, {}},
      {"a second born event", kEventClassBorn, 0, 1, false, 0, kTextAnimalAlreadyHasABornEvent},
      {"a second died event", kEventClassDied, 0, 1, false, 0, kTextAnimalAlreadyHasADiedEvent},
      {"the born event itself, edited", kEventClassBorn, 0, 1, true, std::nullopt, {}},
  };
  const RecordId bella = AddAnimal(u"Bella");
  const RecordId daisy = AddAnimal(u"Daisy");
  // Bella gets both a born and a died event, so one animal serves both refusals of a second event.
  for (const int16_t classification : {kEventClassBorn, kEventClassDied}) {
    const RecordId type = AddEventType(classification == kEventClassBorn ? u"Born" : u"Died", classification);
    Link(AddEvent(type, u"a20240101"), bella);
  }
  // Born comes first in the loop above, so the lowest event key is that of the born event.
  // Changing the order of the classes would make this the died event.
  const RecordId bornEvent = QueryOne("SELECT MIN(AFID_EVT) FROM dbEvent").toInt();
  for (const AnimalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built in memory and never stored; its class and flags are what the cases vary.
    EventTypeRecord type{};
    type.AFID_ETY = 50;
    type.TYPE = c.classification;
    type.FLAGS = c.flags;
    std::vector<RecordId> animals(c.animals == 2 ? std::vector<RecordId>{bella, daisy}
                                  : c.animals == 1 ? std::vector<RecordId>{bella}
                                                   : std::vector<RecordId>{});
    // A key of 0 stands for an event not stored yet. With the born event's own key, Bella's
    // existing born event no longer counts against the save.
    const EventAnimalsCheck check = CheckEventAnimals(db_, type, c.editsTheStoredEvent ? bornEvent : 0, animals);
    // A refusal by the rules is an answer, not a failure, so failed stays false in the refused
    // cases too.
    EXPECT_FALSE(check.result.failed);
    // Stops the test on a mismatch, before an empty refusal could be read below.
    ASSERT_EQ(check.refused.has_value(), c.field.has_value());
    if (!c.field) continue;
    EXPECT_EQ(check.refused->field, *c.field);
    EXPECT_EQ(check.refused->message, Text(c.message));
  }
}

TEST_F(EventSaveTest, AnInexactNextPlannedDateIsAskedAboutOnlyWhenItsReminderIsWritten) {
  EventTypeRecord keeps{};
  keeps.FLAGS = kEventNextPlanned;
  const EventTypeRecord keepsNone{};
  EventRecord none{};
  EventRecord inexact{};
  CopyToField(inexact.NEXTPLANNED, u"in spring");
  // Same text as inexact; only the mark differs, so the mark alone must silence the question.
  EventRecord exact = inexact;
  exact.nextPlannedExact = 1;
  // The key makes this an event that is already stored, unlike none and inexact, whose key is 0.
  EventRecord stored = inexact;
  stored.AFID_EVT = 9;
  EventRecord changed = stored;
  CopyToField(changed.NEXTPLANNED, u"in summer");

  // For a new event the question needs a type with kEventNextPlanned, a text, and no exact mark;
  // the next three checks each take one of these away.
  EXPECT_TRUE(AsksInexactNextPlanned(keeps, none, inexact));
  EXPECT_FALSE(AsksInexactNextPlanned(keepsNone, none, inexact));
  EXPECT_FALSE(AsksInexactNextPlanned(keeps, none, exact));
  EXPECT_FALSE(AsksInexactNextPlanned(keeps, none, none));
  // An inexact date that was already stored and has not changed is not asked about again. Once the
  // text changes from "in spring" to "in summer", it is, even if the type lacks the flag.
  EXPECT_FALSE(AsksInexactNextPlanned(keeps, stored, stored));
  EXPECT_TRUE(AsksInexactNextPlanned(keepsNone, stored, changed));
}

TEST_F(EventSaveTest, ANewSharedEventIsWrittenWithALinkPerAnimal) {
  const RecordId bella = AddAnimal(u"Bella");
  const RecordId daisy = AddAnimal(u"Daisy");
  EventSaveRequest request;
  request.eventType = Type(AddEventType(u"Worming", kEventClassGeneral, kEventShared));
  // Chooses whose link comes back in editorLink. Daisy is second in the list, so returning simply
  // the first link would fail the test.
  request.editorAnimal = daisy;
  request.clipboardEntry = 4;
  request.animals = {bella, daisy};
  int hangingRows = 0;
  // Succeeds on the first call only, so a save that called it twice would fail.
  request.writeHangingRows = [&] { return ++hangingRows == 1; };
  const EventRecord none{};
  auto event = std::make_unique<EventRecord>();
  event->AFID_ETY = request.eventType.AFID_ETY;
  CopyToField(event->DATE, u"a20240301");

  const EventSave saved = SaveEvent(db_, request, none, *event);
  ASSERT_TRUE(saved) << QString::fromStdU16String(saved.result.message).toStdString();
  EXPECT_EQ(hangingRows, 1);
  // SaveEvent writes the new key into the caller's event, and the queries below depend on it.
  ASSERT_NE(event->AFID_EVT, 0);
  EXPECT_EQ(QueryOne(QStringLiteral("SELECT DATE FROM dbEvent WHERE AFID_EVT = %1").arg(event->AFID_EVT).toUtf8().constData()),
            "a20240301");
  EXPECT_EQ(LinkedAnimals(event->AFID_EVT), QStringList({QString::number(bella), QString::number(daisy)}));
  EXPECT_EQ(saved.editorLink.AFID_ANI, daisy);
  EXPECT_EQ(saved.editorLink.AFID_CLP, 4);
  EXPECT_EQ(Count("dbEventXref WHERE AFID_CLP = 4"), 2);
}

TEST_F(EventSaveTest, AnEditedBornEventMovesItsBreedingResultToTheAnimalsNowListed) {
  const RecordId result = AddBreedingResult(u"a20240101");
  const RecordId bella = AddAnimal(u"Bella", result);
  const RecordId daisy = AddAnimal(u"Daisy");
  const RecordId type = AddEventType(u"Born", kEventClassBorn, kEventShared);
  const RecordId key = AddEvent(type, u"a20240101");
  Link(key, bella);
  EventSaveRequest request;
  request.eventType = Type(type);
  request.born = 1;
  request.animals = {daisy};
  const auto stored = StoredEvent(key);
  // Edited as a copy, because SaveEvent needs the stored state beside the new one to see what
  // changed.
  auto event = std::make_unique<EventRecord>(*stored);
  CopyToField(event->DATE, u"a20240105");

  // Bella loses her link and her breeding result, and the result's delivery date moves from
  // a20240101 to a20240105 with the event.
  const EventSave saved = SaveEvent(db_, request, *stored, *event);
  ASSERT_TRUE(saved) << QString::fromStdU16String(saved.result.message).toStdString();
  EXPECT_EQ(LinkedAnimals(key), QStringList({QString::number(daisy)}));
  EXPECT_EQ(BreedingResultOf(bella), "0");
  // The request names no editor animal, so there is no link to hand back.
  EXPECT_EQ(saved.editorLink.AFID_EVX, 0);
  EXPECT_EQ(QueryOne(QStringLiteral("SELECT DLVDATE FROM dbBreedingXref WHERE AFID_BRX = %1").arg(result).toUtf8().constData()),
            "a20240105");
}

TEST_F(EventSaveTest, AFailedStepLeavesTheFarmAsItWasAndSaysWhere) {
  const RecordId bella = AddAnimal(u"Bella");
  const RecordId type = AddEventType(u"Worming", kEventClassGeneral);
  const RecordId key = AddEvent(type, u"a20240101");
  Link(key, bella);
  const RecordId daisy = AddAnimal(u"Daisy");
  const auto stored = StoredEvent(key);
  const int events = Count("dbEvent");
  const int links = Count("dbEventXref");
  struct Case {
    const char* name;
    const char* trigger;  // empty: the hanging rows refuse
    EventSave::Stage stage;
    bool hasMessage;
  };
  // Each trigger refuses one kind of write, so the save fails at a known stage. Its text 'refused'
  // has to turn up in the message, whereas hanging rows that merely return false bring no such
  // text.
  const Case cases[] = {
      {"the event row", "CREATE TRIGGER refuse BEFORE UPDATE ON dbEvent BEGIN SELECT RAISE(ABORT, 'refused'); END",
       EventSave::kEvent, true},
      {"the hanging rows", "", EventSave::kHangingRows, false},
      {"a new link", "CREATE TRIGGER refuse BEFORE INSERT ON dbEventXref BEGIN SELECT RAISE(ABORT, 'refused'); END",
       EventSave::kLinks, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.trigger) Exec(c.trigger);
    EventSaveRequest request;
    request.eventType = Type(type);
    // Swapping Bella for Daisy makes the save insert a new link, which the third case's trigger
    // refuses.
    request.animals = {daisy};
    // Refuses only in the case without a trigger, so that each case has a single cause of failure.
    request.writeHangingRows = [&] { return *c.trigger != 0; };
    auto event = std::make_unique<EventRecord>(*stored);
    CopyToField(event->DATE, u"a20240202");

    const EventSave saved = SaveEvent(db_, request, *stored, *event);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.failedAt, c.stage);
    EXPECT_TRUE(saved.result.failed);
    EXPECT_EQ(saved.result.message.find(u"refused") != std::u16string::npos, c.hasMessage)
        << QString::fromStdU16String(saved.result.message).toStdString();
    // The counts alone would miss a link swapped for another or a changed date, so Bella's link
    // and the old date a20240101 are checked as well.
    EXPECT_EQ(Count("dbEvent"), events);
    EXPECT_EQ(Count("dbEventXref"), links);
    EXPECT_EQ(LinkedAnimals(key), QStringList({QString::number(bella)}));
    EXPECT_EQ(QueryOne(QStringLiteral("SELECT DATE FROM dbEvent WHERE AFID_EVT = %1").arg(key).toUtf8().constData()), "a20240101");
    // The trigger would otherwise refuse writes in later cases too, and its name could not be used
    // again.
    if (*c.trigger) Exec("DROP TRIGGER refuse");
  }
}

}  // namespace
