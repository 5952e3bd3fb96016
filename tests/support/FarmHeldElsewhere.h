// Other programs holding a farm: one holding it as the programs hold it, and one that
// keeps every program from changing it as whoever may read it can.
#pragma once

#include "support/ChildProcess.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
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

// The read locks any program of a user who may read a farm's database can put there: on
// the byte the farm's lock is on, of an open file description or of the process (a
// record lock); a record lock on the whole file; one on the bytes the database engine
// locks (whose writers lock the first but one of them first), or only on those its
// readers lock while they read.
enum class ReadLock { OwnDescription, Record, WholeFile, EngineBytes, SharedBytes };

// Another process that holds the read lock `kind` on a farm's database, as a program that
// may only read the farm can put there, until the test ends; a program of `user` where
// one is given (which only a test run as root can start), else of this test's user. It
// ends when this object goes, however the test went, also where the test acts as a
// user who may not end it.
class FarmDatabaseReadLocked {
 public:
  explicit FarmDatabaseReadLocked(const QString& database, ReadLock kind = ReadLock::OwnDescription,
                                  const TestUser* user = nullptr) {
    const QByteArray path = QFile::encodeName(database);
    int told[2];
    int end[2];
    if (::pipe(told) != 0) return;
    if (::pipe2(end, O_CLOEXEC) != 0) {
      ::close(told[0]);
      ::close(told[1]);
      return;
    }
    const pid_t parent = ::getpid();
    process_ = ::fork();
    if (process_ == 0) {
      // Only calls a child of a process of many threads may make.
      ::close(told[0]);
      ::close(end[1]);
      if (user) BecomeUser(*user);
      // A program its user started, which that user may look into.
      ::prctl(PR_SET_DUMPABLE, 1);
      EndWithParent(parent);
      const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      switch (kind) {
        case ReadLock::OwnDescription:
        case ReadLock::Record: lock.l_start = off_t(1) << 62, lock.l_len = 1; break;
        case ReadLock::WholeFile: lock.l_start = 0, lock.l_len = 0; break;
        case ReadLock::EngineBytes: lock.l_start = 0x40000000, lock.l_len = 512; break;
        case ReadLock::SharedBytes: lock.l_start = 0x40000002, lock.l_len = 510; break;
      }
      const char said =
          fd >= 0 && ::fcntl(fd, kind == ReadLock::OwnDescription ? F_OFD_SETLK : F_SETLK, &lock) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t written = ::write(told[1], &said, 1);
      // Held until the test lets go of its end of the pipe.
      char none;
      while (::read(end[0], &none, 1) != 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(told[1]);
    ::close(end[0]);
    end_ = end[1];
    char said = 0;
    held_ = process_ > 0 && ::read(told[0], &said, 1) == 1 && said == 'y';
    ::close(told[0]);
  }
  ~FarmDatabaseReadLocked() {
    if (end_ >= 0) ::close(end_);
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
  int end_ = -1;
  bool held_ = false;
};

// Who keeps the farm's changes back, as the program names `reader` of `user` (its user's
// name).
inline QString KeptBackHolderText(const FarmDatabaseReadLocked& reader, const QString& user) {
  return QStringLiteral("the program %1 (process %2) of the user %3").arg(ThisProcessName()).arg(reader.process()).arg(user);
}

// What a program is told of a change of the farm `farm` whose database `database`
// `reader` keeps back, `user` (its user's name) holding it.
inline QString KeptBackFarmText(const QString& farm, const FarmDatabaseReadLocked& reader, const QString& user,
                                const QString& database) {
  return QStringLiteral("No change can be made to the Acrefield '%1' now: %2 holds a lock on its database %3 that lets "
                        "programs read the farm but keeps every program from changing it. Once that program has ended "
                        "(whoever runs it can close it, and an administrator can end it), try again.")
      .arg(farm, KeptBackHolderText(reader, user), database);
}
