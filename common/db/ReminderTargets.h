// What a reminder shows for the record it belongs to: the animal's name, the names of an
// event's animals, the animal of a breeding result, else "n/a".
#pragma once

#include "db/ReminderRecords.h"
#include "TWACODBC.h"

// The animals of event `eventKey` as one text in database order: names trimmed, joined
// by ", ", an animal that is not active marked with U+2717 before its name; cut to
// `capacity` characters with the terminator. Returns the library's result (0 when the
// cursor failed).
int ListEventAnimalNames(DbHandle database, RecordId eventKey, char16_t* output, int capacity);

// The target text of a reminder by its TARGET and AFID_XXX into `output`. Returns 1, or
// 0 after a database failure (the text then holds what was read).
int ReminderTargetText(DbHandle database, const ReminderRecord& reminder, char16_t* output, int capacity);
