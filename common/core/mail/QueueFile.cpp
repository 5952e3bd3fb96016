#include "core/mail/QueueFile.h"

#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/texts/Texts.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QueueFile::QueueFile(const QString& path, qint64 maxBytes, WrittenFileProof written)
    : path_(path), maxBytes_(maxBytes), written_(std::move(written)) {
  // Below the application folder its folders are reached as FolderEntries reaches them:
  // a queue, Exports or Reports folder that is a link or another user's who may not
  // change the farms leads nowhere.
  ReachedEntry place = ReachEntryAnywhere(path);
  if (!place.valid()) {
    fault_ = place.error == ENOENT ? QueueFileFault::Gone : QueueFileFault::NotPlainFile;
    return;
  }
  folder_ = std::move(place.folder);
  name_ = place.name;
  Open();
}

QueueFile::QueueFile(int folder, const QByteArray& name, const QString& path, qint64 maxBytes)
    : path_(path), folder_(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), name_(name), maxBytes_(maxBytes) {
  if (!folder_.valid()) {
    fault_ = QueueFileFault::Unreadable;
    return;
  }
  Open();
}

void QueueFile::Open() {
  const int descriptor = ::openat(folder_.get(), name_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // ELOOP: the name is a symbolic link.
    fault_ = errno == ELOOP ? QueueFileFault::NotPlainFile : QueueFileFault::Gone;
    return;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    fault_ = QueueFileFault::Unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    fault_ = QueueFileFault::NotPlainFile;
  } else if (info.st_uid != ::geteuid()) {
    fault_ = QueueFileFault::NotOwnFile;
  } else if (!IsWrittenFile(info, written_)) {
    fault_ = QueueFileFault::Replaced;
  } else {
    fault_ = info.st_size > maxBytes_ ? QueueFileFault::TooLarge : QueueFileFault::None;
    descriptor_ = descriptor;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return;
  }
  ::close(descriptor);
}

QueueFile::~QueueFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool QueueFile::StillNamed() const {
  if (descriptor_ < 0) return false;
  const EntryLook named = LookAt(folder_.get(), name_);
  return named.there && named.info.st_dev == device_ && named.info.st_ino == inode_;
}

bool QueueFile::ReadAll(QByteArray* bytes) {
  bytes->clear();
  if (descriptor_ < 0 || fault_ != QueueFileFault::None) return false;
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0) {
    fault_ = QueueFileFault::Unreadable;
    return false;
  }
  // Room for one byte more than the file had, so that a file that grew since is seen
  // growing; it may grow up to the limit, and one byte past it is refused.
  QByteArray data(qsizetype(std::min<qint64>(info.st_size, maxBytes_) + 1), Qt::Uninitialized);
  qsizetype total = 0;
  for (;;) {
    if (total == data.size()) {
      if (total > maxBytes_) {
        fault_ = QueueFileFault::TooLarge;
        return false;
      }
      data.resize(qsizetype(std::min<qint64>(qint64(total) * 2, maxBytes_ + 1)));
    }
    const ssize_t n = ::pread(descriptor_, data.data() + total, size_t(data.size() - total), off_t(total));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fault_ = QueueFileFault::Unreadable;
      return false;
    }
    if (n == 0) break;
    total += qsizetype(n);
  }
  data.truncate(total);
  if (!ContentIsWritten(data, written_)) {
    fault_ = QueueFileFault::Replaced;
    return false;
  }
  *bytes = std::move(data);
  return true;
}

QString QueueFileFaultText(QueueFileFault fault, const QString& path) {
  // Anyone sharing the folder may have named the file: the name goes to the log and the
  // status text on one line.
  const QString name = PrintableName(QFileInfo(path).fileName());
  switch (fault) {
    case QueueFileFault::None: return {};
    case QueueFileFault::Gone:
      return FillNumbered(Text(0, u"%1 is gone."), {name});
    case QueueFileFault::NotPlainFile:
      return FillNumbered(Text(0, u"%1 is not a plain file; it is left where it is."), {name});
    case QueueFileFault::NotOwnFile:
      return FillNumbered(Text(0, u"%1 belongs to another user; it is left where it is."), {name});
    case QueueFileFault::TooLarge:
      return FillNumbered(Text(0, u"%1 is larger than the largest message (%2 MB); it is set aside."),
                          {name, QString::number(kMaxQueueFileBytes / (1024 * 1024))});
    case QueueFileFault::Unreadable:
      return FillNumbered(Text(0, u"%1 cannot be read."), {name});
    case QueueFileFault::Replaced:
      return FillNumbered(Text(0, u"%1 is not the file the program wrote; it is left where it is."), {name});
  }
  return {};
}
