#include "db/KeyCounters.h"

#include "db/Options.h"
#include "db/Schema.h"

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

void LoadKeyCounters(DbHandle database) {
  for (TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    if (table->counterOptionKey == 0) continue;
    OptionRecord option{};
    option.OPTKEY = static_cast<int32_t>(table->counterOptionKey);
    int found = 0;
    ReadOption(database, option, &found);
    table->keyCounter = (found && option.LONGVALUE != 0) ? static_cast<uint32_t>(option.LONGVALUE) : 1;
  }
}
