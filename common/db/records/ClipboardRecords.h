// The row record of clipboard entries.
#pragma once

#include "db/records/RecordBasics.h"

struct ClipboardEntryRecord {
  int32_t AFID_CLP;
  int32_t MODIFIED;
  int16_t TYPE;
  char16_t NAME[256];
  char16_t DATE[256];
  char16_t DATE2[256];
  int32_t AFID_LOC;
  char16_t TIMESTAMP[15];
};
