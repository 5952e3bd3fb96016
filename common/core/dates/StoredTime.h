// Times of day as the programs keep them: a `StoredTime` is
// hour x 100000 + minute x 1000 + second x 10 + designator (1 24-hour, 2 AM, 3 PM);
// 0 means no time.
#pragma once

#include "core/dates/SystemTime.h"

#include <QString>

#include <cstdint>

enum : int { kTime24Hour = 1, kTimeAm = 2, kTimePm = 3 };

// Reads a typed time in the regional form. Returns 1 with the time (0 for an empty
// text), or 0 when the text is not a time.
int ParseTimeText(const char16_t* text, int32_t* storedTime);
int ParseTimeText(const QString& text, int32_t* storedTime);
// Display text of a time, empty for 0. Returns 1 when it fitted.
int FormatTime(int32_t storedTime, char16_t* text, int capacity);
QString FormatTime(int32_t storedTime);

// The time of a record as a 24-hour StoredTime; 0 without a record.
int32_t PackTime(const SystemTime* dateTime);
// Today's local date with the stored time (as 24-hour clock). Returns 1.
int UnpackTime(int32_t storedTime, SystemTime* dateTime);
// The hour of a stored time on the 24-hour clock.
int StoredTimeHour24(int32_t storedTime);
// A stored time on the 24-hour scale (as a 24-hour StoredTime), so that times compare in
// the order of the day whatever their designator: 2:05 PM comes after 14:00. 0 stays 0.
uint32_t StoredTime24(int32_t storedTime);
