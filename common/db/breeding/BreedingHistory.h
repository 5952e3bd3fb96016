// A dam's gestation history: what her earlier breeding results took, overall and with
// one sire, as the Gestation page of the Breeding dialog offers it as an estimate.
#pragma once

#include "db/records/BreedingRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// The results counted and the span of their gestations: the lowest minimum (or average
// where a result has no minimum), the truncated mean of the averages given, the highest
// maximum (or average).
struct GestationHistory {
  uint16_t count = 0;
  uint16_t lowest = 0;
  uint16_t mean = 0;
  uint16_t highest = 0;
  // Counts one result with its stored gestation (a packed GestationTriple, 0 for none).
  void add(int32_t gestation);

 private:
  uint32_t sum_ = 0;
  uint16_t averages_ = 0;
};

struct DamGestationHistory {
  GestationHistory all;
  GestationHistory withSire;
};

// The history of every result of `dam` (of any type), the result `current` (when given)
// counted with its gestation in memory rather than the stored one. 1, or 0 after a
// database failure with the history left empty.
int LoadDamGestationHistory(DbHandle database, const BreedingXrefRecord* current, RecordId dam, RecordId sire,
                            DamGestationHistory* history);
