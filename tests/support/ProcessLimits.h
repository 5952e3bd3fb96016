// Process-wide settings that a test changes for one scope: the umask, and the largest
// file the process may write (a full disk, as the system reports it: "File too large").
// Either is back as it was at the end of the scope. And work done in a child process
// under a limit of open files, as a desktop session sets one.
#pragma once

#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t before_;
};

// Writes past `bytes` fail with EFBIG instead of ending the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    saved_ = ::getrlimit(RLIMIT_FSIZE, &limit_) == 0;
    rlimit small = limit_;
    small.rlim_cur = bytes;
    ok_ = saved_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~ScopedFileSizeLimit() {
    if (saved_) ::setrlimit(RLIMIT_FSIZE, &limit_);
    std::signal(SIGXFSZ, signal_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  void (*signal_)(int);
  rlimit limit_{};
  bool saved_ = false;
  bool ok_ = false;
};

// The permission bits of the entry at `path` (a link's own), or -1 when there is none.
inline int ModeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The descriptors the process has open.
inline int OpenDescriptors() {
  return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Runs `work` in a child that may open no descriptor numbered `limit` or higher
// (RLIMIT_NOFILE, the limit a desktop session gives its programs) and answers the text it
// answers; "child failed: <why>" when it did not end as it should.
inline std::string UnderDescriptorLimit(rlim_t limit, const std::function<std::string()>& work) {
  return InChildAnswering(
      [limit] {
        rlimit few{};
        if (::getrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(100);
        few.rlim_cur = limit;
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(100);
      },
      work);
}
