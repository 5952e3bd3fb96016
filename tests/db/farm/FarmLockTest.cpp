// The farm lock: whom the system lets write a farm's database can take it, one holder at
// a time across descriptors and processes, released with its holder, who is named to the
// others; older programs' lock file held beside it.
#include "db/farm/FarmLock.h"

#include "core/files/FileLockHolders.h"
#include "core/files/UserAccounts.h"
#include "support/AccessCases.h"
#include "support/FarmHeldElsewhere.h"
#include "support/KillEveryCall.h"
#include "support/OtherUser.h"
#include "support/RefusedModes.h"
#include "support/TestEnv.h"

#include "TWACODBC.h"
#include "TWACODBCDatabaseFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FarmLockTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = TestHome() + QStringLiteral("/Databases/");
    QDir().mkpath(folder_);
    MakeDatabase(QStringLiteral("Home"));
  }
  void MakeDatabase(const QString& farm) const {
    QFile database(folder_ + farm + QStringLiteral(".db"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write("the farm");
  }
  FarmLockResult Probe(const QString& farm) const {
    FarmLock lock;
    return TryLockFarm(folder_, farm, &lock);
  }
  QString folder_;
};

QByteArray WholeFileOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat Stat(const QString& path) {
  struct stat info {};
  ::lstat(QFile::encodeName(path).constData(), &info);
  return info;
}

// The descriptors this process holds of the file at `path`.
int DescriptorsOf(const QString& path) {
  const struct stat file = Stat(path);
  int count = 0;
  for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
    struct stat info {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), &info) == 0 &&
        info.st_dev == file.st_dev && info.st_ino == file.st_ino)
      ++count;
  }
  return count;
}

// Whether another process finds the byte `byte` of the file at `path` locked for writing
// by a lock of a process (as the database engine locks), this one's included.
bool LockedByAProcess(const QString& path, off_t byte) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_WRLCK ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(FarmLockTest, OneHolderAtATimeAndNamesThatDifferInCaseShareTheLock) {
  MakeDatabase(QStringLiteral("Müller Farm"));
  EXPECT_EQ(FarmLockPath(folder_, QStringLiteral("Müller Farm")), folder_ + QStringLiteral(".müller farm.lock"));
  FarmLock held;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Müller Farm"), &held), FarmLockResult::Taken);
  EXPECT_TRUE(held.held());
  // Older programs find it in use by its lock file.
  EXPECT_TRUE(QFileInfo(FarmLockPath(folder_, QStringLiteral("MÜLLER FARM"))).isHidden());
  EXPECT_EQ(Probe(QStringLiteral("MÜLLER FARM")), FarmLockResult::InUse);
  EXPECT_EQ(Probe(QStringLiteral("Home")), FarmLockResult::Taken);
  // A farm's lock handed on is held all the same.
  FarmLock handed = std::move(held);
  EXPECT_FALSE(held.held());
  EXPECT_EQ(Probe(QStringLiteral("müller farm")), FarmLockResult::InUse);
  handed.Release();
  EXPECT_FALSE(handed.held());
  handed.Release();  // a second release does nothing
  EXPECT_EQ(Probe(QStringLiteral("müller farm")), FarmLockResult::Taken);
}

TEST_F(FarmLockTest, AnotherProgramHoldingTheFarmKeepsItInUseUntilItEnds) {
  // A program of this version, and one of an older version, which flocks the lock file
  // only: the lock file as the program makes it, before flock opens it.
  EXPECT_EQ(Probe(QStringLiteral("Home")), FarmLockResult::Taken);
  const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older program" : "a program of this version");
    if (older && flock.isEmpty()) continue;
    std::optional<FarmHeldElsewhere> program;
    QProcess olderProgram;
    if (older) {
      EndWithTestProgram(olderProgram);
      olderProgram.start(flock, {QStringLiteral("--close"), FarmLockPath(folder_, QStringLiteral("Home")),
                                 QStringLiteral("cat")});
      ASSERT_TRUE(olderProgram.waitForStarted());
      EXPECT_TRUE(QTest::qWaitFor([&] { return Probe(QStringLiteral("Home")) == FarmLockResult::InUse; }, 20000));
    } else {
      program.emplace(folder_, QStringLiteral("Home"));
      ASSERT_EQ(program->said().toStdString(), "taken");
      EXPECT_EQ(Probe(QStringLiteral("Home")), FarmLockResult::InUse);
    }
    // Killed, not ended: the kernel releases the lock all the same. flock(1) forks the
    // command, and a child not yet past closing its copy of the descriptor still holds
    // the lock for a moment after the holder is gone.
    if (older) {
      olderProgram.kill();
      olderProgram.waitForFinished();
    } else {
      program->release();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Probe(QStringLiteral("Home")) == FarmLockResult::Taken; }, 10000));
  }
}

TEST_F(FarmLockTest, WhatIsAtTheDatabasesNameThatIsNoPlainFileIsSaidAndLeftAsItIs) {
  // At the database's name: a folder, a link (to a file elsewhere, which is neither
  // followed nor changed) and a pipe (which holds nothing up), each named, with who may
  // remove it. At the older programs' lock file's name the same are passed by, left as
  // they are: the farm is taken all the same.
  const QString elsewhere = TestHome() + QStringLiteral("/elsewhere");
  QFile target(elsewhere);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write("a file of the user's");
  target.close();
  const struct {
    const char* name;
    std::function<bool(const QString&)> make;
    QString kind;
  } entries[] = {
      {"folder", [&](const QString& path) { return QDir().mkpath(path); },
       QStringLiteral("is not a plain file but a pipe, a device, a socket or a folder, which the program never opens")},
      {"link", [&](const QString& path) { return QFile::link(elsewhere, path); },
       QStringLiteral("is a symbolic link, which the program never follows")},
      {"pipe", [&](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; },
       QStringLiteral("is not a plain file but a pipe, a device, a socket or a folder, which the program never opens")},
  };
  const QString database = folder_ + QStringLiteral("Dale.db");
  const QString lockFile = FarmLockPath(folder_, QStringLiteral("Dale"));
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_TRUE(entry.make(database));
    FarmLock lock;
    int error = 0;
    QString refusal;
    EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("Dale"), &lock, &error, &refusal), FarmLockResult::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(FarmLockFailedText(QStringLiteral("Dale"), error, refusal),
              QStringLiteral("The Acrefield 'Dale' cannot be opened: its file %1 %2; this user may remove it")
                  .arg(database, entry.kind));
    EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Dale")).known());
    ASSERT_TRUE(QDir(database).exists() ? QDir().rmdir(database) : QFile::remove(database));

    MakeDatabase(QStringLiteral("Dale"));
    ASSERT_TRUE(entry.make(lockFile));
    const struct stat before = Stat(lockFile);
    EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("Dale"), &lock), FarmLockResult::Taken);
    EXPECT_EQ(Probe(QStringLiteral("Dale")), FarmLockResult::InUse);
    EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Dale")).file.isEmpty());
    lock.Release();
    const struct stat after = Stat(lockFile);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(WholeFileOf(elsewhere), QByteArray("a file of the user's"));
    ASSERT_TRUE(QDir(lockFile).exists() ? QDir().rmdir(lockFile) : QFile::remove(lockFile));
    ASSERT_TRUE(QFile::remove(database));
  }
}

TEST_F(FarmLockTest, ANameThatCannotBeAFarmFails) {
  FarmLock lock;
  EXPECT_EQ(TryLockFarm(folder_, QString(), &lock), FarmLockResult::Failed);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("a/b"), &lock), FarmLockResult::Failed);
  EXPECT_EQ(TryLockFarm(folder_ + QStringLiteral("missing/"), QStringLiteral("Home"), &lock), FarmLockResult::Failed);
}

