/*
 * Writes a contact or a list entry, choosing between insert and update through MODIFIED: kNewRow
 * with a fresh key, or the changed column bits with the timestamp bit. SaveListEntryEdit first
 * checks the name, then looks for an entry holding it, and hands the right row to
 * SaveListEntryName.
 */
#include "db/reference/ReferenceSaves.h"

#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/KeyCounters.h"
#include "db/reference/NameRules.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <string_view>

DbResult SaveContact(DbHandle database, bool isNew, int16_t type, int32_t changed, ContactRecord& typed) {
  if (isNew) {
    typed.AFID_CON = NewRecordId(database, kTableContacts, 1);
    typed.MODIFIED = kNewRow;
  } else {
    typed.MODIFIED = changed | kChangedTimestamp;
  }
  typed.TYPE = type;
  GetNowTimestamp(typed.TIMESTAMP);
  if (!WriteContact(database, typed, false)) return DbLastFailure(database);
  // Cleared only after the write succeeded, so the record no longer carries change bits that are
  // already stored.
  typed.MODIFIED = 0;
  return DbSuccess();
}

DbResult SaveListEntryName(DbHandle database, ListEntryRecord& entry, const char16_t* name, int capacity,
                           int16_t kind, bool* written) {
  *written = false;
  if (entry.AFID_LST != 0) {
    // The comparison is exact, so a rename from "box" to "Box" is still written.
    if (std::u16string_view(entry.NAME) == std::u16string_view(name)) return DbSuccess();
    entry.MODIFIED = ColumnBit(schema_tables::kLists, u"NAME") | kChangedTimestamp;
    CopyText(name, entry.NAME, capacity, 0);
  } else {
    entry.AFID_LST = NewRecordId(database, kTableLists, 1);
    entry.MODIFIED = kNewRow;
    entry.TYPE = kind;
    CopyText(name, entry.NAME, capacity, 0);
  }
  GetNowTimestamp(entry.TIMESTAMP);
  if (!WriteListEntry(database, entry)) return DbLastFailure(database);
  *written = true;
  return DbSuccess();
}

ListEntrySave SaveListEntryEdit(DbHandle database, const char16_t* name, int capacity, int16_t kind, RecordId ownKey,
                                ListEntryRecord& entry) {
  ListEntrySave save;
  save.refused = CheckReferenceName(0, name);
  if (save.refused) return save;
  if (!FindListEntryByName(database, name, kind, &entry)) {
    save.result = DbLastFailure(database);
    return save;
  }
  // For a new entry `ownKey` is 0, so a hit with whatever key is a clash.
  if (entry.AFID_LST != 0 && entry.AFID_LST != ownKey) {
    save.refused = NameTakenRefusal(0);
    return save;
  }
  if (entry.AFID_LST == 0 && ownKey != 0) {
    // A rename to a name no entry of the kind has yet.
    ListEntryRecord* slot = &entry;
    // The look-up by name left the key 0, so the edited row is read into `entry` by its own key; a
    // key of 0 afterwards means the row is gone.
    if (!ReadListEntry(database, ownKey, &slot)) {
      save.result = DbLastFailure(database);
      return save;
    }
    save.gone = entry.AFID_LST == 0;
    if (save.gone) return save;
  }
  save.result = SaveListEntryName(database, entry, name, capacity, kind, &save.written);
  return save;
}
