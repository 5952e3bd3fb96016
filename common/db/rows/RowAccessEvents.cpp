// Readers and writers of events and health: event types, events, medications, inventory, reminders, clipboard.
#include "db/rows/RowAccess.h"

#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

// Moves event and health rows between the farm database and the caller's records, through two
// descriptor lists: TableList for the current tables and OldLayoutList for an event table still in
// the old layout. Both event pairs share EventRecord, so the caller picks the pair that fits the
// database at hand. A read refills the record in the slot, so changes in it must be written before
// the slot is used for another key.
int ReadEventType(DbHandle database, RecordId key, EventTypeRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableEventTypes);
}
int WriteEventType(DbHandle database, EventTypeRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableEventTypes);
}

int ReadEventXref(DbHandle database, RecordId key, EventXrefRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableEventXref);
}
int WriteEventXref(DbHandle database, EventXrefRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableEventXref);
}

int ReadEvent(DbHandle database, RecordId key, EventRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableEvents);
}
// An update first selects the stored MODIFIED to merge it. A caller that read the row inside the
// same transaction can spare that select with WriteRowRecordOverStoredMask.
int WriteEvent(DbHandle database, EventRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableEvents);
}

int ReadMedication(DbHandle database, RecordId key, MedicationRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableMedications);
}
int WriteMedication(DbHandle database, MedicationRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableMedications);
}

// DATE and RESULT come back with any blanks they were stored with, so a comparison with trimmed
// text has to allow for them.
int ReadReminder(DbHandle database, RecordId key, ReminderRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableReminders, {u"DATE", u"RESULT"});
}
int WriteReminder(DbHandle database, ReminderRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableReminders);
}

int ReadMedInventory(DbHandle database, RecordId key, MedInventoryRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableMedicalInventory, {u"QUANTITY", u"REMAINING"});
}
int WriteMedInventory(DbHandle database, MedInventoryRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableMedicalInventory);
}

int ReadClipboardEntry(DbHandle database, RecordId key, ClipboardEntryRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, TableList, kTableClipboard);
}
int WriteClipboardEntry(DbHandle database, ClipboardEntryRecord& record, bool clear) {
  return WriteRow(database, record, clear, TableList, kTableClipboard);
}

// The select takes its columns from the old layout's descriptor, so it does not ask for a column
// the table lacks.
int ReadOldLayoutEvent(DbHandle database, RecordId key, EventRecord** slot, PrivateHeap* heap) {
  return ReadRow(database, key, slot, heap, OldLayoutList, kOldLayoutEvent);
}
// Key, mask column and changed columns are all looked up in the old layout too; list and table id
// must be switched together.
int WriteOldLayoutEvent(DbHandle database, EventRecord& record, bool clear) {
  return WriteRow(database, record, clear, OldLayoutList, kOldLayoutEvent);
}