TEST_F(FarmLockTest, WhoeverFindsTheFarmInUseIsToldWhoHoldsItAndWhere) {
  // Held by this very process, on another description: the kernel shows it, and its
  // words name its program.
  FarmLock held;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Home"), &held), FarmLockResult::Taken);
  EXPECT_EQ(Probe(QStringLiteral("Home")), FarmLockResult::InUse);
  const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("HOME"));
  const QString user = UserAccountName(::geteuid());
  EXPECT_EQ(FarmInUseText(QStringLiteral("Home"), holder),
            QStringLiteral("Cannot open 'Home': the program %1 (process %2) of the user %3 holds the lock on %4. "
                           "Close that program, then try again.")
                .arg(QCoreApplication::applicationName())
                .arg(::getpid())
                .arg(user, folder_ + QStringLiteral("Home.db")));

  // What the lock file says of that process is shown as plain short words.
  QFile file(FarmLockPath(folder_, QStringLiteral("Home")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QStringLiteral("program=<img src=x>Acre\u202Eevil\r\nuser=%1\x01\nhost=%2\npid=%3\nprogram=%4\n")
                 .arg(user, QSysInfo::machineHostName())
                 .arg(::getpid())
                 .arg(QStringLiteral("<b>") + QString(500, u'a'))
                 .toUtf8());
  file.write(QByteArray(4096, 'x'));
  file.close();
  EXPECT_EQ(ReadFarmLockHolder(folder_, QStringLiteral("Home")).program, QStringLiteral("b") + QString(63, u'a'));
  held.Release();

  // Nothing holds it: nothing is known, and who finds it so is told of another program.
  EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Home")).known());
  EXPECT_EQ(FarmInUseText(QStringLiteral("Home"), {}),
            QStringLiteral("Cannot open 'Home': another program has it open. Close that program, then try again."));

  // Something other than a file at the lock file's name neither blocks nor is read.
  ASSERT_TRUE(QFile::remove(FarmLockPath(folder_, QStringLiteral("Home"))));
  ASSERT_EQ(::mkfifo(QFile::encodeName(FarmLockPath(folder_, QStringLiteral("Home"))).constData(), 0600), 0);
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Home"), &held), FarmLockResult::Taken);
  EXPECT_EQ(ReadFarmLockHolder(folder_, QStringLiteral("Home")).process, qint64(::getpid()));
}

// The database engine of this process locks the farm's database where the farm's lock
// opens it too: the close of any descriptor of a file lets go of every lock the process
// holds on it by record. Takes of the farm's lock, found in use or not, its release and
// the look for its holder leave the engine's locks held, and the descriptors they held
// back are closed once the engine has closed the database.
TEST_F(FarmLockTest, TheEnginesLocksOnTheDatabaseOutliveTheFarmLocksDescriptors) {
  const QString path = folder_ + QStringLiteral("Hill.db");
  sqlite3* made = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &made), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(made, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(made);
  DbHandle handle = 0;
  ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
  const std::u16string native = path.toStdU16String();
  ASSERT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, native.c_str(), 0, u"FarmLockTest", __LINE__), 1);
  // The engine's reserved lock, which a writing connection holds until it commits.
  constexpr off_t kReservedByte = 0x40000001;
  ASSERT_EQ(fnODBCTransaction(handle, kTransactionBegin), 1);
  ASSERT_TRUE(LockedByAProcess(path, kReservedByte));

  FarmLock held;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Hill"), &held), FarmLockResult::Taken);
  EXPECT_EQ(Probe(QStringLiteral("Hill")), FarmLockResult::InUse);
  EXPECT_TRUE(ReadFarmLockHolder(folder_, QStringLiteral("Hill")).known());
  held.Release();
  EXPECT_EQ(Probe(QStringLiteral("Hill")), FarmLockResult::Taken);
  EXPECT_TRUE(LockedByAProcess(path, kReservedByte));
  // Only the engine's own descriptor is open once it has the database closed... none.
  EXPECT_EQ(fnODBCTransaction(handle, kTransactionCommit), 1);
  fnODBCCloseDatabase(handle, u"FarmLockTest", __LINE__);
  fnODBCReleaseHandle(handle);
  EXPECT_EQ(DescriptorsOf(path), 0);
}

// On a share that shows every file alike (each writable by all, as a file system without
// modes shows them; each of one mode, or each another user's, as a mount for one owner
// does), where no mode can be given, the lock is taken and excludes, and nothing but the
// older programs' lock file is left beside the database.
TEST_F(FarmLockTest, OnAShareThatShowsEveryFileAlikeTheLockIsTakenAndExcludes) {
  const QString share = RefusedModesFolder();
  if (share.isEmpty()) return RunCaseWithModesRefused(TestHome() + QStringLiteral("/share"));
  const ShareLook looks[] = {
      {"every file writable by all", {}, 0666},
      {"every file of one mode", {}, 0755},
      {"every file another user's", kOtherUser, {}},
      {"every file another user's and writable by all", kOtherUser, 0666},
  };
  const mode_t umask = ::umask(0);
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    const QString folder = share + QStringLiteral("/Databases-%1/").arg(&look - looks);
    ASSERT_TRUE(QDir().mkpath(folder));
    const ScopedShareLook shown(look);
    QFile database(folder + QStringLiteral("Hill.db"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();
    for (int time = 0; time < 2; ++time) {
      FarmLock held;
      int error = 0;
      QString refusal;
      ASSERT_EQ(TryLockFarm(folder, QStringLiteral("Hill"), &held, &error, &refusal), FarmLockResult::Taken)
          << error << " " << refusal.toStdString();
      FarmLock other;
      EXPECT_EQ(TryLockFarm(folder, QStringLiteral("Hill"), &other), FarmLockResult::InUse);
    }
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
  }
  ::umask(umask);
}

namespace {

// The users of a shared group folder (setgid, 2775, the farm's group that of kOtherUser),
// as an office keeps one: A, the farm's owner; B, another member of the farm's group as
// the account files list it (nobody, in nogroup); B2, a member only through a group its
// process holds, which the account files do not give it; C, a local user in no group of
// the folder, who may read the farm but not change it; D, who may write a farm only
// through an entry of its access list.
constexpr gid_t kFarmGroup = kOtherUser;
const TestUser kUserA{64000, 64000, {64000, kFarmGroup}};
const TestUser kUserB{kOtherUser, kOtherUser, {kOtherUser}};
const TestUser kUserB2{64002, 64002, {64002, kFarmGroup}};
const TestUser kUserC{64001, 64001, {64001}};
const TestUser kUserD{64003, 64003, {64003}};
// A user whose process holds a group no account file lists.
const TestUser kUserE{64004, 64004, {64004, kUnlistedGroup}};

// In a child made with fork(): becomes `user` as a program that user started is, one its
// user may look into (a change of ids hides a process from its new user otherwise).
void BecomeUsersProgram(const TestUser& user) {
  BecomeUser(user);
  ::prctl(PR_SET_DUMPABLE, 1);
}

// A process of `user` that runs `take` (its one-character answer told to the test), then
// holds whatever it took (a lock, an open file) until the test ends it.
class HeldBy {
 public:
  HeldBy(const TestUser& user, const std::function<char()>& take) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    process_ = ::fork();
    if (process_ == 0) {
      ::close(ends[0]);
      BecomeUsersProgram(user);
      const char said = take();
      [[maybe_unused]] const ssize_t told = ::write(ends[1], &said, 1);
      for (;;) ::pause();
    }
    ::close(ends[1]);
    if (process_ < 0 || ::read(ends[0], &said_, 1) != 1) said_ = 0;
    ::close(ends[0]);
  }
  ~HeldBy() {
    if (process_ <= 0) return;
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
  }
  HeldBy(const HeldBy&) = delete;
  HeldBy& operator=(const HeldBy&) = delete;

  char said() const { return said_; }
  pid_t process() const { return process_; }

 private:
  pid_t process_ = -1;
  char said_ = 0;
};

// A hold that outlived the process that took it: a process of `user` runs `take` (its
// one-character answer told to the test), forks a child that keeps every descriptor it
// has, and ends at once; the child holds on until the test ends it.
class OutlivedHold {
 public:
  OutlivedHold(const TestUser& user, const std::function<char()>& take) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    const pid_t taker = ::fork();
    if (taker == 0) {
      ::close(ends[0]);
      BecomeUsersProgram(user);
      struct {
        char said;
        pid_t holder;
      } told{take(), 0};
      told.holder = ::fork();
      if (told.holder == 0) {
        for (;;) ::pause();
      }
      [[maybe_unused]] const ssize_t written = ::write(ends[1], &told, sizeof told);
      ::_exit(0);
    }
    ::close(ends[1]);
    struct {
      char said;
      pid_t holder;
    } told{0, 0};
    if (taker < 0 || ::read(ends[0], &told, sizeof told) != ssize_t(sizeof told)) told = {0, 0};
    ::close(ends[0]);
    if (taker > 0) ::waitpid(taker, nullptr, 0);
    taker_ = taker;
    said_ = told.said;
    if (told.holder > 0) holder_ = int(::syscall(SYS_pidfd_open, told.holder, 0));
    holderProcess_ = told.holder;
  }
  ~OutlivedHold() {
    if (holder_ < 0) return;
    ::syscall(SYS_pidfd_send_signal, holder_, SIGKILL, nullptr, 0);
    pollfd ended{holder_, POLLIN, 0};
    while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(holder_);
  }
  OutlivedHold(const OutlivedHold&) = delete;
  OutlivedHold& operator=(const OutlivedHold&) = delete;

  char said() const { return said_; }
  pid_t taker() const { return taker_; }
  pid_t holder() const { return holderProcess_; }

 private:
  pid_t taker_ = -1;
  pid_t holderProcess_ = -1;
  int holder_ = -1;
  char said_ = 0;
};

