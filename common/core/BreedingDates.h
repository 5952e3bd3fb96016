// Dates that breeding derives from a breeding's dates and a gestation.
#pragma once

#include <cstdint>

// The expected delivery as a StoredDate into `output` (capacity in characters): the
// gestation (a GestationTriple; with `fullRange` 0 its average alone) added to the
// conception date when there is one, else to the breeding's date and removal date, and
// moved `daysBack` days earlier. An empty output means no expected date (a gestation of
// 0). Returns 1.
int DueDateLessDays(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                    int32_t gestation, int16_t daysBack, int fullRange, char16_t* output, int capacity);
// The expected delivery itself: DueDateLessDays with no days back.
int DueDateFromGestation(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                         int32_t gestation, int fullRange, char16_t* output, int capacity);
