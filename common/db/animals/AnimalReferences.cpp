/*
 * Clears an animal's key out of the rows that point at it and deletes its production rows; the
 * animal's own row is not touched here. ChangeRowsWhere does the updating: it collects the keys of
 * the matching rows, then writes each one back through a record that holds little more than the
 * key and the changed columns. Steps answer nonzero for success, and the && chains stop at the
 * first failure, leaving the outer transaction uncommitted.
 */
#include "db/animals/AnimalReferences.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/DbTransaction.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The change bits of the named columns of a table, from its descriptor.
int32_t ChangeBitsOf(int tableId, std::initializer_list<const char16_t*> columns) {
  // A table or column that the descriptors do not hold adds no bit and raises no error, so the
  // names passed in must match the schema exactly.
  const TableDescriptor* table = FindDescriptor(TableList, tableId);
  int32_t bits = 0;
  for (const char16_t* name : columns)
    if (const ColumnDescriptor* column = table ? FindColumnByName(*table, name) : nullptr)
      bits |= static_cast<int32_t>(column->changeBit);
  return bits;
}

// Every row of `tableId` that meets `where` gets `change` (which sets the `columns` it
// names) through `write`, in one transaction. The keys are collected first, so no table
// is written under a cursor over it.
template <class Record, class Change>
int ChangeRowsWhere(DbHandle database, int tableId, const Conditions& where,
                    std::initializer_list<const char16_t*> columns, Change change, int (*write)(DbHandle, Record&, bool)) {
  RecordId rowKey = 0;  // the only column read: the first member of the row record
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = 1;
  std::vector<RecordId> rows;
  if (!ForEachRow(database, TableList, tableId, where, bindings, &rowKey, [&](RecordId each) { rows.push_back(each); }))
    return 0;
  // Nothing to change counts as success, and no transaction is opened for it.
  if (rows.empty()) return 1;
  const int32_t bits = ChangeBitsOf(tableId, columns);
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  auto row = std::make_unique<Record>();
  for (RecordId each : rows) {
    // One record serves all the rows, so it is cleared first and keyed after; the other way round
    // the clear would wipe the key.
    ClearRecord(*row);
    SetRecordKey(FarmTable(tableId), *row, each);
    change(*row);
    // The rest of the record is blank, so MODIFIED has to name the columns that `change` sets and
    // no others; the timestamp bit goes with the TIMESTAMP set below.
    row->MODIFIED = bits | kChangedTimestamp;
    GetNowTimestamp(row->TIMESTAMP);
    if (!write(database, *row, false)) return 0;
  }
  return transaction.Commit();
}

int WriteAnimalRow(DbHandle database, AnimalRecord& row, bool clear) { return WriteAnimal(database, row, clear); }

}  // namespace

int DeleteProductionOfAnimal(DbHandle database, RecordId animal) {
  const int m = kTableMilking;
  const int e = kTableEggs;
  DbTransaction transaction(database);
  return transaction.IsOpen() && DeleteRows(database, m, {UInt32Condition(TableOrdinal(m, u"AFID_ANI"), animal)}) &&
                 DeleteRows(database, e, {UInt32Condition(TableOrdinal(e, u"AFID_ANI"), animal)})
             ? transaction.Commit()
             : 0;
}

int ClearReferencesToAnimal(DbHandle database, RecordId animal) {
  const auto naming = [animal](int tableId, const char16_t* column) {
    return Conditions{UInt32Condition(TableOrdinal(tableId, column), animal)};
  };
  // A financial record's owner: 0 with target 0 is the farm in general.
  constexpr int16_t kFarmTarget = 0;
  constexpr int16_t kAnimalTarget = 1;
  const int f = kTableFinancial;
  // The ChangeRowsWhere calls below each open a DbTransaction of their own inside this one, so
  // undoing them together relies on the inner ones joining the outer.
  DbTransaction transaction(database);
  return transaction.IsOpen() &&
                 ChangeRowsWhere<AnimalRecord>(
                     database, kTableAnimals, naming(kTableAnimals, u"AFID_MOTHER"), {u"AFID_MOTHER"},
                     [](AnimalRecord& r) { r.AFID_MOTHER = 0; }, &WriteAnimalRow) &&
                 ChangeRowsWhere<AnimalRecord>(
                     database, kTableAnimals, naming(kTableAnimals, u"AFID_FATHER"), {u"AFID_FATHER"},
                     [](AnimalRecord& r) { r.AFID_FATHER = 0; }, &WriteAnimalRow) &&
                 ChangeRowsWhere<IncubationRecord>(
                     database, kTableIncubation, naming(kTableIncubation, u"AFID_HEN"), {u"AFID_HEN"},
                     [](IncubationRecord& r) { r.AFID_HEN = 0; }, &WriteIncubation) &&
                 ChangeRowsWhere<IncubationRecord>(
                     database, kTableIncubation, naming(kTableIncubation, u"AFID_COCK"), {u"AFID_COCK"},
                     [](IncubationRecord& r) { r.AFID_COCK = 0; }, &WriteIncubation) &&
                 ChangeRowsWhere<IncubationXrefRecord>(
                     database, kTableIncubationXref, naming(kTableIncubationXref, u"AFID_HEN"), {u"AFID_HEN"},
                     [](IncubationXrefRecord& r) { r.AFID_HEN = 0; }, &WriteIncubationXref) &&
                 // Financial records are the farm's books: they stay, owned by the farm.
                 ChangeRowsWhere<FinTransactionRecord>(
                     database, f,
                     {UInt32Condition(TableOrdinal(f, u"AFID_XXX"), animal),
                      IntCondition(TableOrdinal(f, u"TARGET"), kValueInt16, kAnimalTarget)},
                     {u"AFID_XXX", u"TARGET"},
                     [](FinTransactionRecord& r) {
                       // AFID_XXX is an animal's key only where TARGET is 1, hence the second
                       // condition: for animal 7, a row with 7 and 1 becomes 0 and 0, while a row
                       // with 7 and 0 is left alone.
                       r.AFID_XXX = 0;
                       r.TARGET = kFarmTarget;
                     },
                     &WriteFinTransaction)
             ? transaction.Commit()
             : 0;
}
