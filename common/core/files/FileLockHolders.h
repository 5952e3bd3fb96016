// Who holds a lock on a file, as the kernel shows it. Its list of locks (/proc/locks)
// shows each lock on the file with the process that took it: by number for a lock of
// flock and for a record lock of fcntl, without one for a lock of an open file
// description (F_OFD_SETLK); it leaves out the locks of processes of another name space of
// processes, and knows nothing of holders on other computers (across a network share).
// A record lock is its process's own and ends with it: the process the list names holds
// it. A lock of flock or of an open file description belongs to an open file
// description, not to a process: it outlives the process that took it for as long as
// another holds a descriptor of it (a child it forked, a program it handed the descriptor
// to), and the number of a process that ended may name another process since. Its holder
// is a process whose open descriptors of the file show the lock (the "lock:" lines of
// /proc/<pid>/fdinfo/<fd>), among the processes this user may look into (its own, the
// administrator all), or, for a lock of flock, the process the list names where this user
// may not look into it. A process this user may look into whose descriptors do not show
// the lock is never its holder.
//
// The processes the list names are looked into first, then those the caller names, and
// only while a lock is left whose holder is not found every other process this user may
// look into: the search costs the descriptors of the few processes that hold the file,
// not those of every process.
#pragma once

#include "Permissions.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

#include <sys/types.h>

enum class FileLockKind {
  Flock,           // flock(2): on the whole file, held by an open file description
  OwnDescription,  // fcntl's F_OFD_SETLK: on a range of bytes, held by an open file description
  Record,          // fcntl's F_SETLK: on a range of bytes, held by a process
};

struct FileLockHolder {
  qint64 process = 0;
  FileLockKind kind = FileLockKind::Flock;
  bool exclusive = false;    // a write lock; else a read (shared) one
  bool lookedInto = false;   // its descriptors show the lock; else only the kernel's list names it
  bool described = false;    // its status was read: its name and credentials are known
  QString name;              // as the kernel names it: its executable file's name, cut to 15 bytes
  permissions::Credentials credentials;  // whom its accesses to files are judged as
};

// The locks asked for: of the kinds `kinds`, covering a byte of [first, last] (a lock of
// flock covers every byte), read locks, write locks or both.
struct FileLockQuestion {
  enum class Type { Any, Read, Write };
  std::vector<FileLockKind> kinds;
  off_t first = 0;
  off_t last = 0;
  Type type = Type::Any;
  // Processes likely to hold a lock the list shows without a number, looked into before
  // any other.
  std::vector<qint64> lookFirst;
  // The record locks of this process (its database engine's) are not asked for.
  bool othersOnly = false;
};

struct FileLocks {
  std::vector<FileLockHolder> holders;  // each process once
  int listed = 0;                       // the locks the kernel's list shows
  // A lock the list shows whose holder was not found or cannot be told: one this user may
  // not look into, or whose status the system hides from this user.
  bool unseen = false;
};

// The locks on the file `name` of the open folder `folder` (never through a link at the
// name), or on the file open as `folder` where `name` is empty, that `question` asks for,
// and who holds them.
FileLocks FindFileLocks(int folder, const QByteArray& name, const FileLockQuestion& question);
