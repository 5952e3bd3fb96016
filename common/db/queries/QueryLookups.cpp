// Finding rows by name (the duplicate checks of the editing dialogs) or by key.
#include "db/queries/Queries.h"

#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include <initializer_list>
#include <string>

namespace {

using Untrimmed = std::initializer_list<const char16_t*>;

// A name as a condition takes at most 255 characters.
std::u16string ConditionName(const char16_t* name) {
  std::u16string text(name ? name : u"");
  if (text.size() > 255) text.resize(255);
  return text;
}

template <class Record>
int SelectFirst(DbHandle database, int tableId, const Conditions& conditions, Record* record) {
  ClearRecord(*record);
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return fnODBCProcessRecord(database, u"", tableId, kOpSelect, TableList, bindings, conditions.data(), 0, 0, 0,
                             record, nullptr);
}

template <class Record>
int FindByName(DbHandle database, int tableId, const char16_t* column, const char16_t* name, Record* record,
               Untrimmed untrimmed = {}) {
  const std::u16string text = ConditionName(name);
  const int result =
      SelectFirst(database, tableId, {UpperTextCondition(TableOrdinal(tableId, column), text.c_str())}, record);
  if (result) TrimRecordTexts(TableList, tableId, record, untrimmed);
  return result;
}

template <class Record>
int FindById(DbHandle database, int tableId, RecordId key, Record* record) {
  const int result = SelectFirst(database, tableId, {UInt32Condition(1, key)}, record);
  if (result) TrimNamedTexts(TableList, tableId, record, {u"NAME"});
  return result;
}

}  // namespace

int FindCategoryByName(DbHandle database, const char16_t* name, CategoryRecord* record) {
  return FindByName(database, kTableCategories, u"NAME", name, record);
}
int FindLocationByName(DbHandle database, const char16_t* name, LocationRecord* record) {
  return FindByName(database, kTableLocations, u"NAME", name, record);
}
int FindAnimalByName(DbHandle database, const char16_t* name, AnimalRecord* record) {
  return FindByName(database, kTableAnimals, u"NAME", name, record, {u"ANINOTE"});
}
int FindSpecieByName(DbHandle database, const char16_t* name, SpecieRecord* record) {
  return FindByName(database, kTableSpecies, u"NAME", name, record,
                    {u"BRDREM1L", u"BRDREM2L", u"BRDREM3L", u"BRDREM4L", u"BRDREM5L"});
}
int FindEventTypeByName(DbHandle database, const char16_t* name, EventTypeRecord* record) {
  return FindByName(database, kTableEventTypes, u"NAME", name, record, {u"PARTY2", u"TIMESTAMP"});
}
int FindMedicationByName(DbHandle database, const char16_t* name, MedicationRecord* record) {
  return FindByName(database, kTableMedications, u"NAME", name, record);
}
int FindContactByName(DbHandle database, const char16_t* name, ContactRecord* record) {
  return FindByName(database, kTableContacts, u"NAME", name, record, {u"TIMESTAMP"});
}
int FindIdTypeByName(DbHandle database, const char16_t* name, IdTypeRecord* record) {
  return FindByName(database, kTableIdTypes, u"NAME", name, record, {u"TIMESTAMP"});
}
int FindNameTypeByName(DbHandle database, const char16_t* name, NameTypeRecord* record) {
  return FindByName(database, kTableNameTypes, u"NAME", name, record, {u"TIMESTAMP"});
}
int FindCurrencyByCode(DbHandle database, const char16_t* code, CurrencyRecord* record) {
  return FindByName(database, kTableCurrency, u"CODE", code, record);
}
int FindFinAccountByName(DbHandle database, const char16_t* name, FinAccountRecord* record) {
  return FindByName(database, kTableFinAccounts, u"NAME", name, record);
}
int FindFinCategoryByName(DbHandle database, const char16_t* name, FinCategoryRecord* record) {
  return FindByName(database, kTableFinCategories, u"NAME", name, record);
}

int FindBreedByName(DbHandle database, RecordId species, const char16_t* name, BreedRecord* record) {
  const std::u16string text = ConditionName(name);
  const int t = kTableBreeds;
  const int result = SelectFirst(database, t,
                                 {UInt32Condition(TableOrdinal(t, u"AFID_SPE"), species),
                                  UpperTextCondition(TableOrdinal(t, u"NAME"), text.c_str())},
                                 record);
  if (result) TrimRecordTexts(TableList, t, record, {});
  return result;
}

int FindListEntryByName(DbHandle database, const char16_t* name, int16_t listType, ListEntryRecord* record) {
  const std::u16string text = ConditionName(name);
  const int t = kTableLists;
  const int result = SelectFirst(database, t,
                                 {UpperTextCondition(TableOrdinal(t, u"NAME"), text.c_str()),
                                  IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, listType)},
                                 record);
  if (result) TrimRecordTexts(TableList, t, record, {});
  return result;
}

int FindEventTypeById(DbHandle database, RecordId key, EventTypeRecord* record) {
  return FindById(database, kTableEventTypes, key, record);
}
int FindIdTypeById(DbHandle database, RecordId key, IdTypeRecord* record) {
  return FindById(database, kTableIdTypes, key, record);
}
int FindNameTypeById(DbHandle database, RecordId key, NameTypeRecord* record) {
  return FindById(database, kTableNameTypes, key, record);
}

int FindOtherAnimalWithName(DbHandle database, RecordId animal, RecordId species, const char16_t* name, int* found) {
  *found = 0;
  const std::u16string text = ConditionName(name);
  const int t = kTableAnimals;
  const WhereCondition sameSpecies = Int32Condition(TableOrdinal(t, u"AFID_SPE"), species);
  const WhereCondition sameName = UpperTextCondition(TableOrdinal(t, u"NAME"), text.c_str());
  const Conditions conditions =
      animal != 0 ? Conditions{Int32Condition(1, animal, kWhereNotEqual), sameSpecies, sameName}
                  : Conditions{sameSpecies, sameName};
  // Only the key is read; it is the first member of every row record.
  RecordId other = 0;
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = 1;
  const int result =
      fnODBCProcessRecord(database, u"", t, kOpSelect, TableList, bindings, conditions.data(), 0, 0, 0, &other, nullptr);
  if (result && other != 0) *found = 1;
  return result;
}
