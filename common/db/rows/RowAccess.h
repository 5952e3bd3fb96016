// One reader and one writer per farm table (dbOptions has its own pair in Options.h).
//
// Reader: fills the record of `slot` with the row of `key`. When *slot is null a
// zero-filled record is taken from `heap` and stored in the slot for reuse; a caller with
// a record of its own points the slot at it and passes no heap (with neither: 0). The record is cleared
// first (working members too) and its texts are trimmed of blanks at both ends (the
// columns named with each reader excepted). Returns 1 when the select ran: the record's
// key is 0 when no row has `key`. Returns 0 after a database failure (logged through
// DbFailure with "ACFMDB"); the record then stays cleared.
//
// Writer: stores a record prepared as ChangeTracking.h says: key 0 or MODIFIED 0 writes
// nothing; kNewRow inserts every column; otherwise only the changed columns are updated
// and the stored MODIFIED is merged into the record's. With `clear` the record is
// cleared afterwards, whatever the outcome. Returns 1 on success or when there was
// nothing to write, 0 after a reported database failure. Rows are in the file when it
// returns.
#pragma once

#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ClipboardRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/IncubationRecords.h"
#include "db/records/MediaRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/ReminderRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/PrivateHeap.h"

#include "TWACODBC.h"

// ---- Animals and what hangs off them: categories, identifiers, names, characteristics, media ----
int ReadCategory(DbHandle database, RecordId key, CategoryRecord** slot, PrivateHeap* heap = nullptr);
int WriteCategory(DbHandle database, CategoryRecord& record);
int ReadCategoryXref(DbHandle database, RecordId key, CategoryXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteCategoryXref(DbHandle database, CategoryXrefRecord& record);
int ReadAnimal(DbHandle database, RecordId key, AnimalRecord** slot, PrivateHeap* heap = nullptr);
int WriteAnimal(DbHandle database, AnimalRecord& record, bool clear);
int ReadIdType(DbHandle database, RecordId key, IdTypeRecord** slot, PrivateHeap* heap = nullptr);
int WriteIdType(DbHandle database, IdTypeRecord& record);
int ReadIdXref(DbHandle database, RecordId key, IdXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteIdXref(DbHandle database, IdXrefRecord& record, bool clear);
int ReadIdentifier(DbHandle database, RecordId key, IdentifierRecord** slot, PrivateHeap* heap = nullptr);
int WriteIdentifier(DbHandle database, IdentifierRecord& record, bool clear);
int ReadNameType(DbHandle database, RecordId key, NameTypeRecord** slot, PrivateHeap* heap = nullptr);
int WriteNameType(DbHandle database, NameTypeRecord& record);
int ReadNameXref(DbHandle database, RecordId key, NameXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteNameXref(DbHandle database, NameXrefRecord& record, bool clear);
int ReadAltName(DbHandle database, RecordId key, AltNameRecord** slot, PrivateHeap* heap = nullptr);
int WriteAltName(DbHandle database, AltNameRecord& record, bool clear);
int ReadCharacteristic(DbHandle database, RecordId key, CharacteristicRecord** slot, PrivateHeap* heap = nullptr);
int WriteCharacteristic(DbHandle database, CharacteristicRecord& record, bool clear);
// Leaves METADATA untrimmed.
int ReadMediaObject(DbHandle database, RecordId key, MediaObjectRecord** slot, PrivateHeap* heap = nullptr);
int WriteMediaObject(DbHandle database, MediaObjectRecord& record, bool clear);

// ---- Reference lists: locations, species, breeds, lookup lists, contacts ----
int ReadLocation(DbHandle database, RecordId key, LocationRecord** slot, PrivateHeap* heap = nullptr);
int WriteLocation(DbHandle database, LocationRecord& record);
// Leaves TIMESTAMP untrimmed.
int ReadSpecie(DbHandle database, RecordId key, SpecieRecord** slot, PrivateHeap* heap = nullptr);
int WriteSpecie(DbHandle database, SpecieRecord& record, bool clear);
int ReadBreed(DbHandle database, RecordId key, BreedRecord** slot, PrivateHeap* heap = nullptr);
int WriteBreed(DbHandle database, BreedRecord& record, bool clear);
int ReadListEntry(DbHandle database, RecordId key, ListEntryRecord** slot, PrivateHeap* heap = nullptr);
int WriteListEntry(DbHandle database, ListEntryRecord& record);
int ReadContact(DbHandle database, RecordId key, ContactRecord** slot, PrivateHeap* heap = nullptr);
int WriteContact(DbHandle database, ContactRecord& record, bool clear);
int ReadContactXref(DbHandle database, RecordId key, ContactXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteContactXref(DbHandle database, ContactXrefRecord& record, bool clear);

// ---- Events and health: event types, events, medications, inventory, reminders, clipboard ----
int ReadEventType(DbHandle database, RecordId key, EventTypeRecord** slot, PrivateHeap* heap = nullptr);
int WriteEventType(DbHandle database, EventTypeRecord& record, bool clear);
int ReadEventXref(DbHandle database, RecordId key, EventXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteEventXref(DbHandle database, EventXrefRecord& record, bool clear);
int ReadEvent(DbHandle database, RecordId key, EventRecord** slot, PrivateHeap* heap = nullptr);
int WriteEvent(DbHandle database, EventRecord& record, bool clear);
int ReadMedication(DbHandle database, RecordId key, MedicationRecord** slot, PrivateHeap* heap = nullptr);
int WriteMedication(DbHandle database, MedicationRecord& record, bool clear);
// Leaves DATE and RESULT untrimmed.
int ReadReminder(DbHandle database, RecordId key, ReminderRecord** slot, PrivateHeap* heap = nullptr);
int WriteReminder(DbHandle database, ReminderRecord& record, bool clear);
// Leaves QUANTITY and REMAINING untrimmed.
int ReadMedInventory(DbHandle database, RecordId key, MedInventoryRecord** slot, PrivateHeap* heap = nullptr);
int WriteMedInventory(DbHandle database, MedInventoryRecord& record, bool clear);
int ReadClipboardEntry(DbHandle database, RecordId key, ClipboardEntryRecord** slot, PrivateHeap* heap = nullptr);
int WriteClipboardEntry(DbHandle database, ClipboardEntryRecord& record, bool clear);

// dbEvent through the old layout 998, for a database whose dbEvent has no AFID_MIN yet
// (the schema upgrade): AFID_MIN is neither read (it stays 0) nor written.
int ReadOldLayoutEvent(DbHandle database, RecordId key, EventRecord** slot, PrivateHeap* heap = nullptr);
int WriteOldLayoutEvent(DbHandle database, EventRecord& record, bool clear);

// ---- Breeding and incubation ----
int ReadBreeding(DbHandle database, RecordId key, BreedingRecord** slot, PrivateHeap* heap = nullptr);
int WriteBreeding(DbHandle database, BreedingRecord& record, bool clear);
int ReadBreedingXref(DbHandle database, RecordId key, BreedingXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteBreedingXref(DbHandle database, BreedingXrefRecord& record, bool clear);
int ReadIncubation(DbHandle database, RecordId key, IncubationRecord** slot, PrivateHeap* heap = nullptr);
int WriteIncubation(DbHandle database, IncubationRecord& record, bool clear);
int ReadIncubationXref(DbHandle database, RecordId key, IncubationXrefRecord** slot, PrivateHeap* heap = nullptr);
int WriteIncubationXref(DbHandle database, IncubationXrefRecord& record, bool clear);

// ---- Milking, eggs and finance ----
int ReadMilking(DbHandle database, RecordId key, MilkingRecord** slot, PrivateHeap* heap = nullptr);
int WriteMilking(DbHandle database, MilkingRecord& record, bool clear);
int ReadEgg(DbHandle database, RecordId key, EggRecord** slot, PrivateHeap* heap = nullptr);
int WriteEgg(DbHandle database, EggRecord& record, bool clear);
int ReadCurrency(DbHandle database, RecordId key, CurrencyRecord** slot, PrivateHeap* heap = nullptr);
int WriteCurrency(DbHandle database, CurrencyRecord& record, bool clear);
int ReadFinAccount(DbHandle database, RecordId key, FinAccountRecord** slot, PrivateHeap* heap = nullptr);
int WriteFinAccount(DbHandle database, FinAccountRecord& record, bool clear);
int ReadFinCategory(DbHandle database, RecordId key, FinCategoryRecord** slot, PrivateHeap* heap = nullptr);
int WriteFinCategory(DbHandle database, FinCategoryRecord& record, bool clear);
int ReadFinTransaction(DbHandle database, RecordId key, FinTransactionRecord** slot, PrivateHeap* heap = nullptr);
int WriteFinTransaction(DbHandle database, FinTransactionRecord& record, bool clear);

// Reads the row of `key` into a record of the caller's with one of the readers above;
// key 0 only clears it (no row has key 0). Returns the reader's result.
template <class Record>
[[nodiscard]] int ReadRecordInto(DbHandle database, RecordId key, Record& into,
                   int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  if (key == 0) {
    ClearRecord(into);
    return 1;
  }
  Record* slot = &into;
  return read(database, key, &slot, nullptr);
}
