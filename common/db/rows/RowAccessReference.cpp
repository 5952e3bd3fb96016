// Readers and writers of reference lists: locations, species, breeds, lookup lists, contacts.
#include "db/rows/RowAccess.h"

#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

// Fetches and stores the entries of the reference tables by key, by way of ReadRow and WriteRow. A
// slot that already holds a record is refilled in place, so pointers to that record then see the
// new row; to keep two entries at once a caller uses two slots. A 0 from a reader given neither
// record nor heap comes before any database call and leaves no log entry.
int ReadLocation(DbHandle database, RecordId key, LocationRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableLocations);
}
int WriteLocation(DbHandle database, LocationRecord& record) {
  return WriteRow(database, record, false, TableList, kTableLocations);
}

// The exception for TIMESTAMP is needed in the reader alone, as WriteRow does no trimming.
int ReadSpecie(DbHandle database, RecordId key, SpecieRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableSpecies, {u"TIMESTAMP"});
}
int WriteSpecie(DbHandle database, SpecieRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableSpecies);
}

int ReadBreed(DbHandle database, RecordId key, BreedRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableBreeds);
}
int WriteBreed(DbHandle database, BreedRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableBreeds);
}

int ReadListEntry(DbHandle database, RecordId key, ListEntryRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableLists);
}
// The record outlives the write here; a caller that wants it empty clears it itself or lets the
// next read into the slot do so.
int WriteListEntry(DbHandle database, ListEntryRecord& record) {
  return WriteRow(database, record, false, TableList, kTableLists);
}

int ReadContact(DbHandle database, RecordId key, ContactRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableContacts);
}
int WriteContact(DbHandle database, ContactRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableContacts);
}

int ReadContactXref(DbHandle database, RecordId key, ContactXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableContactXref);
}
int WriteContactXref(DbHandle database, ContactXrefRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableContactXref);
}
