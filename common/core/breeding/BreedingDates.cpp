/*
 * Derives breeding dates and progress from a packed GestationTriple of minimum, average and
 * maximum days. The date functions clear the output, unpack the triple, reduce it to its average
 * unless the full range is wanted, and leave the date arithmetic to AddDayRangeToDate. The
 * estimate text and the progress figure work on plain day counts instead and touch no dates.
 */
#include "core/breeding/BreedingDates.h"

#include "core/dates/DateArithmetic.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"

#include <initializer_list>

namespace {

// Average only: the triple without its minimum and maximum.
GestationTriple AverageOnly(const GestationTriple& days) { return {0, days.average, 0}; }

}  // namespace

// The search resumes behind the digits just inserted. Numbers beyond the last "%d" are dropped,
// and a "%d" without a number stays in the text.
QString WithNumbers(QString text, std::initializer_list<int> numbers) {
  qsizetype from = 0;
  for (int number : numbers) {
    const qsizetype at = text.indexOf(u"%d", from);
    if (at < 0) break;
    const QString digits = QString::number(number);
    text.replace(at, 2, digits);
    from = at + digits.size();
  }
  return text;
}

int DueDateLessDays(const char16_t* breedingDate, const char16_t* removalDate, const char16_t* conceptionDate,
                    int32_t gestation, int16_t daysBack, int fullRange, char16_t* output, int capacity) {
  if (!output || capacity <= 0) return 1;
  // Cleared before the checks that return early, so an empty output tells the caller there is no
  // date; the return value is 1 either way.
  CopyText(u"", output, capacity, 0);
  if (gestation == 0) return 1;
  GestationTriple days = GestationTriple::Unpack(gestation);
  if (!fullRange) {
    // A gestation without an average estimates nothing on its own.
    if (days.average == 0) return 1;
    days = AverageOnly(days);
  }
  // A known conception date replaces the breeding's dates entirely; the removal date is then not
  // used.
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

int NextHeatDate(int16_t resultType, const char16_t* const heats[5], int32_t heatCycle, int fullRange,
                 char16_t* output, int capacity) {
  if (!output || capacity <= 0) return 1;
  CopyText(u"", output, capacity, 0);
  if ((resultType != 0 && resultType != 5) || heatCycle == 0) return 1;
  GestationTriple days = GestationTriple::Unpack(heatCycle);
  if (!fullRange) {
    if (days.average == 0) return 1;
    days = AverageOnly(days);
  }
  // Stops at the latest heat that is filled in, so gaps among the later entries do no harm.
  for (int n = 4; n >= 0; --n) {
    if (heats[n] && heats[n][0]) {
      AddDayRangeToDate(heats[n], nullptr, days.pack(), 0, output, capacity);
      return 1;
    }
  }
  return 1;
}

int GestationEstimateText(uint16_t expectedMinimum, uint16_t expectedMaximum, uint16_t elapsedMinimum,
                          uint16_t elapsedAverage, uint16_t elapsedMaximum, QString* text) {
  const int minimum = expectedMinimum, maximum = expectedMaximum;
  if (minimum == 0 && maximum == 0) {
    *text = Text(kTextNotEnoughInformationToCalculateThe);
    return 0;
  }
  if (minimum != 0 && maximum != 0) {
    // Even the longest possible elapsed time is short of the minimum. The range pairs opposite
    // ends: expected 280 to 290 with 100 to 105 elapsed gives 280 - 105 = 175 to 290 - 100 = 190
    // days.
    if (elapsedMaximum < minimum) {
      if (minimum != maximum)
        *text = WithNumbers(Text(kTextGestationShouldEndInApproximatelyTo),
                            {minimum - elapsedMaximum, maximum - elapsedMinimum});
      else
        *text = WithNumbers(Text(kTextGestationShouldEndInApproximatelyDays), {minimum - elapsedMinimum});
    } else if (elapsedMinimum < maximum) {
      *text = WithNumbers(Text(kTextGestationShouldEndBetweenNowAnd), {maximum - elapsedMinimum});
    } else {
      *text = WithNumbers(Text(kTextWarningGestationMaximumExceededByDays), {elapsedMinimum - maximum});
    }
  } else if (minimum != 0) {
    *text = WithNumbers(
        Text(kTextGestationShouldEndInApproximatelyDaysLimited),
        {minimum - elapsedAverage});
  } else {
    *text = WithNumbers(Text(kTextGestationShouldEndNoLaterThan),
                        {maximum - elapsedAverage});
  }
  return 1;
}

// Maps elapsed days to a position in fixed bands, one for each stretch between minimum, average
// and maximum. Each stretch is scaled by its whole percentage, with 50 added before the division
// by 100 to round.
int ComputeGestationProgress(uint16_t expectedMinimum, uint16_t expectedAverage, uint16_t expectedMaximum,
                             uint16_t elapsed) {
  const int minimum = expectedMinimum, average = expectedAverage, maximum = expectedMaximum, days = elapsed;
  if (days == 0 || minimum == 0 || average == 0) return 0;
  // With a minimum of 280, day 140 is 50 percent, and (50 * 45 + 50) / 100 gives 23.
  if (days < minimum) return (days * 100 / minimum * 45 + 50) / 100;
  if (days < average) {
    // With a single day between minimum and average, the scaling could only give 45, so a middle
    // value stands in.
    if (average - minimum == 1) return 52;
    // With minimum 280 and average 284, day 282 is 50 percent of the stretch: 8 + 45 gives 53.
    return ((days - minimum) * 100 / (average - minimum) * 16 + 50) / 100 + 45;
  }
  // When average and maximum coincide, the day counts as further along than an average with days
  // still to follow.
  if (days == average) return average == maximum ? 78 : 65;
  if (days < maximum) {
    if (maximum - average == 1) return 78;
    return ((days - average) * 100 / (maximum - average) * 13 + 50) / 100 + 71;
  }
  if (days == maximum) return 84;
  if (days == maximum + 1) return 91;
  return 100;
}
