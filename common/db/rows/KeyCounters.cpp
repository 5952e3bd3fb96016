#include "db/rows/KeyCounters.h"

#include "db/DbTransaction.h"
#include "db/options/Options.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The highest key stored in the table; false when it cannot be read.
bool ReadLargestKey(DbHandle database, const TableDescriptor& table, int32_t* largest) {
  *largest = 0;
  for (int i = 0; i < ColumnCount(table); ++i) {
    if (!(table.columns[i].roleFlags & kRolePrimaryKey)) continue;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = table.columns[i].ordinal;
    const WhereCondition none[1] = {};
    return fnODBCProcessRecord(database, u"", table.id, kOpMax, TableList, bindings, none, 0, 0, 0, largest,
                               nullptr) != 0;
  }
  return false;
}

// Another writer on the farm (a tool, a program that ignores the farm lock) may have
// used keys since the counters were loaded. The next key lies above the counter held
// here, the one stored (which is the next key, so one above the last key handed out)
// and the highest key in the table; the stored counter only ever moves up. Inside the
// caller's transaction the key and the counter are written together.
RecordId NextStoredKey(DbHandle database, TableDescriptor* table) {
  DbTransaction transaction(database);
  uint32_t last = table->keyCounter;
  OptionRecord option{};
  option.OPTKEY = static_cast<int32_t>(table->counterOptionKey);
  int found = 0;
  if (table->counterOptionKey != 0 && ReadOption(database, option, &found) && found && option.LONGVALUE > 0)
    last = std::max(last, static_cast<uint32_t>(option.LONGVALUE) - 1);
  int32_t largest = 0;
  if (ReadLargestKey(database, *table, &largest) && largest > 0) last = std::max(last, static_cast<uint32_t>(largest));
  table->keyCounter = last + 1;
  table->keysHandedOut += 1;
  const auto next = static_cast<int32_t>(table->keyCounter + 1);
  if (table->counterOptionKey != 0 && (!found || option.LONGVALUE < next)) {
    option.LONGVALUE = next;
    // A counter that cannot be stored is not fatal: the next key is worked out afresh.
    (void)WriteOption(database, option);
  }
  (void)transaction.Commit();
  return static_cast<RecordId>(table->keyCounter);
}

}  // namespace

RecordId NewRecordId(DbHandle database, int tableId, int store) {
  TableDescriptor* table = FindDescriptor(TableList, tableId);
  if (!table) return 0;
  if (store) return NextStoredKey(database, table);
  table->keyCounter += 1;
  table->keysHandedOut += 1;
  return static_cast<RecordId>(table->keyCounter);
}

bool LoadKeyCounters(DbHandle database) {
  // Every counter in one read; a failed read changes none.
  std::unordered_map<int32_t, int32_t> numbers;
  if (ReadOptionNumbers(database, &numbers) != 1) return false;
  for (TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    if (table->counterOptionKey == 0) continue;
    const auto found = numbers.find(static_cast<int32_t>(table->counterOptionKey));
    table->keyCounter = found != numbers.end() && found->second != 0 ? static_cast<uint32_t>(found->second) : 1;
  }
  return true;
}
