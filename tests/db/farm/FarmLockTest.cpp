// The farm lock: one holder at a time across descriptors and processes, one lock file
// for every spelling of a name, released with its holder, who is named to the others.
#include "db/farm/FarmLock.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "support/KillEveryCall.h"
#include "support/OtherUser.h"
#include "support/RefusedModes.h"
#include "support/ScratchLeftovers.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FarmLockTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = TestHome() + QStringLiteral("/Databases/");
    QDir().mkpath(folder_);
  }
  FarmLockResult Probe(const QString& farm) {
    int lock = -1;
    const FarmLockResult result = TryLockFarm(folder_, farm, &lock);
    ReleaseFarmLock(&lock);
    return result;
  }
  QString folder_;
};

QByteArray WholeFileOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat Stat(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info;
}

}  // namespace

TEST_F(FarmLockTest, EveryUserWhoMayChangeTheFarmCanTakeTheLockWhoeverMadeItsFile) {
  // A folder every user of the computer may write, and farms the other user may change
  // through their group.
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
  const QString folder = shared.path() + u'/';
  const bool root = CanBeOtherUser();
  // Takes and lets go of the farm's lock as the other user: 0 when it was taken.
  const auto otherUserTakes = [&](const QString& farm) {
    return AsUser({kOtherUser, kOtherUser, {kOtherUser}}, [&] {
      int lock = -1;
      const FarmLockResult result = TryLockFarm(folder, farm, &lock);
      ReleaseFarmLock(&lock);
      return result == FarmLockResult::Taken ? 0 : 1;
    });
  };
  const auto makeFarm = [&](const QString& farm) {
    QFile database(folder + farm + QStringLiteral(".db"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();
    const QByteArray name = QFile::encodeName(database.fileName());
    if (root) {
      ASSERT_EQ(::chown(name.constData(), ::geteuid(), kOtherUser), 0);
    }
    ASSERT_EQ(::chmod(name.constData(), 0664), 0);
  };

  // The mode comes from the farm's database, not from the umask of whoever opens the farm
  // first: read and write for those who may change the farm, nothing for the others.
  for (const mode_t mask : {mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    const QString farm = QStringLiteral("Farm%1").arg(mask, 0, 8);
    makeFarm(farm);
    const mode_t before = ::umask(mask);
    int lock = -1;
    EXPECT_EQ(TryLockFarm(folder, farm, &lock), FarmLockResult::Taken);
    ReleaseFarmLock(&lock);
    ::umask(before);
    const struct stat made = Stat(FarmLockPath(folder, farm));
    EXPECT_EQ(made.st_mode & 07777, 0660u);
    EXPECT_EQ(made.st_uid, ::geteuid());
    if (root) {
      EXPECT_EQ(made.st_gid, kOtherUser);
      EXPECT_EQ(otherUserTakes(farm), 0);
    }
  }

  // A lock file of this user that its umask narrowed is opened up to them at its next lock.
  const QString narrowed = FarmLockPath(folder, QStringLiteral("Farm22"));
  ASSERT_EQ(::chmod(QFile::encodeName(narrowed).constData(), 0600), 0);
  int lock = -1;
  ASSERT_EQ(TryLockFarm(folder, QStringLiteral("Farm22"), &lock), FarmLockResult::Taken);
  ReleaseFarmLock(&lock);
  EXPECT_EQ(Stat(narrowed).st_mode & 07777, 0660u);
  if (!root) return;

  // One another user made that way, which only its owner could open up, is replaced by
  // one the farm's users can write while nothing holds it; while its owner holds it, it
  // excludes.
  const ino_t before = Stat(narrowed).st_ino;
  ASSERT_EQ(::chmod(QFile::encodeName(narrowed).constData(), 0600), 0);
  ASSERT_EQ(::chown(QFile::encodeName(narrowed).constData(), ::geteuid(), kOtherUser), 0);
  EXPECT_EQ(otherUserTakes(QStringLiteral("Farm22")), 0);
  EXPECT_NE(Stat(narrowed).st_ino, before);
  EXPECT_EQ(Stat(narrowed).st_mode & 07777, 0660u);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(pipeEnds[0]);
    BecomeUser({kOtherUser, kOtherUser, {kOtherUser}});
    int held = -1;
    const char taken = TryLockFarm(folder, QStringLiteral("Farm22"), &held) == FarmLockResult::Taken ? 'y' : 'n';
    [[maybe_unused]] const ssize_t told = ::write(pipeEnds[1], &taken, 1);
    // Holds the lock until the test ends it.
    for (;;) ::pause();
  }
  ::close(pipeEnds[1]);
  char taken = 0;
  EXPECT_EQ(::read(pipeEnds[0], &taken, 1), 1);
  ::close(pipeEnds[0]);
  EXPECT_EQ(taken, 'y');
  int other = -1;
  EXPECT_EQ(TryLockFarm(folder, QStringLiteral("Farm22"), &other), FarmLockResult::InUse);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

TEST_F(FarmLockTest, ALockThatCannotBeTakenForAnotherReasonSaysWhy) {
  // Something other than a lock file under its name: the reason goes to the user.
  ASSERT_TRUE(QDir().mkpath(FarmLockPath(folder_, QStringLiteral("Hill"))));
  int lock = 7;
  int error = 0;
  EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("Hill"), &lock, &error), FarmLockResult::Failed);
  EXPECT_EQ(lock, -1);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(FarmLockFailedText(QStringLiteral("Hill"), error),
            QStringLiteral("The Acrefield 'Hill' cannot be opened: its lock file cannot be used (Is a directory)."));

  // A folder, a link (to a file elsewhere, which is neither followed nor changed) and a
  // pipe (which holds nothing up): each is named, with who may remove it.
  const QString elsewhere = TestHome() + QStringLiteral("/elsewhere");
  QFile target(elsewhere);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write("a file of the user's");
  target.close();
  const QString path = FarmLockPath(folder_, QStringLiteral("Dale"));
  const struct {
    const char* name;
    std::function<bool()> make;
    QString kind;
  } entries[] = {
      {"folder", [&] { return QDir().mkpath(path); },
       QStringLiteral("is not a plain file but a pipe, a device, a socket or a folder, which the program never opens")},
      {"link", [&] { return QFile::link(elsewhere, path); },
       QStringLiteral("is a symbolic link, which the program never follows")},
      {"pipe", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; },
       QStringLiteral("is not a plain file but a pipe, a device, a socket or a folder, which the program never opens")},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_TRUE(entry.make());
    QString refusal;
    EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("Dale"), &lock, &error, &refusal), FarmLockResult::Failed);
    EXPECT_EQ(lock, -1);
    EXPECT_EQ(FarmLockFailedText(QStringLiteral("Dale"), error, refusal),
              QStringLiteral("The Acrefield 'Dale' cannot be opened: its file %1 %2; this user may remove it")
                  .arg(path, entry.kind));
    EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Dale")).known());
    EXPECT_EQ(WholeFileOf(elsewhere), QByteArray("a file of the user's"));
    ASSERT_TRUE(QDir(path).exists() ? QDir().rmdir(path) : QFile::remove(path));
  }
}

