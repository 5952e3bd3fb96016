// The mail event that wakes the mail sender. It is auto-reset: one signal wakes the
// sender once. It exists from the program's start to its end; code that signals it
// while it does not exist does nothing.
#pragma once

#include <atomic>

// Creates the event, initially signalled (so the sender looks at the queue once at start).
void CreateMailEvent();
// Removes the event; a sender still waiting wakes and ends.
void CloseMailEvent();
// Wakes the sender. False when the event does not exist.
bool SignalMailEvent();
// Waits until the event is signalled and resets it. False when the event does not
// exist or was closed meanwhile.
bool WaitMailEvent();

// Raised once when the program ends: a transfer in progress is cut off at once, so the
// sender can be joined without waiting for a slow server. Cleared by CreateMailEvent.
std::atomic<bool>& MailTransferAbort();
