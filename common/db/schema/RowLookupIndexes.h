// Indexes beyond those of the file format: columns that the saves and loads look rows up
// by, one statement per row, but that the format leaves unindexed. Without them each such
// lookup reads the whole table, and a save of many rows grows with the square of the
// farm. The tables themselves stay as the format has them; other programs, and older
// versions, read and write the file as before.
#pragma once

#include "db/DbError.h"

#include "TWACODBC.h"

#include <cstdint>
#include <vector>

struct LookupIndex {
  int tableId;
  const char16_t* column;
};

// The columns that get such an index.
const std::vector<LookupIndex>& LookupIndexes();

// Gives the open farm `database` every index of LookupIndexes() that it lacks (a farm
// made or last opened by another program or an older version). Success, or the first
// failure (logged).
DbResult AddLookupIndexes(DbHandle database);
