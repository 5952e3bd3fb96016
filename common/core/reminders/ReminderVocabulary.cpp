/*
 * Answers questions about a reminder from its target, flags and stored date: its unit, its lead
 * time, whether it is due, and the word and settings name that go with it. The due test takes the
 * lead time off the date and compares whole days with the clock. No state is kept between calls.
 */
#include "core/reminders/ReminderVocabulary.h"

#include "core/dates/Clock.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"

#include <string>

int PreNotifyUnitIndex(int32_t flags) {
  // Two unit bits set together equal no single row, so they give -1 here and a lead time of 0 in
  // ReminderLeadDays.
  const int32_t unit = flags & kReminderUnitMask;
  for (int i = 0; i < kPreNotifyUnitCount; ++i)
    if (kPreNotifyUnitRows[i].unitBit == unit) return i;
  return -1;
}

int64_t ReminderLeadDays(int32_t flags, uint16_t count) {
  switch (flags & kReminderUnitMask) {
    case kReminderUnitDays: return count;
    case kReminderUnitWeeks: return int64_t(count) * 7;
    case kReminderUnitMonths: return int64_t(count) * 30;
    case kReminderUnitYears: return int64_t(count) * 365;
    default: return 0;
  }
}

int IsReminderDue(std::u16string_view date, int32_t /*time*/, int32_t flags, uint16_t preNotifyCount,
                  int overdueMode) {
  SystemTime calendar;
  if (!StoredDateToSystemTime(std::u16string(date).c_str(), &calendar)) return 0;
  const QDate day(calendar.year, calendar.month, calendar.day);
  if (!day.isValid()) return 0;
  // Local wall-clock times, as the reminder's day is a local calendar day: counting in
  // whole days keeps a daylight-saving change from moving the threshold.
  const QDate threshold = overdueMode ? day : day.addDays(-ReminderLeadDays(flags, preNotifyCount));
  const QDateTime now = ClockNow();
  const QDate today = now.date();
  // For 20 March with a lead of 2 weeks the threshold is 6 March: the 5th gives 0 and the 7th
  // gives 1. On the 6th itself the time decides, and exactly 00:00 still gives 0.
  if (today != threshold) return today > threshold ? 1 : 0;
  return now.time() > QTime(0, 0) ? 1 : 0;
}

QString ReminderTypeWord(int16_t target, int32_t flags) {
  switch (target) {
    case kReminderTypeAnimal: return Text(kTextAnimal);
    case kReminderTypeEvent:
      return (flags & kReminderNextPlanned) ? Text(kTextNextPlannedProcedure) : Text(kTextEvent);
    case kReminderTypeBreeding: return Text(kTextBreeding);
    case kReminderTypeMedInventory: return Text(kTextMedicalInventory);
    default: return Text(kTextGeneral);
  }
}

const char16_t* ReminderDefaultValueName(int16_t target, int32_t flags) {
  switch (target) {
    case kReminderTypeAnimal: return u"ReminderAnimal";
    case kReminderTypeEvent: return (flags & kReminderNextPlanned) ? u"ReminderEvtNpp" : u"";
    case kReminderTypeBreeding: return u"ReminderBrxRem";
    case kReminderTypeMedInventory: return u"ReminderMinEx";
    default: return u"ReminderGeneral";
  }
}