TEST_F(FarmLockTest, OneHolderAtATimeAndNamesThatDifferInCaseShareTheLock) {
  EXPECT_EQ(FarmLockPath(folder_, QStringLiteral("Müller Farm")), folder_ + QStringLiteral(".müller farm.lock"));
  int held = -1;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Müller Farm"), &held), FarmLockResult::Taken);
  EXPECT_GE(held, 0);
  EXPECT_TRUE(QFileInfo(FarmLockPath(folder_, QStringLiteral("MÜLLER FARM"))).isHidden());
  EXPECT_EQ(Probe(QStringLiteral("MÜLLER FARM")), FarmLockResult::InUse);
  EXPECT_EQ(Probe(QStringLiteral("Other")), FarmLockResult::Taken);
  ReleaseFarmLock(&held);
  EXPECT_EQ(held, -1);
  ReleaseFarmLock(&held);  // a second release does nothing
  EXPECT_EQ(Probe(QStringLiteral("müller farm")), FarmLockResult::Taken);
}

TEST_F(FarmLockTest, ALockHeldByAnotherProcessIsInUseUntilThatProcessEnds) {
  // The lock file as the program makes it, before flock opens it (one flock made could be
  // replaced between its open and its lock).
  EXPECT_EQ(Probe(QStringLiteral("Home")), FarmLockResult::Taken);
  QProcess holder;
  holder.start(QStringLiteral("flock"), {QStringLiteral("--close"), FarmLockPath(folder_, QStringLiteral("Home")), QStringLiteral("cat")});
  ASSERT_TRUE(holder.waitForStarted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Probe(QStringLiteral("Home")) == FarmLockResult::InUse; }, 20000));
  // Killed, not ended: the kernel releases the lock all the same. flock(1) forks the
  // command, and a child not yet past closing its copy of the descriptor still holds
  // the lock for a moment after the holder is gone.
  holder.kill();
  holder.waitForFinished();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Probe(QStringLiteral("Home")) == FarmLockResult::Taken; }, 10000));
}

