// Repeating a reminder by a rule: the description of the rule and the writing of the
// copies. The rule lives only in the record's `replication` fields, between the
// replication dialog and the save; every copy is an ordinary reminder row.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/ReminderRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <functional>

// One row of the replication dialog's lists (and of the description's words).
struct ReplicationChoice {
  TextId text;
  int16_t value;
};

inline constexpr ReplicationChoice kReplicationOrdinals[] = {
    {kTextFirst, 1}, {kTextSecond, 2}, {kTextThird, 3}, {kTextFourth, 4}, {kTextLast, 5}};
inline constexpr ReplicationChoice kReplicationDayKinds[] = {
    {kTextDay, 0x80},        {kTextWeekday, 0x100},  {kTextWeekendDay, 0x200},
    {kTextSunday, 0x1},      {kTextMonday, 0x2},     {kTextTuesday, 0x4},
    {kTextWednesday, 0x8},   {kTextThursday, 0x10},  {kTextFriday, 0x20},
    {kTextSaturday, 0x40}};
inline constexpr ReplicationChoice kReplicationMonths[] = {
    {kTextJanuary, 1}, {kTextFebruary, 2}, {kTextMarch, 3},     {kTextApril, 4},
    {kTextMay, 5},     {kTextJune, 6},     {kTextJuly, 7},      {kTextAugust, 8},
    {kTextSeptember, 9}, {kTextOctober, 10}, {kTextNovember, 11}, {kTextDecember, 12}};
// The weekdays in the order Sunday to Saturday: mask bit 1 << index.
inline constexpr ReplicationChoice kReplicationWeekdays[] = {
    {kTextSunday, 0x1},    {kTextMonday, 0x2}, {kTextTuesday, 0x4}, {kTextWednesday, 0x8},
    {kTextThursday, 0x10}, {kTextFriday, 0x20}, {kTextSaturday, 0x40}};

// The one-line description of the settings, e.g. "Every 2 week(s) on Monday, Thursday,
// Repeats 5 Times"; "None" for kind 0 or a kind it does not know. At most 255 characters.
QString FormatReminderReplication(const ReminderReplication& settings);

// Whether a reminder with this date can be repeated: the steps need an exact date.
bool CanReplicateFromDate(const char16_t* date);

// Writes one copy of `copy` under a new key (insert, stamped now); the library's result.
int WriteReplicatedReminder(DbHandle database, ReminderRecord& copy);

// Writes the copies of `reminder` that its replication settings ask for, all in one
// transaction: every copy or none. Copies are never completed and carry no result; each
// copy's date and time follow from the one before (a reminder without a time gets copies
// at 00:00). Nothing to do (kind 0, or no repeats) is a success. `written`, when given,
// gets each copy after the commit. Returns 1; 0 when nothing was written, with the
// reason in `error`: a date that is not exact, a copy that would fall after the year
// 9999, or the library's error text.
[[nodiscard]] int ReplicateReminder(DbHandle database, const ReminderRecord& reminder,
                                    const std::function<void(const ReminderRecord&)>& written = {},
                                    QString* error = nullptr);
