/*
 * Hands out record keys from counters kept in the shared TableList and mirrored in the database's
 * options. LoadKeyCounters has to run for a database before NewRecordId is used on it, or keys
 * continue from whatever the list held.
 */
#include "db/KeyCounters.h"

#include "db/Options.h"
#include "db/Schema.h"

#include <unordered_map>

RecordId NewRecordId(DbHandle database, int tableId, int store) {
  TableDescriptor* table = FindDescriptor(TableList, tableId);
  if (!table) return 0;
  // With a counter of 7, the new key is 8 and the option is stored as 9.
  table->keyCounter += 1;
  table->keysHandedOut += 1;
  if (store) {
    OptionRecord option{};
    option.OPTKEY = static_cast<int32_t>(table->counterOptionKey);
    option.LONGVALUE = static_cast<int32_t>(table->keyCounter + 1);
    WriteOption(database, option);
  }
  return static_cast<RecordId>(table->keyCounter);
}

bool LoadKeyCounters(DbHandle database) {
  // Every counter in one read; a failed read changes none.
  std::unordered_map<int32_t, int32_t> numbers;
  if (ReadOptionNumbers(database, &numbers) != 1) return false;
  for (TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    if (table->counterOptionKey == 0) continue;
    const auto found = numbers.find(static_cast<int32_t>(table->counterOptionKey));
    // A missing or zero option starts the counter at 1, so the first key handed out is 2.
    table->keyCounter = found != numbers.end() && found->second != 0 ? static_cast<uint32_t>(found->second) : 1;
  }
  return true;
}
