// Moving the exported lists or the backups to another folder, when the user chooses new
// locations in the general options. The worker runs behind progress dialog 1329: every
// file is copied first; only when all copies are in place is the destination stored as
// the kind's folder, and only then are the originals deleted. So the settings never name
// a folder the files have left: a move that fails half way leaves the files where they
// were, and one killed at any point (a crash, a power cut) leaves every file in the
// folder the settings name.
#pragma once

#include "core/files/FileNames.h"
#include "core/ProgressJob.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// not. The scratch files a killed move left are passed over: the next move removes them.
int CountExportFiles(const QString& folder);
int CountBackupFiles(const QString& folder);

// Points of a move, in order, for callers that must stop there (tests kill the process
// at each of them).
enum class MoveStep {
  FileCopied,       // one more file is copied, under a hidden name
  FileInPlace,      // one more copy has its own name in the destination
  FolderStored,     // the settings name the destination as the kind's folder
  OriginalDeleted,  // one more original is gone from the source
};
using MoveStepHook = std::function<void(MoveStep)>;

// The move itself, reporting the file names and the percent through `progress`; it ends
// by storing params.destination (as given: empty for the default) as the kind's folder
// (SaveBackupsFolder, SaveExportsFolder), also when there was nothing to move.
// Returns kJobSucceeded, or kJobFailed with params.errorText set, naming the file and the
// system's reason (the source and the
// stored folder are then as they were and the destination holds none of this move's
// files).
int MoveFiles(MoveFilesParams& params, JobProgress& progress, const MoveStepHook& atStep = {});
// The worker of the progress dialog: MoveFiles, then the end message with its result.
void MoveFilesThread(MoveFilesParams* params, QObject* progressWindow);
