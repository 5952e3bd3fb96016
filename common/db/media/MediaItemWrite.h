// The write of a media item's row as its editor left it.
#pragma once

#include "db/DbError.h"
#include "db/records/MediaRecords.h"
#include "TWACODBC.h"

// Stamps `item` with the current time and writes it: inserted when its MODIFIED is
// kNewRow, else the columns its change bits name. Success, or the failure (logged by
// the row writer).
DbResult WriteMediaItem(DbHandle database, MediaObjectRecord& item);
// The same for an item stamped already (GetNowTimestamp), whose copy was staged for the
// row as stamped (StagedMediaCopy.h): the stamp is written as it is.
DbResult WriteStampedMediaItem(DbHandle database, MediaObjectRecord& item);
