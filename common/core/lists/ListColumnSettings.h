// The column widths and order the user left in a list, saved per column set and
// language under Config\LV as "<set>_<language>_W" and "<set>_<language>_O".
#pragma once

#include "core/lists/ListColumnSets.h"

#include <vector>

// Room for the saved texts: 25 columns of up to 5 digits and their commas.
constexpr int kListSettingCapacity = 160;
// Capacity of the value-name stem "<set>_<language>", terminator included.
constexpr int kListSettingsStemCapacity = 20;

// Clears both buffers and reads the saved widths and order of the set; nothing when the
// set is unknown or nothing was saved.
void LoadListColumns(int listId, const ListColumnSet* table, int subId, char16_t* widths, int widthsCapacity,
                     char16_t* order, int orderCapacity, const char16_t* languageCode);
// Saves the widths (in column order) and the order (display position -> column) of a
// list of the set; nothing when the set is unknown.
void SaveListColumns(int listId, const ListColumnSet* table, int subId, const std::vector<int>& widths,
                     const std::vector<int>& order, const char16_t* languageCode);
