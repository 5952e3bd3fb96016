// The rules species and breeds keep, free of any window: day ranges, breeding-reminder
// lead times, what a breed stores of its own (a value equal to its species' is stored
// as 0 and so follows the species), which columns an edit changed, and which breed
// values a change of the species takes away.
#pragma once

#include "db/rows/ColumnBits.h"
#include "db/records/SpeciesRecords.h"

#include <cstdint>
#include <string_view>

// OPTIONS of a species.
inline constexpr int32_t kSpeciesMilking = 0x1;
inline constexpr int32_t kSpeciesEggs = 0x2;

// Breeding reminders: five per species; a breed has lead times for them, no labels.
inline constexpr int kBreedingReminders = 5;
inline constexpr int kMaxReminderDays = 365;
// Lead time of a reminder that is defined but does not apply (typed as 0).
inline constexpr uint16_t kReminderNotApplicable = 0xFFFF;

// What is wrong with a minimum/average/maximum day range, in the order it is looked for.
enum class RangeProblem { None, MissingMinimum, MissingMaximum, MissingAverage, MinimumAboveMaximum, AverageOutside };
// Minimum and maximum both 0 is valid whatever the average (an average alone).
RangeProblem CheckMinAvgMax(uint32_t minimum, uint32_t average, uint32_t maximum);
// minimum * 1,000,000 + average * 1,000 + maximum.
int32_t PackDayRange(uint32_t minimum, uint32_t average, uint32_t maximum);

// A typed number of days as it is kept: the leading integer of the text in the digits
// of any script (0 when there is none), its low 16 bits taken unsigned.
uint16_t TypedDaysNumber(std::u16string_view text);

enum class ReminderProblem { None, DaysOutOfRange, MissingLabel, MissingDays };
struct ReminderEntry {
  ReminderProblem problem = ReminderProblem::None;
  uint16_t days = 0;  // as stored: 0 none, 1-365, kReminderNotApplicable
};
// A species reminder from its trimmed days text and label: both empty is no reminder;
// days need a label and a label needs days; 0 days is stored as not applicable.
ReminderEntry ReadSpeciesReminder(std::u16string_view daysText, std::u16string_view label);
// A breed's days for a reminder its species defines with `speciesDays`: 0 is stored as
// not applicable, the species' own days as 0 (inherited).
ReminderEntry ReadBreedReminder(std::u16string_view daysText, uint16_t speciesDays);

// The range a breed stores: 0 when it equals the species' range.
int32_t BreedOwnRange(int32_t breedRange, int32_t speciesRange);

// Reminder k (0 to 4) of a record.
uint16_t ReminderDays(const SpecieRecord& species, int k);
void SetReminderDays(SpecieRecord& species, int k, uint16_t days);
const char16_t* ReminderLabel(const SpecieRecord& species, int k);
using ReminderLabelField = decltype(SpecieRecord::BRDREM1L);
ReminderLabelField& ReminderLabel(SpecieRecord& species, int k);
uint16_t ReminderDays(const BreedRecord& breed, int k);
void SetReminderDays(BreedRecord& breed, int k, uint16_t days);

// The breed values that go when their species loses the value they refine.
struct BreedOverrideClears {
  bool gestation = false;
  bool heat = false;
  bool reminder[kBreedingReminders] = {};
  bool any() const;
};

// The change bits of `edited` against `stored` (texts exactly, a reminder label ignoring
// case); with `clears`, which breed values the change takes away: the gestation when
// GESTATION became 0, the heat when GESTATION or HEAT became 0, reminder k when it
// changed and has no days now.
int32_t SpecieChangeBits(const SpecieRecord& stored, const SpecieRecord& edited, BreedOverrideClears* clears);
// Change bits of the bits GESTATION and the reminders own: what redoes breeding reminders.
inline constexpr int32_t kSpecieReminderBits = kSpecieGestationBit | kSpecieReminderDayBits[0] |
                                                kSpecieReminderDayBits[1] | kSpecieReminderDayBits[2] |
                                                kSpecieReminderDayBits[3] | kSpecieReminderDayBits[4];

int32_t BreedChangeBits(const BreedRecord& stored, const BreedRecord& edited);
inline constexpr int32_t kBreedReminderBits = kBreedGestationBit | kBreedReminderDayBits[0] | kBreedReminderDayBits[1] |
                                               kBreedReminderDayBits[2] | kBreedReminderDayBits[3] |
                                               kBreedReminderDayBits[4];
