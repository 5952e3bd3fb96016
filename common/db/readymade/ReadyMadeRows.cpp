/*
 * Writes records prepared from the ready-made data to the farm database. The overloads for new
 * rows go through one template, which completes the record and calls the table's own writer, while
 * a species is written as the caller prepared it. A failed write is reported as the database's
 * last failure.
 */
#include "db/readymade/ReadyMadeRows.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>

namespace {

// Key, kNewRow and time stamp must be in place before the write, which takes the row from the
// record. They stay in the caller's record even when the write fails.
template <class Record, class Write>
DbResult AddRow(DbHandle database, int tableId, Record& record, Write write) {
  SetRecordKey(FarmTable(tableId), record, NewRecordId(database, tableId, 1));
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  if (!write(database, record)) return DbLastFailure(database);
  return DbSuccess();
}

}  // namespace

DbResult WriteReadyMadeSpecie(DbHandle database, const SpecieRecord& specie) {
  // WriteSpecie gets a copy, so whatever it changes in its record does not reach the caller's
  // const one.
  auto copy = std::make_unique<SpecieRecord>(specie);
  if (!WriteSpecie(database, *copy, false)) return DbLastFailure(database);
  return DbSuccess();
}

DbResult AddReadyMadeRow(DbHandle database, BreedRecord& record) {
  return AddRow(database, kTableBreeds, record,
                [](DbHandle db, BreedRecord& row) { return WriteBreed(db, row, false); });
}

DbResult AddReadyMadeRow(DbHandle database, EventTypeRecord& record) {
  return AddRow(database, kTableEventTypes, record,
                [](DbHandle db, EventTypeRecord& row) { return WriteEventType(db, row, false); });
}

DbResult AddReadyMadeRow(DbHandle database, IdTypeRecord& record) {
  return AddRow(database, kTableIdTypes, record, WriteIdType);
}

DbResult AddReadyMadeRow(DbHandle database, NameTypeRecord& record) {
  return AddRow(database, kTableNameTypes, record, WriteNameType);
}

DbResult AddReadyMadeRow(DbHandle database, CategoryRecord& record) {
  return AddRow(database, kTableCategories, record, WriteCategory);
}

DbResult AddReadyMadeRow(DbHandle database, LocationRecord& record) {
  return AddRow(database, kTableLocations, record, WriteLocation);
}

DbResult AddReadyMadeRow(DbHandle database, ListEntryRecord& record) {
  return AddRow(database, kTableLists, record, WriteListEntry);
}
