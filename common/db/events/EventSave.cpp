/*
 * Saves an event with what hangs on it: its reminder, the caller's own rows, its links to animals
 * and, for a born event, the delivery data of the breeding result. EventChangeMask compares the
 * stored with the edited event, and its bits decide which columns are written and which follow-up
 * steps run. The check of the animals and the question about an inexact next date write nothing
 * and can run before a save. In a full save the event row comes before the links because they need
 * its key, the commit comes last, and a failure tells its stage.
 */
#include "db/events/EventSave.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventTypes.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kEventSaveModule[] = u"ACFMEvent";
// These bits must stay equal to the ones EventChangeMask sets for DATE, AFID_LOC and NEXTPLANNED,
// or the follow-up steps would react to the wrong column.
constexpr int32_t kEventDateChanged = 0x2;
constexpr int32_t kEventLocationChanged = 0x8;
constexpr int32_t kEventNextPlannedChanged = 0x20000;
constexpr int32_t kAnimalBreedingResultChanged = 0x80;

struct AnimalsInput {
  const EventTypeRecord& eventType;
  const std::vector<RecordId>& animals;
};

// Each test returns true to refuse. One animal passes whatever the flags; two animals pass only
// when the type carries kEventShared.
const FieldRule<AnimalsInput> kEventAnimalRules[] = {
    {[](const AnimalsInput& in) { return in.animals.empty(); },
     {kEventFieldAnimals, kTextErrorMissingInformation, kTextAtLeastOneAnimalMustBe}},
    {[](const AnimalsInput& in) { return in.animals.size() > 1 && (in.eventType.FLAGS & kEventShared) == 0; },
     {kEventFieldAnimals, kTextSharedEvent, kTextThisItemIsANonShared}},
};

EventSave FailedAt(EventSave::Stage stage, DbResult result) {
  EventSave save;
  save.failedAt = stage;
  save.result = std::move(result);
  return save;
}

// A born event's animal points at its breeding result; an animal taken off the event
// drops it, one newly linked is written again so its time stamp tells the change.
DbResult RestampAnimal(DbHandle database, AnimalRecord& animal) {
  // Marks only AFID_BRX and the time stamp, whatever else the record holds. A caller that wants
  // the breeding result dropped sets AFID_BRX to 0 beforehand.
  animal.MODIFIED = kAnimalBreedingResultChanged | kChangedTimestamp;
  GetNowTimestamp(animal.TIMESTAMP);
  if (!WriteAnimal(database, animal, false)) return DbFailure(database, kEventSaveModule, __LINE__);
  return DbSuccess();
}

