// The thread that sends queued e-mail (the mail event itself is core/MailEvent.h).
#pragma once

#include "core/mail/MailEvent.h"

#include <QString>

class QWidget;

// The sender: waits on the mail event and, each time it wakes, ends when the exit flag
// is set and otherwise sends the queued messages. `window` (the main window) receives
// its status text.
void MailSenderThread(QWidget* window);

// Shows `text` as the main window's e-mail status (control 1756). Safe from any thread:
// the text travels to the window's thread, and is dropped when the window is gone.
void PostMailStatus(QWidget* window, const QString& text);
