// The single statements the editing dialogs need around a row: delete it, check that
// nothing refers to it, look for a duplicate name, a few lists and the cascades. Unless
// said otherwise a function returns the library's result (1 or 0) and reports nothing.
#pragma once

#include "db/DbError.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/IncubationRecords.h"
#include "db/records/MediaRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "core/PrivateHeap.h"
#include "core/reminders/ReminderVocabulary.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <vector>


// ---- Deleting one row by its key (deleting a key that does not exist succeeds) ----
int DeleteCategoryRow(DbHandle database, RecordId key);
int DeleteLocationRow(DbHandle database, RecordId key);
int DeleteAnimalRow(DbHandle database, RecordId key);
int DeleteSpecieRow(DbHandle database, RecordId key);
int DeleteBreedRow(DbHandle database, RecordId key);
int DeleteEventTypeRow(DbHandle database, RecordId key);
int DeleteEventXrefRow(DbHandle database, RecordId key);
int DeleteEventRow(DbHandle database, RecordId key);
int DeleteListEntryRow(DbHandle database, RecordId key);
int DeleteMedicationRow(DbHandle database, RecordId key);
int DeleteContactRow(DbHandle database, RecordId key);
int DeleteContactXrefRow(DbHandle database, RecordId key);
int DeleteBreedingRow(DbHandle database, RecordId key);
int DeleteBreedingXrefRow(DbHandle database, RecordId key);
int DeleteIdTypeRow(DbHandle database, RecordId key);
int DeleteIdXrefRow(DbHandle database, RecordId key);
int DeleteIdentifierRow(DbHandle database, RecordId key);
int DeleteNameTypeRow(DbHandle database, RecordId key);
int DeleteNameXrefRow(DbHandle database, RecordId key);
int DeleteAltNameRow(DbHandle database, RecordId key);
int DeleteCharacteristicRow(DbHandle database, RecordId key);
int DeleteMediaObjectRow(DbHandle database, RecordId key);
int DeleteMilkingRow(DbHandle database, RecordId key);
int DeleteReminderRow(DbHandle database, RecordId key);
int DeleteMedInventoryRow(DbHandle database, RecordId key);
int DeleteEggRow(DbHandle database, RecordId key);
int DeleteIncubationRow(DbHandle database, RecordId key);
int DeleteIncubationXrefRow(DbHandle database, RecordId key);
int DeleteCurrencyRow(DbHandle database, RecordId key);
int DeleteFinAccountRow(DbHandle database, RecordId key);
int DeleteFinCategoryRow(DbHandle database, RecordId key);
int DeleteFinTransactionRow(DbHandle database, RecordId key);
// Reports a failure (module "ACFMDB").
int DeleteClipboardEntryRow(DbHandle database, RecordId key);

// ---- Deleting all rows of an owner ----
int DeleteCategoryXrefsOfAnimal(DbHandle database, RecordId animal);
int DeleteCharacteristicsOfAnimal(DbHandle database, RecordId animal);
int DeleteIdXrefsOfAnimal(DbHandle database, RecordId animal);
int DeleteBreedsOfSpecie(DbHandle database, RecordId species);

// ---- Reference checks: *inUse becomes 1 when some row refers to the key ----
// A failed count reads as "not in use":
int CountFinTransactionsByCategory(DbHandle database, RecordId key, int* inUse);
int CountFinTransactionsByAccount(DbHandle database, RecordId key, int* inUse);
int CountFinTransactionsByCurrency(DbHandle database, RecordId key, int* inUse);
// Accounts whose starting balance is kept in the currency.
int CountFinAccountsByCurrency(DbHandle database, RecordId key, int* inUse);
// A failed count reads as "in use":
int CountAltNamesByNameType(DbHandle database, RecordId key, int* inUse);
int CountIdentifiersByIdType(DbHandle database, RecordId key, int* inUse);
int CountEventsByEventType(DbHandle database, RecordId key, int* inUse);
int CountAnimalsByBreed(DbHandle database, RecordId key, int* inUse);
int CountCategoryXrefsByCategory(DbHandle database, RecordId key, int* inUse);

// The number of links of an event (0 after a failure).
int CountEventXrefsByEvent(DbHandle database, RecordId event, int32_t* count);
// The number of animals born of a breeding result (0 after a failure, which is reported).
int CountAnimalsByBreedingXref(DbHandle database, RecordId breedingResult, int32_t* count);

// Over several tables; the result is that of the last count made.
// Events, event types, breedings, breeding results, milkings, eggs and media; a failed
// count reads as "not in use" and the walk goes on.
int CountReferencesToLocation(DbHandle database, RecordId key, int* inUse);
// As sire of a breeding, then as a breeding result's animal; a failure reads as "not in use".
int CountBreedingsOfAnimal(DbHandle database, RecordId animal, int* inUse);
// The following read a failure as "in use".
int CountReferencesToContact(DbHandle database, RecordId contact, int* inUse);
int CountReferencesToMedication(DbHandle database, RecordId medication, int* inUse);
int CountReferencesToSpecie(DbHandle database, RecordId species, int* inUse);
// List types 1 to 5 are event columns (and, for routes, forms, delivery methods and
// units, columns of the medical inventory), 6 the four dimensions of a characteristic;
// other types count nothing and return 1 with *inUse 0.
int CountReferencesToListEntry(DbHandle database, RecordId entry, int listType, int* inUse);
// Whether an event takes its medication from the inventory item.
int CountEventsUsingMedInventory(DbHandle database, RecordId item, int* inUse);
// 1 when some animal has `animal` as father (asFather) or mother (asMother); 0 otherwise,
// also for animal 0 and after a failure.
int AnimalHasOffspring(DbHandle database, RecordId animal, int asFather, int asMother);