// Links the event to exactly the request's animals: a stored link of an animal no longer
// listed goes, a listed animal without one gets one.
DbResult ReconcileLinks(DbHandle database, const EventSaveRequest& request, RecordId storedKey, RecordId eventKey,
                        RecordId* breedingResult, EventXrefRecord* editorLink) {
  // A copy, because each animal whose link is found is set to 0 in it; what is left non-zero needs
  // a new link. With animals 3 and 4 requested and links stored for 3 and 8, 3 is set to 0 and
  // keeps its link, the link of 8 is deleted and 4 gets a new one.
  std::vector<RecordId> animals = request.animals;
  std::vector<EventXrefRecord> stored;
  // A new event has no links to read. Stored links are collected before the loops below change the
  // table, so no row is deleted while the query still walks it.
  if (storedKey != 0) {
    ColumnBinding bindings[kDescriptorColumnSlots] = {};
    auto scratch = std::make_unique<EventXrefRecord>();
    const int result = ForEachRow(
        database, TableList, kTableEventXref,
        Conditions{Int32Condition(TableOrdinal(kTableEventXref, u"AFID_EVT"), eventKey)}, bindings, scratch.get(),
        [&](EventXrefRecord& link) {
          TrimRecordTexts(TableList, kTableEventXref, &link, {});
          stored.push_back(link);
        });
    if (!result) return DbFailure(database, kEventSaveModule, __LINE__);
  }
  auto animal = std::make_unique<AnimalRecord>();
  for (const EventXrefRecord& link : stored) {
    const auto listed = std::find(animals.begin(), animals.end(), link.AFID_ANI);
    if (listed != animals.end()) {
      if (request.born && *breedingResult == 0) {
        if (DbResult found = GetAnimalBreedingXref(database, link.AFID_ANI, breedingResult); !found) return found;
      }
      *listed = 0;
      if (link.AFID_ANI == request.editorAnimal) *editorLink = link;
      continue;
    }
    if (!ReadRecordInto(database, link.AFID_ANI, *animal, ReadAnimal))
      return DbFailure(database, kEventSaveModule, __LINE__);
    if (request.born && animal->AFID_BRX != 0) {
      // Kept before it is cleared, for an animal just taken off may be the only one that still
      // names the breeding result.
      if (*breedingResult == 0) *breedingResult = animal->AFID_BRX;
      animal->AFID_BRX = 0;
      if (DbResult written = RestampAnimal(database, *animal); !written) return written;
    }
    if (!DeleteEventXrefRow(database, link.AFID_EVX)) return DbFailure(database, kEventSaveModule, __LINE__);
  }
  for (RecordId key : animals) {
    if (key == 0) continue;
    if (request.born && *breedingResult != 0) {
      if (!ReadRecordInto(database, key, *animal, ReadAnimal)) return DbFailure(database, kEventSaveModule, __LINE__);
      if (DbResult written = RestampAnimal(database, *animal); !written) return written;
    }
    EventXrefRecord link{};
    link.AFID_EVX = NewRecordId(database, kTableEventXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_EVT = eventKey;
    link.AFID_ANI = key;
    link.AFID_CLP = request.clipboardEntry;
    GetNowTimestamp(link.TIMESTAMP);
    if (!WriteEventXref(database, link, false)) return DbFailure(database, kEventSaveModule, __LINE__);
    link.MODIFIED = 0;
    if (key == request.editorAnimal) *editorLink = link;
  }
  return DbSuccess();
}

}  // namespace

// The mask goes into MODIFIED when the event is written, so each bit has to stand for its column
// there. A changed DATE and NEXTPLANNED give 0x2 | 0x20000 = 0x20002. Fields not listed, such as
// TIMESTAMP and nextPlannedExact, do not count as a change.
int32_t EventChangeMask(const EventRecord& stored, const EventRecord& edited) {
  int32_t mask = 0;
  const auto number = [&](int32_t bit, auto member) {
    if (stored.*member != edited.*member) mask |= bit;
  };
  const auto text = [&](int32_t bit, const char16_t* a, const char16_t* b) {
    if (!SameText(a, b)) mask |= bit;
  };
  number(0x1, &EventRecord::AFID_ETY);
  text(0x2, stored.DATE, edited.DATE);
  text(0x4, stored.DATE2, edited.DATE2);
  number(0x8, &EventRecord::AFID_LOC);
  text(0x10, stored.REASON, edited.REASON);
  text(0x20, stored.COMMENT, edited.COMMENT);
  number(0x40, &EventRecord::AFID_MEDNAME);
  number(0x80, &EventRecord::AFID_SM);
  number(0x100, &EventRecord::AFID_ROUTE);
  number(0x200, &EventRecord::AFID_FORM);
  number(0x400, &EventRecord::AFID_DM);
  number(0x800, &EventRecord::AFID_DL);
  text(0x1000, stored.DOSE, edited.DOSE);
  number(0x2000, &EventRecord::AFID_UNITS);
  text(0x4000, stored.LOT, edited.LOT);
  text(0x8000, stored.CPT, edited.CPT);
  number(0x10000, &EventRecord::AFID_AB);
  text(0x20000, stored.NEXTPLANNED, edited.NEXTPLANNED);
  text(0x40000, stored.SYMPTOMS, edited.SYMPTOMS);
  text(0x80000, stored.DIAGNOSIS, edited.DIAGNOSIS);
  text(0x100000, stored.TREATMENT, edited.TREATMENT);
  text(0x200000, stored.FREQDUR, edited.FREQDUR);
  number(0x400000, &EventRecord::CPTTYPE);
  number(0x800000, &EventRecord::WEIGHT);
  number(0x1000000, &EventRecord::AFID_MIN);
  return mask;
}

