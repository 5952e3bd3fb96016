/*
 * Names egg sizes and maps list rows back to size codes. The constructor sets the codes that both
 * functions walk by, and they stop at the entry with code 0. EggSizeCodeOfRow depends on the
 * comboIndex values, which nothing here sets.
 */
#include "db/production/EggSizeNames.h"

#include "core/quantities/EggSizes.h"
#include "core/texts/TextBuffer.h"

EggSizeNameTable::EggSizeNameTable() {
  for (int16_t code = 1; code <= kEggSizeClasses; ++code) {
    // Code 1 goes to entries[0]; the entry after the last class keeps code 0 and so ends the
    // table.
    EggSizeNameEntry& entry = entries[code - 1];
    entry.sizeCode = code;
    CopyToField(entry.name, EggSizeClassText(kEggRegionGeneric, 0, 0, code, 1));
  }
}

int FillEggSizeNames(EggSizeNameTable& table, const EggSettings& settings, int metric, int nameEveryCode) {
  for (EggSizeNameEntry& entry : table.entries) {
    const int16_t code = entry.sizeCode;
    if (code == 0) break;
    if (settings.scheme == kEggRegionCustom) {
      if (code > kEggSizeClasses) continue;
      const char16_t* custom = settings.customNames[code - 1];
      if (custom[0] != 0)
        CopyToField(entry.name, custom);
      else
        CopyToField(entry.name, EggSizeClassText(kEggRegionGeneric, metric, settings.includeWeight, code, nameEveryCode));
    } else if (settings.scheme != kEggRegionGeneric) {
      CopyToField(entry.name, EggSizeClassText(settings.scheme, metric, settings.includeWeight, code, nameEveryCode));
    }
  }
  return 1;
}

int16_t EggSizeCodeOfRow(const EggSizeNameTable& table, int row) {
  // Without this test row -1 would match the first unlisted entry, whose comboIndex is also -1.
  if (row <= 0) return 0;
  for (const EggSizeNameEntry& entry : table.entries) {
    if (entry.sizeCode == 0) break;
    if (entry.comboIndex == row) return entry.sizeCode;
  }
  return 0;
}
