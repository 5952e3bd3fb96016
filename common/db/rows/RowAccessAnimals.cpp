// Readers and writers of animals and what hangs off them: categories, identifiers, names, characteristics, media.
#include "db/rows/RowAccess.h"

#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

// Ties each record type of this group to its table: a reader hands slot, heap and table id to
// ReadRow, a writer hands its record to WriteRow, and the select, insert or update runs there by
// the descriptor found in TableList. No state is kept here; what links a read to a later write is
// the caller's record with its key and MODIFIED. Record type and table id must belong together,
// because columns are read and written at the descriptor's offsets and the compiler cannot check
// the pair.
int ReadCategory(DbHandle database, RecordId key, CategoryRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableCategories);
}
// The fixed false keeps the record filled after the write, and an update leaves the merged
// MODIFIED in it: with column bits 4 changed and 2 stored it holds 6, so writing the same record
// again would update the columns of both bits.
int WriteCategory(DbHandle database, CategoryRecord& record) {
  return WriteRow(database, record, false, TableList, kTableCategories);
}

int ReadCategoryXref(DbHandle database, RecordId key, CategoryXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableCategoryXref);
}
int WriteCategoryXref(DbHandle database, CategoryXrefRecord& record) {
  return WriteRow(database, record, false, TableList, kTableCategoryXref);
}

int ReadAnimal(DbHandle database, RecordId key, AnimalRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableAnimals);
}
// With `clear` the key is lost too, even when the write failed; a caller that still needs the key
// or wants to try again passes false.
int WriteAnimal(DbHandle database, AnimalRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableAnimals);
}

int ReadIdType(DbHandle database, RecordId key, IdTypeRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableIdTypes);
}
int WriteIdType(DbHandle database, IdTypeRecord& record) {
  return WriteRow(database, record, false, TableList, kTableIdTypes);
}

int ReadIdXref(DbHandle database, RecordId key, IdXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableIdXref);
}
int WriteIdXref(DbHandle database, IdXrefRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableIdXref);
}

int ReadIdentifier(DbHandle database, RecordId key, IdentifierRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableIds);
}
int WriteIdentifier(DbHandle database, IdentifierRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableIds);
}

int ReadNameType(DbHandle database, RecordId key, NameTypeRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableNameTypes);
}
int WriteNameType(DbHandle database, NameTypeRecord& record) {
  return WriteRow(database, record, false, TableList, kTableNameTypes);
}

int ReadNameXref(DbHandle database, RecordId key, NameXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableNameXref);
}
int WriteNameXref(DbHandle database, NameXrefRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableNameXref);
}

int ReadAltName(DbHandle database, RecordId key, AltNameRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableNames);
}
int WriteAltName(DbHandle database, AltNameRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableNames);
}

int ReadCharacteristic(DbHandle database, RecordId key, CharacteristicRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableCharacteristics);
}
int WriteCharacteristic(DbHandle database, CharacteristicRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableCharacteristics);
}

// METADATA is matched by its column name in the descriptor. The trimming of the other texts
// touches the record only; the stored row keeps its blanks until that column is written.
int ReadMediaObject(DbHandle database, RecordId key, MediaObjectRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableObjects, {u"METADATA"});
}
int WriteMediaObject(DbHandle database, MediaObjectRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableObjects);
}
