// Deleting rows by key and by owner.
#include "db/queries/Queries.h"

#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

namespace {

// Removes the row whose key equals `key`, through a condition on column ordinal 1. This works only
// for tables whose first column is their own record key; in a table laid out otherwise, the
// condition would compare the key with some other column. The result of DeleteRows goes back
// unchanged.
int DeleteByKey(DbHandle database, int tableId, RecordId key) {
  return DeleteRows(database, tableId, {UInt32Condition(1, key)});
}

// Removes every row that stores `owner` in the named column, however many there are. The ordinal
// is looked up in the table's own schema because the owner column's place is not fixed as the
// key's is. For species 7, DeleteBreedsOfSpecie deletes the breeds whose AFID_SPE is 7. An owner
// of 0 is not screened out: it would match the rows that store 0 there.
int DeleteOfOwner(DbHandle database, int tableId, const char16_t* ownerColumn, RecordId owner) {
  return DeleteRows(database, tableId, {UInt32Condition(TableOrdinal(tableId, ownerColumn), owner)});
}

}  // namespace

// The deletes by key differ only in the table they name. Each issues a delete on that one table,
// so a caller that wants dependent rows gone must delete them as well. Apart from the clipboard
// one, they log nothing and leave the result for the caller to check.
int DeleteCategoryRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableCategories, key); }
int DeleteLocationRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableLocations, key); }
// Takes only the animal's own row; its category links, characteristics and ID links have their own
// deletes by owner below.
int DeleteAnimalRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableAnimals, key); }
int DeleteSpecieRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableSpecies, key); }
int DeleteBreedRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableBreeds, key); }
int DeleteEventTypeRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableEventTypes, key); }
// Unlinks an event from one animal; the event's own row stays.
int DeleteEventXrefRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableEventXref, key); }
int DeleteEventRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableEvents, key); }
int DeleteListEntryRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableLists, key); }
int DeleteMedicationRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableMedications, key); }
int DeleteContactRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableContacts, key); }
int DeleteContactXrefRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableContactXref, key); }
int DeleteBreedingRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableBreeding, key); }
int DeleteBreedingXrefRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableBreedingXref, key); }
int DeleteIdTypeRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableIdTypes, key); }
int DeleteIdXrefRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableIdXref, key); }
int DeleteIdentifierRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableIds, key); }
int DeleteNameTypeRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableNameTypes, key); }
int DeleteNameXrefRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableNameXref, key); }
int DeleteAltNameRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableNames, key); }
int DeleteCharacteristicRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableCharacteristics, key); }
int DeleteMediaObjectRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableObjects, key); }
int DeleteMilkingRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableMilking, key); }
int DeleteReminderRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableReminders, key); }
int DeleteMedInventoryRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableMedicalInventory, key); }
int DeleteEggRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableEggs, key); }
int DeleteIncubationRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableIncubation, key); }
int DeleteIncubationXrefRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableIncubationXref, key); }
int DeleteCurrencyRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableCurrency, key); }
int DeleteFinAccountRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableFinAccounts, key); }
int DeleteFinCategoryRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableFinCategories, key); }
int DeleteFinTransactionRow(DbHandle database, RecordId key) { return DeleteByKey(database, kTableFinancial, key); }

// Unlike the other deletes here, this one logs a zero result itself, then still returns it, so a
// caller need not log it again.
int DeleteClipboardEntryRow(DbHandle database, RecordId key) {
  const int result = DeleteByKey(database, kTableClipboard, key);
  if (!result) LogDbFailure(database, u"ACFMDB", __LINE__);
  return result;
}

int DeleteCategoryXrefsOfAnimal(DbHandle database, RecordId animal) {
  return DeleteOfOwner(database, kTableCategoryXref, u"AFID_ANI", animal);
}
int DeleteCharacteristicsOfAnimal(DbHandle database, RecordId animal) {
  return DeleteOfOwner(database, kTableCharacteristics, u"AFID_ANI", animal);
}
// Goes by the animal's key, where DeleteIdXrefRow takes the link's own. The identifiers in
// kTableIds are not touched.
int DeleteIdXrefsOfAnimal(DbHandle database, RecordId animal) {
  return DeleteOfOwner(database, kTableIdXref, u"AFID_ANI", animal);
}
// Animals name their breed in AFID_BRE, and this delete does not change those values.
int DeleteBreedsOfSpecie(DbHandle database, RecordId species) {
  return DeleteOfOwner(database, kTableBreeds, u"AFID_SPE", species);
}
