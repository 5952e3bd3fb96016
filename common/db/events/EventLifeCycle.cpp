/*
 * Finds an animal's events by the classification of their types and carries changes of those
 * events over to the animal, the breeding result and the reminders. A search first collects the
 * keys of the matching types, then walks the animal's links joined with their events and filters
 * in memory. Searches reset their out values before the first read and again when the walk fails,
 * so a failure leaves no half answer. Only the removal of a link opens a transaction here; the
 * delivery update writes a single row and can run inside a caller's.
 */
#include "db/events/EventLifeCycle.h"

#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/events/EventTypes.h"
#include "db/records/JoinRecords.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr char16_t kModule[] = u"ACFMEvent";
constexpr int16_t kReminderOfEvent = 2;
constexpr int32_t kNextPlannedReminder = 0x20;

// The keys of the event types of one classification.
int ReadTypeKeys(DbHandle database, int16_t classification, std::vector<RecordId>* keys) {
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = TableOrdinal(kTableEventTypes, u"AFID_ETY");
  EventTypeRecord type{};
  return ForEachRow(database, TableList, kTableEventTypes,
                    Conditions{IntCondition(TableOrdinal(kTableEventTypes, u"TYPE"), kValueInt16, classification)},
                    bindings, &type, [&](const EventTypeRecord& t) { keys->push_back(t.AFID_ETY); });
}

// Walks the animal's events with their links, in the order of the link keys, reading
// every column or only the keys, the type and the date.
template <class Take>
int ForEachEventOfAnimal(DbHandle database, RecordId animal, bool everyColumn, Take take) {
  const int j = kJoinEventXrefEvent;
  // Both tables of the join have an AFID_EVT, so each column is looked up together with its table.
  const int16_t linkKey = ColumnOrdinal(JoinList, j, u"AFID_EVX", u"dbEventXref");
  const int16_t linkEvent = ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref");
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref");
  const int16_t eventKey = ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEvent");
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  // With no binding set the query returns every column. The short list leaves the other fields of
  // the row unfilled, so a `take` used with everyColumn false may read only these four.
  if (!everyColumn) {
    const int16_t ordinals[] = {linkKey, eventKey, ColumnOrdinal(JoinList, j, u"AFID_ETY", u"dbEvent"),
                                ColumnOrdinal(JoinList, j, u"DATE", u"dbEvent")};
    for (size_t n = 0; n < std::size(ordinals); ++n) bindings[n].ordinal = ordinals[n];
  }
  const Conditions conditions = {JoinCondition(linkEvent, eventKey), Int32Condition(linkAnimal, animal)};
  auto row = std::make_unique<EventXrefEventJoinRecord>();
  return ForEachRow(database, JoinList, j, conditions, bindings, row.get(), take, kOpSelectDistinctCursor, linkKey);
}

bool Contains(const std::vector<RecordId>& keys, RecordId key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

DbResult IsBornEventType(DbHandle database, RecordId eventType, int* born) {
  *born = 0;
  auto type = std::make_unique<EventTypeRecord>();
  const int result = ReadRecordInto(database, eventType, *type, ReadEventType);
  if (!result) return DbFailure(database, kModule, __LINE__);
  *born = type->TYPE == kEventClassBorn ? 1 : 0;
  return DbSuccess();
}

DbResult GetAnimalBreedingXref(DbHandle database, RecordId animal, RecordId* breedingResult) {
  *breedingResult = 0;
  auto record = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database, animal, *record, ReadAnimal)) return DbFailure(database, kModule, __LINE__);
  *breedingResult = record->AFID_BRX;
  return DbSuccess();
}

DbResult HasClassifiedEvent(DbHandle database, RecordId animal, int16_t classification, int* found,
                            RecordId exceptEvent) {
  *found = 0;
  std::vector<RecordId> types;
  if (!ReadTypeKeys(database, classification, &types)) return DbFailure(database, kModule, __LINE__);
  // Without a type of this classification no event can match, and without an animal there are no
  // links to walk; both are a success with nothing found.
  if (types.empty() || animal == 0) return DbSuccess();
  const int result = ForEachEventOfAnimal(database, animal, false, [&](const EventXrefEventJoinRecord& row) {
    // The event being edited can be left out: with exceptEvent 12, a born event 12 leaves 0 but
    // another born event 15 gives 1. The default 0 excludes nothing, as 0 stands for no event.
    if (row.event.AFID_EVT != exceptEvent && Contains(types, row.event.AFID_ETY)) *found = 1;
  });
  if (!result) {
    *found = 0;
    return DbFailure(database, kModule, __LINE__);
  }
  return DbSuccess();
}

