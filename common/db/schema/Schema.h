// The farm database schema: the descriptor lists handed to the database library on
// every call, and the ids of their tables, joins and old layouts.
//
// The lists are process-wide. Everything but the run-time fields of a descriptor
// (keysHandedOut, keyCounter, written) is fixed at build time; the key counters are
// loaded when a farm is opened and advanced by NewRecordId, and the library sets the
// written flag. Only one thread works on a farm at a time, so they take no lock.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

enum TableId : int32_t {
  kTableOptions = 1,
  kTableCategories = 2,
  kTableCategoryXref = 3,
  kTableAnimals = 4,
  kTableLocations = 5,
  kTableSpecies = 6,
  kTableBreeds = 7,
  kTableEventTypes = 8,
  kTableEventXref = 9,
  kTableEvents = 10,
  kTableLists = 11,
  kTableMedications = 12,
  kTableContacts = 13,
  kTableContactXref = 14,
  kTableBreeding = 15,
  kTableBreedingXref = 16,
  kTableIdTypes = 17,
  kTableIdXref = 18,
  kTableIds = 19,
  kTableNameTypes = 20,
  kTableNameXref = 21,
  kTableNames = 22,
  kTableCharacteristics = 23,
  kTableObjects = 24,
  kTableMilking = 25,
  kTableReminders = 26,
  kTableMedicalInventory = 27,
  kTableEggs = 28,
  kTableIncubation = 29,
  kTableIncubationXref = 30,
  kTableCurrency = 31,
  kTableFinAccounts = 32,
  kTableFinCategories = 33,
  kTableFinancial = 34,
  kTableClipboard = 35,

  // Old layouts (OldLayoutList): dbEvent before AFID_MIN, and the owner columns of dbAnimals.
  kOldLayoutEvent = 998,
  kOldLayoutAnimalOwners = 999,

  // Joins (JoinList).
  kJoinCategoryAnimal = 1000,
  kJoinEventXrefEvent = 1001,
  kJoinCategoryXrefCategory = 1002,
  kJoinEventXrefAnimal = 1003,
  kJoinBreedingResult = 1004,
  kJoinIdXrefIdentifier = 1005,
  kJoinNameXrefAltName = 1006,
  kJoinContactEvent = 1007,
  kJoinContactAnimal = 1008,
  kJoinContactBreeding = 1009,
  kJoinContactBreedingXref = 1010,
  kJoinMilkingAnimal = 1011,
  kJoinAnimalBreedingXref = 1012,
  kJoinMedInventoryEvent = 1013,
  kJoinEggAnimal = 1014,
  kJoinContactXrefContact = 1015,
  kJoinBreedSpecie = 1016,

  // The old form of join 1001 (SecondJoinList).
  kJoinOldEventXrefEvent = 1999,
};

constexpr int kFarmTableCount = 35;
constexpr int kFarmJoinCount = 17;

// The 35 tables from dbOptions to dbClipboard: the list every read, write, delete, count
// and cursor uses and from which a new farm database is created.
extern TableDescriptor TableList[kFarmTableCount + 1];
// Old layouts 999 and 998, used only by the schema upgrade.
extern TableDescriptor OldLayoutList[3];
// Joins 1000 to 1016.
extern TableDescriptor JoinList[kFarmJoinCount + 1];
// Join 1999 alone.
extern TableDescriptor SecondJoinList[2];

// The descriptor with `id` in a list, walking it to its end entry; null when absent.
TableDescriptor* FindDescriptor(TableDescriptor* list, int id);
const TableDescriptor* FindDescriptor(const TableDescriptor* list, int id);
// The number of columns of a descriptor (up to the first empty name).
int ColumnCount(const TableDescriptor& descriptor);
// The column with `ordinal`; null when absent.
const ColumnDescriptor* FindColumn(const TableDescriptor& descriptor, int ordinal);
// The column named `name` (in a join: of source table `sourceTable`); null when absent.
const ColumnDescriptor* FindColumnByName(const TableDescriptor& descriptor, const char16_t* name,
                                         const char16_t* sourceTable = u"");
// The most bytes one row of a farm table can take as SQLite stores it: every text at its
// capacity in UTF-8, every value with the most header bytes it can need.
int64_t LongestFarmRowBytes();
// The ordinal of a column of a descriptor of `list`, found by name; 0 when absent.
int16_t ColumnOrdinal(const TableDescriptor* list, int id, const char16_t* name, const char16_t* sourceTable = u"");
