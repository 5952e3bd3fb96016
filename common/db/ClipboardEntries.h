// Clipboard entries that an interrupted dialog left behind.
#pragma once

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
