// Clipboard entries that an interrupted dialog left behind.
#pragma once

#include "db/DbError.h"
#include "db/records/ClipboardRecords.h"
#include "db/FieldRefusal.h"
#include "TWACODBC.h"

#include <cstdint>

// The TYPE of an events clipboard entry.
inline constexpr int16_t kClipboardEvents = 1;

// Deletes every Events Clipboard entry without a name that no event is linked to: the
// row a new entry is written as so that its dialog can open, left behind when the
// program ended before the dialog did. A saved entry always has a name, and a new one
// takes events only after its first save. The number deleted, or -1 after a failure
// (logged).
int SweepUnsavedEventsClipboardEntries(DbHandle database);

// Clears the entry's key in every event link that carries it, in one transaction.
DbResult UnlinkClipboardEvents(DbHandle database, RecordId entry);
// Deletes an events clipboard entry after its links lost its key, in one transaction, so
// no link is left pointing at a deleted entry and no entry loses only some of its links.
DbResult DeleteEventsClipboardEntry(DbHandle database, RecordId entry);
// Inserts a new, unnamed events clipboard entry (`entry` zero-filled) under a new key,
// the row its dialog edits.
DbResult InsertEventsClipboardEntry(DbHandle database, ClipboardEntryRecord& entry);
// The fields of an events clipboard entry its rules name.
enum class EventsClipboardField : int32_t { kName, kStartDate, kLocation };

// What the entry's rules look at: the entry, and whether the farm tracks where events
// happen (then an entry needs a location).
struct EventsClipboardInput {
  const ClipboardEntryRecord& entry;
  bool locationTracked = false;
};

// The first rule the entry breaks, in the order its dialog checks them: a name, a start
// date and, when locations are tracked, a location.
FieldCheck CheckEventsClipboardEntry(const EventsClipboardInput& input);

// Writes the changed columns of an entry the dialog edited (its MODIFIED bits) with a new
// time stamp; on success `entry` has that stamp and no change bits.
DbResult SaveEventsClipboardEntry(DbHandle database, ClipboardEntryRecord& entry);
