// The field a row of the second details list shows is the change bit of its column in
// the record the row holds (kAnimalBits.NAME, kEventBits.DOSE ...), so a pending edit
// is marked and saved by the same bit. The fields that are not one column are named here
// and in DetailNodes.h (kTimestampField).
#pragma once

#include "db/rows/ColumnBits.h"

#include <array>
#include <cstdint>

// An event's medical inventory choice: it sets the inventory item and the medication
// together, so its field is both their bits.
inline constexpr int32_t kMedicalInventoryField = kEventBits.AFID_MIN | kEventBits.AFID_MEDNAME;

// A breeding result's heat fields, first to fifth: a heat waits for the one before it.
inline constexpr std::array<int32_t, 5> kResultHeatFields = {kBreedingResultBits.HEAT1, kBreedingResultBits.HEAT2,
                                                             kBreedingResultBits.HEAT3, kBreedingResultBits.HEAT4,
                                                             kBreedingResultBits.HEAT5};

// The rows of a breeding whose labels follow its type (bred or removed, with their times).
inline constexpr int32_t kBreedingDateFields =
    kBreedingBits.DATE | kBreedingBits.TIME | kBreedingBits.RMVDATE | kBreedingBits.RMVTIME;
