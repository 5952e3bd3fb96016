// The texts a list keeps, seen from a comparator: while a RecordListModel sorts its rows
// with a comparator, the kept text of a cell of one of the records it sorts, so that the
// comparator need not work the text out again (and read what it names) for every
// comparison.
#pragma once

#include <QString>

#include <cstdint>

// Null when no sort runs on this thread, or the record or column is not the sort's.
const QString* KeptTextWhileSorting(const void* record, int column);

// The number of the sort running on this thread (each sort has a new one), or 0 when
// none runs: a comparator can read what holds for a whole sort once per sort.
uint64_t CurrentSortNumber();
