// Keys of new rows: each table hands out its keys from the key counter of its
// descriptor, which is kept in dbOptions between runs (as the counter plus 1).
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

// The next key of table `tableId` (0: not in the list). With `store` non-zero it lies above the stored counter
// and every key in the table too (another writer may have used some), and the counter is stored at once, only
// upward, in the caller's transaction when one is open (a failure to store it is ignored).
RecordId NewRecordId(DbHandle database, int tableId, int store);

// Loads every table's key counter from dbOptions when a farm is opened: the stored
// value, or 1 when the row is missing or holds 0. A counter that cannot be read (the
// farm busy past the engine's wait, a damaged file) fails the load and leaves every
// counter as it was: a guessed counter would hand out keys already in use.
bool LoadKeyCounters(DbHandle database);
