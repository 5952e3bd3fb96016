// dbOptions, the farm's own key-value store: its format version, the key counters of
// the tables and the per-farm settings of the egg, milking and finance modules.
#pragma once

#include <unordered_map>

#include "db/records/OptionRecords.h"
#include "TWACODBC.h"

// OPTKEY values.
enum : int32_t {
  kOptionOpenCount = 1,        // LONGVALUE raised to 99 when a farm is opened
  kOptionFormatVersion = 2,    // TEXTVALUE "0025" for the current format
  kOptionFirstKeyCounter = 1000,
  kOptionLastKeyCounter = 1033,
  kOptionFirstEggOption = 2000,
  kOptionLastEggOption = 2013,
  kOptionFirstMilkingOption = 2020,
  kOptionLastMilkingOption = 2025,
  kOptionDefaultCurrency = 2030,
};

// The format version of a farm database of this schema.
inline constexpr char16_t kCurrentFormatVersion[] = u"0025";

// Reads the row whose OPTKEY the caller set in `record`. When it exists the whole row is
// copied into `record` and *found becomes 1; otherwise (or when the select fails) the
// record is left as it was and *found becomes 0. `found` may be null. Returns the
// library's result; nothing is reported and nothing is trimmed.
int ReadOption(DbHandle database, OptionRecord& record, int* found);
// The number (LONGVALUE) of every option, by key (the first row of a key), in one read.
// The library's result.
int ReadOptionNumbers(DbHandle database, std::unordered_map<int32_t, int32_t>* numbers);

// Stores the row of record.OPTKEY: an update of MODIFIED, TEXTVALUE and LONGVALUE when
// it exists (MODIFIED 1), an insert otherwise (MODIFIED kNewRow). Returns the library's
// result; nothing is reported.
int WriteOption(DbHandle database, OptionRecord& record);
