// Playback of video and sound files in a small modal window: the user-interface
// thread keeps running its event loop while the file plays. The window itself lives in
// the player module (media/PlayerModule.h), loaded at the first playback.
#pragma once

#include <QString>

class QWidget;

// Plays a video or sound file to its end in the playback window (run modally).
// Returns 1 when it played to the end, 0 when it could not be played (also when the
// player module cannot be loaded; the reason goes to the log), 2 when stopped.
int PlayMediaFile(QWidget* window, const QString& path);
