// Other programs holding a farm: one holding it as the programs hold it, and one that
// keeps every program from changing it as whoever may read it can.
#pragma once

#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A process of its own (support/FarmLockHolderMain.cpp) that takes the farm's lock and
// keeps it until it is told to end. Started through a link named `program`, the kernel
// names it so.
class FarmHeldElsewhere {
 public:
  // Starts the holder of `farm` in `databasesFolder` (ending in '/'); said() tells how its
  // take went once it has.
  FarmHeldElsewhere(const QString& databasesFolder, const QString& farm, const QString& program = QString()) {
    QString holder = QCoreApplication::applicationDirPath() + QStringLiteral("/acre_farm_lock_holder");
    if (!program.isEmpty()) {
      const QString folder = TestHome() + QStringLiteral("/holder/");
      QDir().mkpath(folder);
      QFile::remove(folder + program);
      if (QFile::link(holder, folder + program)) holder = folder + program;
    }
    EndWithTestProgram(process_);
    process_.start(holder, {databasesFolder, farm});
    if (!process_.waitForStarted()) return;
    id_ = process_.processId();
    while (!process_.canReadLine() && process_.state() == QProcess::Running && process_.waitForReadyRead(60000)) {
    }
    said_ = QString::fromUtf8(process_.readLine()).trimmed();
  }
  ~FarmHeldElsewhere() { release(); }
  FarmHeldElsewhere(const FarmHeldElsewhere&) = delete;
  FarmHeldElsewhere& operator=(const FarmHeldElsewhere&) = delete;

  // "taken", "in use", "read only" or "failed: <why>"; empty when it said nothing.
  const QString& said() const { return said_; }
  bool holding() const { return said_ == QStringLiteral("taken"); }
  // The process that holds the lock (kept once it has ended).
  qint64 process() const { return id_; }
  // Tells it to end, and waits until it has: the farm is free then.
  void release() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(60000)) StopProcess(process_);
  }

 private:
  QProcess process_;
  qint64 id_ = 0;
  QString said_;
};

// This process's name as the kernel shows it, as the processes it forks bear it.
inline QString ThisProcessName() {
  QFile comm(QStringLiteral("/proc/self/comm"));
  return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// Another process that holds a read lock on the byte of a farm's database its lock is
// on, as a program that may only read the farm can put there, until the test ends.
class FarmDatabaseReadLocked {
 public:
  explicit FarmDatabaseReadLocked(const QString& database) {
    const QByteArray path = QFile::encodeName(database);
    int told[2];
    if (::pipe(told) != 0) return;
    process_ = ::fork();
    if (process_ == 0) {
      // Only calls a child of a process of many threads may make.
      ::close(told[0]);
      const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = off_t(1) << 62;
      lock.l_len = 1;
      const char said = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t written = ::write(told[1], &said, 1);
      for (;;) ::pause();
    }
    ::close(told[1]);
    char said = 0;
    held_ = process_ > 0 && ::read(told[0], &said, 1) == 1 && said == 'y';
    ::close(told[0]);
  }
  ~FarmDatabaseReadLocked() {
    if (process_ <= 0) return;
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
  }
  FarmDatabaseReadLocked(const FarmDatabaseReadLocked&) = delete;
  FarmDatabaseReadLocked& operator=(const FarmDatabaseReadLocked&) = delete;

  bool held() const { return held_; }
  pid_t process() const { return process_; }

 private:
  pid_t process_ = -1;
  bool held_ = false;
};

// What a program is told of the farm `farm` whose database `database` `reader` keeps from
// being changed, `user` (its user's name) holding it.
inline QString ReadLockedFarmText(const QString& farm, const FarmDatabaseReadLocked& reader, const QString& user,
                                  const QString& database) {
  return QStringLiteral("The Acrefield '%1' cannot be opened: the program %2 (process %3) of the user %4, which may "
                        "only read the farm, holds a lock on its database %5 that keeps every program from changing "
                        "the farm; close that program, then try again")
      .arg(farm, ThisProcessName())
      .arg(reader.process())
      .arg(user, database);
}
