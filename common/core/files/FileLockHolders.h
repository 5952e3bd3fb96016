// Who holds a lock on a file, as the kernel shows it. A lock belongs to an open file
// description, not to a process: it outlives the process that took it for as long as
// another holds a descriptor of it (a child it forked, a program it handed the descriptor
// to), and the number of a process that ended may name another process since. So a
// holder is a process whose open descriptors of the file show the lock (the "lock:" lines
// of /proc/<pid>/fdinfo/<fd>), among the processes this user may look into (its own, the
// administrator all); a lock taken with flock, which the kernel's list of locks
// (/proc/locks) names by the process that took it, also by that process where this user
// may not look into it (another user's). A process this user may look into whose
// descriptors do not show the lock is never its holder.
#pragma once

#include "Permissions.h"

#include <QString>
#include <QtGlobal>

#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

enum class FileLockKind {
  Flock,            // flock(2): on the whole file
  OwnDescription,   // fcntl's F_OFD_SETLK: on a range of bytes, held by an open file description
};

struct FileLockHolder {
  qint64 process = 0;
  bool exclusive = false;    // a write lock; else a read (shared) one
  bool lookedInto = false;   // its descriptors show the lock; else only the kernel's list names it
  bool described = false;    // its status was read: its name and credentials are known
  QString name;              // as the kernel names it: its executable file's name, cut to 15 bytes
  permissions::Credentials credentials;  // whom its accesses to files are judged as
};

// The processes that hold a lock of `kind` on the file `file` (found by fstat or lstat),
// each once; an OwnDescription lock only where it covers the byte `byte`. Processes of
// other name spaces, and holders on other computers (across a network share), are not
// shown.
std::vector<FileLockHolder> FileLockHolders(const struct stat& file, FileLockKind kind, off_t byte = 0);
