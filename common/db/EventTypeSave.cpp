/*
 * Writes event types from an editor's entry, either over a stored row or as a new one. Both ways
 * go through CopyEntry, stamp the time and call WriteEventType, with MODIFIED set to the changed
 * columns or to kNewRow. A failed write is answered with DbLastFailure, which does not log it
 * again.
 */
#include "db/EventTypeSave.h"

#include "core/TextUtil.h"
#include "db/ChangeTracking.h"
#include "db/ColumnChanges.h"
#include "db/KeyCounters.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "db/SchemaTables.h"

#include <iterator>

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
  // The entry is compared through a copy, so `stored` stays untouched when nothing differs.
  EventTypeRecord edited = stored;
  CopyEntry(entry, edited);
  const int32_t changes = ChangedColumns(schema_tables::kEventTypes, edited, stored);
  if (changes == 0) return DbSuccess();
  stored = edited;
  // The timestamp bit joins only after a real change was found; a new time alone causes no write.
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
