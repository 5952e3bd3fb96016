// Marks a farm as in use: an exclusive lock on a hidden file beside the farm's database
// ("Databases/.<farm in lower case>.lock"). The main program holds it while the farm is
// open, the reminders program while it changes one reminder; whoever cannot take it
// treats the farm as in use. The kernel releases it when its holder ends, so a crashed
// program never leaves a farm locked.
//
// Only the users who may change the farm (write its database, or own it; while there is
// no database, those who may make one in the folder) can take its lock. A new lock file
// gets the database's group, and read and write for its owner, its group and the others
// only where the database lets them write: no one else can open it at all (a lock needs
// no more than an open for reading). The program takes the lock only through an open for
// writing, of a lock file it has proved: a plain file of one name, of a user who may
// change the farm, no more open than the database (whoever may open it for reading may
// read the database, whoever may open it for writing may change the farm: on a share
// that shows every file alike, as the database is shown). One that is not (a lock file
// an older version made open to every user, one made before the database's mode changed)
// is no way in: it is replaced, never changed in place, by a new lock file made under a
// scratch name of its own and swapped in for it (one replacement at a time, under the
// name "<lock file>-next"; what one that ended part way left there, the next program
// to take the lock removes, unless something that counts holds it). A lock that the
// kernel lists as held only by users who may not change the farm (who could open the
// file only for reading) is not counted either: its file is replaced the same way, so
// that a reader cannot keep the farm closed. Where this user may not replace it (a
// folder where only owners remove their files), the take is refused before anything is
// made, naming the file, its owner and who may remove it.
//
// Its holder writes into it who it is; whoever finds the farm in use is told by the
// kernel which program holds the lock, and believes the words in the file only where
// the kernel names the same process and user.
#pragma once

#include <QString>

enum class FarmLockResult { Taken, InUse, Failed };

// The lock file of `farmName` in `databasesFolder` (ending in '/'). Names that differ
// only in case share one lock file.
QString FarmLockPath(const QString& databasesFolder, const QString& farmName);

// Tries to take the farm's lock without waiting. On Taken *lock is the held lock's file
// descriptor; otherwise it is -1. On Failed *error (when given) is the system's reason
// (an errno value), else 0, and *refusal (when given) says what stands in the way and
// who may remove it where that is more than the reason (a lock file the program does not
// use, a user who may not change the farm); else it is empty.
FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, int* lock,
                           int* error = nullptr, QString* refusal = nullptr);
// What to tell a program whose TryLockFarm failed with `error` and `refusal`.
QString FarmLockFailedText(const QString& farmName, int error, const QString& refusal = {});
// Releases a held lock and sets *lock to -1; nothing happens for -1.
void ReleaseFarmLock(int* lock);

// Who holds a farm's lock: the program, the user, the computer and the process.
struct FarmLockHolder {
  QString program;
  QString user;
  QString host;
  qint64 process = 0;  // 0 when not known
  // Named by the kernel (its list of locks and the holding process's status), not by
  // what the holder wrote: the program is the process's name.
  bool fromKernel = false;
  bool known() const { return !program.isEmpty() || !user.isEmpty() || process > 0; }
};
// The holder of the lock of `farmName`, as the kernel names it: the words its holder
// wrote into the lock file where the kernel lists that very process (of that user) as
// holding it, else the process the kernel lists, its name and its user. Where the kernel
// lists nothing, only words that name another computer (a holder across a network share,
// which no list of this computer shows) are shown; where its list cannot be read, the
// words are. Each field cut to 64 characters, without control or direction characters.
// Empty when nothing holds it, or nothing can be known.
FarmLockHolder ReadFarmLockHolder(const QString& databasesFolder, const QString& farmName);
// What to tell a program that found the farm in use: who holds it, when that is known,
// and how to go on.
QString FarmInUseText(const QString& farmName, const FarmLockHolder& holder);
// Whether switching to `program` (as this user, on this computer) may free a farm that
// `holder` holds: who holds it is not known, or it may be that program of this user's
// here: its words name it, or the kernel names a process of this user's that bears the
// name of the program's executable file `executable` (a path, or its file name). Another
// user's program, one on another computer, another program of this user's, or a process
// the kernel names without its user, this user cannot end by switching to `program`.
bool SwitchingCanFree(const FarmLockHolder& holder, const QString& program, const QString& executable);
