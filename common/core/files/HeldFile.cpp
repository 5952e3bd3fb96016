/*
 * Gives a file's descriptor one owner that closes it. Both ways of making a hold end in Take,
 * which stores the descriptor only after fstat has filled info_, so a valid hold has its file's
 * data.
 */
#include "core/files/HeldFile.h"

#include "core/files/FolderEntries.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

HeldFile::HeldFile(HeldFile&& other) noexcept { *this = std::move(other); }

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = other.fd_;
  other.fd_ = -1;
  info_ = other.info_;
  return *this;
}

void HeldFile::Take(int fd) {
  if (fd < 0) return;
  if (::fstat(fd, &info_) != 0) {
    ::close(fd);
    info_ = {};
    return;
  }
  fd_ = fd;
}

HeldFile HeldFile::Of(int fd) {
  HeldFile held;
  struct stat open {};
  if (fd < 0 || ::fstat(fd, &open) != 0) return held;
  // The process's own entry for the descriptor leads to the very file it has open.
  const QByteArray entry = "/proc/self/fd/" + QByteArray::number(fd);
  // This is a new descriptor beside `fd`, which stays the caller's to close. A failed open needs
  // no test here, as Take ignores a negative descriptor.
  held.Take(::open(entry.constData(), O_PATH | O_CLOEXEC));
  if (held.valid() && !SameFile(held.info_, open)) held = HeldFile();
  return held;
}

HeldFile HeldFile::At(const QString& path) {
  HeldFile held;
  held.Take(::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return held;
}
