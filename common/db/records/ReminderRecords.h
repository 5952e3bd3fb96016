// The row record of reminders and how a reminder is repeated.
#pragma once

#include "db/records/RecordBasics.h"

// How a reminder is to be repeated when it is saved: lives only in memory, between the
// replication dialog and the save that writes the copies. Fields a kind does not use
// are 0.
struct ReminderReplication {
  int16_t kind;          // 0 none, 1 daily, 2 weekly, 3 monthly on a day, 4 monthly on the
                         // n-th day kind, 5 yearly on a date, 6 yearly on the n-th day kind
  int16_t ordinal;       // kinds 4 and 6: 1 first ... 4 fourth, 5 last
  int16_t dayValue;      // 1: interval in days; 2: weekday mask; 3, 5: day of month; 4, 6: day kind
  int16_t weekInterval;  // 2
  int16_t monthValue;    // 3, 4: interval in months; 5, 6: month 1-12
  int16_t yearInterval;  // 5, 6
  int16_t repeatCount;   // copies to write
};

struct ReminderRecord {
  int32_t AFID_REM;
  int32_t MODIFIED;
  int32_t AFID_XXX;
  int16_t TARGET;
  int32_t FLAGS;
  char16_t TASK[256];
  char16_t DATE[256];
  int32_t TIME;
  int16_t REMINDER;  // read as unsigned
  char16_t RESULT[256];
  char16_t TIMESTAMP[15];
  // Working members, never stored.
  char16_t farmName[36];     // the farm the row came from; empty in the main program
  char16_t targetText[256];  // what the row shows for its target
  int32_t database;          // the handle the editor reads and writes through
  ReminderReplication replication;
};
