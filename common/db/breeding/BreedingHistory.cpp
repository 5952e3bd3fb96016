/*
 * Summarizes the gestations of a dam's breeding results, overall and for one sire. The loader
 * collects her results, looks up each one's breeding to learn the sire, and feeds the gestation to
 * one or both running summaries.
 */
#include "db/breeding/BreedingHistory.h"

#include "core/dates/DateArithmetic.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>
#include <vector>

void GestationHistory::add(int32_t gestation) {
  ++count;
  const GestationTriple days = GestationTriple::Unpack(gestation);
  const int low = days.minimum != 0 ? days.minimum : days.average;
  const int high = days.maximum != 0 ? days.maximum : days.average;
  // Zero means no value yet, so it must not win as the lowest. With 275/280/none
  // (minimum/average/maximum) and then an average of 278 alone, lowest is 275, highest 280 and
  // mean 279.
  if (low != 0 && (lowest == 0 || low < lowest)) lowest = uint16_t(low);
  if (high != 0 && high > highest) highest = uint16_t(high);
  if (days.average != 0) {
    sum_ += uint32_t(days.average);
    ++averages_;
    // Recomputed from the full sum, so truncation does not build up from one result to the next.
    mean = uint16_t(sum_ / averages_);
  }
}

int LoadDamGestationHistory(DbHandle database, const BreedingXrefRecord* current, RecordId dam, RecordId sire,
                            DamGestationHistory* history) {
  *history = {};
  struct Result {
    RecordId key, breeding;
    int32_t gestation;
  };
  std::vector<Result> results;
  const int t = kTableBreedingXref;
  auto row = std::make_unique<BreedingXrefRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_ANI"), dam)}, bindings, row.get(),
                  [&](const BreedingXrefRecord& r) { results.push_back({r.AFID_BRX, r.AFID_BRD, r.GESTATION}); }))
    return 0;
  auto breeding = std::make_unique<BreedingRecord>();
  DamGestationHistory counted;
  for (const Result& result : results) {
    if (!ReadRecordInto(database, result.breeding, *breeding, ReadBreeding)) return 0;
    // A `current` with key 0 replaces nothing and is not counted.
    const int32_t gestation =
        current && current->AFID_BRX == result.key && result.key != 0 ? current->GESTATION : result.gestation;
    counted.all.add(gestation);
    if (sire != 0 && breeding->AFID_SIRE == sire) counted.withSire.add(gestation);
  }
  *history = counted;
  return 1;
}