// Opens the file at `path` for reading only and takes an exclusive flock on it, as any
// program of a user who may read it can: 'y' when it holds it, 'o' when it could not
// open it, 'l' when it could not lock it.
char OpenForReadingAndLock(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 'o';
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'l';
}

// The same for an older program: its lock file opened for reading and writing.
char OpenAsAnOlderProgramAndLock(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 'o';
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'l';
}

// The processes the kernel's list of locks names holding a lock of `kind` ("FLOCK",
// "POSIX") on the file at `path`, as this test program sees them.
std::vector<pid_t> KernelListed(const QString& path, const QByteArray& kind) {
  const QByteArray inode = ':' + QByteArray::number(qulonglong(Stat(path).st_ino));
  std::vector<pid_t> listed;
  for (const QByteArray& line : WholeFileOf(QStringLiteral("/proc/locks")).split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() >= 8 && words[1] == kind && words[5].endsWith(inode)) listed.push_back(pid_t(words[4].toInt()));
  }
  return listed;
}

// How a program sees the computer's processes: as the system shows them; from a name
// space of processes of its own (as a sandboxed desktop program runs), which shows it its
// own only; or with the details of other users' processes hidden (/proc mounted
// hidepid=2).
enum class ProcessView { Whole, OwnNameSpace, DetailsHidden };

// What `work` answers, run by a program of `user` that sees the processes as `view` says:
// "child failed: <code>" when it could not be run so.
std::string AsUserSeeing(const TestUser& user, ProcessView view, const std::function<std::string()>& work) {
  return InChildAnswering(
      [&] {
        if (view != ProcessView::Whole &&
            (::unshare(CLONE_NEWNS | (view == ProcessView::OwnNameSpace ? CLONE_NEWPID : 0)) != 0 ||
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
          ::_exit(110);
        if (view == ProcessView::OwnNameSpace) {
          // The first process of the new name space runs the program; this one waits for it.
          EndWithParent(::getppid());
          const pid_t inside = ::fork();
          if (inside != 0) {
            int status = 0;
            if (inside < 0 || ::waitpid(inside, &status, 0) != inside) ::_exit(111);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 102);
          }
        }
        if (view != ProcessView::Whole &&
            ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    view == ProcessView::DetailsHidden ? "hidepid=2" : nullptr) != 0)
          ::_exit(112);
        BecomeUsersProgram(user);
      },
      work);
}

class FarmLockUsersTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "other users need a test run as root";
    ASSERT_TRUE(top_.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(top_.path()).constData(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(MakeFolder(02775));
  }

  // The folder of farms, of `owner` and the farm's group, with `mode`, holding the farm
  // Hill of A, which its group may change and everyone may read.
  void MakeFolder(mode_t mode, uid_t owner = kUserA.uid) {
    folder_ = top_.path() + QStringLiteral("/Databases%1/").arg(++folders_);
    ASSERT_TRUE(QDir().mkpath(folder_));
    const QByteArray folder = QFile::encodeName(folder_);
    ASSERT_EQ(::chown(folder.constData(), owner, kFarmGroup), 0);
    ASSERT_EQ(::chmod(folder.constData(), mode), 0);
    ASSERT_NO_FATAL_FAILURE(MakeFarm(QStringLiteral("Hill"), 0664, kFarmGroup));
  }
  // The farm `farm` of A in the folder, with `mode` and `group`.
  void MakeFarm(const QString& farm, mode_t mode, gid_t group) const {
    QFile database(folder_ + farm + QStringLiteral(".db"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write("the farm");
    database.close();
    const QByteArray name = QFile::encodeName(database.fileName());
    ASSERT_EQ(::chown(name.constData(), kUserA.uid, group), 0);
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
  }

  QString LockPath() const { return FarmLockPath(folder_, QStringLiteral("Hill")); }
  QString DatabasePath(const QString& farm = QStringLiteral("Hill")) const {
    return folder_ + farm + QStringLiteral(".db");
  }

  // What TryLockFarm gives `user` for `farm` (taken and let go again), as a number.
  int TakeAs(const TestUser& user, const QString& farm = QStringLiteral("Hill"), mode_t umask = 002) const {
    return AsUser(user, [&] {
      ::umask(umask);
      FarmLock lock;
      return int(TryLockFarm(folder_, farm, &lock));
    });
  }
  // What the system answers: whether `user` may open the database of `farm` for writing.
  bool SystemLetsWrite(const TestUser& user, const QString& farm = QStringLiteral("Hill")) const {
    return acltest::SystemLetsWrite(user, {DatabasePath(farm)}) == "1";
  }
  // A process of `user` that holds Hill's lock as the program takes it; `then` runs with
  // the held lock.
  std::unique_ptr<HeldBy> HoldAs(const TestUser& user, const std::function<void(FarmLock&)>& then = {}) const {
    return std::make_unique<HeldBy>(user, [this, then] {
      ::umask(002);
      auto* lock = new FarmLock;  // held until the process ends
      if (TryLockFarm(folder_, QStringLiteral("Hill"), lock) != FarmLockResult::Taken) return 'n';
      if (then) then(*lock);
      return 'y';
    });
  }
  // What `user` is told of who holds Hill, and whether it is offered to switch to its
  // reminders program.
  std::string InUseTextFor(const TestUser& user) const {
    return AsUserAnswering(user, [&] {
      const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("Hill"));
      return std::string(SwitchingCanFree(holder, QStringLiteral("/opt/acrefield/AFReminders")) ? "offered: "
                                                                                                  : "not offered: ") +
             FarmInUseText(QStringLiteral("Hill"), holder).toStdString();
    });
  }
  // What `user` is told when its take of Hill fails.
  std::string FailureFor(const TestUser& user) const {
    return AsUserAnswering(user, [&] {
      FarmLock lock;
      int error = 0;
      QString refusal;
      const FarmLockResult result = TryLockFarm(folder_, QStringLiteral("Hill"), &lock, &error, &refusal);
      if (result == FarmLockResult::Taken) return std::string("taken");
      if (result == FarmLockResult::InUse) return std::string("in use");
      return std::string(result == FarmLockResult::ReadOnly   ? "read only: "
                         : result == FarmLockResult::KeptBack ? "kept back: "
                                                              : "failed: ") +
             FarmLockFailedText(QStringLiteral("Hill"), error, refusal).toStdString();
    });
  }
  // The names in the folder.
  QStringList Entries() const {
    QStringList names = QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
  }

  QTemporaryDir top_{QDir::tempPath() + QStringLiteral("/farm-lock-XXXXXX")};
  QString folder_;
  int folders_ = 0;
};

const int kTaken = int(FarmLockResult::Taken);
const int kInUse = int(FarmLockResult::InUse);
const int kReadOnly = int(FarmLockResult::ReadOnly);
const int kKeptBack = int(FarmLockResult::KeptBack);

std::string Name(const TestUser& user) { return UserAccountName(user.uid).toStdString(); }

std::string ProcessName() { return ThisProcessName().toStdString(); }

}  // namespace

