// Marks a farm as in use: the main program holds its lock while the farm is open, the
// reminders program while it changes one reminder, and the farm commands while they move
// its files; whoever cannot take it treats the farm as in use. The kernel releases it when
// its holder ends, so a crashed program never leaves a farm locked.
//
// The lock is the kernel's: a write lock of an open file description (fcntl's
// F_OFD_SETLK) on one byte of the farm's database far beyond every byte the database
// engine locks, through a descriptor of the database open for writing. The kernel lets
// only whom it lets write the database hold it: every user who may change the farm,
// however that came to be (the farm's group, a group the user's process holds, an access
// list, a farm shared after it was made), and no one else. A user who may only read the
// farm needs no lock to view it. A read lock on that byte, or on the byte the database
// engine's writers lock first (which its readers never lock), which whoever may read the
// database can place, comes from no program that changes the farm: never "in use", it
// keeps every program from changing the farm while the engine lets every reader read
// beside it, so the farm is viewed meanwhile, and who holds it is said where the kernel
// shows it (KeptBack). A lock of an open file description is its own: the engine's locks of
// this process, and the close of another descriptor of the file, leave it held. The
// other way round, the close of any descriptor of a file lets go of the locks the process
// holds on it by record (the engine's): the lock's own descriptors of the database are
// closed only once no connection of this process has it open (fnODBCCloseBesideDatabases).
//
// Older versions of the programs lock the hidden file "Databases/.<farm in lower case>
// .lock" with flock instead. For as long as this program holds a farm it holds that
// file's flock too (the file made where there is none, of the database's group, open
// for reading and writing to the classes of users that may write the database), so that
// an older program finds the farm in use; the words it writes there name it to older
// programs. This user's own such file is given the database's group and mode as they are
// now (a farm shared after it was made); a file of several names there (another user may
// have made it a second name of a file of theirs) is held as it is, never written or
// reshaped. A flock there is passed by (the farm taken without that file's flock) only
// where the kernel shows every hold of it held by processes that may not change the farm:
// a hold the kernel does not show (a holder in another name space of processes, or on
// another computer), or whose holder it does not let this user see or describe (another
// user's, where the processes' details are hidden), counts as in use, as one of a
// process that may change the farm: an older program that has the farm open.
//
// Where no database is at the farm's name (a rename's new name, a delete or restore
// that ended half way), there is nothing the kernel could judge; the lock is then that
// file's flock alone, among those who may make a file in the folder. The markers of
// pending work keep every program away from such a name meanwhile (FarmPending.h).
#pragma once

#include "TWACODBCDatabaseFile.h"

#include <QString>

#include <mutex>

#include <sys/stat.h>

enum class FarmLockResult {
  Taken,
  InUse,     // a program that may change the farm holds it
  ReadOnly,  // the system does not let this user write the farm's database: it may at most view the farm
  // A read lock on the farm's database keeps every program from changing the farm: it
  // may be viewed; the refusal says so whole (the farm, who holds the lock, how to go on).
  KeptBack,
  Failed,
};

// A held farm lock: the locked database's descriptor, and the older versions' lock file's.
// Moved, never copied; released when it goes.
class FarmLock {
 public:
  FarmLock() = default;
  ~FarmLock() { Release(); }
  FarmLock(FarmLock&& other) noexcept;
  FarmLock& operator=(FarmLock&& other) noexcept;
  FarmLock(const FarmLock&) = delete;
  FarmLock& operator=(const FarmLock&) = delete;

  bool held() const { return held_; }
  // Whether it holds the lock of the database file `file` (by its device and inode).
  bool Holds(const struct stat& file) const;
  // Lets go of what it holds; nothing happens when it holds nothing.
  void Release();
  // Holds the database `other` holds in place of its own (a database that took the
  // farm's name: one restored, or one put back), keeping its flock of the older versions'
  // lock file; `other` is left holding nothing.
  void TakeDatabaseOf(FarmLock&& other);

 private:
  friend FarmLockResult TryLockFarm(const QString&, const QString&, FarmLock*, int*, QString*, const DbFileIdentity*);
  friend FarmLockResult LockDatabaseFile(int, FarmLock*, int*);

  int database_ = -1;
  int older_ = -1;
  bool written_ = false;  // its words are in the older versions' lock file
  bool held_ = false;
};

