// The farm table of each row record, known at compile time, so code that holds a record
// of a known type reads its key at the table's key column instead of assuming where the
// key lies.
#pragma once

#include "db/rows/ColumnChanges.h"
#include "db/schema/Schema.h"

// Ties each farm row type to its table number at compile time. The variable template kRecordTable
// answers 0 for a type unless one of the specialisations below names its table, and KeyOfRecord
// passes that number to FarmTable to find the key column. Forward declarations are enough for the
// mapping, so the record headers are not pulled in; code that reads a key brings the full type
// itself. A new table needs both a declaration and a specialisation here.
struct OptionRecord;
struct CategoryRecord;
struct CategoryXrefRecord;
struct LocationRecord;
struct AnimalRecord;
struct SpecieRecord;
struct BreedRecord;
struct EventTypeRecord;
struct EventXrefRecord;
struct EventRecord;
struct ListEntryRecord;
struct MedicationRecord;
struct ContactRecord;
struct ContactXrefRecord;
struct BreedingRecord;
struct BreedingXrefRecord;
struct IdTypeRecord;
struct IdXrefRecord;
struct IdentifierRecord;
struct NameTypeRecord;
struct NameXrefRecord;
struct AltNameRecord;
struct CharacteristicRecord;
struct MediaObjectRecord;
struct MilkingRecord;
struct ReminderRecord;
struct MedInventoryRecord;
struct EggRecord;
struct IncubationRecord;
struct IncubationXrefRecord;
struct CurrencyRecord;
struct FinAccountRecord;
struct FinCategoryRecord;
struct FinTransactionRecord;
struct ClipboardEntryRecord;

// 0 for a type that is no farm table's row record.
template <class Record>
inline constexpr int kRecordTable = 0;

// A specialisation has to be seen before the first use of kRecordTable with that type, which is
// why they stand together in the header of the template. A type left out keeps 0 and is stopped by
// the assert in KeyOfRecord instead of reading a wrong column.
template <> inline constexpr int kRecordTable<OptionRecord> = kTableOptions;
template <> inline constexpr int kRecordTable<CategoryRecord> = kTableCategories;
template <> inline constexpr int kRecordTable<CategoryXrefRecord> = kTableCategoryXref;
template <> inline constexpr int kRecordTable<LocationRecord> = kTableLocations;
template <> inline constexpr int kRecordTable<AnimalRecord> = kTableAnimals;
template <> inline constexpr int kRecordTable<SpecieRecord> = kTableSpecies;
template <> inline constexpr int kRecordTable<BreedRecord> = kTableBreeds;
template <> inline constexpr int kRecordTable<EventTypeRecord> = kTableEventTypes;
template <> inline constexpr int kRecordTable<EventXrefRecord> = kTableEventXref;
template <> inline constexpr int kRecordTable<EventRecord> = kTableEvents;
template <> inline constexpr int kRecordTable<ListEntryRecord> = kTableLists;
template <> inline constexpr int kRecordTable<MedicationRecord> = kTableMedications;
template <> inline constexpr int kRecordTable<ContactRecord> = kTableContacts;
template <> inline constexpr int kRecordTable<ContactXrefRecord> = kTableContactXref;
template <> inline constexpr int kRecordTable<BreedingRecord> = kTableBreeding;
template <> inline constexpr int kRecordTable<BreedingXrefRecord> = kTableBreedingXref;
template <> inline constexpr int kRecordTable<IdTypeRecord> = kTableIdTypes;
template <> inline constexpr int kRecordTable<IdXrefRecord> = kTableIdXref;
// Table names do not always follow the record names: IdentifierRecord pairs with kTableIds,
// AltNameRecord with kTableNames and FinTransactionRecord with kTableFinancial.
template <> inline constexpr int kRecordTable<IdentifierRecord> = kTableIds;
template <> inline constexpr int kRecordTable<NameTypeRecord> = kTableNameTypes;
template <> inline constexpr int kRecordTable<NameXrefRecord> = kTableNameXref;
template <> inline constexpr int kRecordTable<AltNameRecord> = kTableNames;
template <> inline constexpr int kRecordTable<CharacteristicRecord> = kTableCharacteristics;
template <> inline constexpr int kRecordTable<MediaObjectRecord> = kTableObjects;
template <> inline constexpr int kRecordTable<MilkingRecord> = kTableMilking;
template <> inline constexpr int kRecordTable<ReminderRecord> = kTableReminders;
template <> inline constexpr int kRecordTable<MedInventoryRecord> = kTableMedicalInventory;
template <> inline constexpr int kRecordTable<EggRecord> = kTableEggs;
template <> inline constexpr int kRecordTable<IncubationRecord> = kTableIncubation;
template <> inline constexpr int kRecordTable<IncubationXrefRecord> = kTableIncubationXref;
template <> inline constexpr int kRecordTable<CurrencyRecord> = kTableCurrency;
template <> inline constexpr int kRecordTable<FinAccountRecord> = kTableFinAccounts;
template <> inline constexpr int kRecordTable<FinCategoryRecord> = kTableFinCategories;
template <> inline constexpr int kRecordTable<FinTransactionRecord> = kTableFinancial;
template <> inline constexpr int kRecordTable<ClipboardEntryRecord> = kTableClipboard;

// The key of `record`, read at its table's key column.
template <class Record>
[[nodiscard]] RecordId KeyOfRecord(const Record& record) {
  // The match is by exact type. A join record, or a struct derived from a row record, is a type of
  // its own, gets 0 and does not compile here; pass the row record inside it.
  static_assert(kRecordTable<Record> != 0, "not the row record of a farm table");
  // For a MilkingRecord the number is kTableMilking, so the table's own description says where the
  // key lies and no offset is written here.
  return RecordKey(FarmTable(kRecordTable<Record>), record);
}
