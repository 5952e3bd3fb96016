/*
 * Brings a farm database from its stored format to a wanted one by walking a table of steps, each
 * leading from one format to the next. Every step runs its actions in a transaction of its own,
 * which also writes the new format, so a failure keeps the steps committed before it. The actions
 * share one UpgradeRun: an action that fails clears run.ok, and the helpers, the step runner and
 * the walk all stop on that flag. Columns and tables that already exist count as done, which lets
 * a step be repeated.
 */
#include "core/texts/TextTable.h"
#include "db/farm/SchemaUpgrade.h"

#include "core/texts/CaseFold.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextUtil.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/options/Options.h"
#include "db/farm/UpgradeSteps.h"

#include "TWACMisc.h"
#include "TWACODBCIndexes.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char16_t kSchemaUpgradeModule[] = u"ACFMDB_Upgrade";

using Action = void (*)(UpgradeRun&);

// The actions run in array order and the first null ends them. Slots a step does not fill are null
// by initialization; a step may fill all six, since the loop then ends with the array.
struct Step {
  const char16_t* from;
  const char16_t* to;
  Action actions[6];
};

// Step "0005": the result types are converted only when TYPE was added now, so that a
// repeated step does not convert them twice.
void AddBreedingResultColumns(UpgradeRun& run) {
  // After a failed addition run.ok is false, so the next AddColumns returns at once and the
  // conversion is skipped as well.
  const Added type = AddColumns(run, kTableBreedingXref, {u"TYPE"});
  AddColumns(run, kTableBreedingXref, {u"CONCPTNDATE", u"CONCPTNTIME"});
  if (type == Added::Now) SetBreedingResultTypes(run);
}

// As in step "0005", the follow-up runs only when this call added the column; Added::Before skips
// it, so a repeated step does not take the values twice.
void AddSpeciesOptions(UpgradeRun& run) {
  if (AddColumns(run, kTableSpecies, {u"OPTIONS"}) == Added::Now) TakeSpeciesGestationAndOptions(run);
}

