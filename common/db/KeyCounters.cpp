#include "db/KeyCounters.h"

#include "db/Options.h"
#include "db/Schema.h"

#include <vector>

RecordId NewRecordId(DbHandle database, int tableId, int store) {
  TableDescriptor* table = FindDescriptor(TableList, tableId);
  if (!table) return 0;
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
  std::vector<uint32_t> counters;
  for (TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    if (table->counterOptionKey == 0) continue;
    OptionRecord option{};
    option.OPTKEY = static_cast<int32_t>(table->counterOptionKey);
    int found = 0;
    if (ReadOption(database, option, &found) != 1) return false;
    counters.push_back((found && option.LONGVALUE != 0) ? static_cast<uint32_t>(option.LONGVALUE) : 1);
  }
  auto next = counters.begin();
  for (TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    if (table->counterOptionKey != 0) table->keyCounter = *next++;
  }
  return true;
}
