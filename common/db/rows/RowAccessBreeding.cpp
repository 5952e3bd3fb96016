// Readers and writers of breeding and incubation.
#include "db/rows/RowAccess.h"

#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

// Loads and stores the rows of breeding, incubation and their two xref tables through ReadRow and
// WriteRow. A call handles one row of one table, so storing an incubation does not store its xref
// rows; a caller that needs them to succeed or fail together must open the transaction around the
// calls.
int ReadBreeding(DbHandle database, RecordId key, BreedingRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableBreeding);
}
int WriteBreeding(DbHandle database, BreedingRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableBreeding);
}

int ReadBreedingXref(DbHandle database, RecordId key, BreedingXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableBreedingXref);
}
// The key is tested before kNewRow: a new record still at key 0 gives 1 with nothing stored, so it
// needs its key first.
int WriteBreedingXref(DbHandle database, BreedingXrefRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableBreedingXref);
}

int ReadIncubation(DbHandle database, RecordId key, IncubationRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableIncubation);
}
int WriteIncubation(DbHandle database, IncubationRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableIncubation);
}

int ReadIncubationXref(DbHandle database, RecordId key, IncubationXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableIncubationXref);
}
int WriteIncubationXref(DbHandle database, IncubationXrefRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableIncubationXref);
}