// Must stay in ascending order, each `from` equal to the `to` before it, because UpgradeDatabaseTo
// passes over the table only once. A new format is appended at the end, and the goal
// UpgradeDatabase passes, kCurrentFormatVersion, has to be reached by the last step.
const Step kSteps[] = {
    {u"0001", u"0002", {[](UpgradeRun& r) { AddColumns(r, kTableAnimals, {u"FLAGS"}); }}},
    {u"0002",
     u"0003",
     {[](UpgradeRun& r) { AddColumns(r, kTableEventTypes, {u"PARTY2"}); }, ConvertContactTypes,
      [](UpgradeRun& r) { CreateTable(r, kTableContactXref); }, LinkOwnersAndBreeders}},
    {u"0003",
     u"0004",
     {[](UpgradeRun& r) {
       AddColumns(r, kTableSpecies, {u"GESTATION"});
       AddColumns(r, kTableBreeds, {u"GESTATION"});
       AddColumns(r, kTableEvents, {u"FREQDUR", u"CPTTYPE"});
     }}},
    {u"0004",
     u"0005",
     {SetEventTypeFields, [](UpgradeRun& r) { AddColumns(r, kTableAnimals, {u"AFID_BRX", u"ANINOTE"}); },
      [](UpgradeRun& r) {
        // CreateTable does nothing once run.ok is false, so the second call needs no test of the
        // first.
        CreateTable(r, kTableBreeding);
        CreateTable(r, kTableBreedingXref);
      },
      [](UpgradeRun& r) {
        AddColumns(r, kTableContacts, {u"TIMESTAMP"});
        AddColumns(r, kTableContactXref, {u"TIMESTAMP"});
      }}},
    {u"0005", u"0006", {AddBreedingResultColumns}},
    {u"0006", u"0007", {StoreElapsedGestations}},
    {u"0007", u"0008", {[](UpgradeRun& r) { AddColumns(r, kTableEvents, {u"WEIGHT"}); }}},
    {u"0008",
     u"0009",
     {ParseFreeTextEventDates,
      [](UpgradeRun& r) {
        CreateTable(r, kTableIds);
        CreateTable(r, kTableIdXref);
        CreateTable(r, kTableIdTypes);
      }}},
    {u"0009",
     u"0010",
     {[](UpgradeRun& r) {
       CreateTable(r, kTableNames);
       CreateTable(r, kTableNameXref);
       CreateTable(r, kTableNameTypes);
     }}},
    {u"0010",
     u"0011",
     {[](UpgradeRun& r) { CreateTable(r, kTableCharacteristics); },
      [](UpgradeRun& r) { AddColumns(r, kTableIds, {u"COMMENT"}); }, ClearNameTypeFlags, SetBornEventTypes,
      SplitSharedBornEvents}},
    {u"0011", u"0012", {[](UpgradeRun& r) { CreateTable(r, kTableObjects); }}},
    {u"0012", u"0013", {[](UpgradeRun& r) { AddColumns(r, kTableObjects, {u"METADATA"}); }}},
    {u"0013", u"0014", {[](UpgradeRun& r) { CreateTable(r, kTableMilking); }, AddSpeciesOptions}},
    {u"0014", u"0015", {MoveMilkerLinks}},
    {u"0015",
     u"0016",
     {[](UpgradeRun& r) {
        AddColumns(r, kTableSpecies, {u"HEAT"});
        AddColumns(r, kTableBreeds, {u"HEAT"});
      },
      TakeSpeciesHeat,
      [](UpgradeRun& r) { AddColumns(r, kTableBreedingXref, {u"HEAT1", u"HEAT2", u"HEAT3", u"HEAT4", u"HEAT5"}); }}},
    {u"0016",
     u"0017",
     {[](UpgradeRun& r) {
        AddColumns(r, kTableSpecies,
                   {u"BRDREM1L", u"BRDREM1D", u"BRDREM2L", u"BRDREM2D", u"BRDREM3L", u"BRDREM3D", u"BRDREM4L",
                    u"BRDREM4D", u"BRDREM5L", u"BRDREM5D"});
        AddColumns(r, kTableBreeds, {u"BRDREM1D", u"BRDREM2D", u"BRDREM3D", u"BRDREM4D", u"BRDREM5D"});
      },
      TakeSpeciesBreedingReminders}},
    {u"0017", u"0018", {[](UpgradeRun& r) { AddColumns(r, kTableAnimals, {u"GESTATION", u"HEAT"}); }}},
    {u"0018", u"0019", {[](UpgradeRun& r) { CreateTable(r, kTableReminders); }, CreateRemindersOnRequest}},
    {u"0019",
     u"0020",
     {[](UpgradeRun& r) { AddColumns(r, kTableEvents, {u"AFID_MIN"}); },
      [](UpgradeRun& r) { CreateTable(r, kTableMedicalInventory); }, ClearEventTypeFields}},
    {u"0020",
     u"0021",
     {[](UpgradeRun& r) { CreateTable(r, kTableEggs); },
      [](UpgradeRun& r) { AddColumns(r, kTableEventTypes, {u"AFID_LOC"}); }}},
    {u"0021", u"0022", {ConvertEggWeights}},
    {u"0022",
     u"0023",
     {[](UpgradeRun& r) {
        CreateTable(r, kTableIncubation);
        CreateTable(r, kTableIncubationXref);
      },
      LeaveSpeciesMessage}},
    {u"0023",
     u"0024",
     {[](UpgradeRun& r) {
        for (int table : {kTableCurrency, kTableFinAccounts, kTableFinCategories, kTableFinancial}) CreateTable(r, table);
      },
      InsertBuiltInCurrencies, FixKeyCounters}},
    {u"0024",
     u"0025",
     {[](UpgradeRun& r) { CreateTable(r, kTableClipboard); },
      [](UpgradeRun& r) { AddColumns(r, kTableEventXref, {u"AFID_CLP"}); }}},
};

bool Same(const char16_t* a, const char16_t* b) { return EqualsIgnoringCase(a, b); }

// Runs one step and writes its format row, all in one transaction.
bool RunStep(UpgradeRun& run, const Step& step) {
  DbTransaction transaction(run.database);
  // With no open transaction no action runs and no format is written; the failure is still
  // recorded below.
  run.ok = transaction.IsOpen();
  for (Action action : step.actions) {
    if (!action || !run.ok) break;
    action(run);
  }
  if (run.ok) {
    // The format row belongs to the same transaction as the changes: the stored format moves on
    // only together with them, and a failed step leaves the old one to start from again.
    OptionRecord format{};
    format.OPTKEY = kOptionFormatVersion;
    CopyToField(format.TEXTVALUE, step.to);
    run.ok = WriteOption(run.database, format) == 1 && transaction.Commit() == 1;
  }
  // Taken before the transaction is rolled back, while the handle keeps the error.
  if (!run.ok) run.failure = DbFailure(run.database, kSchemaUpgradeModule, __LINE__);
  return run.ok;
}

}  // namespace

