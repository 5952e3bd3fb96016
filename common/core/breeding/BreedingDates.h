// Dates and day counts that breeding derives from a breeding's dates and an expected
// gestation or heat cycle (a GestationTriple): due dates, reminder dates, the next
// heat, the estimate text of a running gestation and its progress.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

// The expected delivery as a StoredDate into `output` (capacity in characters): the
// gestation (with `fullRange` 0 its average alone) added to the conception date when
// there is one, else to the breeding's date and removal date, and moved `daysBack` days
// earlier. An empty output means no expected date: a gestation of 0, average only from
// a gestation without an average, or no readable start. Returns 1.
int DueDateLessDays(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                    int32_t gestation, int16_t daysBack, int fullRange, char16_t* output, int capacity);
// The expected delivery itself: DueDateLessDays with no days back.
int DueDateFromGestation(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                         int32_t gestation, int fullRange, char16_t* output, int capacity);

// The next expected heat of a result of `resultType`: the heat cycle (average only
// unless `fullRange`) added to the latest recorded heat (heats[4] back to heats[0]).
// Empty unless the result is Unconfirmed or Not Pregnant, the cycle is given (its
// average, when average only) and a heat is recorded. Returns 1.
int NextHeatDate(int16_t resultType, const char16_t* const heats[5], int32_t heatCycle, int fullRange,
                 char16_t* output, int capacity);

// How long a running gestation has left, from the expected minimum and maximum and the
// days elapsed (minimum, average, maximum). 0 with text 10649 when the expected range
// is not given, else 1.
int GestationEstimateText(uint16_t expectedMinimum, uint16_t expectedMaximum, uint16_t elapsedMinimum,
                          uint16_t elapsedAverage, uint16_t elapsedMaximum, QString* text);

// Where `elapsed` days stand in an expected gestation, 0 to 100: up to 45 before the
// minimum, 45 to 61 up to the average, 65 at it, 71 to 84 up to the maximum, 91 the
// day after and 100 later.
int ComputeGestationProgress(uint16_t expectedMinimum, uint16_t expectedAverage, uint16_t expectedMaximum,
                             uint16_t elapsed);

// `text` with each "%d" in turn replaced by the next of `numbers`.
QString WithNumbers(QString text, std::initializer_list<int> numbers);
