/*
 * Keeps the names of egg sizes by size code and turns a combo row back into its code. The
 * constructor gives every class a generic name, which FillEggSizeNames then replaces to suit the
 * chosen scheme. In both table walks a size code of 0 marks the end.
 */
#include "db/EggSizeNames.h"

#include "core/EggSizes.h"
#include "core/TextUtil.h"

EggSizeNameTable::EggSizeNameTable() {
  for (int16_t code = 1; code <= kEggSizeClasses; ++code) {
    EggSizeNameEntry& entry = entries[code - 1];
    entry.sizeCode = code;
    GetEggSizeClassText(kEggRegionGeneric, 0, 0, code, 1, entry.name, 256);
  }
}

int FillEggSizeNames(EggSizeNameTable& table, const EggSettings& settings, int metric, int nameEveryCode) {
  for (EggSizeNameEntry& entry : table.entries) {
    const int16_t code = entry.sizeCode;
    if (code == 0) break;
    if (settings.scheme == kEggRegionCustom) {
      // Custom names are looked up at code - 1, and only for the standard classes; a higher code
      // keeps its name.
      if (code > kEggSizeClasses) continue;
      const char16_t* custom = settings.customNames[code - 1];
      if (custom[0] != 0)
        CopyText(custom, entry.name, 256, 0);
      else
        GetEggSizeClassText(kEggRegionGeneric, metric, settings.includeWeight, code, nameEveryCode, entry.name, 256);
    } else if (settings.scheme != kEggRegionGeneric) {
      GetEggSizeClassText(settings.scheme, metric, settings.includeWeight, code, nameEveryCode, entry.name, 256);
    }
  }
  return 1;
}

int16_t EggSizeCodeOfRow(const EggSizeNameTable& table, int row) {
  // Row 0 and negative rows stand for no size.
  if (row <= 0) return 0;
  for (const EggSizeNameEntry& entry : table.entries) {
    if (entry.sizeCode == 0) break;
    if (entry.comboIndex == row) return entry.sizeCode;
  }
  return 0;
}