// Adds those columns of the table's descriptor that are named, in descriptor order and not in the
// order of `names`. The answer concerns only the first name in the list, so a caller that acts on
// Added::Now must put the deciding column first. A failure of any column clears run.ok and ends
// the loop.
Added AddColumns(UpgradeRun& run, int tableId, std::initializer_list<const char16_t*> names) {
  Added first = Added::Failed;
  const TableDescriptor* table = FindDescriptor(TableList, tableId);
  if (!table || !run.ok) return first;
  bool firstSeen = false;
  for (int i = 0; i < ColumnCount(*table) && run.ok; ++i) {
    const ColumnDescriptor& column = table->columns[i];
    const bool named = std::any_of(names.begin(), names.end(), [&](const char16_t* n) { return Same(n, column.name); });
    if (!named) continue;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = column.ordinal;
    const WhereCondition none[1] = {};
    Added added = Added::Now;
    if (!fnODBCProcessRecord(run.database, u"", tableId, kOpAddColumn, TableList, bindings, none, 0, 0, 0, nullptr,
                             nullptr)) {
      // A duplicate column is no failure but means that it was there before. The error is read
      // straight after the failed call, before another call on the handle can replace it.
      added = fnODBCGetLastError(run.database, nullptr, 0, nullptr) == kDbErrDuplicateColumn ? Added::Before
                                                                                              : Added::Failed;
    }
    // An indexed column gets its index, as a new farm's table has it; also when the
    // column came before without it.
    if (added != Added::Failed && column.roleFlags == kRoleIndexed &&
        fnODBCEnsureIndex(run.database, TableList, tableId, column.ordinal) != 1)
      added = Added::Failed;
    if (added == Added::Failed) run.ok = false;
    if (Same(column.name, *names.begin())) {
      first = added;
      firstSeen = true;
    }
  }
  // When an earlier column failed, the loop may end before the first name's turn; the answer is
  // then Failed too.
  return firstSeen ? first : Added::Failed;
}

void CreateTable(UpgradeRun& run, int tableId) {
  if (!run.ok) return;
  if (fnODBCCreateTable(run.database, TableList, tableId)) return;
  // A table that is already there is accepted as it stands; its columns are not compared with the
  // descriptor.
  if (fnODBCGetLastError(run.database, nullptr, 0, nullptr) != kDbErrTableExists) run.ok = false;
}

// Succeeds without running a step when `format` is already `lastFormat`. A null `format` counts as
// empty text, which no step starts from, and so fails. `message` may be null; otherwise its whole
// capacity is zeroed first.
DbResult UpgradeDatabaseTo(DbHandle database, const char16_t* format, char16_t* message, int capacity,
                           const char16_t* lastFormat, const UpgradeQuestion& ask) {
  if (message && capacity > 0) std::fill(message, message + capacity, u'\0');
  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextUpdatingAcrefield.number, kTextUpdatingAcrefield.text);
  UpgradeRun run{&ask, database, message, capacity, true, {}};
  std::u16string current = format ? format : u"";
  // One pass is enough because each step's `to` is the next one's `from`. From "0022" to "0025"
  // the first 21 steps are skipped, then three run, moving `current` to "0023", "0024" and "0025".
  // With "0024" as the goal, the test at the top stops the walk before the last step.
  for (const Step& step : kSteps) {
    if (!run.ok || Same(current.c_str(), lastFormat)) break;
    if (!Same(current.c_str(), step.from)) continue;
    if (!RunStep(run, step)) break;
    current = step.to;
  }
  // A format that no step starts from (or a stop short of the goal) is no upgrade.
  if (run.ok && !Same(current.c_str(), lastFormat)) run.ok = false;
  if (run.ok) fnLogMsg(0, ProductKeyPath, kLogNotice, kTextAcrefieldHasBeenSuccesfullyUpdated.number, kTextAcrefieldHasBeenSuccesfullyUpdated.text);
  else fnLogMsg(0, ProductKeyPath, kLogNotice, kTextErrorsOccurredUpdatingAcrefield.number, kTextErrorsOccurredUpdatingAcrefield.text);
  if (run.ok) return DbSuccess();
  // A format no step starts from fails without a database message.
  if (!run.failure.failed) run.failure.failed = true;
  return std::move(run.failure);
}

DbResult UpgradeDatabase(DbHandle database, const char16_t* format, char16_t* message, int capacity,
                         const UpgradeQuestion& ask) {
  return UpgradeDatabaseTo(database, format, message, capacity, kCurrentFormatVersion, ask);
}

// Goes through every table in TableList up to its end mark, whatever format the database came
// from, and ensures an index on each column whose role is kRoleIndexed, the same test AddColumns
// uses. It stops at the first index that fails and reports that one.
DbResult AddFormatIndexes(DbHandle database) {
  for (const TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    for (int i = 0; i < ColumnCount(*table); ++i) {
      const ColumnDescriptor& column = table->columns[i];
      if (column.roleFlags == kRoleIndexed &&
          fnODBCEnsureIndex(database, TableList, table->id, column.ordinal) != 1)
        return DbFailure(database, kSchemaUpgradeModule, __LINE__);
    }
  }
  return DbSuccess();
}

// Without a question to call, whether the pointer is null or the function it points to is empty,
// the answer is false, so an action must treat false as the answer nobody gave.
bool AskUpgradeQuestion(const UpgradeRun& run, const QString& text) { return run.ask && *run.ask && (*run.ask)(text); }
