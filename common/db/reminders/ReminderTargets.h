// What a reminder shows for the record it belongs to: the animal's name, the names of an
// event's animals, the animal of a breeding result, else "n/a".
#pragma once

#include "db/records/ReminderRecords.h"
#include "TWACODBC.h"

#include <QString>

// A text read for a reminder's target, with the library's result of the reads: 0 after
// a database failure, the text then holding what was read before it.
struct ReminderTarget {
  QString text;
  int result = 1;
};

// The animals of event `eventKey` as one text in database order: names trimmed, joined
// by ", ", an animal that is not active marked with U+2717 before its name.
[[nodiscard]] ReminderTarget ListEventAnimalNames(DbHandle database, RecordId eventKey);

// The target text of a reminder by its TARGET and AFID_XXX.
[[nodiscard]] ReminderTarget ReminderTargetText(DbHandle database, const ReminderRecord& reminder);
