// Change masks and stored timestamps of row records.
//
// Creating a row: clear the record, take its key from NewRecordId, set MODIFIED to
// kNewRow, fill the columns, stamp TIMESTAMP with GetNowTimestamp and call the writer.
// Editing a row: read it, change members, set MODIFIED to the change bits of the changed
// columns | kChangedTimestamp (set, not OR-ed into the stored history), stamp TIMESTAMP
// and call the writer. A record whose MODIFIED is 0 is not written.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

// Fills `bindings` (cleared for `capacity` entries; pass the table's column count plus 1)
// with the ordinals of the columns an update writes for `mask`: MODIFIED always, every
// column whose change bit meets the mask (TIMESTAMP through kChangedTimestamp), never
// the key; with kWriteMaskOnly only MODIFIED. Returns the number of entries; 0 when the
// table is not in the list.
int BuildChangedColumnList(const TableDescriptor* list, ColumnBinding* bindings, int capacity, int tableId,
                           int32_t mask);

// Writes the local time now as "YYYYMMDDhhmmss" into a buffer of at least 15 characters.
void GetNowTimestamp(char16_t* buffer);

// The display form "YYYY-MM-DD hh:mm:ss" of a stored timestamp (an 8-digit one gives
// "YYYY-MM-DD"). Returns 0 for an empty timestamp, else 1 when the text fitted into
// `capacity` characters and 0 when it was cut.
int FormatStoredTimestamp(const char16_t* timestamp, char16_t* buffer, int capacity);
