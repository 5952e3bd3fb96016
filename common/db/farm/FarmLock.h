// Marks a farm as in use: an exclusive lock on a hidden file beside the farm's database
// ("Databases/.<farm in lower case>.lock"). The main program holds it while the farm is
// open, the reminders program while it changes one reminder; whoever cannot take it
// treats the farm as in use. The kernel releases it when its holder ends, so a crashed
// program never leaves a farm locked. The lock file itself stays, open to every user.
// Its holder writes into it who it is, so that whoever finds the farm in use can be told.
#pragma once

#include <QString>

enum class FarmLockResult { Taken, InUse, Failed };

// The lock file of `farmName` in `databasesFolder` (ending in '/'). Names that differ
// only in case share one lock file.
QString FarmLockPath(const QString& databasesFolder, const QString& farmName);

// Tries to take the farm's lock without waiting. On Taken *lock is the held lock's file
// descriptor; otherwise it is -1. On Failed *error (when given) is the system's reason
// (an errno value), else 0. Every user of the folder can take the lock, whoever made
// its file and under whatever umask.
FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, int* lock,
                           int* error = nullptr);
// What to tell a program whose TryLockFarm failed with `error`.
QString FarmLockFailedText(const QString& farmName, int error);
// Releases a held lock and sets *lock to -1; nothing happens for -1.
void ReleaseFarmLock(int* lock);

// Who holds a farm's lock, as the holder wrote it into the lock file: the program, the
// user and the computer. Empty when nothing (readable) was written.
struct FarmLockHolder {
  QString program;
  QString user;
  QString host;
  bool known() const { return !program.isEmpty() || !user.isEmpty(); }
};
// The holder of the lock of `farmName`. Every user of the folder can write the file, so
// what it says is only ever shown: each field cut to 64 characters, without control or
// direction characters.
FarmLockHolder ReadFarmLockHolder(const QString& databasesFolder, const QString& farmName);
// What to tell a program that found the farm in use: who holds it, when that is known.
QString FarmInUseText(const QString& farmName, const FarmLockHolder& holder);
// Whether switching to `program` (as this user, on this computer) can free a farm that
// `holder` holds: that program of this user on this computer holds it, or who holds it
// is not known. Another user's program, or one on another computer, this user cannot end.
bool SwitchingCanFree(const FarmLockHolder& holder, const QString& program);
