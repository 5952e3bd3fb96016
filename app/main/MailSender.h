// The mail event and the thread that sends queued e-mail. The event is auto-reset: one
// signal wakes the sender once. It exists from the program's start to its end; code
// that signals it while it does not exist does nothing.
#pragma once

class QWidget;

// Creates the event, initially signalled (so the sender looks at the queue once at start).
void CreateMailEvent();
// Removes the event; a sender still waiting wakes and ends.
void CloseMailEvent();
// Wakes the sender. False when the event does not exist.
bool SignalMailEvent();
// Waits until the event is signalled and resets it. False when the event does not
// exist or was closed meanwhile.
bool WaitMailEvent();

// The sender: waits on the event and, each time it wakes, ends when the exit flag is set
// and otherwise sends the queued messages (SendQueuedMail). `window` receives its status.
void MailSenderThread(QWidget* window);
