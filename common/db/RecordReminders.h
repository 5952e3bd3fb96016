// The reminders that follow records: an event's next planned procedure and the due
// date and breeding reminders of a confirmed breeding result. Kept in line through
// UpdateRemindersOfRecord.
#pragma once

#include "db/RowRecords.h"

#include "TWACODBC.h"

// The next-planned-procedure reminder of `event` (reminder type 2, kind 0x20, date
// NEXTPLANNED, pre-notify ReminderEvtNpp). 1 written, 0 failed.
int UpdateEventReminder(DbHandle database, const EventTypeRecord& eventType, const EventRecord& event);

// The dam of a breeding result with her species and breed, from which its gestation and
// reminder lead times come.
struct BreedingResultDam {
  AnimalRecord dam;
  SpecieRecord species;
  BreedRecord breed;
};

// For a confirmed result (TYPE 1): the due-date reminder (kind 0x40, "Due Date") and
// breeding reminders 1 to 5 (kinds 0x1 to 0x10) of reminder type 4; with
// `deleteOthers` the six reminders of a result of another type are deleted. 1, or 0
// when a reminder write failed.
int UpdateBreedingReminders(DbHandle database, const BreedingXrefRecord& result, const BreedingResultDam& dam,
                            const BreedingRecord& breeding, int deleteOthers);
