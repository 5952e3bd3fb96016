// A disk with little room, as a full stick or a small partition is: a memory file system
// of a given size mounted on a folder, which the kernel answers with ENOSPC once it is
// full, whoever writes. Mounting needs the administrator (the tests run as root); where
// it is refused (a container without the right), error() says why and the test skips.
// The mount goes when the object ends, even while something still uses it.
//
//   SmallDisk stick(folder, 16 * 1024);  // the folder, 16 KiB from now on
//   if (!stick.mounted()) GTEST_SKIP() << stick.error();
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

class SmallDisk {
 public:
  // Mounts a file system of `bytes` bytes (whole pages) on the existing folder `folder`,
  // open to every user (1777) as a stick's folder shows.
  SmallDisk(const QString& folder, qint64 bytes) : target_(QFile::encodeName(folder)) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=1777";
    if (::mount("acre-small-disk", target_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      error_ = std::string("no memory file system can be mounted here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (error_.empty()) ::umount2(target_.constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  QByteArray target_;
  std::string error_;
};
