// The primary media item of an owner: the one item whose FLAGS carry the primary bit.
#pragma once

#include "db/DbError.h"
#include "db/records/MediaRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// FLAGS bit of the primary item of its owner.
inline constexpr int32_t kMediaPrimaryFlag = 0x1;

// Makes `item` the primary item: writes it with the flag (FLAGS only) and clears the
// flag of `formerPrimary` (when given), both in one transaction. Both records follow
// what was written; after a failure neither the farm nor the records changed.
DbResult MakePrimaryMediaItem(DbHandle database, MediaObjectRecord& item, MediaObjectRecord* formerPrimary);
