// Readers and writers of milking, eggs and finance.
#include "db/rows/RowAccess.h"

#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

// Reads and writes the milking, egg and finance rows, one row a call, with ReadRow and WriteRow
// doing the work. The order of use is read, change, mark the change in MODIFIED, write: a changed
// field without its bit in MODIFIED is left out of an update, and the call still returns 1.
int ReadMilking(DbHandle database, RecordId key, MilkingRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableMilking);
}
int WriteMilking(DbHandle database, MilkingRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableMilking);
}

int ReadEgg(DbHandle database, RecordId key, EggRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableEggs);
}
int WriteEgg(DbHandle database, EggRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableEggs);
}

// A reader keeps this parameter list so that it can be passed to ReadRecordInto, which calls it
// with a slot on the caller's record and no heap.
int ReadCurrency(DbHandle database, RecordId key, CurrencyRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableCurrency);
}
int WriteCurrency(DbHandle database, CurrencyRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableCurrency);
}

int ReadFinAccount(DbHandle database, RecordId key, FinAccountRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableFinAccounts);
}
int WriteFinAccount(DbHandle database, FinAccountRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableFinAccounts);
}

int ReadFinCategory(DbHandle database, RecordId key, FinCategoryRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableFinCategories);
}
int WriteFinCategory(DbHandle database, FinCategoryRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableFinCategories);
}

int ReadFinTransaction(DbHandle database, RecordId key, FinTransactionRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableFinancial);
}
// kNewRow outweighs the other bits of MODIFIED: the insert takes every column and returns before
// any stored mask is read or merged.
int WriteFinTransaction(DbHandle database, FinTransactionRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableFinancial);
}
