// A queue file opened for reading. The queue folder may be shared with other users, who
// can put any file there, or swap a listed name for something else between the listing
// and the opening. So a name is opened without following a link and without waiting
// (a named pipe must not hold the program), below the application folder through its
// folders as FolderEntries reaches them (never through a link in a sub-folder's place),
// and what was opened is checked: a plain
// file, the user's own, no larger than the largest message the program writes. Every
// reader of the queue (listing, claiming, sending, reading, deleting) opens it here, and
// so do a message for the file it attaches and the editor for its preview: the Reports
// and Exports folders may be shared as the queue folder is.
#pragma once

#include "core/files/FolderEntries.h"
#include "core/files/WrittenFile.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The largest message file the program writes; a larger queue file is never read.
inline constexpr qint64 kMaxQueueFileBytes = qint64(25) * 1024 * 1024;

enum class QueueFileFault {
  None,
  Gone,          // no such name (any more), or it could not be opened
  NotPlainFile,  // a named pipe, a folder, a device or a symbolic link
  NotOwnFile,    // another user's file
  TooLarge,      // larger than the file's limit
  Unreadable,    // reading it failed
  Replaced,      // not the file the program wrote under that name (WrittenFile.h)
};

class QueueFile {
 public:
  // `maxBytes`: the largest file that is read (kMaxQueueFileBytes for a queue file). With
  // a known `written`, the file must be the very one the program wrote (its device and
  // inode when it is opened, its content when it is read), else the fault is Replaced.
  explicit QueueFile(const QString& path, qint64 maxBytes = kMaxQueueFileBytes, WrittenFileProof written = {});
  // The entry `name` of the open folder `folder` (a queue folder being listed), whose
  // path `path` names it in messages.
  QueueFile(int folder, const QByteArray& name, const QString& path, qint64 maxBytes = kMaxQueueFileBytes);
  ~QueueFile();
  QueueFile(const QueueFile&) = delete;
  QueueFile& operator=(const QueueFile&) = delete;

  const QString& path() const { return path_; }
  QueueFileFault fault() const { return fault_; }
  // The user's own plain file is kept open (also when it is too large, so that it can be
  // claimed and set aside); -1 for every other outcome.
  int descriptor() const { return descriptor_; }
  // True while the path still names the file that was opened (not renamed or replaced).
  bool StillNamed() const;
  // The folder the file was opened in (-1 when it could not be reached) and its name
  // there: what is done to the name goes through this folder, never through the path.
  int folder() const { return folder_.get(); }
  const QByteArray& name() const { return name_; }
  // The whole file, read from the opened file; false, with the fault set, when it is
  // not open, is too large by now, or a read failed.
  [[nodiscard]] bool ReadAll(QByteArray* bytes);

 private:
  void Open();

  QString path_;
  FolderFd folder_;
  QByteArray name_;
  qint64 maxBytes_;
  WrittenFileProof written_;
  QueueFileFault fault_ = QueueFileFault::Gone;
  int descriptor_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Why a queue file was not read, naming the file: "20260329140509.que belongs to another
// user ...". Empty for QueueFileFault::None.
QString QueueFileFaultText(QueueFileFault fault, const QString& path);