// The system decides who may take a farm's lock: whom it lets write the farm's database,
// by its mode, the groups the account files give a user or only its process holds, or
// an access list; whom it lets only read it is told so, apart from a farm in use.
TEST_F(FarmLockUsersTest, WhoMayTakeTheLockIsWhomTheSystemLetsWriteTheDatabase) {
  const struct {
    const char* farm;
    mode_t mode;
    gid_t group;
    bool accessList;  // user:D:rw-
  } farms[] = {
      {"Shared", 0664, kFarmGroup, false},
      {"Kept", 0644, kFarmGroup, false},
      {"Unlisted", 0664, kUnlistedGroup, false},
      {"Listed", 0644, kFarmGroup, true},
  };
  const struct {
    const char* name;
    const TestUser* user;
  } users[] = {{"A", &kUserA}, {"B", &kUserB}, {"B2", &kUserB2}, {"C", &kUserC}, {"D", &kUserD}, {"E", &kUserE}};
  int taken = 0;
  int readOnly = 0;
  for (const auto& farm : farms) {
    const QString name = QString::fromLatin1(farm.farm);
    ASSERT_NO_FATAL_FAILURE(MakeFarm(name, farm.mode, farm.group));
    if (farm.accessList) {
      ASSERT_TRUE(acltest::SetAccessList(DatabasePath(name),
                                         acltest::ModeAnd(farm.mode, {{acltest::kUserEntry, 6, kUserD.uid}}, 6)));
    }
    for (const auto& user : users) {
      SCOPED_TRACE(std::string(farm.farm) + " taken by " + user.name);
      const bool writes = SystemLetsWrite(*user.user, name);
      EXPECT_EQ(TakeAs(*user.user, name), writes ? kTaken : kReadOnly);
      (writes ? taken : readOnly) += 1;
    }
  }
  // Both answers were met.
  EXPECT_GT(taken, 0);
  EXPECT_GT(readOnly, 0);
}

TEST_F(FarmLockUsersTest, AFarmCopiedFromAReadOnlyDiscIsForViewingAndNothingIsMadeThere) {
  // Folders 0555, files 0444, and the lock file an earlier open left.
  QFile old(LockPath());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  for (const QString& path : {LockPath(), DatabasePath()}) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUserA.uid, kUserA.group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), 0555), 0);
  const QStringList before = Entries();
  for (const TestUser* user : {&kUserA, &kUserB}) {
    SCOPED_TRACE(Name(*user));
    EXPECT_EQ(FailureFor(*user), "read only: The Acrefield 'Hill' cannot be opened: the system does not let this user "
                                 "change it: its database " +
                                     DatabasePath().toStdString() +
                                     " cannot be opened for writing (Permission denied)");
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(Stat(LockPath()).st_mode & 07777, 0444u);
}

// A makes its farms in a folder where only owners remove their files, each then its own
// alone (and the older programs' lock file with it), and shares them later: Grp with the
// farm's group, Acl with D through its access list. Everyone the system now lets write
// a farm takes its lock, also after A opened it again, one at a time.
TEST_F(FarmLockUsersTest, AFarmSharedAfterItWasMadeIsTakenByEveryoneWhoMayNowWriteIt) {
  ASSERT_NO_FATAL_FAILURE(MakeFolder(01777, 0));
  ASSERT_NO_FATAL_FAILURE(MakeFarm(QStringLiteral("Grp"), 0600, kUserA.group));
  ASSERT_NO_FATAL_FAILURE(MakeFarm(QStringLiteral("Acl"), 0600, kUserA.group));
  for (const QString& farm : {QStringLiteral("Grp"), QStringLiteral("Acl")}) {
    ASSERT_EQ(TakeAs(kUserA, farm, 077), kTaken);
    EXPECT_EQ(Stat(FarmLockPath(folder_, farm)).st_mode & 07777, 0600u);
  }
  const QByteArray grp = QFile::encodeName(DatabasePath(QStringLiteral("Grp")));
  ASSERT_EQ(::chown(grp.constData(), kUserA.uid, kFarmGroup), 0);
  ASSERT_EQ(::chmod(grp.constData(), 0664), 0);
  ASSERT_TRUE(acltest::SetAccessList(DatabasePath(QStringLiteral("Acl")),
                                     acltest::ModeAnd(0600, {{acltest::kUserEntry, 6, kUserD.uid}}, 6)));

  const struct {
    const char* farm;
    const TestUser* user;
    int taken;
  } takes[] = {
      {"Grp", &kUserB, kTaken},   {"Grp", &kUserB2, kTaken},   {"Grp", &kUserC, kReadOnly},
      {"Acl", &kUserD, kTaken},   {"Acl", &kUserB, kReadOnly}, {"Acl", &kUserC, kReadOnly},
  };
  for (const bool again : {false, true}) {
    // A opens its farms again: its own lock files are brought to the farms' access as it
    // is now, and the other takes go on as before.
    if (again) {
      ASSERT_EQ(TakeAs(kUserA, QStringLiteral("Grp")), kTaken);
      ASSERT_EQ(TakeAs(kUserA, QStringLiteral("Acl")), kTaken);
      const struct stat made = Stat(FarmLockPath(folder_, QStringLiteral("Grp")));
      EXPECT_EQ(made.st_mode & 07777, 0660u);
      EXPECT_EQ(made.st_gid, kFarmGroup);
      EXPECT_EQ(made.st_uid, kUserA.uid);
    }
    for (const auto& take : takes) {
      const QString farm = QString::fromLatin1(take.farm);
      SCOPED_TRACE(std::string(take.farm) + " by " + Name(*take.user) + (again ? ", A having opened it again" : ""));
      EXPECT_EQ(SystemLetsWrite(*take.user, farm), take.taken == kTaken);
      EXPECT_EQ(TakeAs(*take.user, farm), take.taken);
    }
  }

  // One at a time.
  {
    const auto held = std::make_unique<HeldBy>(kUserA, [&] {
      auto* lock = new FarmLock;
      return TryLockFarm(folder_, QStringLiteral("Grp"), lock) == FarmLockResult::Taken ? 'y' : 'n';
    });
    ASSERT_EQ(held->said(), 'y');
    EXPECT_EQ(TakeAs(kUserB, QStringLiteral("Grp")), kInUse);
    EXPECT_EQ(TakeAs(kUserB2, QStringLiteral("Grp")), kInUse);
  }
  const auto held = std::make_unique<HeldBy>(kUserD, [&] {
    auto* lock = new FarmLock;
    return TryLockFarm(folder_, QStringLiteral("Acl"), lock) == FarmLockResult::Taken ? 'y' : 'n';
  });
  ASSERT_EQ(held->said(), 'y');
  EXPECT_EQ(TakeAs(kUserA, QStringLiteral("Acl")), kInUse);
}

