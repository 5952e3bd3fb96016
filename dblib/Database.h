// Opening, closing and running statements that return no rows, on either back end.
#pragma once

#include "Connection.h"

#include <string_view>

namespace dblib {

// Ends every open cursor of the handle and closes its database; the handle stays.
void CloseDatabaseOf(ConnectionRecord* rec);

// Runs one statement that returns no rows on the handle's open database.
int ExecuteStatement(ConnectionRecord* rec, std::u16string_view sql, bool acceptNoData);

// Frees the statement of cursor slot `index` (0-based); 0 when the engine reported an error.
int FreeQuerySlot(ConnectionRecord* rec, int index);

}  // namespace dblib