EventAnimalsCheck CheckEventAnimals(DbHandle database, const EventTypeRecord& eventType, RecordId eventKey,
                                    const std::vector<RecordId>& animals) {
  EventAnimalsCheck check;
  // The list is checked without the database first; past this point `refused` is empty, so a
  // failed read below is told apart by `result`.
  check.refused = FirstRefusal(kEventAnimalRules, AnimalsInput{eventType, animals});
  if (check.refused) return check;
  // An animal has one born and one died event at most, however it came to this event
  // (also through an events-clipboard entry, which the launchers do not check).
  const int16_t classification = eventType.TYPE;
  if (classification != kEventClassBorn && classification != kEventClassDied) return check;
  for (RecordId animal : animals) {
    int found = 0;
    // eventKey leaves out the event being saved, or saving an animal's born event a second time
    // would be refused because of itself.
    check.result = HasClassifiedEvent(database, animal, classification, &found, eventKey);
    if (!check.result) return check;
    if (!found) continue;
    check.refused = FieldRefusal{0, QString(),
                                 Text(classification == kEventClassBorn ? kTextAnimalAlreadyHasABornEvent
                                                                        : kTextAnimalAlreadyHasADiedEvent)};
    return check;
  }
  return check;
}

bool AsksInexactNextPlanned(const EventTypeRecord& eventType, const EventRecord& stored, const EventRecord& edited) {
  if (edited.NEXTPLANNED[0] == 0 || edited.nextPlannedExact) return false;
  // A new event is asked about when its type plans a next event, a stored one only when the date
  // differs from the stored one; editing just the comment does not ask again.
  if (stored.AFID_EVT == 0) return (eventType.FLAGS & kEventNextPlanned) != 0;
  return (EventChangeMask(stored, edited) & kEventNextPlannedChanged) != 0;
}

EventSave SaveEvent(DbHandle database, const EventSaveRequest& request, const EventRecord& stored, EventRecord& event) {
  // `stored` decides, not the key in `event`: that key is filled in below and stays there after a
  // failure, and a repeated save must still insert.
  const bool isNew = stored.AFID_EVT == 0;
  bool updateReminder = false;
  bool passDelivery = false;
  int32_t changes = 0;
  if (isNew) {
    updateReminder = (request.eventType.FLAGS & kEventNextPlanned) != 0 && event.NEXTPLANNED[0] != 0;
  } else {
    changes = EventChangeMask(stored, event);
    updateReminder = (changes & kEventNextPlannedChanged) != 0;
    passDelivery = request.born && (changes & (kEventDateChanged | kEventLocationChanged)) != 0;
  }

  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return FailedAt(EventSave::kEvent, DbLastFailure(database));
  if (isNew) {
    event.AFID_EVT = NewRecordId(database, kTableEvents, 1);
    event.MODIFIED = kNewRow;
    GetNowTimestamp(event.TIMESTAMP);
  } else {
    event.AFID_EVT = stored.AFID_EVT;
    // 0 means the event row is not written, but the links and hanging rows below are still
    // handled.
    event.MODIFIED = changes == 0 ? 0 : changes | kChangedTimestamp;
    if (changes == 0) {
      CopyToField(event.TIMESTAMP, stored.TIMESTAMP);
    } else {
      GetNowTimestamp(event.TIMESTAMP);
    }
  }
  if (event.MODIFIED != 0 && !WriteEvent(database, event, false))
    return FailedAt(EventSave::kEvent, DbLastFailure(database));
  if (updateReminder && !UpdateEventReminder(database, request.eventType, event))
    return FailedAt(EventSave::kReminder, DbLastFailure(database));
  // Runs inside the transaction and after the event has its key, so the caller's rows can refer to
  // it, and a false answer ends the save before the commit.
  if (request.writeHangingRows && !request.writeHangingRows()) {
    DbResult toldAlready;  // a failure without a message: there is nothing more to show
    toldAlready.failed = true;
    return FailedAt(EventSave::kHangingRows, std::move(toldAlready));
  }
  EventSave save;
  RecordId breedingResult = 0;
  if (DbResult linked = ReconcileLinks(database, request, stored.AFID_EVT, event.AFID_EVT, &breedingResult,
                                       &save.editorLink);
      !linked)
    return FailedAt(EventSave::kLinks, std::move(linked));
  // breedingResult is known only after ReconcileLinks has looked at the animals; 0 means none was
  // found.
  if (passDelivery && breedingResult != 0) {
    if (DbResult synced = SyncDeliveryFromBirthEvent(database, breedingResult, event.DATE, event.AFID_LOC); !synced)
      return FailedAt(EventSave::kLinks, std::move(synced));
  }
  if (!transaction.Commit()) return FailedAt(EventSave::kCommit, DbLastFailure(database));
  return save;
}