// Whether the animal has an alternate name (identifier) of the type.
int AnimalHasNameOfType(DbHandle database, RecordId animal, RecordId nameType, int* found);
int AnimalHasIdOfType(DbHandle database, RecordId animal, RecordId idType, int* found);

// ---- Finding a row by its name, without regard to case ----
// The record is cleared and receives the first row whose name matches (the name is cut
// to 255 characters); its texts are trimmed. No such row: key 0.
int FindCategoryByName(DbHandle database, const char16_t* name, CategoryRecord* record);
int FindLocationByName(DbHandle database, const char16_t* name, LocationRecord* record);
int FindAnimalByName(DbHandle database, const char16_t* name, AnimalRecord* record);
int FindSpecieByName(DbHandle database, const char16_t* name, SpecieRecord* record);
int FindBreedByName(DbHandle database, RecordId species, const char16_t* name, BreedRecord* record);
int FindEventTypeByName(DbHandle database, const char16_t* name, EventTypeRecord* record);
int FindListEntryByName(DbHandle database, const char16_t* name, int16_t listType, ListEntryRecord* record);
int FindMedicationByName(DbHandle database, const char16_t* name, MedicationRecord* record);
int FindContactByName(DbHandle database, const char16_t* name, ContactRecord* record);
int FindIdTypeByName(DbHandle database, const char16_t* name, IdTypeRecord* record);
int FindNameTypeByName(DbHandle database, const char16_t* name, NameTypeRecord* record);
int FindCurrencyByCode(DbHandle database, const char16_t* code, CurrencyRecord* record);
int FindFinAccountByName(DbHandle database, const char16_t* name, FinAccountRecord* record);
int FindFinCategoryByName(DbHandle database, const char16_t* name, FinCategoryRecord* record);
// By key, trimming NAME only.
int FindEventTypeById(DbHandle database, RecordId key, EventTypeRecord* record);
int FindIdTypeById(DbHandle database, RecordId key, IdTypeRecord* record);
int FindNameTypeById(DbHandle database, RecordId key, NameTypeRecord* record);
// Whether an animal of `species` other than `animal` (0: any) bears `name`.
int FindOtherAnimalWithName(DbHandle database, RecordId animal, RecordId species, const char16_t* name, int* found);

// ---- Lists ----
// Arrays of SpecieRecord from fnTWACMisc_Alloc, ended by an all-zero record (the caller
// frees them with fnTWACMisc_Free); null when none passes or after a failure.
// Species that are no cross: selector 0 those that lay no eggs, 1 those that do.
SpecieRecord* LoadSpeciesByEggOption(DbHandle database, int selector);
// Species whose OPTIONS share a bit with `mask` (1 milked, 2 laying eggs).
SpecieRecord* LoadSpeciesWithOptions(DbHandle database, int32_t mask);

// The owner's media item marked as default (FLAGS bit 0x1) into `record`, which stays
// cleared when there is none. Success, or the database failure.
DbResult FindDefaultMediaObject(DbHandle database, RecordId ownerKey, int16_t ownerKind, MediaObjectRecord* record);
// The incubation's result with the highest key, into the slot's record (as the readers
// fill theirs); all zero when there is none. Failures are reported.
int ReadLastIncubationXref(DbHandle database, RecordId incubation, IncubationXrefRecord** slot, PrivateHeap* heap);

// ---- Cascades: each runs in one transaction, so a failure leaves the farm as it was ----
// The path of the program's copy of a media item, from its key and ORIGINAL; empty when
// no safe path exists (then no file is touched).
using MediaCopyPathOf = std::function<QString(const MediaObjectRecord& item)>;
// Deletes the media rows of an animal, then (once they are gone) the program's copies of
// their files; a file that cannot be deleted is ignored. Given `deferredFiles`, the
// copies are not deleted but added to it, for a caller whose rows go only when its
// transaction commits.
int DeleteAnimalMediaObjects(DbHandle database, RecordId animal, const MediaCopyPathOf& copyPathOf,
                             std::vector<QString>* deferredFiles = nullptr);
// Deletes an animal's event links; an event whose last link goes is deleted with its
// reminders of kind 0x20.
int DeleteEventsOfAnimal(DbHandle database, RecordId animal);
// Clears AFID_BRX of every animal born of the breeding result.
int UnlinkAnimalsFromBreedingXref(DbHandle database, RecordId breedingResult);

// Keeps the reminders of one record (owner kind = TARGET, kind bits = the FLAGS bits of
// this kind of reminder, 0 any) in line with its planned `date` and `time`: differing
// reminders are updated; with an empty date they are deleted, except those whose task or
// result the user edited (unless `force`), which only lose their date; with no reminder
// and a date one is inserted, its pre-notify period from the REG_DWORD `valueName` under
// `subKey` of the product key (count x 10 + unit; two weeks without one).
int UpdateRemindersOfRecord(DbHandle database, RecordId ownerKey, int16_t ownerKind, int32_t kindBits,
                            const char16_t* subKey, const char16_t* valueName, const char16_t* task,
                            const char16_t* date, int32_t time, int force);

// The pre-notify unit bit (ReminderFlags) and count of a stored default (count x 10 +
// unit code; -1 none).
void PreNotifyFromSetting(int32_t setting, int32_t* unitFlag, int16_t* count);
