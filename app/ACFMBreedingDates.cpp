/*
 * Turns a packed gestation length into a due date, counted from the conception date when one is
 * given and otherwise from the breeding and removal dates.
 */
#include "ACFMBreedingDates.h"

#include "core/DateArithmetic.h"
#include "core/TextUtil.h"

int DueDateFromGestation(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                         int32_t gestation, int fullRange, char16_t* output, int capacity) {
  if (!output || capacity <= 0) return 1;
  CopyText(u"", output, capacity, 0);
  if (gestation == 0) return 1;
  GestationTriple days = GestationTriple::Unpack(gestation);
  // Without the full range only the average is kept, so 280/283/290 days becomes 0/283/0.
  if (!fullRange) days = {0, days.average, 0};
  if (conceptionDate && conceptionDate[0])
    AddDayRangeToDate(conceptionDate, nullptr, days.pack(), 0, output, capacity);
  else
    AddDayRangeToDate(breedingDate, removalDate, days.pack(), 0, output, capacity);
  return 1;
}
