// Scratch files as writes ended by a crash leave them: the scratch file of a whole-file
// write killed before its commit, and file times set back so that a file counts as
// abandoned.
#pragma once

#include "core/files/AbandonedScratch.h"
#include "core/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Writes `target` whole in a child process that is killed (SIGKILL) before the commit;
// answers the path of the scratch file the write left beside it, empty when there is
// not exactly one.
inline QString LeaveKilledWholeFileWrite(const QString& target) {
  const QString folder = QFileInfo(target).absolutePath();
  QDir().mkpath(folder);
  const auto listing = [&] {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
  };
  const QSet<QString> before = listing();
  const pid_t child = ::fork();
  if (child == 0) {
    WholeFile file(target, FileAccess::Private);
    QString error;
    if (file.Open(&error)) {
      file.device().write(QByteArray(100000, 'm'));
      ::raise(SIGKILL);
    }
    ::_exit(1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) return {};
  const QSet<QString> left = listing() - before;
  return left.size() == 1 ? folder + u'/' + *left.begin() : QString();
}

// Sets the modification time of `path` itself (a link's own, not its target's) so far
// back that the file counts as abandoned.
inline bool MakeAbandoned(const QString& path) {
  const timespec old{std::time(nullptr) - kAbandonedScratchSeconds - 60, 0};
  const timespec times[2] = {old, old};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
