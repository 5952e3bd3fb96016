/*
 * Turns the typed gestation, heat and reminder values of species and breeds into stored numbers
 * and works out which columns an edit changed. A breed value equal to its species' is turned into
 * 0, so a breed's 0 stands for the species' value. The reminder accessors address the five
 * numbered columns by index, which lets SpecieChangeBits walk them in a loop and report which
 * values were cleared to 0.
 */
#include "db/reference/SpeciesRules.h"

#include "db/rows/ColumnChanges.h"
#include "db/schema/Schema.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"


RangeProblem CheckMinAvgMax(uint32_t minimum, uint32_t average, uint32_t maximum) {
  // Both ends empty means no range at all; the average is not looked at, so 0, 5, 0 passes.
  if (minimum == 0 && maximum == 0) return RangeProblem::None;
  if (minimum == 0) return RangeProblem::MissingMinimum;
  if (maximum == 0) return RangeProblem::MissingMaximum;
  if (average == 0) return RangeProblem::MissingAverage;
  if (minimum > maximum) return RangeProblem::MinimumAboveMaximum;
  if (average < minimum || average > maximum) return RangeProblem::AverageOutside;
  return RangeProblem::None;
}

int32_t PackDayRange(uint32_t minimum, uint32_t average, uint32_t maximum) {
  // 280, 283 and 290 give 280283290. Average and maximum must stay below 1000, or they carry into
  // the part to their left.
  return static_cast<int32_t>(minimum * 1000000u + average * 1000u + maximum);
}

uint16_t TypedDaysNumber(std::u16string_view text) {
  // The days field takes the digits of the user's script ("١٥"), as every digits field.
  return static_cast<uint16_t>(DigitsFieldNumber(QStringView(text)));
}

ReminderEntry ReadSpeciesReminder(std::u16string_view daysText, std::u16string_view label) {
  if (!daysText.empty()) {
    const uint16_t days = TypedDaysNumber(daysText);
    if (days > kMaxReminderDays) return {ReminderProblem::DaysOutOfRange, 0};
    if (label.empty()) return {ReminderProblem::MissingLabel, 0};
    // A typed 0 is an answer, unlike an empty field, and is kept as kReminderNotApplicable.
    return {ReminderProblem::None, days == 0 ? kReminderNotApplicable : days};
  }
  if (!label.empty()) return {ReminderProblem::MissingDays, 0};
  return {};
}

ReminderEntry ReadBreedReminder(std::u16string_view daysText, uint16_t speciesDays) {
  if (daysText.empty()) return {ReminderProblem::MissingDays, 0};
  uint16_t days = TypedDaysNumber(daysText);
  if (days > kMaxReminderDays) return {ReminderProblem::DaysOutOfRange, 0};
  if (days == 0) days = kReminderNotApplicable;
  // With 30 for the species, a typed 30 becomes 0 and a typed 25 stays 25. A typed 0 was turned
  // into its marker first, so it also matches a species that holds the marker.
  return {ReminderProblem::None, days == speciesDays ? uint16_t{0} : days};
}

int32_t BreedOwnRange(int32_t breedRange, int32_t speciesRange) { return breedRange == speciesRange ? 0 : breedRange; }

uint16_t ReminderDays(const SpecieRecord& s, int k) {
  // `k` must be 0 to 4; it is not checked.
  const int16_t days[] = {s.BRDREM1D, s.BRDREM2D, s.BRDREM3D, s.BRDREM4D, s.BRDREM5D};
  return static_cast<uint16_t>(days[k]);
}
void SetReminderDays(SpecieRecord& s, int k, uint16_t days) {
  int16_t* fields[] = {&s.BRDREM1D, &s.BRDREM2D, &s.BRDREM3D, &s.BRDREM4D, &s.BRDREM5D};
  *fields[k] = static_cast<int16_t>(days);
}
const char16_t* ReminderLabel(const SpecieRecord& s, int k) {
  const char16_t* labels[] = {s.BRDREM1L, s.BRDREM2L, s.BRDREM3L, s.BRDREM4L, s.BRDREM5L};
  return labels[k];
}
ReminderLabelField& ReminderLabel(SpecieRecord& s, int k) {
  ReminderLabelField* labels[] = {&s.BRDREM1L, &s.BRDREM2L, &s.BRDREM3L, &s.BRDREM4L, &s.BRDREM5L};
  return *labels[k];
}
uint16_t ReminderDays(const BreedRecord& b, int k) {
  const int16_t days[] = {b.BRDREM1D, b.BRDREM2D, b.BRDREM3D, b.BRDREM4D, b.BRDREM5D};
  return static_cast<uint16_t>(days[k]);
}
void SetReminderDays(BreedRecord& b, int k, uint16_t days) {
  int16_t* fields[] = {&b.BRDREM1D, &b.BRDREM2D, &b.BRDREM3D, &b.BRDREM4D, &b.BRDREM5D};
  *fields[k] = static_cast<int16_t>(days);
}

bool BreedOverrideClears::any() const {
  if (gestation || heat) return true;
  for (bool r : reminder)
    if (r) return true;
  return false;
}

int32_t SpecieChangeBits(const SpecieRecord& stored, const SpecieRecord& edited, BreedOverrideClears* clears) {
  int32_t bits = ChangedColumns(FarmTable(kTableSpecies), edited, stored);
  // A reminder counts as changed by its days or by its label read without regard to case.
  for (int32_t reminderBit : kSpecieReminderDayBits) bits &= ~reminderBit;
  BreedOverrideClears found;
  found.gestation = (bits & kSpecieGestationBit) && edited.GESTATION == 0;
  // Clearing the gestation clears the heat too, even when the heat itself was not edited.
  found.heat = found.gestation || ((bits & kSpecieHeatBit) && edited.HEAT == 0);
  for (int k = 0; k < kBreedingReminders; ++k) {
    const bool changed = ReminderDays(stored, k) != ReminderDays(edited, k) ||
                         !EqualsIgnoringCase(ReminderLabel(stored, k), ReminderLabel(edited, k));
    if (!changed) continue;
    bits |= kSpecieReminderDayBits[k];
    // Going from 30 days to 0 marks the reminder as cleared; from 30 to 25 only the change bit is
    // set.
    found.reminder[k] = ReminderDays(edited, k) == 0;
  }
  if (clears) *clears = found;
  return bits;
}

int32_t BreedChangeBits(const BreedRecord& stored, const BreedRecord& edited) {
  return ChangedColumns(FarmTable(kTableBreeds), edited, stored);
}
