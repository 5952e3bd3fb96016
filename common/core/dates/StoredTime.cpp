// Reading, showing and converting times of day.
#include "core/dates/StoredTime.h"

#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"

namespace {

bool EndsWithDesignator(const QString& text, const QString& designator) {
  // Every text ends with an empty string, so a region without a designator must match nothing
  // here; otherwise a plain "14:05" would be taken for AM.
  return !designator.isEmpty() && text.endsWith(designator, Qt::CaseInsensitive);
}

}  // namespace

int ParseTimeText(const QString& typed, int32_t* storedTime) {
  // Cleared before any check, so a refused text leaves 0 behind; an empty text gives the same 0
  // but returns 1.
  if (storedTime) *storedTime = 0;
  QString text = typed.trimmed();
  if (text.isEmpty()) return 1;
  const RegionalState state = CurrentRegionalState();
  int designator = kTime24Hour;
  if (EndsWithDesignator(text, state.amDesignator)) {
    designator = kTimeAm;
    text.chop(state.amDesignator.size());
  } else if (EndsWithDesignator(text, state.pmDesignator)) {
    designator = kTimePm;
    text.chop(state.pmDesignator.size());
  }
  // Cutting the designator off "2:05 PM" leaves a blank at the end, so the rest is trimmed again
  // before it is split.
  const QStringList pieces = text.trimmed().split(state.timeSeparator);
  if (pieces.size() > 3) return 0;
  // Signs are not part of a time: a negative hour would pack into a wrong time.
  if (!IsDigitText(pieces[0])) return 0;
  const long long hour = LeadingInteger(pieces[0]);
  long long minute = 0;
  long long second = 0;
  if (pieces.size() > 1 && !pieces[1].isEmpty()) {
    if (!IsDigitText(pieces[1])) return 0;
    minute = LeadingInteger(pieces[1]);
    if (pieces.size() > 2 && !pieces[2].isEmpty()) {
      if (!IsDigitText(pieces[2])) return 0;
      second = LeadingInteger(pieces[2]);
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return 0;
  if (designator != kTime24Hour && hour > 12) return 0;
  if (hour > 12) designator = kTime24Hour;
  // The text "2:05 PM" becomes 200000 + 5000 + 0 + 3 = 205003. The designator is at least 1, so
  // midnight still differs from 0, which means no time.
  if (storedTime) *storedTime = int32_t(hour * 100000 + minute * 1000 + second * 10 + designator);
  return 1;
}

int ParseTimeText(const char16_t* text, int32_t* storedTime) {
  return ParseTimeText(QString::fromUtf16(text ? text : u""), storedTime);
}

QString FormatTime(int32_t storedTime) {
  if (storedTime == 0) return {};
  const RegionalState state = CurrentRegionalState();
  const int designator = storedTime % 10;
  const QString designatorText =
      designator == kTimeAm ? state.amDesignator : designator == kTimePm ? state.pmDesignator : QString();
  const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  // With ":" as the separator, 205003 gives "02:05"; seconds are added below when they are not
  // zero.
  QString text = two(storedTime / 100000) + state.timeSeparator + two(storedTime / 1000 % 100);
  if (const int seconds = storedTime / 10 % 100) text += state.timeSeparator + two(seconds);
  return (text + u' ' + designatorText).trimmed();
}

int FormatTime(int32_t storedTime, char16_t* text, int capacity) {
  return CopyToBuffer(FormatTime(storedTime), text, capacity);
}

int32_t PackTime(const SystemTime* dateTime) {
  if (!dateTime) return 0;
  // Milliseconds are dropped. A record at midnight packs to 1, which keeps it apart from the 0 of
  // a missing record.
  return dateTime->hour * 100000 + dateTime->minute * 1000 + dateTime->second * 10 + kTime24Hour;
}

int StoredTimeHour24(int32_t storedTime) {
  int hour = storedTime / 100000;
  const bool midnight = storedTime / 10 == 0;
  // 12 PM is noon already and keeps its hour, while 2 PM becomes 14; below, 12 AM becomes 0.
  if (!midnight && storedTime % 10 == kTimePm && hour < 12) hour += 12;
  if (storedTime % 10 == kTimeAm && hour == 12) hour = 0;
  return hour;
}

uint32_t StoredTime24(int32_t storedTime) {
  if (storedTime <= 0) return 0;
  const uint32_t minute = uint32_t(storedTime / 1000 % 100);
  const uint32_t second = uint32_t(storedTime / 10 % 100);
  // 205003 becomes 14 x 100000 + 5 x 1000 + 1 = 1405001, which sorts after 1400001.
  return uint32_t(StoredTimeHour24(storedTime)) * 100000 + minute * 1000 + second * 10 + kTime24Hour;
}

int UnpackTime(int32_t storedTime, SystemTime* dateTime) {
  // A null record is left alone and still counts as success.
  if (!dateTime) return 1;
  *dateTime = SystemTimeOf(ClockToday());
  dateTime->hour = uint16_t(StoredTimeHour24(storedTime));
  dateTime->minute = uint16_t(storedTime / 1000 % 100);
  dateTime->second = uint16_t(storedTime / 10 % 100);
  dateTime->milliseconds = 0;
  return 1;
}
