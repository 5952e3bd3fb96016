// The table of egg size names that an egg dialog fills its size lists from: one entry
// per size code 1 to 8, named by the farm's egg settings and the weight unit the dialog
// shows. Each dialog owns its table, so two open dialogs never rename each other's
// sizes.
#pragma once

#include "db/options/FarmOptions.h"

#include <cstdint>

struct EggSizeNameEntry {
  char16_t name[256] = {};
  int32_t comboIndex = -1;  // the size-list row that shows the entry; -1 when not listed
  int16_t sizeCode = 0;
};

struct EggSizeNameTable {
  // Codes 1 to 8, then the entry with code 0 that ends the table.
  EggSizeNameEntry entries[9];
  // Every entry starts with the generic name of its code.
  EggSizeNameTable();
};

// Names every entry from the settings: Custom takes the custom name of the code (an
// empty one the generic name, with its weight range when the settings include weights);
// the generic region keeps the names; any other region takes the region's class text in
// grams (`metric` 1) or ounces. With `nameEveryCode` off a code the region lacks gets an
// empty name. Returns 1.
int FillEggSizeNames(EggSizeNameTable& table, const EggSettings& settings, int metric, int nameEveryCode);

// The size code of a list row through the table's combo indices; 0 for row 0 (no size)
// or a row no entry shows.
int16_t EggSizeCodeOfRow(const EggSizeNameTable& table, int row);
