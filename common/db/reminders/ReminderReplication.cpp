/*
 * Describes a repeat rule in words and turns it into new reminder rows. ReplicateReminder keeps
 * one working record, `step`, which StepAndWrite moves from date to date; at each stop a callback
 * checks the year, appends a copy to a vector and inserts it under a new key. The inserts share
 * one transaction, so a failure at one stop leaves before the commit and takes the earlier copies
 * with it. FormatReminderReplication reads the same rule fields but does not use the database.
 */
#include "db/DbError.h"
#include "db/reminders/ReminderReplication.h"

#include "core/reminders/Recurrence.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <QStringList>

#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int kDescriptionLimit = 255;
// Weekday bits 0x1 (Sunday) to 0x40 (Saturday); cuts off the day-kind bits from 0x80 up, which can
// stand in the same `dayValue` field.
constexpr int16_t kWeekdayBits = 0x7F;

template <size_t N>
QString ChoiceWord(const ReplicationChoice (&choices)[N], int value) {
  // A value without a row gives an empty string, so an ordinal or month outside its list leaves a
  // gap in the description instead of failing.
  for (const ReplicationChoice& choice : choices)
    if (choice.value == value) return Text(choice.text);
  return {};
}

// The word of a weekday selector: its lowest weekday bit, else day, weekday, weekend day.
QString DayKindWord(int selector) {
  // A named weekday wins over a day kind, and the table's rising bit order makes it the lowest:
  // 0x6 gives Monday (0x2), 0x81 gives Sunday.
  for (const ReplicationChoice& weekday : kReplicationWeekdays)
    if (selector & weekday.value) return Text(weekday.text);
  for (int kind : {int(kDayAnyDay), int(kDayWeekday), int(kDayWeekendDay)})
    if (selector & kind) return ChoiceWord(kReplicationDayKinds, kind);
  return {};
}

QString Every(int interval, TextId unit) {
  return Text(kTextEvery) + u' ' + QString::number(interval) + u' ' + Text(unit);
}

QString LastDatabaseError(DbHandle database) {
  return QString::fromStdU16String(DbLastFailure(database).message).left(500);
}

QString NoneWritten(const QString& reason) {
  return reason + QStringLiteral("\n\n") + Text(kTextNoneOfTheCopiesOfThe);
}

// The year of a stored exact date of a four-digit year ("a" + YYYYMMDD), 0 when it is
// not one: a step past the year 9999 writes a fifth digit.
int StoredYear(const char16_t* date) {
  const QString text = QString::fromUtf16(date ? date : u"");
  if (text.size() != 9 || text[0] != kDateExact || !IsExactStoredDate(date)) return 0;
  bool digits = false;
  const int year = text.mid(1, 4).toInt(&digits);
  const QDate day(year, text.mid(5, 2).toInt(), text.mid(7, 2).toInt());
  // Month and day need no check of their own: text that is not a number converts to 0, which QDate
  // rejects. It rejects year 0 too, so 0 cannot be mistaken for a real year.
  return digits && day.isValid() ? year : 0;
}

// Moves `step` to the date of its next copy by the rule; calls `write` for each copy.
// Weekly: one copy per chosen weekday of the week reached, the next repeat counting its
// weeks from the first of them.
template <class Write>
bool StepAndWrite(ReminderRecord& step, const ReminderReplication& rule, Write write) {
  // The rule functions move `at`, not the record; `take` must copy the result back before `write`,
  // because the callback copies `step` as it stands.
  StoredDateTime at{step.DATE, step.TIME};
  // The step's date and time become the moved ones, its date cut to the field.
  const auto take = [&] {
    CopyToField(step.DATE, at.date.c_str());
    step.TIME = at.time;
  };
  const auto moveAndWrite = [&](auto move) {
    move();
    take();
    return write();
  };
  switch (rule.kind) {
    case kRepeatDaily: return moveAndWrite([&] { NextDailyDate(at, rule.dayValue); });
    case kRepeatWeekly: {
      const int16_t mask = rule.dayValue & kWeekdayBits;
      // With no weekday chosen there is no date to move to; true lets the repeats run out without
      // a copy and without an error.
      if (mask == 0) return true;
      const int16_t first = NextWeeklyDate(at, rule.weekInterval, mask);
      take();
      const ReminderRecord firstOfWeek = step;
      if (!write()) return false;
      // The return value serves as the bit of the weekday reached. With mask 0x12 (Monday,
      // Thursday) and `first` 0x2, 0x10 remains; the loop moves on with interval 0, writes
      // Thursday and ends with `remaining` at 0.
      int16_t remaining = mask & ~first;
      while (remaining != 0) {
        const int16_t taken = NextWeeklyDate(at, 0, remaining);
        // Only a single chosen bit means the date moved to that day.
        if ((taken & remaining) == 0 || (taken & (taken - 1)) != 0) break;
        take();
        if (!write()) return false;
        remaining &= ~taken;
      }
      // The next call builds `at` from `step`, so leaving the last weekday here would shift the
      // start of the next interval. After Monday and Thursday, `step` goes back to Monday; both
      // copies are already written.
      CopyToField(step.DATE, firstOfWeek.DATE);
      step.TIME = firstOfWeek.TIME;
      return true;
    }
    case kRepeatMonthlyOnDay:
      return moveAndWrite([&] { NextMonthlyDate(at, rule.dayValue, rule.monthValue); });
    case kRepeatMonthlyOnDayKind:
      return moveAndWrite([&] { NextMonthlyWeekdayDate(at, rule.ordinal, rule.dayValue, rule.monthValue); });
    case kRepeatYearlyOnDate:
      return moveAndWrite([&] { NextYearlyDate(at, rule.dayValue, rule.monthValue, rule.yearInterval); });
    case kRepeatYearlyOnDayKind:
      return moveAndWrite([&] {
        NextYearlyWeekdayDate(at, rule.ordinal, rule.dayValue, rule.monthValue, rule.yearInterval);
      });
    default: return true;
  }
}

}  // namespace

