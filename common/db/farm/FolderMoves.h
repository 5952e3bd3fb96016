// Moving the exported lists or the backups to another folder, when the user chooses new
// locations in the general options. The worker runs behind progress dialog 1329 and
// touches only files: every file is copied first, and only when all copies are in place
// are the originals deleted, so a move that fails half way leaves the files where they
// were.
#pragma once

#include "core/files/FileNames.h"
#include "core/ProgressJob.h"

#include <QString>
#include <QStringList>

enum MovedFilesKind : int32_t { kMoveBackups = 0, kMoveExports = 1 };

struct MoveFilesParams {
  int32_t kind = kMoveBackups;
  QString source;       // empty: the application folder's default
  QString destination;  // the same
  QString errorText;    // written by the worker when the move failed
};

// The name patterns of the files a kind moves ("*.xml", "*.csv", "*.html" or "*.bdb").
QStringList MovedFilePatterns(int32_t kind);
// The folder a move reads or writes: `folder`, or the application folder's "Exports" or
// "Backups" when it is empty; ending in '/'.
QString MoveFolderOrDefault(int32_t kind, const QString& folder);

// The folder routines MatchingFiles, CountMatchingFiles and DeleteMatchingFiles are
// those of core/FileNames.h.

// 1 when every entry of the folder is a plain, visible file whose name has at least 5
// characters and ends, without regard to case, in ".xml", ".csv" or ".html" (exports)
// or ".bdb" (backups); also for an empty or missing folder. 0 at the first entry that is
// not.
int CountExportFiles(const QString& folder);
int CountBackupFiles(const QString& folder);

// The move itself, reporting the file names and the percent through `progress`.
// Returns kJobSucceeded, or kJobFailed with params.errorText set (the source is then as
// it was and the destination holds none of this move's files).
int MoveFiles(MoveFilesParams& params, JobProgress& progress);
// The worker of the progress dialog: MoveFiles, then the end message with its result.
void MoveFilesThread(MoveFilesParams* params, QObject* progressWindow);