// A lock outlives the process that took it for as long as a child it forked holds its
// descriptor; the kernel's list names the process that took it, which may have ended or,
// its number given to another process since, be any process. A hold on the older
// programs' lock file is passed by only where the kernel shows its holder, and that
// holder may not change the farm: one this user cannot look into counts (the
// administrator sees C's child, which may only read the farm); on the database, whose
// lock only a process that may write it can hold, a hold always counts.
TEST_F(FarmLockUsersTest, AHoldThatOutlivedItsTakerIsPassedByOnlyWhereTheKernelShowsItsHolderMayNotChangeTheFarm) {
  // C on an old lock file open to every user, as programs before left beside every farm;
  // B on the lock file as A's program left it for the farm's group.
  QFile old(LockPath());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  ASSERT_EQ(::chown(QFile::encodeName(LockPath()).constData(), kUserA.uid, kFarmGroup), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(LockPath()).constData(), 0666), 0);
  {
    const OutlivedHold outlived(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
    ASSERT_EQ(outlived.said(), 'y');
    EXPECT_EQ(TakeAs(kUserA), kInUse);
    EXPECT_EQ(InUseTextFor(kUserA), "not offered: Cannot open 'Hill': a program this user cannot see holds the lock "
                                     "on " + LockPath().toStdString() +
                                     ": a program of another user, or one on another computer. Ask whoever works on "
                                     "the farm to close it, then try again.");
    EXPECT_EQ(TakeAs({0, 0, {}}), kTaken);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(LockPath()).constData(), 0660), 0);
  {
    const OutlivedHold outlived(kUserB, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    ASSERT_EQ(outlived.said(), 'y');
    EXPECT_EQ(TakeAs(kUserA), kInUse);
  }

  // The process the kernel's list names is A's reminders program now, which holds
  // nothing: C took the lock as that process, which forked the child that holds it and
  // became A's reminders program.
  ASSERT_EQ(::chmod(QFile::encodeName(LockPath()).constData(), 0666), 0);
  {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t taker = ::fork();
    if (taker == 0) {
      ::close(ends[0]);
      char said = 'n';
      if (::setgroups(kUserC.groups.size(), kUserC.groups.data()) == 0 &&
          ::setresgid(kUserC.group, kUserC.group, 0) == 0 && ::setresuid(kUserC.uid, kUserC.uid, 0) == 0) {
        const int fd = ::open(QFile::encodeName(LockPath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fork() == 0) {
          if (::setresuid(0, 0, 0) != 0) ::_exit(1);
          BecomeUser(kUserC);
          for (;;) ::pause();
        }
        ::close(fd);
        if (::setresuid(0, 0, 0) == 0) {
          BecomeUsersProgram(kUserA);
          ::prctl(PR_SET_NAME, "AFReminders");
          said = 'y';
        }
      }
      [[maybe_unused]] const ssize_t told = ::write(ends[1], &said, 1);
      for (;;) ::pause();
    }
    ::close(ends[1]);
    char said = 0;
    EXPECT_EQ(::read(ends[0], &said, 1), 1);
    ::close(ends[0]);
    EXPECT_EQ(said, 'y');
    // Never taken for the holder: A's reminders program is not named.
    EXPECT_EQ(TakeAs(kUserA), kInUse);
    EXPECT_EQ(InUseTextFor(kUserA), "not offered: Cannot open 'Hill': a program this user cannot see holds the lock "
                                     "on " + LockPath().toStdString() +
                                     ": a program of another user, or one on another computer. Ask whoever works on "
                                     "the farm to close it, then try again.");
    // Its child, C's, is ended with it (it holds the lock file).
    ::kill(taker, SIGKILL);
    ::waitpid(taker, nullptr, 0);
    FileLockQuestion flocks;
    flocks.kinds = {FileLockKind::Flock};
    for (const FileLockHolder& holder : FindFileLocks(AT_FDCWD, QFile::encodeName(LockPath()), flocks).holders)
      ::kill(pid_t(holder.process), SIGKILL);
  }

  // The farm's own lock held by a child whose parent took it as the program does: B's,
  // which A cannot look into, and A's own, which A can.
  ASSERT_EQ(::chmod(QFile::encodeName(LockPath()).constData(), 0660), 0);
  for (const TestUser* user : {&kUserB, &kUserA}) {
    SCOPED_TRACE(Name(*user));
    const OutlivedHold outlived(*user, [&] {
      auto* lock = new FarmLock;
      return TryLockFarm(folder_, QStringLiteral("Hill"), lock) == FarmLockResult::Taken ? 'y' : 'n';
    });
    ASSERT_EQ(outlived.said(), 'y');
    EXPECT_EQ(TakeAs(kUserA), kInUse);
    const std::string expected =
        user == &kUserA
            ? "not offered: Cannot open 'Hill': the program " + ProcessName() +
                  " (process " + std::to_string(outlived.holder()) + ") of the user " + Name(kUserA) +
                  " holds the lock on " + DatabasePath().toStdString() + ". Close that program, then try again."
            : "not offered: Cannot open 'Hill': a program this user cannot see holds the lock on " +
                  DatabasePath().toStdString() +
                  ": a program of another user, or one on another computer. Ask whoever works on the farm to close "
                  "it, then try again.";
    EXPECT_EQ(InUseTextFor(kUserA), expected);
  }
}

// An older program flocks only the lock file, which it opened for reading and writing
// (as older versions made it, open to every user). While it holds it, the farm is in
// use by it where the kernel shows it may change the farm; once this version holds the
// farm, no older program can take the file, also one that opened it just before.
TEST_F(FarmLockUsersTest, OlderProgramsAndThisVersionHoldTheFarmOneAtATime) {
  // The lock file as an older version left it: B's, open to every user.
  const auto leaveOldFile = [&] {
    QFile::remove(LockPath());
    QFile old(LockPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(::chown(QFile::encodeName(LockPath()).constData(), kUserB.uid, kFarmGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(LockPath()).constData(), 0666), 0);
  };
  ASSERT_NO_FATAL_FAILURE(leaveOldFile());
  {
    const HeldBy older(kUserB, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    ASSERT_EQ(older.said(), 'y');
    EXPECT_EQ(TakeAs(kUserA), kInUse);
    EXPECT_EQ(InUseTextFor(kUserA), "not offered: Cannot open 'Hill': the program " + ProcessName() + " (process " +
                                         std::to_string(older.process()) + ") of the user " + Name(kUserB) +
                                         " holds the lock on " + LockPath().toStdString() +
                                         ". Close that program, then try again.");
  }
  {
    // One of C's, which may only read the farm, is passed by.
    const HeldBy older(kUserC, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    ASSERT_EQ(older.said(), 'y');
    EXPECT_EQ(TakeAs(kUserA), kTaken);
  }

  // B's older program opens the lock file just before A's program takes the farm, and
  // flocks it after; another starts once A holds it.
  ASSERT_NO_FATAL_FAILURE(leaveOldFile());
  const ino_t file = Stat(LockPath()).st_ino;
  int go[2];
  int said[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(said), 0);
  const pid_t older = ::fork();
  if (older == 0) {
    ::close(go[1]);
    ::close(said[0]);
    BecomeUsersProgram(kUserB);
    const int fd = ::open(QFile::encodeName(LockPath()).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    char answer = fd >= 0 ? 'o' : 'n';
    [[maybe_unused]] ssize_t io = ::write(said[1], &answer, 1);
    io = ::read(go[0], &answer, 1);
    answer = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'l';
    io = ::write(said[1], &answer, 1);
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(said[1]);
  char answer = 0;
  ASSERT_EQ(::read(said[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'o');
  {
    const auto program = HoldAs(kUserA);
    ASSERT_EQ(program->said(), 'y');
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::read(said[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'l') << "the older program took the farm A holds";
    ::waitpid(older, nullptr, 0);
    const HeldBy later(kUserB, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    EXPECT_EQ(later.said(), 'l');
  }
  ::close(go[1]);
  ::close(said[0]);
  // The file is the one they all know.
  EXPECT_EQ(Stat(LockPath()).st_ino, file);
}

// Whoever may read the database can put a read lock on the byte its lock is on, or on
// the engine's: no program that changes the farm takes one, so it is never "in use" nor
// "Switch To"; the engine lets readers read beside it, but no program can change the farm
// meanwhile, which the refusal says (KeptBack: the farm is viewed), naming the process
// wherever the kernel shows it: a record lock by its process in the kernel's list, a lock
// of an open file description by the descriptors of a process this user may look into.
TEST_F(FarmLockUsersTest, AReadLockOnTheDatabaseKeepsChangesBackAndIsSaidWithItsHolder) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const struct {
    const char* reader;
    const TestUser* user;
    ReadLock lock;
    bool shown;  // the kernel shows this user who holds it
  } readers[] = {
      {"C's lock of an open file description", &kUserC, ReadLock::OwnDescription, false},
      {"C's record lock", &kUserC, ReadLock::Record, true},
      {"C's record lock on the whole file", &kUserC, ReadLock::WholeFile, true},
      {"C's record lock on the engine's bytes", &kUserC, ReadLock::EngineBytes, true},
      {"A's own lock of an open file description", &kUserA, ReadLock::OwnDescription, true},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.reader);
    const FarmDatabaseReadLocked held(DatabasePath(), reader.lock, reader.user);
    ASSERT_TRUE(held.held());
    // The kernel's own answer: a record lock is listed by its process.
    if (reader.lock != ReadLock::OwnDescription) {
      EXPECT_EQ(KernelListed(DatabasePath(), "POSIX"), std::vector<pid_t>{held.process()});
    }
    const std::string who = reader.shown ? "the program " + ProcessName() + " (process " +
                                               std::to_string(held.process()) + ") of the user " + Name(*reader.user)
                                         : std::string("a program this user cannot see (another user's, or one on "
                                                       "another computer)");
    EXPECT_EQ(TakeAs(kUserA), kKeptBack);
    EXPECT_EQ(FailureFor(kUserA), "kept back: No change can be made to the Acrefield 'Hill' now: " + who +
                                      " holds a lock on its database " + DatabasePath().toStdString() +
                                      " that lets programs read the farm but keeps every program from changing it. "
                                      "Once that program has ended (whoever runs it can close it, and an "
                                      "administrator can end it), try again.");
    EXPECT_EQ(InUseTextFor(kUserA), "not offered: Cannot open 'Hill': another program has it open. Close that "
                                     "program, then try again.");
  }
  EXPECT_EQ(TakeAs(kUserA), kTaken);
}

// A sandboxed program sees only the processes of its own name space, and /proc mounted
// hidepid=2 hides the details of other users' processes: an older program of B's that
// holds the older programs' lock file is not shown to A's program then, and counts all
// the same. The kernel's list, read outside, shows B's hold on that very file meanwhile.
TEST_F(FarmLockUsersTest, AHoldOnTheOlderLockFileThatIsNotShownCountsAsInUse) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const auto takeSeeing = [&](ProcessView view) {
    return AsUserSeeing(kUserA, view, [&] {
      FarmLock lock;
      const FarmLockResult result = TryLockFarm(folder_, QStringLiteral("Hill"), &lock);
      lock.Release();
      return std::to_string(int(result)) + ": " +
             FarmInUseText(QStringLiteral("Hill"), ReadFarmLockHolder(folder_, QStringLiteral("Hill"))).toStdString();
    });
  };
  const std::string unseen = std::to_string(kInUse) +
                             ": Cannot open 'Hill': a program this user cannot see holds the lock on " +
                             LockPath().toStdString() +
                             ": a program of another user, or one on another computer. Ask whoever works on the "
                             "farm to close it, then try again.";
  const std::string unknown =
      std::to_string(kInUse) + ": Cannot open 'Hill': another program has it open. Close that program, then try again.";
  const struct {
    const char* view;
    ProcessView seeing;
    std::string said;
  } views[] = {
      {"in a name space of its own", ProcessView::OwnNameSpace, unknown},
      {"with other users' details hidden", ProcessView::DetailsHidden, unseen},
  };
  {
    auto older = std::make_unique<HeldBy>(kUserB, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    ASSERT_EQ(older->said(), 'y');
    for (const auto& view : views) {
      SCOPED_TRACE(view.view);
      EXPECT_EQ(takeSeeing(view.seeing), view.said);
      EXPECT_EQ(KernelListed(LockPath(), "FLOCK"), std::vector<pid_t>{older->process()});
    }
  }
  for (const auto& view : views) {
    SCOPED_TRACE(std::string(view.view) + ", once the older program has ended");
    EXPECT_EQ(takeSeeing(view.seeing).substr(0, 2), std::to_string(kTaken) + ":");
  }
}

// B, who may not change the farm, makes the older programs' lock file, gone while nobody
// held the farm, a second name of a file of B's own: this version's programs hold it as
// the older programs find it at that name, name its holder as the kernel shows it for
// that very file, and neither write nor reshape it.
TEST_F(FarmLockUsersTest, ALockFileMadeASecondNameOfAnotherUsersFileIsHeldAsItIsFound) {
  ASSERT_EQ(::chmod(QFile::encodeName(DatabasePath()).constData(), 0644), 0);
  ASSERT_FALSE(SystemLetsWrite(kUserB));
  const QString own = folder_ + QStringLiteral("notes");
  ASSERT_EQ(AsUser(kUserB,
                   [&] {
                     ::umask(002);
                     QFile notes(own);
                     if (!notes.open(QIODevice::WriteOnly) || notes.write("B's notes\n") != 10) return 1;
                     notes.close();
                     return ::link(QFile::encodeName(own).constData(), QFile::encodeName(LockPath()).constData());
                   }),
            0);
  const struct stat before = Stat(own);
  ASSERT_EQ(before.st_nlink, 2u);
  {
    const auto program = HoldAs(kUserA);
    ASSERT_EQ(program->said(), 'y');
    const HeldBy older(kUserA, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    EXPECT_EQ(older.said(), 'l') << "A's older program took the farm A's program holds";
  }
  {
    const HeldBy older(kUserA, [&] { return OpenAsAnOlderProgramAndLock(LockPath()); });
    ASSERT_EQ(older.said(), 'y');
    EXPECT_EQ(TakeAs(kUserA), kInUse);
    EXPECT_EQ(KernelListed(LockPath(), "FLOCK"), std::vector<pid_t>{older.process()});
    EXPECT_EQ(InUseTextFor(kUserA), "not offered: Cannot open 'Hill': the program " + ProcessName() + " (process " +
                                         std::to_string(older.process()) + ") of the user " + Name(kUserA) +
                                         " holds the lock on " + LockPath().toStdString() +
                                         ". Close that program, then try again.");
  }
  const struct stat after = Stat(own);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(WholeFileOf(own), "B's notes\n");
}

// "Switch To" starts this user's reminders program: it is offered only where the kernel
// shows a process of this user's that bears its name holding the farm, never for
// another user's program or another of this user's, nor where nobody is known; the
// text names the holder and the file it holds.
TEST_F(FarmLockUsersTest, SwitchToIsOfferedOnlyWhereTheKernelShowsThisUsersRemindersProgramHoldingIt) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const struct {
    const char* holder;
    const TestUser* user;
    const char* words;    // the program its words name; none: it wrote none
    const char* process;  // its name, as the kernel shows it
    bool offered;
  } cases[] = {
      {"A's reminders program", &kUserA, "AFReminders", "AFReminders", true},
      {"A's reminders program before it wrote its words", &kUserA, nullptr, "AFReminders", true},
      {"A's main program", &kUserA, "Acrefield Manager", "Acrefield", false},
      {"another program of A's that says it is the reminders program", &kUserA, "AFReminders", "flock", false},
      {"B's reminders program", &kUserB, "AFReminders", "AFReminders", false},
      {"B's reminders program before it wrote its words", &kUserB, nullptr, "AFReminders", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    const auto held = std::make_unique<HeldBy>(*c.user, [&] {
      ::prctl(PR_SET_NAME, c.process);
      if (c.words) QCoreApplication::setApplicationName(QString::fromLatin1(c.words));
      auto* lock = new FarmLock;
      if (TryLockFarm(folder_, QStringLiteral("Hill"), lock) != FarmLockResult::Taken) return 'n';
      if (!c.words && ::truncate(QFile::encodeName(LockPath()).constData(), 0) != 0) return 'n';
      return 'y';
    });
    ASSERT_EQ(held->said(), 'y');
    const std::string said = InUseTextFor(kUserA);
    EXPECT_EQ(said.rfind(c.offered ? "offered: " : "not offered: ", 0), 0u) << said;
    // The holder is named: its user and its program, and the file it holds.
    EXPECT_NE(said.find(Name(*c.user)), std::string::npos) << said;
    EXPECT_NE(said.find(c.words ? c.words : c.process), std::string::npos) << said;
    EXPECT_NE(said.find(" holds the lock on " + folder_.toStdString()), std::string::npos) << said;
  }
  EXPECT_FALSE(SwitchingCanFree({}, QStringLiteral("AFReminders")));
}

// What B's program writes of itself is believed where the kernel shows that very process
// of B's holding the farm; words that claim another user or process are not. The words
// are shown as plain short words.
TEST_F(FarmLockUsersTest, AHolderWrittenIntoTheLockFileIsBelievedOnlyOfTheProcessTheKernelShows) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const QString here = QSysInfo::machineHostName();
  const std::string b = Name(kUserB);
  const std::string a = Name(kUserA);
  const auto heldWriting = [&](const std::function<QString(pid_t)>& words) {
    return HoldAs(kUserB, [&, words](FarmLock&) {
      const QByteArray text = words(::getpid()).toUtf8();
      const int fd = ::open(QFile::encodeName(LockPath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      [[maybe_unused]] const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
      ::close(fd);
    });
  };
  const auto shown = [&](const std::string& program, pid_t process) {
    return "not offered: Cannot open 'Hill': the program " + program + " (process " + std::to_string(process) +
           ") of the user " + b + " holds the lock on " + LockPath().toStdString() +
           ". Close that program, then try again.";
  };
  for (const bool ownProcess : {true, false}) {
    SCOPED_TRACE(ownProcess ? "B's own process, A's name" : "another process");
    const auto held = heldWriting([&](pid_t self) {
      return QStringLiteral("program=Acrefield Manager\nuser=%1\nhost=%2\npid=%3\n")
          .arg(QString::fromStdString(a), here)
          .arg(ownProcess ? qint64(self) : qint64(1));
    });
    ASSERT_EQ(held->said(), 'y');
    EXPECT_EQ(InUseTextFor(kUserA), shown(ProcessName(), held->process()));
  }
  const auto held = heldWriting([&](pid_t self) {
    return QStringLiteral("program=<b>Acre\u202Efarm</b>\x01%1\nuser=%2\nhost=%3\npid=%4\n")
        .arg(QString(100, u'x'), QString::fromStdString(b), here)
        .arg(qint64(self));
  });
  ASSERT_EQ(held->said(), 'y');
  EXPECT_EQ(InUseTextFor(kUserA), shown("bAcrefarm/b" + std::string(53, 'x'), held->process()));
}

// A program of another user on another computer across a share is in no list of this
// computer's: the kernel shows the farm's lock held, and its words name it.
TEST_F(FarmLockUsersTest, AHolderThisUserCannotSeeIsNamedByWordsOnlyWhereTheyNameAnotherComputer) {
  for (const bool otherComputer : {false, true}) {
    SCOPED_TRACE(otherComputer ? "words of another computer" : "words of this computer");
    const OutlivedHold held(kUserB, [&] {
      auto* lock = new FarmLock;
      if (TryLockFarm(folder_, QStringLiteral("Hill"), lock) != FarmLockResult::Taken) return 'n';
      const QByteArray words =
          QStringLiteral("program=Acrefield\nuser=%1\nhost=%2\npid=4\n")
              .arg(QString::fromStdString(Name(kUserB)),
                   otherComputer ? QStringLiteral("barn-pc") : QSysInfo::machineHostName())
              .toUtf8();
      const int fd = ::open(QFile::encodeName(LockPath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      return fd >= 0 && ::write(fd, words.constData(), size_t(words.size())) == words.size() ? 'y' : 'n';
    });
    ASSERT_EQ(held.said(), 'y');
    EXPECT_EQ(InUseTextFor(kUserA),
              otherComputer ? "not offered: Cannot open 'Hill': a program on another computer holds the lock on " +
                                  DatabasePath().toStdString() + "; it names itself Acrefield of the user " +
                                  Name(kUserB) + " on barn-pc. Close that program, then try again."
                            : "not offered: Cannot open 'Hill': a program this user cannot see holds the lock on " +
                                  DatabasePath().toStdString() +
                                  ": a program of another user, or one on another computer. Ask whoever works on "
                                  "the farm to close it, then try again.");
  }
}

// Older versions replaced their lock file under "<lock file>-next" and left scratch
// files beside it: another user's, held or not, neither keeps the farm nor is touched.
TEST_F(FarmLockUsersTest, WhatOlderVersionsLeftBesideTheLockFileNeitherKeepsTheFarmNorIsTouched) {
  const QStringList left = {LockPath() + QStringLiteral("-next"), folder_ + QStringLiteral(".part-0123456789abcdef")};
  for (const QString& path : left) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUserB.uid, kFarmGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0660), 0);
  }
  const HeldBy next(kUserB, [&] { return OpenAsAnOlderProgramAndLock(left[0]); });
  ASSERT_EQ(next.said(), 'y');
  const HeldBy part(kUserB, [&] { return OpenAsAnOlderProgramAndLock(left[1]); });
  ASSERT_EQ(part.said(), 'y');
  EXPECT_EQ(TakeAs(kUserA), kTaken);
  EXPECT_EQ(TakeAs(kUserB), kTaken);
  const auto held = HoldAs(kUserA);
  ASSERT_EQ(held->said(), 'y');
  // B, finding the farm in use, is told of A's program, not of its own files.
  const std::string said = InUseTextFor(kUserB);
  EXPECT_NE(said.find("of the user " + Name(kUserA) + " holds the lock on " + LockPath().toStdString()),
            std::string::npos)
      << said;
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral(".hill.lock-next"),
                                    QStringLiteral(".part-0123456789abcdef"), QStringLiteral("Hill.db")}));
}

// A lock file an older version left open to every user (0666), or to everyone for
// reading (0664), of A or of B, in the group folder or in one where only owners remove
// their files, held by C through an open for reading as C's program can: C's hold is
// passed by, the file left as it is, and the farm is held one at a time.
TEST_F(FarmLockUsersTest, AnOldLockFileHeldByAUserWhoMayOnlyReadTheFarmIsPassedBy) {
  for (const mode_t oldMode : {mode_t(0666), mode_t(0664)}) {
    for (const mode_t folderMode : {mode_t(02775), mode_t(01777)}) {
      for (const TestUser* maker : {&kUserA, &kUserB, &kUserC}) {
        SCOPED_TRACE(QStringLiteral("old file %1, folder %2, made by %3")
                         .arg(oldMode, 0, 8)
                         .arg(folderMode, 0, 8)
                         .arg(maker->uid)
                         .toStdString());
        ASSERT_NO_FATAL_FAILURE(MakeFolder(folderMode, folderMode == 01777 ? 0 : kUserA.uid));
        const QByteArray path = QFile::encodeName(LockPath());
        QFile old(LockPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        ASSERT_EQ(::chown(path.constData(), maker->uid, maker == &kUserC ? kUserC.group : kFarmGroup), 0);
        ASSERT_EQ(::chmod(path.constData(), oldMode), 0);
        const struct stat before = Stat(LockPath());
        const HeldBy intruder(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
        ASSERT_EQ(intruder.said(), 'y');

        const auto opened = HoldAs(kUserA);
        EXPECT_EQ(opened->said(), 'y');
        EXPECT_EQ(TakeAs(kUserB), kInUse);
        EXPECT_EQ(TakeAs(kUserC), kReadOnly);
        const struct stat now = Stat(LockPath());
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_EQ(now.st_mode, before.st_mode);
        EXPECT_EQ(now.st_uid, before.st_uid);
        EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
      }
    }
  }
}

// Programs of A, B, B2 and D that start together, on a lock file an earlier version left
// open to every user, held by C or not: one of them at a time holds the farm.
TEST_F(FarmLockUsersTest, ProgramsOfEveryoneWhoMayChangeTheFarmHoldItOneAtATime) {
  struct Shared {
    std::atomic<int> holding;
    std::atomic<int> most;
    std::atomic<int> taken;
  };
  void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared{};
  constexpr int kRounds = 12;
  constexpr int kTakes = 15;
  const TestUser* programs[] = {&kUserA, &kUserB, &kUserB2, &kUserD, &kUserA, &kUserB};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(MakeFolder(02775));
    ASSERT_TRUE(acltest::SetAccessList(DatabasePath(), acltest::ModeAnd(0664, {{acltest::kUserEntry, 6, kUserD.uid}}, 6)));
    const QByteArray path = QFile::encodeName(LockPath());
    QFile old(LockPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(::chown(path.constData(), kUserB.uid, kFarmGroup), 0);
    ASSERT_EQ(::chmod(path.constData(), 0666), 0);
    std::unique_ptr<HeldBy> intruder;
    if (round % 2 == 0) {
      intruder = std::make_unique<HeldBy>(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
      ASSERT_EQ(intruder->said(), 'y');
    }
    shared->holding = 0;
    shared->most = 0;
    shared->taken = 0;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> started;
    for (const TestUser* user : programs) {
      const pid_t program = ::fork();
      if (program == 0) {
        ::close(start[1]);
        BecomeUsersProgram(*user);
        char go;
        [[maybe_unused]] const ssize_t begun = ::read(start[0], &go, 1);
        for (int take = 0; take < kTakes; ++take) {
          FarmLock lock;
          if (TryLockFarm(folder_, QStringLiteral("Hill"), &lock) == FarmLockResult::Taken) {
            const int now = ++shared->holding;
            for (int most = shared->most; now > most && !shared->most.compare_exchange_weak(most, now);) {
            }
            ++shared->taken;
            // Held while the others try.
            for (int turn = 0; turn < 20; ++turn) ::sched_yield();
            --shared->holding;
          }
          ::sched_yield();
        }
        ::_exit(0);
      }
      started.push_back(program);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t program : started) {
      int status = 0;
      EXPECT_EQ(::waitpid(program, &status, 0), program);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(shared->most.load(), 1);
    EXPECT_GT(shared->taken.load(), 0);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
  }
  ::munmap(memory, sizeof(Shared));
}

// A take killed at each of its calls (making the older programs' lock file, giving it
// the farm's group and mode, writing who holds it), in the group folder and in one where
// only owners remove their files: the next start and take go as always, nothing is left
// beside the lock file, and the lock is for the farm's users only.
TEST_F(FarmLockUsersTest, ATakeKilledAtAnyCallLeavesTheFarmToItsUsers) {
  if (!InCopyCountingCalls()) return;
  const struct {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
  } cases[] = {
      {"in the group folder", 02775, kUserA.uid},
      {"in a sticky folder", 01777, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForEachKillPoint(
        {.setUp =
             [&] {
               folders_ = 0;
               ASSERT_NO_FATAL_FAILURE(MakeFolder(c.folderMode, c.folderOwner));
             },
         .writer =
             [&] {
               BecomeUser(kUserA);
               ::umask(077);
               FarmLock lock;
               (void)TryLockFarm(folder_, QStringLiteral("Hill"), &lock);
             },
         // A take leaves nothing for a start to finish.
         .start = [] { return QStringList(); },
         .folder = top_.path() + QStringLiteral("/Databases1/"),
         .check =
             [&](const KillRun&) {
               EXPECT_EQ(TakeAs(kUserA), kTaken);
               EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
               const struct stat now = Stat(LockPath());
               EXPECT_EQ(now.st_mode & 07777, 0660u);
               EXPECT_EQ(now.st_uid, kUserA.uid);
               EXPECT_EQ(now.st_gid, kFarmGroup);
               EXPECT_EQ(TakeAs(kUserB), kTaken);
               EXPECT_EQ(TakeAs(kUserC), kReadOnly);
               const HeldBy reader(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
               EXPECT_EQ(reader.said(), 'o');
             }});
  }
}

// A holder that wrote nothing (a program that writes none, or has not yet written them)
// is named by the kernel.
TEST_F(FarmLockUsersTest, TheKernelNamesAHolderThatWroteNothing) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const auto held = HoldAs(kUserB, [this](FarmLock&) {
    [[maybe_unused]] const int emptied = ::truncate(QFile::encodeName(LockPath()).constData(), 0);
  });
  ASSERT_EQ(held->said(), 'y');
  EXPECT_EQ(TakeAs(kUserA), kInUse);
  EXPECT_EQ(InUseTextFor(kUserA), "not offered: Cannot open 'Hill': the program " + ProcessName() + " (process " +
                                       std::to_string(held->process()) + ") of the user " + Name(kUserB) +
                                       " holds the lock on " + LockPath().toStdString() +
                                       ". Close that program, then try again.");
}