DbResult SaveEventEdit(DbHandle database, EventRecord& event, int32_t changes, bool reminderChanged, RecordId animal) {
  // Unlike SaveEvent this writes the row even when `changes` is 0, then with the time stamp only.
  // The bits in `changes` must be those of EventChangeMask, as the tests below rely on them.
  event.MODIFIED = changes | kChangedTimestamp;
  GetNowTimestamp(event.TIMESTAMP);
  DbTransaction transaction(database);
  if (!WriteEvent(database, event, false)) return DbLastFailure(database);
  if (changes & (kEventDateChanged | kEventLocationChanged)) {
    int born = 0;
    // The caller passes no type, so the classification is read here, and only when the date or
    // location changed; the animal is looked up for a born event alone.
    if (DbResult read = IsBornEventType(database, event.AFID_ETY, &born); !read) return read;
    RecordId result = 0;
    if (born) {
      if (DbResult read = GetAnimalBreedingXref(database, animal, &result); !read) return read;
    }
    if (born && result) {
      if (DbResult synced = SyncDeliveryFromBirthEvent(database, result, event.DATE, event.AFID_LOC); !synced)
        return synced;
    }
  }
  if (reminderChanged) {
    auto type = std::make_unique<EventTypeRecord>();
    if (!ReadRecordInto(database, event.AFID_ETY, *type, ReadEventType) ||
        !UpdateEventReminder(database, *type, event))
      return DbLastFailure(database);
  }
  if (!transaction.Commit()) return DbLastFailure(database);
  return DbSuccess();
}

DbResult SaveEventTypeLocation(DbHandle database, EventTypeRecord& type, RecordId location) {
  auto stored = std::make_unique<EventTypeRecord>();
  // Reads the row afresh and changes the location in that copy, so other unsaved edits in `type`
  // are not written.
  if (!ReadRecordInto(database, type.AFID_ETY, *stored, ReadEventType)) return DbLastFailure(database);
  if (stored->AFID_ETY == 0) return DbSuccess();
  stored->AFID_LOC = location;
  stored->MODIFIED = ColumnBit(schema_tables::kEventTypes, u"AFID_LOC") | kChangedTimestamp;
  GetNowTimestamp(stored->TIMESTAMP);
  if (!WriteEventType(database, *stored, false)) return DbLastFailure(database);
  stored->MODIFIED = 0;
  // From here `type` matches the stored row, and edits the caller had not saved are replaced.
  type = *stored;
  return DbSuccess();
}
