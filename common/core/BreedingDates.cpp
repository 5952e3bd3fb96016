/*
 * Works out an expected delivery by unpacking a gestation and adding it to a single base date;
 * both entry points end in the same addition.
 */
#include "core/BreedingDates.h"

#include "core/DateArithmetic.h"
#include "core/TextUtil.h"

int DueDateLessDays(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                    int32_t gestation, int16_t daysBack, int fullRange, char16_t* output, int capacity) {
  if (!output || capacity <= 0) return 1;
  // Emptied before the gestation is tested, so that a gestation of 0 leaves no stale text behind.
  CopyText(u"", output, capacity, 0);
  if (gestation == 0) return 1;
  GestationTriple days = GestationTriple::Unpack(gestation);
  // With the outer parts zeroed, the average is the one day count that gets added.
  if (!fullRange) days = {0, days.average, 0};
  if (conceptionDate && conceptionDate[0])
    AddDayRangeToDate(conceptionDate, nullptr, days.pack(), daysBack, output, capacity);
  else
    AddDayRangeToDate(breedingDate, removalDate, days.pack(), daysBack, output, capacity);
  return 1;
}

int DueDateFromGestation(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                         int32_t gestation, int fullRange, char16_t* output, int capacity) {
  return DueDateLessDays(breedingDate, removalDate, conceptionDate, gestation, 0, fullRange, output, capacity);
}