DbResult FindAnimalEventByClassification(DbHandle database, RecordId animal, EventXrefRecord* link,
                                         EventRecord* event, int16_t classification) {
  ClearRecord(*link);
  ClearRecord(*event);
  std::vector<RecordId> types;
  if (!ReadTypeKeys(database, classification, &types)) return DbFailure(database, kModule, __LINE__);
  if (types.empty() || animal == 0) return DbSuccess();
  // Each match overwrites the one before, and the rows come by rising link key, so links 5 and 9
  // leave the link and event of 9.
  const int result = ForEachEventOfAnimal(database, animal, true, [&](EventXrefEventJoinRecord& row) {
    if (!Contains(types, row.event.AFID_ETY)) return;
    TrimRecordTexts(TableList, kTableEventXref, &row.eventXref, {});
    TrimRecordTexts(TableList, kTableEvents, &row.event, {});
    *link = row.eventXref;
    *event = row.event;
  });
  if (!result) {
    ClearRecord(*link);
    ClearRecord(*event);
    return DbFailure(database, kModule, __LINE__);
  }
  return DbSuccess();
}

DbResult FindBornEvent(DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event) {
  return FindAnimalEventByClassification(database, animal, link, event, kEventClassBorn);
}

DbResult FindDiedEvent(DbHandle database, RecordId animal, EventXrefRecord* link, EventRecord* event) {
  return FindAnimalEventByClassification(database, animal, link, event, kEventClassDied);
}

DbResult SyncDeliveryFromBirthEvent(DbHandle database, RecordId breedingResult, const char16_t* date,
                                    RecordId location) {
  auto result = std::make_unique<BreedingXrefRecord>();
  if (!ReadRecordInto(database, breedingResult, *result, ReadBreedingXref)) return DbLastFailure(database);
  // A breeding result that no longer exists is no failure; there is just nothing to update.
  if (result->AFID_BRX == 0) return DbSuccess();
  result->MODIFIED = 0;
  // The views compare the texts up to their terminating zero rather than the addresses, so `date`
  // must be a terminated text and not null.
  if (std::u16string_view(result->DLVDATE) != std::u16string_view(date)) {
    CopyToField(result->DLVDATE, date);
    result->MODIFIED |= kBreedingResultDeliveryDateBit;
  }
  if (result->LOCATION != location) {
    result->LOCATION = location;
    result->MODIFIED |= kBreedingResultLocationBit;
  }
  // Checked before the time stamp bit is added, since that bit alone would make every call a
  // write.
  if (result->MODIFIED == 0) return DbSuccess();
  result->MODIFIED |= kChangedTimestamp;
  GetNowTimestamp(result->TIMESTAMP);
  if (!WriteBreedingXref(database, *result, false)) return DbFailure(database, kModule, __LINE__);
  return DbSuccess();
}

DbResult RemoveEventLink(DbHandle database, const EventXrefRecord& link, int unlinkAnimal) {
  DbTransaction transaction(database);
  const auto failed = [&] { return DbFailure(database, kModule, __LINE__); };
  if (!transaction.IsOpen() || !DeleteEventXrefRow(database, link.AFID_EVX)) return failed();
  if (unlinkAnimal) {
    auto animal = std::make_unique<AnimalRecord>();
    if (!ReadRecordInto(database, link.AFID_ANI, *animal, ReadAnimal)) return failed();
    // An animal row that is gone needs no clearing, and the removal of the link goes on.
    if (animal->AFID_ANI != 0) {
      animal->AFID_BRX = 0;
      animal->MODIFIED = kAnimalBreedingResultBit | kChangedTimestamp;
      GetNowTimestamp(animal->TIMESTAMP);
      if (!WriteAnimal(database, *animal, false)) return failed();
    }
  }
  int32_t links = 0;
  // Counted after the delete, so 0 means this was the last link. For an event with animals 3 and
  // 4, removing 3 counts 1 and keeps the event; removing 4 then counts 0 and deletes it.
  if (!CountEventXrefsByEvent(database, link.AFID_EVT, &links)) return failed();
  if (links == 0) {
    // The reminder goes first, and a failure there keeps the event row from being deleted.
    if (!UpdateRemindersOfRecord(database, link.AFID_EVT, kReminderOfEvent, kNextPlannedReminder, u"", u"", u"", u"",
                                 0, 1) ||
        !DeleteEventRow(database, link.AFID_EVT))
      return failed();
  }
  if (!transaction.Commit()) return failed();
  return DbSuccess();
}
