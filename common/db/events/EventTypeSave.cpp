/*
 * Saves what the event type editor holds. The entry's texts are checked, its name is looked up
 * among the stored types, and the answer leads to a refusal, an insert or an update of the changed
 * columns. SaveEventTypeEntry works in a record of its own and replaces the caller's only after a
 * successful write. An unacceptable name or label is refused before the first database call.
 */
#include "db/events/EventTypeSave.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/events/EventTypes.h"
#include "db/rows/KeyCounters.h"
#include "db/reference/NameRules.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/schema/SchemaTables.h"

#include <iterator>
#include <memory>

namespace {

void CopyEntry(const EventTypeEntry& entry, EventTypeRecord& type) {
  CopyText(entry.name, type.NAME, static_cast<int>(std::size(type.NAME)), 0);
  CopyText(entry.label, type.PARTY2, static_cast<int>(std::size(type.PARTY2)), 0);
  type.TYPE = entry.classification;
  type.FLAGS = entry.flags;
  type.AFID_LOC = entry.location;
}

}  // namespace

DbResult UpdateEventTypeColumns(DbHandle database, EventTypeRecord& stored, const EventTypeEntry& entry, bool* written) {
  *written = false;
  // Starts from the stored row, so the key and every column outside the entry compare equal and
  // only the entry's columns can count as changes.
  EventTypeRecord edited = stored;
  CopyEntry(entry, edited);
  const int32_t changes = ChangedColumns(schema_tables::kEventTypes, edited, stored);
  if (changes == 0) return DbSuccess();
  // The edit goes into `stored` before the write, so after a failed write its content must not be
  // taken for the database's.
  stored = edited;
  stored.MODIFIED = changes | kChangedTimestamp;
  GetNowTimestamp(stored.TIMESTAMP);
  if (!WriteEventType(database, stored, false)) return DbLastFailure(database);
  *written = true;
  return DbSuccess();
}

DbResult InsertEventType(DbHandle database, EventTypeRecord& type, const EventTypeEntry& entry) {
  type.AFID_ETY = NewRecordId(database, kTableEventTypes, 1);
  type.MODIFIED = kNewRow;
  CopyEntry(entry, type);
  GetNowTimestamp(type.TIMESTAMP);
  if (!WriteEventType(database, type, false)) return DbLastFailure(database);
  return DbSuccess();
}

EventTypeSave SaveEventTypeEntry(DbHandle database, EventTypeRecord& record, const EventTypeEntry& entry) {
  constexpr auto kName = static_cast<int32_t>(EventTypeField::kName);
  EventTypeSave save;
  save.refused = CheckReferenceName(kName, entry.name);
  if (!save.refused && (entry.flags & kEventSecondParty) != 0)
    save.refused = CheckReferenceName(static_cast<int32_t>(EventTypeField::kSecondPartyLabel), entry.label);
  if (save.refused) return save;
  auto stored = std::make_unique<EventTypeRecord>();
  if (!FindEventTypeByName(database, entry.name, stored.get())) {
    save.result = DbLastFailure(database);
    return save;
  }
  // Key 0 means that no type has the name. Renaming type 12 to a name held by type 15 is refused;
  // finding type 12 itself passes, and its row is then the one to update.
  if (stored->AFID_ETY != 0 && stored->AFID_ETY != record.AFID_ETY) {
    save.refused = NameTakenRefusal(kName);
    return save;
  }
  if (stored->AFID_ETY == 0 && record.AFID_ETY == 0) {
    save.result = InsertEventType(database, *stored, entry);
    if (save.result) record = *stored;
    return save;
  }
  if (stored->AFID_ETY == 0) {
    // A rename to a name no type has yet.
    if (!ReadRecordInto(database, record.AFID_ETY, *stored, ReadEventType)) {
      save.result = DbLastFailure(database);
      return save;
    }
    // A key still 0 after a successful read means the row is gone; going on would update a record
    // without a key.
    if (stored->AFID_ETY == 0) {
      save.refused = FieldRefusal{kName, QString(), Text(0, u"This event type no longer exists in the database.")};
      return save;
    }
  }
  bool written = false;
  save.result = UpdateEventTypeColumns(database, *stored, entry, &written);
  // With nothing written, `record` stays as the caller passed it.
  if (save.result && written) record = *stored;
  return save;
}
