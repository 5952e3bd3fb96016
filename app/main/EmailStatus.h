// The main window's e-mail state (control 1756): the settings' state, or the messages
// waiting or failed once the settings are validated. Called on the user-interface thread.
#pragma once

class QWidget;

// Writes the state into control 1756 of `window` (the main window); answers 1.
int ShowEmailStatus(QWidget* window);
