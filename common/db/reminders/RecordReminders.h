// The reminders that follow records: an event's next planned procedure, a medical
// inventory item's expiry, and the due date and breeding reminders of a confirmed
// breeding result. Kept in line through UpdateRemindersOfRecord.
#pragma once

#include "db/breeding/BreedingResults.h"
#include "db/records/BreedingRecords.h"
#include "db/records/EventRecords.h"
#include "db/reminders/RecordReminderPass.h"
#include "TWACODBC.h"

// The next-planned-procedure reminder of `event` (reminder type 2, kind 0x20, date
// NEXTPLANNED, pre-notify ReminderEvtNpp). Its task, given only to a reminder created
// now: the type's name, " (", the medication's name (of the inventory item's
// medication when the event draws on one), ") ", then " last administered on <date>"
// and " for reason: <reason>" (when the type has the Reason field) when given; "Unknown"
// alone for a type without a name. 1 written, 0 after a database failure.
int UpdateEventReminder(DbHandle database, const EventTypeRecord& eventType, const EventRecord& event);

// The expiry reminder of a medical inventory item (reminder type 6, kind 0x80, date
// DATE2, pre-notify ReminderMinEx), its task brought in line too: "Medication in
// Inventory '<name>'", then " with Lot # '<lot>'", " purchased <date>" and " from
// '<source>'" when given, and " expires". 1 written, 0 after a database failure.
int UpdateMedInventoryReminder(DbHandle database, const MedInventoryRecord& item);

// For a confirmed result (TYPE 1): the due-date reminder (kind 0x40, "Due Date") and
// breeding reminders 1 to 5 (kinds 0x1 to 0x10) of reminder type 4; with
// `deleteOthers` the six reminders of a result of another type are deleted. 1, or 0
// at the first reminder write that failed (the later ones are not tried).
int UpdateBreedingReminders(DbHandle database, const BreedingXrefRecord& result, const BreedingResultDam& dam,
                            const BreedingRecord& breeding, int deleteOthers);

// A pass over the reminders of the breeding result `result` (reminder type 4), which a
// caller that brings many results in line begins on each in turn.
RecordReminderPass BreedingReminderPass(DbHandle database, RecordId result);
// UpdateBreedingReminders with `deleteOthers` on `reminders`, a breeding reminder pass
// begun on the result's reminders.
int UpdateBreedingReminders(RecordReminderPass& reminders, const BreedingXrefRecord& result,
                            const BreedingResultDam& dam, const BreedingRecord& breeding);
