// What a farm needs beside the calls that TWACODBC.h names (SQLite only): an index on a
// column that the file format does not index but that a lookup per row needs. The tables
// stay as they are, and other programs read and write the file as before.
#pragma once

#include "TWACODBC.h"

// Gives the column with `ordinal` of table `tableId` of the open SQLite database an index
// of its own, named as the indexes of indexed columns are, unless one of that name is
// there already. 1 also when the id or the ordinal is not listed.
TWACODBC_API int fnODBCEnsureIndex(DbHandle handle, const TableDescriptor* tables, int tableId, int16_t ordinal);