// A farm lock that threads hand to each other: the main program's of its open farm.
class FarmLockSlot {
 public:
  // Holds `lock`, letting go of what it held.
  void Hold(FarmLock lock);
  // What it holds, which it no longer does.
  FarmLock Take();
  bool held() const;
  void Release() { (void)Take(); }

 private:
  mutable std::mutex mutex_;
  FarmLock lock_;
};

// The lock file of older versions of the programs for `farmName` in `databasesFolder`
// (ending in '/'). Names that differ only in case share one such file.
QString FarmLockPath(const QString& databasesFolder, const QString& farmName);

// Tries to take the lock of the farm `farmName` of `databasesFolder` (ending in '/')
// into *lock without waiting. With `file`, the farm's database must be that very file
// (the one its caller proved); *lock may already hold it (LockDatabaseFile), and keeps it
// then. Whatever else *lock held is let go first. On Failed and ReadOnly *error (when
// given) is the system's reason (an errno value), else 0, and *refusal (when given) says
// what stands in the way and who may remove it where that is more than the reason; else
// it is empty. On KeptBack *refusal is the whole sentence to show.
FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, FarmLock* lock,
                           int* error = nullptr, QString* refusal = nullptr, const DbFileIdentity* file = nullptr);
// Locks the database file open as `fd` (for writing) that is to take a farm's name (a
// new or restored database), before any other program can find it there: *lock holds
// it, and nothing else (TryLockFarm then adds the rest, TakeDatabaseOf hands it on).
FarmLockResult LockDatabaseFile(int fd, FarmLock* lock, int* error = nullptr);
// What to tell a program whose TryLockFarm failed (or found the farm read-only, or kept
// back) with `error` and `refusal`.
QString FarmLockFailedText(const QString& farmName, int error, const QString& refusal = {});

// Who keeps every program from changing the farm whose database is at `databasePath`, now:
// a read lock there that no program that changes the farm takes (KeptBack), and its
// holder as a sentence names it: the program, its process and user where the kernel shows
// them, else one this user cannot see.
struct ChangesKeptBack {
  bool kept = false;
  QString holder;
};
ChangesKeptBack ChangesKeptBackAt(const QString& databasePath);
// What to tell of a change of the farm whose database is at `databasePath` that the
// database engine refused because another program held a lock it waited for until its
// wait ran out: who keeps every change back where a read lock does, else that another
// program was changing the farm.
QString ChangeBusyText(const QString& databasePath);

// Who holds a farm's lock.
struct FarmLockHolder {
  QString program;  // the program: the process's name, or what it wrote of itself where believed
  QString user;
  QString host;
  qint64 process = 0;  // 0 when not known
  // Named by the kernel (its list of locks and the holding process's status), not only
  // by what the holder wrote.
  bool fromKernel = false;
  QString processName;  // the kernel's name of the process; empty when it shows none
  QString file;         // the file whose lock stopped the take: the database, or older versions' lock file
  // The kernel shows the lock held, but not by whom: a program of another user, or one on
  // another computer.
  bool unseen = false;
  bool known() const { return !program.isEmpty() || !user.isEmpty() || process > 0 || unseen; }
};
// Who holds the lock of `farmName`: the process the kernel shows holding its database's
// lock, else one it shows holding the older versions' lock file that may change the farm,
// else (unseen) a hold of either the kernel shows but not by whom. The words a holder
// wrote into that file are believed only where the kernel shows that very process of that
// user; where the kernel shows a hold but not by whom, only words that name another
// computer (a holder across a network share) are shown. Each field cut to 64 characters,
// without control or direction characters. Not known() when nothing holds it, or nothing
// can be known.
FarmLockHolder ReadFarmLockHolder(const QString& databasesFolder, const QString& farmName);
// What to tell a program that found the farm in use: who holds it and the file it holds,
// when that is known, and how to go on.
QString FarmInUseText(const QString& farmName, const FarmLockHolder& holder);
// Whether switching to this user's program whose executable file is `executable` (a path
// or its file name) may free a farm that `holder` holds: only where the kernel shows a
// process of this user's on this computer bearing the name of that executable file
// holding it. Anything else (another user's program, one on another computer, one the
// kernel does not show, another program of this user's) switching to it cannot end.
bool SwitchingCanFree(const FarmLockHolder& holder, const QString& executable);
