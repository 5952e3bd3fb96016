// The read-only open of fnODBCOpenDatabase (SQLite only), beside the flags that
// TWACODBC.h names: an existing file only (never creating one), for reading, with a short
// wait for another connection's write, so that a reader passing over many files is not
// held up by one that is busy.
#pragma once

#include "TWACODBC.h"

enum : int32_t { kOpenReadOnly = 0x4 };