TEST_F(FarmLockTest, ANameThatCannotBeALockFileFails) {
  int lock = 7;
  EXPECT_EQ(TryLockFarm(folder_, QString(), &lock), FarmLockResult::Failed);
  EXPECT_EQ(lock, -1);
  EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("a/b"), &lock), FarmLockResult::Failed);
  EXPECT_EQ(TryLockFarm(folder_ + QStringLiteral("missing/"), QStringLiteral("Home"), &lock), FarmLockResult::Failed);
}

TEST_F(FarmLockTest, WhoeverFindsTheFarmInUseIsToldWhoHoldsIt) {
  int held = -1;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Home"), &held), FarmLockResult::Taken);
  const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("HOME"));
  EXPECT_EQ(holder.program, QCoreApplication::applicationName());
  EXPECT_FALSE(holder.user.isEmpty());
  EXPECT_EQ(holder.host, QSysInfo::machineHostName());
  const QString text = FarmInUseText(QStringLiteral("Home"), holder);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot open 'Home': ") + holder.user)) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("reminder"))) << text.toStdString();
  ReleaseFarmLock(&held);

  // A lock file that names nobody (a holder that wrote nothing, and nothing the kernel
  // lists): another program, never this user's reminder.
  QFile file(FarmLockPath(folder_, QStringLiteral("Home")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.close();
  EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Home")).known());
  EXPECT_EQ(FarmInUseText(QStringLiteral("Home"), {}),
            QStringLiteral("Cannot open 'Home': another program has it open. Close that program, then try again."));
}

TEST_F(FarmLockTest, WhatALockFileSaysIsOnlyShownAsPlainShortWords) {
  // Anyone who can write the folder can write the file.
  QFile file(FarmLockPath(folder_, QStringLiteral("Home")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QStringLiteral("program=<img src=x>Acre\u202Eevil\r\nuser=%1\x01\nhost=%s%d\nuser=second\n")
                 .arg(QString(500, u'a'))
                 .toUtf8());
  file.write(QByteArray(4096, 'x'));
  file.close();
  const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("Home"));
  EXPECT_EQ(holder.program, QStringLiteral("img src=xAcreevil"));
  EXPECT_EQ(holder.user, QStringLiteral("second"));
  EXPECT_EQ(holder.host, QStringLiteral("%s%d"));
  EXPECT_EQ(FarmInUseText(QStringLiteral("Home"), {QStringLiteral("P"), QStringLiteral("%s"), QStringLiteral("%s")}),
            QStringLiteral("Cannot open 'Home': %s (%s) has it open in P"));

  // Something other than a file under the lock file's name neither blocks nor is read.
  ASSERT_TRUE(QFile::remove(FarmLockPath(folder_, QStringLiteral("Home"))));
  ASSERT_EQ(::mkfifo(FarmLockPath(folder_, QStringLiteral("Home")).toLocal8Bit().constData(), 0600), 0);
  EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Home")).known());
}

// On a share that shows every file alike (each writable by all, as a file system without
// modes shows them; each of one mode, or each another user's, as a mount for one owner
// does), where no mode can be given, the lock file is as open as the database is shown:
// it is made, taken and excludes, and nothing is left beside it.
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
      int held = -1;
      int error = 0;
      QString refusal;
      ASSERT_EQ(TryLockFarm(folder, QStringLiteral("Hill"), &held, &error, &refusal), FarmLockResult::Taken)
          << error << " " << refusal.toStdString();
      int other = -1;
      EXPECT_EQ(TryLockFarm(folder, QStringLiteral("Hill"), &other), FarmLockResult::InUse);
      ReleaseFarmLock(&held);
    }
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
  }
  ::umask(umask);
}

