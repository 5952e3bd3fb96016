// Whether this user may change a farm or only view it, as the kernel answers now of the
// farm's database file and of its folder, where every change writes its journal
// (permissions::KernelChangeRefusal), never as the program reads their modes; and what
// the user is told of a farm open for viewing only: the notice at its open, the sentence
// that refuses a change of it, and why it can neither be brought up to date nor read
// past a change cut short.
#pragma once

#include "db/DbError.h"

#include "TWACODBC.h"

#include <QString>

#include <sys/types.h>

enum class ViewOnlyReason {
  None,              // the user may change the farm
  ReadOnlyFile,      // the user's own file, which the user may not write
  OtherUsersFarm,    // another user's file, which that user has not let this user write
  ReadOnlyDisk,      // the file system that holds it may only be read
  ReadOnlyFolder,    // the folder that holds it may not be written by this user
  OpenedForViewing,  // it was opened for viewing only, and may be changed by now
  KeptBack,          // another program's read lock on its database keeps every program from changing it
};

struct FarmAccess {
  ViewOnlyReason reason = ViewOnlyReason::None;
  uid_t owner = 0;  // of what refused
  QString path;     // what refused: the farm's database file, or its folder
  // Where the file refused (ReadOnlyFile, OtherUsersFarm), its folder when it refuses
  // too, and whose it is: every reason is said at once. Empty when it does not.
  QString folderPath;
  uid_t folderOwner = 0;
  QString holder;   // KeptBack: who holds the lock, as a sentence names it (ChangesKeptBackAt)
  bool viewOnly() const { return reason != ViewOnlyReason::None; }
};

// The access of this process to the farm whose database file is open (for reading, or
// held) as `file`, at `path`. Only the kernel's EACCES, EPERM and EROFS make a farm one to
// view: another failure of the question leaves it to the open that writes to say.
FarmAccess JudgeFarmFile(int file, const QString& path);

// The access of this process to the farm `farm`, judged on its database file as it is
// now (opened without following a link); None when there is no plain file to judge.
FarmAccess JudgeFarmAccess(const QString& farm);

// What stood in the way of the change the last failure of `database` refused
// (kDbErrReadOnly, kDbErrJournalLeft), with the farm's name in *farm; None for any
// other failure. A farm opened for viewing only that a reader's lock keeps from changes
// still is KeptBack.
FarmAccess AccessOfRefusal(DbHandle database, QString* farm);

// The access of a farm whose database at `path` this user may change but another
// program's read lock keeps from every change (FarmLockResult::KeptBack), as `holder`
// names it.
FarmAccess KeptBackAccess(const QString& path, const QString& holder);

// Success when the farm open on `database` may be changed through it; else the refusal of
// a change (DbLastFailure), for a change that writes files besides its rows, before any
// of them is written.
DbResult MayChangeFarm(DbHandle database);

// The sentence that refuses a change of the farm `farm` as a whole (a rename, a delete,
// a restore onto it) when this user may only view it now (JudgeFarmAccess); empty when
// this user may change it, or there is no file of it to judge.
QString FarmChangeRefusal(const QString& farm);

// Why this user may only view a farm, and how to go on: a sentence or two of their own.
QString ViewOnlyReasonText(const FarmAccess& access);

// The notice at the open of the farm `farm` for viewing only.
QString ViewOnlyNotice(const QString& farm, const FarmAccess& access);
// The sentence that refuses a change of the farm `farm` open for viewing only: why, and
// how to go on.
QString ViewOnlyRefusal(const QString& farm, const FarmAccess& access);
// Why the farm `farm`, of an older format, is not opened by a user who may only view it.
QString ViewOnlyUpgradeRefusal(const QString& farm, const FarmAccess& access);
// Why the farm `farm` cannot be read by a user who may only view it: a change cut short
// left its journal, which only a user who may change the farm rolls back.
QString JournalLeftRefusal(const QString& farm, const FarmAccess& access);
