#include "core/files/PlainFile.h"

#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Never waiting, never making a terminal of a device the controlling one.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

QString EntryKindText(const struct stat& info) {
  switch (info.st_mode & S_IFMT) {
    case S_IFREG: return QStringLiteral("a plain file");
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFLNK: return QStringLiteral("a symbolic link");
    case S_IFIFO: return QStringLiteral("a named pipe");
    case S_IFSOCK: return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("a device");
    default: return QStringLiteral("an entry of an unknown kind");
  }
}

PlainFile::~PlainFile() {
  if (fd_ >= 0) ::close(fd_);
}

PlainFile::PlainFile(PlainFile&& other) noexcept { *this = std::move(other); }

PlainFile& PlainFile::operator=(PlainFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = other.fd_;
  other.fd_ = -1;
  error_ = other.error_;
  refused_ = other.refused_;
  info_ = other.info_;
  why_ = std::move(other.why_);
  return *this;
}

void PlainFile::Fail(int error) {
  error_ = error;
  why_ = SystemErrorText(error);
}

void PlainFile::Refuse(const struct stat& entry) {
  info_ = entry;
  refused_ = true;
  error_ = S_ISLNK(entry.st_mode) ? ELOOP : EINVAL;
  why_ = QStringLiteral("it is %1, not a plain file").arg(EntryKindText(entry));
}

// Keeps `fd` (opened without waiting) when it is a plain file, closes it otherwise.
void PlainFile::Take(int fd) {
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    Fail(errno);
    ::close(fd);
    return;
  }
  if (!S_ISREG(opened.st_mode)) {
    Refuse(opened);
    ::close(fd);
    return;
  }
  // Reads of the file then wait as reads of any file do.
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  fd_ = fd;
  info_ = opened;
}

PlainFile PlainFile::OpenAt(int folder, const QByteArray& name) {
  PlainFile file;
  // Only what looks like a plain file is opened at all: the open of a device may act on
  // it. What was opened is judged again, as another entry may have taken the name since.
  const EntryLook look = LookAt(folder, name);
  if (look.there && !S_ISREG(look.info.st_mode)) {
    file.Refuse(look.info);
    return file;
  }
  const int fd = ::openat(folder, name.constData(), kReadFlags | O_NOFOLLOW);
  if (fd >= 0) {
    file.Take(fd);
    return file;
  }
  const int error = errno;
  // A link put there since the look answers ELOOP.
  const EntryLook now = LookAt(folder, name);
  if (now.there && !S_ISREG(now.info.st_mode)) file.Refuse(now.info);
  else file.Fail(error);
  return file;
}

PlainFile PlainFile::Open(const QString& path) {
  const ReachedEntry entry = ReachEntry(path);
  if (entry.valid()) return OpenAt(entry.folder.get(), entry.name);
  // Below the application folder: a folder on the way is missing, a link or no folder.
  if (entry.error != EXDEV) {
    PlainFile file;
    file.Fail(entry.error);
    return file;
  }
  return OpenAsPathLeads(path);
}

PlainFile PlainFile::OpenAsPathLeads(const QString& path) {
  PlainFile file;
  const QByteArray name = QFile::encodeName(path);
  struct stat look {};
  if (::stat(name.constData(), &look) == 0 && !S_ISREG(look.st_mode)) {
    file.Refuse(look);
    return file;
  }
  const int fd = ::open(name.constData(), kReadFlags);
  if (fd >= 0) file.Take(fd);
  else file.Fail(errno);
  return file;
}

bool PlainFile::ReadAll(QByteArray* bytes, QString* why) {
  bytes->clear();
  if (fd_ < 0) {
    if (why) *why = why_;
    return false;
  }
  // Room for the size the file had when opened, and more when it grew since.
  qint64 capacity = qMax<qint64>(info_.st_size, 0) + 1;
  bytes->resize(capacity);
  qint64 read = 0;
  for (;;) {
    if (read == capacity) {
      capacity *= 2;
      bytes->resize(capacity);
    }
    const ssize_t got = ::read(fd_, bytes->data() + read, size_t(capacity - read));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      bytes->clear();
      if (why) *why = SystemErrorText(error);
      return false;
    }
    if (got == 0) break;
    read += got;
  }
  bytes->resize(read);
  return true;
}
