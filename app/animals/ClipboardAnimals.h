// The animals a clipboard or a report works on: those of a category, of a set of
// species and of one or every gender that the main window's Hide options let through.
#pragma once

#include <vector>

#include "TWACODBC.h"
#include "db/records/SpeciesRecords.h"
class QWidget;

struct ClipboardAnimal {
  int32_t AFID_ANI = 0;
  int32_t AFID_SPE = 0;
  char16_t NAME[256] = {};  // trimmed at both ends
};

// The animals of `category` (0: every category) whose species is one of `species` (an
// array ended by a record with key 0; an empty array matches nothing; null: every
// species), females only unless `allGenders`, filtered by MenuFlags' "Hide Animals not
// 'Active'" and "Hide Animals not 'Owned' by this Acrefield". In the database's order,
// followed by an all-zero entry; empty (no array at all) when none matches. A database
// failure is reported (owned by `window`); the animals read before it are returned.
std::vector<ClipboardAnimal> QueryClipboardRows(QWidget* window, DbHandle database, RecordId category,
                                                const SpecieRecord* species, int allGenders);
