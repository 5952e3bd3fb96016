// The row record of dbOptions, the farm's key-value store.
#pragma once

#include "db/records/RecordBasics.h"

// dbOptions: the farm's key-value store. MODIFIED is 1 after an update and
// kNewRow after the insert.
struct OptionRecord {
  int32_t OPTKEY;
  int32_t MODIFIED;
  char16_t TEXTVALUE[256];
  int32_t LONGVALUE;
};