namespace {

// The users of a shared group folder (setgid, 2775, the farm's group that of kOtherUser),
// as an office keeps one: A, the farm's owner; B, another member of the farm's group; C, a
// local user in no group of the folder, who may read the farm but not change it.
const TestUser kUserA{64000, 64000, {kOtherUser}};
const TestUser kUserB{kOtherUser, kOtherUser, {}};
const TestUser kUserC{64001, 64001, {}};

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
      BecomeUser(user);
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
    ASSERT_EQ(::chown(folder.constData(), owner, kOtherUser), 0);
    ASSERT_EQ(::chmod(folder.constData(), mode), 0);
    QFile database(folder_ + QStringLiteral("Hill.db"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write("the farm");
    database.close();
    const QByteArray name = QFile::encodeName(database.fileName());
    ASSERT_EQ(::chown(name.constData(), kUserA.uid, kOtherUser), 0);
    ASSERT_EQ(::chmod(name.constData(), 0664), 0);
  }

  QString LockPath() const { return FarmLockPath(folder_, QStringLiteral("Hill")); }

  // What TryLockFarm gives `user` for Hill (taken and let go again), as a number.
  int TakeAs(const TestUser& user) const {
    return AsUser(user, [&] {
      ::umask(002);
      int lock = -1;
      const FarmLockResult result = TryLockFarm(folder_, QStringLiteral("Hill"), &lock);
      ReleaseFarmLock(&lock);
      return int(result);
    });
  }
  // A process of `user` that holds Hill's lock as the program takes it; `then` runs on
  // the held lock's descriptor.
  std::unique_ptr<HeldBy> HoldAs(const TestUser& user, const std::function<void(int)>& then = {}) const {
    return std::make_unique<HeldBy>(user, [this, then] {
      ::umask(002);
      int lock = -1;
      if (TryLockFarm(folder_, QStringLiteral("Hill"), &lock) != FarmLockResult::Taken) return 'n';
      if (then) then(lock);
      return 'y';
    });
  }
  // What `user` is told of who holds Hill.
  std::string InUseTextFor(const TestUser& user) const {
    return AsUserAnswering(user, [&] {
      return FarmInUseText(QStringLiteral("Hill"), ReadFarmLockHolder(folder_, QStringLiteral("Hill"))).toStdString();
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

// Opens the file at `path` for reading only and takes an exclusive flock on it, as any
// program of a user who may read it can: 'y' when it holds it, 'o' when it could not
// open it, 'l' when it could not lock it.
char OpenForReadingAndLock(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 'o';
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'l';
}

}  // namespace

TEST_F(FarmLockUsersTest, AUserInNoGroupOfTheFolderCannotTakeTheLock) {
  // A opens the farm: the lock file is made, as open as the farm's database lets its
  // users write it, and no more.
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const struct stat made = Stat(LockPath());
  EXPECT_EQ(made.st_mode & 07777, 0660u);
  EXPECT_EQ(made.st_uid, kUserA.uid);
  EXPECT_EQ(made.st_gid, kOtherUser);

  // C, who may read the farm, can neither open the lock file to hold it nor take the
  // lock through the program.
  const HeldBy reader(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
  EXPECT_EQ(reader.said(), 'o');
  const HeldBy program(kUserC, [&] {
    int lock = -1;
    return TryLockFarm(folder_, QStringLiteral("Hill"), &lock) == FarmLockResult::Taken ? 'y' : 'n';
  });
  EXPECT_EQ(program.said(), 'n');
  EXPECT_EQ(TakeAs(kUserA), kTaken);
  EXPECT_EQ(TakeAs(kUserB), kTaken);

  // The lock still excludes among those who may change the farm.
  const auto held = HoldAs(kUserB);
  ASSERT_EQ(held->said(), 'y');
  EXPECT_EQ(TakeAs(kUserA), kInUse);
}

TEST_F(FarmLockUsersTest, AnOldLockFileOpenToEveryUserIsNoWayIn) {
  // Made open to every user by an earlier version (0666), or only for reading (0664: no
  // more open than the farm, whose lock a reader could hold all the same), for A or for
  // B, and held by C through an open for reading, as C's program can.
  for (const mode_t oldMode : {mode_t(0666), mode_t(0664)}) {
    for (const mode_t folderMode : {mode_t(02775), mode_t(01777)}) {
      for (const TestUser* maker : {&kUserA, &kUserB}) {
        // In a folder where only owners remove their files, only A's own can be replaced.
        if (folderMode == 01777 && maker != &kUserA) continue;
        SCOPED_TRACE(QStringLiteral("old file %1, folder %2, made by %3")
                         .arg(oldMode, 0, 8)
                         .arg(folderMode, 0, 8)
                         .arg(maker->uid)
                         .toStdString());
        ASSERT_NO_FATAL_FAILURE(MakeFolder(folderMode));
        const QByteArray path = QFile::encodeName(LockPath());
        QFile old(LockPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        ASSERT_EQ(::chown(path.constData(), maker->uid, kOtherUser), 0);
        ASSERT_EQ(::chmod(path.constData(), oldMode), 0);
        const ino_t oldFile = Stat(LockPath()).st_ino;
        const HeldBy intruder(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
        ASSERT_EQ(intruder.said(), 'y');

        // A opens the farm all the same, on a new lock file C cannot open.
        const auto opened = HoldAs(kUserA);
        EXPECT_EQ(opened->said(), 'y');
        const struct stat now = Stat(LockPath());
        EXPECT_NE(now.st_ino, oldFile);
        EXPECT_EQ(now.st_mode & 07777, 0660u);
        EXPECT_EQ(now.st_uid, kUserA.uid);
        EXPECT_EQ(now.st_nlink, 1u);
        // Nothing else is left beside it.
        EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
        const HeldBy again(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
        EXPECT_EQ(again.said(), 'o');

        // The new lock excludes B while A holds it, and names A.
        EXPECT_EQ(TakeAs(kUserB), kInUse);
        const std::string said = InUseTextFor(kUserB);
        EXPECT_NE(said.find(UserAccountName(kUserA.uid).toStdString()), std::string::npos) << said;
        EXPECT_EQ(said.find("reminder"), std::string::npos) << said;
      }
    }
  }
}

TEST_F(FarmLockUsersTest, TheKernelNamesAHolderThatWroteNothing) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  // B's program holds the farm, its words gone from the lock file (a program that writes
  // none, or one that has not yet written them).
  const auto held = HoldAs(kUserB, [](int lock) { [[maybe_unused]] const int emptied = ::ftruncate(lock, 0); });
  ASSERT_EQ(held->said(), 'y');
  EXPECT_EQ(TakeAs(kUserA), kInUse);
  const std::string said = InUseTextFor(kUserA);
  const std::string user = UserAccountName(kUserB.uid).toStdString();
  EXPECT_NE(said.find("of the user " + user), std::string::npos) << said;
  EXPECT_NE(said.find("(process " + std::to_string(held->process()) + ")"), std::string::npos) << said;
  EXPECT_NE(said.find("Close that program"), std::string::npos) << said;
  EXPECT_EQ(said.find("reminder"), std::string::npos) << said;
}

TEST_F(FarmLockUsersTest, AHolderWrittenIntoTheLockFileIsNotBelievedWhereTheKernelNamesAnother) {
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const QString here = QSysInfo::machineHostName();
  const std::string b = UserAccountName(kUserB.uid).toStdString();
  const std::string a = UserAccountName(kUserA.uid).toStdString();
  // B holds the farm and writes that A does, in the main program: with B's own process's
  // number, and with another's.
  for (const bool ownProcess : {true, false}) {
    SCOPED_TRACE(ownProcess ? "B's own process" : "another process");
    const auto held = HoldAs(kUserB, [&](int lock) {
      const QByteArray words = QStringLiteral("program=Acrefield Manager\nuser=%1\nhost=%2\npid=%3\n")
                                   .arg(QString::fromStdString(a), here)
                                   .arg(ownProcess ? qint64(::getpid()) : qint64(1))
                                   .toUtf8();
      [[maybe_unused]] const int emptied = ::ftruncate(lock, 0);
      [[maybe_unused]] const ssize_t written = ::pwrite(lock, words.constData(), size_t(words.size()), 0);
    });
    ASSERT_EQ(held->said(), 'y');
    const std::string said = InUseTextFor(kUserA);
    EXPECT_NE(said.find("of the user " + b), std::string::npos) << said;
    EXPECT_NE(said.find("(process " + std::to_string(held->process()) + ")"), std::string::npos) << said;
    EXPECT_EQ(said.find("user " + a), std::string::npos) << said;
    EXPECT_EQ(said.find(a + " ("), std::string::npos) << said;
    EXPECT_EQ(said.find("Acrefield Manager"), std::string::npos) << said;
  }
  // What B's program wrote of itself is believed.
  const auto held = HoldAs(kUserB);
  ASSERT_EQ(held->said(), 'y');
  const std::string said = InUseTextFor(kUserA);
  EXPECT_EQ(said, "Cannot open 'Hill': " + b + " (" + here.toStdString() + ") has it open in " +
                      QCoreApplication::applicationName().toStdString())
      << said;
}

// "Switch To" starts this user's reminders program: it is offered only where the holder
// may be that program (its words, or a process of this user's that bears its name, as it
// is before it has written them), never for another user's program or another of this
// user's; the text then names the holder. Who holds it not known: offered.
TEST_F(FarmLockUsersTest, SwitchToIsOfferedOnlyWhereTheHolderMayBeThisUsersRemindersProgram) {
  const QString reminders = QStringLiteral("AFReminders");
  const QString executable = QStringLiteral("/opt/acrefield/") + reminders;
  ASSERT_EQ(TakeAs(kUserA), kTaken);
  const struct {
    const char* holder;
    const TestUser* user;
    const char* words;    // the program its words name; none: it wrote none
    const char* process;  // its name, as the kernel lists it
    bool offered;
  } cases[] = {
      {"A's reminders program", &kUserA, "AFReminders", "AFReminders", true},
      {"A's reminders program before it wrote its words", &kUserA, nullptr, "AFReminders", true},
      {"A's main program", &kUserA, "Acrefield Manager", "Acrefield", false},
      {"another program of A's", &kUserA, nullptr, "flock", false},
      {"B's reminders program", &kUserB, "AFReminders", "AFReminders", false},
      {"B's reminders program before it wrote its words", &kUserB, nullptr, "AFReminders", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    const auto held = std::make_unique<HeldBy>(*c.user, [&] {
      ::prctl(PR_SET_NAME, c.process);
      if (c.words) QCoreApplication::setApplicationName(QString::fromLatin1(c.words));
      int lock = -1;
      if (TryLockFarm(folder_, QStringLiteral("Hill"), &lock) != FarmLockResult::Taken) return 'n';
      if (!c.words && ::ftruncate(lock, 0) != 0) return 'n';
      return 'y';
    });
    ASSERT_EQ(held->said(), 'y');
    const std::string said = AsUserAnswering(kUserA, [&] {
      const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("Hill"));
      return std::string(SwitchingCanFree(holder, reminders, executable) ? "offered: " : "not offered: ") +
             FarmInUseText(QStringLiteral("Hill"), holder).toStdString();
    });
    EXPECT_EQ(said.rfind(c.offered ? "offered: " : "not offered: ", 0), 0u) << said;
    // The holder is named: its user and its program.
    EXPECT_NE(said.find(UserAccountName(c.user->uid).toStdString()), std::string::npos) << said;
    EXPECT_NE(said.find(c.words ? c.words : c.process), std::string::npos) << said;
  }
  EXPECT_TRUE(SwitchingCanFree({}, reminders, executable));
}

TEST_F(FarmLockUsersTest, ALockFileThisUserCannotReplaceIsRefusedAndNamedWithItsOwner) {
  // In a folder of the administrator's where only owners remove their files, C's own
  // file under the lock file's name, open to every user and held by C: A is told whose it
  // is and who may remove it.
  ASSERT_NO_FATAL_FAILURE(MakeFolder(01777, 0));
  const HeldBy planted(kUserC, [&] {
    const int fd = ::open(QFile::encodeName(LockPath()).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::fchmod(fd, 0666) != 0) return 'n';
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
  });
  ASSERT_EQ(planted.said(), 'y');
  const std::string said = AsUserAnswering(kUserA, [&] {
    int lock = -1;
    int error = 0;
    QString refusal;
    if (TryLockFarm(folder_, QStringLiteral("Hill"), &lock, &error, &refusal) != FarmLockResult::Failed) return std::string("taken");
    return FarmLockFailedText(QStringLiteral("Hill"), error, refusal).toStdString();
  });
  const std::string c = UserAccountName(kUserC.uid).toStdString();
  EXPECT_EQ(said, "The Acrefield 'Hill' cannot be opened: its file " + LockPath().toStdString() + " belongs to " + c +
                      ", who may not change the farm, and is not used; only " + c + " or an administrator may remove it");
  // Nothing was made beside it.
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
}

// Programs of A and B that start together on a lock file an earlier version left open to
// every user, held by C or not: one of them at a time holds the farm, and each replacement
// leaves nothing but the lock file behind.
TEST_F(FarmLockUsersTest, ProgramsThatReplaceTheLockFileTogetherHoldTheFarmOneAtATime) {
  struct Shared {
    std::atomic<int> holding;
    std::atomic<int> most;
    std::atomic<int> taken;
  };
  void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared{};
  constexpr int kRounds = 12;
  constexpr int kPrograms = 6;
  constexpr int kTakes = 15;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(MakeFolder(02775));
    const QByteArray path = QFile::encodeName(LockPath());
    QFile old(LockPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_EQ(::chown(path.constData(), kUserB.uid, kOtherUser), 0);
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
    std::vector<pid_t> programs;
    for (int i = 0; i < kPrograms; ++i) {
      const pid_t program = ::fork();
      if (program == 0) {
        ::close(start[1]);
        BecomeUser(i % 2 ? kUserA : kUserB);
        char go;
        [[maybe_unused]] const ssize_t started = ::read(start[0], &go, 1);
        for (int take = 0; take < kTakes; ++take) {
          int lock = -1;
          if (TryLockFarm(folder_, QStringLiteral("Hill"), &lock) == FarmLockResult::Taken) {
            const int now = ++shared->holding;
            for (int most = shared->most; now > most && !shared->most.compare_exchange_weak(most, now);) {
            }
            ++shared->taken;
            // Held while the others try.
            for (int turn = 0; turn < 20; ++turn) ::sched_yield();
            --shared->holding;
            ReleaseFarmLock(&lock);
          }
          ::sched_yield();
        }
        ::_exit(0);
      }
      programs.push_back(program);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t program : programs) {
      int status = 0;
      EXPECT_EQ(::waitpid(program, &status, 0), program);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(shared->most.load(), 1);
    EXPECT_GT(shared->taken.load(), 0);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
    EXPECT_EQ(Stat(LockPath()).st_mode & 07777, 0660u);
  }
  ::munmap(memory, sizeof(Shared));
}

// An open that replaces an old lock file open to every user, killed at each of its calls:
// A's open of B's old file in the group folder (free, or held by C), and B's of A's old
// file in a folder where only owners remove their files (which B may not replace). A's
// next start and open take the lock as always, while C holds whatever it can open of
// what the kill left; nothing of the replacement is left beside the lock file, and the
// lock is for the farm's users only: B can take it, C can neither open its file nor
// take it.
TEST_F(FarmLockUsersTest, AReplacementOfTheLockFileKilledAtAnyCallLeavesTheLockToTheFarmsUsers) {
  if (!InCopyCountingCalls()) return;
  const struct {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    const TestUser* oldOwner;
    const TestUser* opener;
    bool held;
  } cases[] = {
      {"A replaces B's file", 02775, kUserA.uid, &kUserB, &kUserA, false},
      {"A replaces B's file, held by C", 02775, kUserA.uid, &kUserB, &kUserA, true},
      {"B in a sticky folder, on A's file", 01777, 0, &kUserA, &kUserB, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<HeldBy> intruder;
    ForEachKillPoint(
        {.setUp =
             [&] {
               intruder.reset();
               folders_ = 0;
               ASSERT_NO_FATAL_FAILURE(MakeFolder(c.folderMode, c.folderOwner));
               QFile old(LockPath());
               ASSERT_TRUE(old.open(QIODevice::WriteOnly));
               old.close();
               const QByteArray path = QFile::encodeName(LockPath());
               ASSERT_EQ(::chown(path.constData(), c.oldOwner->uid, kOtherUser), 0);
               ASSERT_EQ(::chmod(path.constData(), 0666), 0);
               if (!c.held) return;
               intruder = std::make_unique<HeldBy>(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
               ASSERT_EQ(intruder->said(), 'y');
             },
         .writer =
             [&] {
               BecomeUser(*c.opener);
               ::umask(002);
               int lock = -1;
               (void)TryLockFarm(folder_, QStringLiteral("Hill"), &lock);
             },
         // What the next start of each user does in the folder of farms: it removes that
         // user's scratch files that no write can still be using.
         .start =
             [&] {
               for (const QString& name : Entries()) {
                 if (IsWholeFileScratchName(name)) {
                   EXPECT_TRUE(MakeAbandoned(folder_ + name)) << name.toStdString();
                 }
               }
               for (const TestUser* user : {&kUserA, &kUserB})
                 EXPECT_EQ(AsUser(*user,
                                  [&] {
                                    RemoveAbandonedScratchFiles(folder_, IsWholeFileScratchName);
                                    return 0;
                                  }),
                           0);
               return QStringList();
             },
         .folder = top_.path() + QStringLiteral("/Databases1/"),
         .check =
             [&](const KillRun&) {
               // C holds whatever it can open of what the kill left, to keep the farm closed.
               const HeldBy onTheLockFile(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
               const HeldBy onTheClaim(kUserC,
                                       [&] { return OpenForReadingAndLock(LockPath() + QStringLiteral("-next")); });
               EXPECT_EQ(TakeAs(kUserA), kTaken);
               EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".hill.lock"), QStringLiteral("Hill.db")}));
               const struct stat now = Stat(LockPath());
               EXPECT_EQ(now.st_mode & 07777, 0660u);
               EXPECT_EQ(now.st_uid, kUserA.uid);
               const HeldBy reader(kUserC, [&] { return OpenForReadingAndLock(LockPath()); });
               EXPECT_EQ(reader.said(), 'o');
               EXPECT_NE(TakeAs(kUserC), kTaken);
               EXPECT_EQ(TakeAs(kUserB), kTaken);
             }});
  }
}