QString FormatReminderReplication(const ReminderReplication& s) {
  QString text;
  // The fields change meaning with the kind. `dayValue` is an interval for daily, a weekday mask
  // for weekly, a day of the month for the fixed-day kinds and a selector for the day-kind ones;
  // `monthValue` is an interval in the monthly kinds but the month 1 to 12 in the yearly ones.
  switch (s.kind) {
    case kRepeatDaily: text = Every(s.dayValue, kTextDayS); break;
    case kRepeatWeekly: {
      QStringList days;
      for (const ReplicationChoice& weekday : kReplicationWeekdays)
        if (s.dayValue & weekday.value) days << Text(weekday.text);
      text = Every(s.weekInterval, kTextWeekSOn) + u' ' + days.join(QStringLiteral(", "));
      break;
    }
    case kRepeatMonthlyOnDay:
      text = Every(s.monthValue, kTextMonthS) + u' ' + Text(kTextOnDay) + u' ' +
             QString::number(s.dayValue);
      break;
    case kRepeatMonthlyOnDayKind:
      text = Every(s.monthValue, kTextMonthS) + u' ' + Text(kTextOnThe) + u' ' +
             ChoiceWord(kReplicationOrdinals, s.ordinal) + u' ' + DayKindWord(s.dayValue);
      break;
    case kRepeatYearlyOnDate:
      text = Every(s.yearInterval, kTextYearS) + u' ' + Text(kTextOn) + u' ' +
             ChoiceWord(kReplicationMonths, s.monthValue) + u' ' + QString::number(s.dayValue);
      break;
    case kRepeatYearlyOnDayKind:
      text = Every(s.yearInterval, kTextYearS) + u' ' + Text(kTextOnThe) + u' ' +
             ChoiceWord(kReplicationOrdinals, s.ordinal) + u' ' + DayKindWord(s.dayValue) + u' ' +
             Text(kTextOf) + u' ' + ChoiceWord(kReplicationMonths, s.monthValue);
      break;
    default: return Text(kTextNone);
  }
  text += QStringLiteral(", ") + Text(kTextRepeats) + u' ' + QString::number(s.repeatCount) + u' ' +
          Text(kTextTimes);
  return text.left(kDescriptionLimit);
}

bool CanReplicateFromDate(const char16_t* date) { return StoredYear(date) != 0; }

int WriteReplicatedReminder(DbHandle database, ReminderRecord& copy) {
  // Key, mask and stamp go into the caller's record itself, so the entry later handed to `written`
  // carries the key of its row.
  copy.AFID_REM = NewRecordId(database, kTableReminders, 1);
  copy.MODIFIED = kNewRow;
  GetNowTimestamp(copy.TIMESTAMP);
  return WriteReminder(database, copy, false);
}

int ReplicateReminder(DbHandle database, const ReminderRecord& reminder,
                      const std::function<void(const ReminderRecord&)>& written, QString* error) {
  const ReminderReplication& rule = reminder.replication;
  if (rule.kind < kRepeatDaily || rule.kind > kRepeatYearlyOnDayKind || rule.repeatCount <= 0) return 1;
  const auto fail = [&](const QString& reason) {
    if (error) *error = NoneWritten(reason);
    return 0;
  };
  if (!CanReplicateFromDate(reminder.DATE))
    return fail(Text(kTextAReminderCanBeRepeatedOnly));

  // Completion and result are cleared once on the working record, and the copies inherit that; the
  // caller's reminder stays unchanged.
  auto step = std::make_unique<ReminderRecord>(reminder);
  step->FLAGS &= ~kReminderCompleted;
  step->RESULT[0] = 0;
  std::vector<ReminderRecord> copies;
  QString reason;
  DbTransaction transaction(database);
  // The error text is read as the argument of `fail`, while `transaction` still exists, because a
  // rollback may clear it.
  if (!transaction.IsOpen()) return fail(LastDatabaseError(database));
  const auto write = [&] {
    // Checked before the copy is added, so a date past the year 9999 never reaches the table. The
    // reason is a text of our own, since the database has reported no error.
    if (StoredYear(step->DATE) == 0) {
      reason = Text(kTextTheCopiesWouldFallAfterThe);
      return false;
    }
    // The reference holds until the next emplace_back, which may move the vector's elements; it is
    // not kept beyond this call.
    ReminderRecord& copy = copies.emplace_back(*step);
    if (WriteReplicatedReminder(database, copy)) return true;
    reason = LastDatabaseError(database);
    return false;
  };
  // `repeatCount` counts steps, not rows: a weekly rule with two weekdays and a count of 5 writes
  // up to ten copies.
  for (int repeat = 0; repeat < rule.repeatCount; ++repeat)
    if (!StepAndWrite(*step, rule, write)) return fail(reason);
  if (!transaction.Commit()) return fail(LastDatabaseError(database));
  if (written)
    for (const ReminderRecord& copy : copies) written(copy);
  return 1;
}
