// Moving the files of the export or backup folder when the general options change it.
#pragma once

class QString;
class QWidget;

// Move the files of the export or backup folder from `source` to `destination` (empty:
// the application folder's own) in progress dialog 1329, storing `destination` as the
// kind's folder once every file is there. 1 moved; 0 failed, after an error box with the
// reason.
int MoveExportFiles(QWidget* window, const QString& source, const QString& destination);
int MoveBackupFiles(QWidget* window, const QString& source, const QString& destination);
