// A folder shown again, read-only, as a disk that can only be read shows it: a bind mount
// of it remounted read-only, which the kernel answers with EROFS whoever asks to write,
// the administrator included. Mounting needs the administrator (the tests run as root);
// where it is refused (a container without the right), error() says why and the test
// skips. The mount goes when the object ends, even while something still uses it.
//
//   ReadOnlyMount disc(folder, folder);  // the folder itself, read-only from now on
//   if (!disc.mounted()) GTEST_SKIP() << disc.error();
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

class ReadOnlyMount {
 public:
  // Shows `folder` at `target` (an existing folder; the same one to make it read-only
  // in place).
  ReadOnlyMount(const QString& folder, const QString& target) : target_(QFile::encodeName(target)) {
    if (::mount(QFile::encodeName(folder).constData(), target_.constData(), nullptr, MS_BIND, nullptr) != 0) {
      error_ = std::string("no bind mount here: ") + std::strerror(errno);
      return;
    }
    bound_ = true;
    if (::mount(nullptr, target_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      error_ = std::string("the bind mount cannot be made read-only: ") + std::strerror(errno);
  }
  ~ReadOnlyMount() {
    if (bound_) ::umount2(target_.constData(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  bool mounted() const { return bound_ && error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  QByteArray target_;
  bool bound_ = false;
  std::string error_;
};
