// What every reminder component shares: the kinds of record a reminder can belong to
// (its TARGET), the bits of its FLAGS, the pre-notify units, the pre-notify default of
// each kind of reminder, and the rule that decides whether a reminder is due or overdue.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include "core/texts/TextTable.h"

// TARGET: what AFID_XXX names. 0, -1 and every other value read as General; -1 is what
// the list of all reminders stores for a general reminder it creates.
enum ReminderType : int16_t {
  kReminderTypeGeneral = 0,
  kReminderTypeAnimal = 1,         // AFID_ANI
  kReminderTypeEvent = 2,          // AFID_EVT
  kReminderTypeBreeding = 4,       // AFID_BRX (a breeding result)
  kReminderTypeMedInventory = 6,   // AFID_MIN
  kReminderTypeAllListGeneral = -1,
};

// FLAGS. The low byte says which automatic reminder a row is (none: the user's own);
// the unit bits are exclusive.
enum ReminderFlags : int32_t {
  kReminderBreeding1 = 0x1,
  kReminderBreeding2 = 0x2,
  kReminderBreeding3 = 0x4,
  kReminderBreeding4 = 0x8,
  kReminderBreeding5 = 0x10,
  kReminderNextPlanned = 0x20,  // an event's next planned procedure
  kReminderDueDate = 0x40,      // a breeding result's expected delivery
  kReminderExpiry = 0x80,       // a medical inventory item's expiration
  kReminderAutomaticKinds = 0xFF,
  kReminderUnitDays = 0x1000,
  kReminderUnitWeeks = 0x2000,
  kReminderUnitMonths = 0x4000,
  kReminderUnitYears = 0x8000,
  kReminderUnitMask = 0xF000,
  kReminderCompleted = 0x40000000,
};

// The pre-notify units in the order the editor lists them (the index is also the unit
// code of the stored defaults).
struct PreNotifyUnitRow {
  TextId text;
  int32_t unitBit;
};
inline constexpr PreNotifyUnitRow kPreNotifyUnitRows[] = {{kTextDays, kReminderUnitDays},
                                                          {kTextWeeks, kReminderUnitWeeks},
                                                          {kTextMonths, kReminderUnitMonths},
                                                          {kTextYears, kReminderUnitYears}};
inline constexpr int kPreNotifyUnitCount = 4;

// The row of the unit bit of `flags`, -1 when it has none of the four.
int PreNotifyUnitIndex(int32_t flags);

// The lead time of a pre-notify count in days: x1 Days, x7 Weeks, x30 Months, x365
// Years, 0 without a unit bit.
int64_t ReminderLeadDays(int32_t flags, uint16_t count);

// The due test of a reminder on its DATE (a stored date). A date that is not a calendar
// date (empty, free text, "Unknown", "Dead", no year or month) is neither due nor
// overdue; a missing day counts as the 1st. Overdue (non-zero `overdueMode`): now is
// later than the date's 00:00. Due: now is later than 00:00 of the date less the lead
// time, so an overdue reminder is due too. The time of day and the completed bit play no
// part. Now is ClockNow(). Returns 1 or 0.
int IsReminderDue(std::u16string_view date, int32_t time, int32_t flags, uint16_t preNotifyCount, int overdueMode);

// The word a list or the editor shows for a reminder's TARGET: "Animal", "Event" (with
// the next-planned bit "Next Planned Procedure"), "Breeding", "Medical Inventory", else
// "General".
QString ReminderTypeWord(int16_t target, int32_t flags);

// The settings value (under Options\Defaults) of the pre-notify default of a new
// reminder of this target and flags; empty for an event reminder that is not a next
// planned procedure, which has no default.
const char16_t* ReminderDefaultValueName(int16_t target, int32_t flags);
