// Writing an animal's characteristic (its dimensions, weight and looks on a date).
#pragma once

#include "db/DbError.h"
#include "db/records/AnimalRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// Writes `record`: inserted under a fresh key when its key is 0, else its `changes`
// column bits (nothing when there are none). The record keeps its key and the timestamp
// written, with MODIFIED 0; on failure it is as given. Success, or the failure (logged
// once).
DbResult SaveCharacteristic(DbHandle database, CharacteristicRecord& record, int32_t changes);
