// Moving the exports or the backups to a new folder behind progress dialog 1329, and the
// check that a chosen folder may take them.
#pragma once

#include <QString>

class QWidget;

// Move the files of their kind from `source` to `destination` (empty: the application
// folder's default). 1 when moved; 0 after the error was shown (the files stay in the
// source).
int MoveExportFiles(QWidget* window, const QString& source, const QString& destination);
int MoveBackupFiles(QWidget* window, const QString& source, const QString& destination);

// Whether the user may choose `folder` for backups or exports: an existing, writable
// folder outside the application folder.
bool IsFolderPermittedForFiles(const QString& folder);
