// The parts of the schema upgrade: the state of one run, the building blocks the steps
// are made of, and the data conversions of the steps. Internal to the upgrade.
#pragma once

#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/farm/SchemaUpgrade.h"

#include "TWACODBC.h"

#include <QString>

#include <initializer_list>

struct UpgradeRun {
  const UpgradeQuestion* ask = nullptr;
  DbHandle database = 0;
  char16_t* message = nullptr;
  int capacity = 0;
  bool ok = true;
  DbResult failure;  // what made the failed step fail
};

enum class Added { Now, Before, Failed };

// Adds the named columns of a table in the table's column order, an indexed one with its
// index; a column that exists counts as added before (and gets its index if it lacks
// it). Clears run.ok on any other failure. Answers for the first named column.
Added AddColumns(UpgradeRun& run, int tableId, std::initializer_list<const char16_t*> names);
// Creates a table of the table list; one that exists counts as created.
void CreateTable(UpgradeRun& run, int tableId);

// Reads every row of a cursor over `tableId` of `list` with the named columns (all when
// none are named) and conditions into `row`, handing each to `take`; clears run.ok when
// the cursor fails. Rows are collected first and written after the cursor has ended.
// A column of a table, or of a join with the table it comes from.
struct ColumnRef {
  ColumnRef(const char16_t* n, const char16_t* source = u"") : name(n), sourceTable(source) {}
  const char16_t* name;
  const char16_t* sourceTable;
};

template <class Record, class Take>
void CollectRows(UpgradeRun& run, TableDescriptor* list, int tableId, std::initializer_list<ColumnRef> columns,
                 const Conditions& conditions, Record* row, Take take, int op = kOpSelectCursor) {
  if (!run.ok) return;
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  int n = 0;
  for (const ColumnRef& column : columns)
    bindings[n++].ordinal = ColumnOrdinal(list, tableId, column.name, column.sourceTable);
  if (!ForEachRow(run.database, list, tableId, conditions, bindings, row, take, op)) run.ok = false;
}

// The data conversions, each in the step the comment names.
void ConvertContactTypes(UpgradeRun& run);          // "0002"
void LinkOwnersAndBreeders(UpgradeRun& run);        // "0002"
void SetEventTypeFields(UpgradeRun& run);           // "0004"
void SetBreedingResultTypes(UpgradeRun& run);       // "0005"
void StoreElapsedGestations(UpgradeRun& run);       // "0006"
void ParseFreeTextEventDates(UpgradeRun& run);      // "0008"
void ClearNameTypeFlags(UpgradeRun& run);           // "0010"
void SetBornEventTypes(UpgradeRun& run);            // "0010"
void SplitSharedBornEvents(UpgradeRun& run);        // "0010"
void TakeSpeciesGestationAndOptions(UpgradeRun& run);  // "0013"
void MoveMilkerLinks(UpgradeRun& run);              // "0014"
void TakeSpeciesHeat(UpgradeRun& run);              // "0015"
void TakeSpeciesBreedingReminders(UpgradeRun& run); // "0016"
void CreateRemindersOnRequest(UpgradeRun& run);     // "0018"
void ClearEventTypeFields(UpgradeRun& run);         // "0019"
void ConvertEggWeights(UpgradeRun& run);            // "0021"
void LeaveSpeciesMessage(UpgradeRun& run);          // "0022"
void InsertBuiltInCurrencies(UpgradeRun& run);      // "0023"
void FixKeyCounters(UpgradeRun& run);               // "0023"

// Asks the run's question; No without one.
bool AskUpgradeQuestion(const UpgradeRun& run, const QString& text);
