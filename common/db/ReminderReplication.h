// Repeating a reminder by a rule: the description of the rule and the writing of the
// copies. The rule lives only in the record's `replication` fields, between the
// replication dialog and the save; every copy is an ordinary reminder row.
#pragma once

#include "db/RowRecords.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>

// One row of the replication dialog's lists (and of the description's words).
struct ReplicationChoice {
  int textNumber;
  const char16_t* text;
  int16_t value;
};

inline constexpr ReplicationChoice kReplicationOrdinals[] = {
    {11601, u"First", 1}, {11602, u"Second", 2}, {11603, u"Third", 3}, {11604, u"Fourth", 4}, {11605, u"Last", 5}};
inline constexpr ReplicationChoice kReplicationDayKinds[] = {
    {11589, u"Day", 0x80},        {11606, u"Weekday", 0x100},  {11607, u"Weekend day", 0x200},
    {11600, u"Sunday", 0x1},      {11594, u"Monday", 0x2},     {11595, u"Tuesday", 0x4},
    {11596, u"Wednesday", 0x8},   {11597, u"Thursday", 0x10},  {11598, u"Friday", 0x20},
    {11599, u"Saturday", 0x40}};
inline constexpr ReplicationChoice kReplicationMonths[] = {
    {10731, u"January", 1}, {10732, u"February", 2}, {10733, u"March", 3},     {10734, u"April", 4},
    {10735, u"May", 5},     {10736, u"June", 6},     {10737, u"July", 7},      {10738, u"August", 8},
    {10739, u"September", 9}, {10740, u"October", 10}, {10741, u"November", 11}, {10742, u"December", 12}};
// The weekdays in the order Sunday to Saturday: mask bit 1 << index.
inline constexpr ReplicationChoice kReplicationWeekdays[] = {
    {11600, u"Sunday", 0x1},    {11594, u"Monday", 0x2}, {11595, u"Tuesday", 0x4}, {11596, u"Wednesday", 0x8},
    {11597, u"Thursday", 0x10}, {11598, u"Friday", 0x20}, {11599, u"Saturday", 0x40}};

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
