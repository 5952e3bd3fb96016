// One running copy per user: a later copy reaches the first through the local socket.
#include "ui/desktop/SingleInstance.h"

#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <iostream>
#include <linux/sockios.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

TEST(SingleInstanceTest, ALaterCopyAsksTheFirstToShowItselfAndHandsOver) {
  SingleInstance first(QStringLiteral("TestProgram"));
  EXPECT_FALSE(first.handOverToRunningCopy());
  ASSERT_TRUE(first.listening());
  // It listens in the folder in the home and in the runtime folder.
  EXPECT_EQ(SingleInstance::SocketFolders(), (QStringList{TestHome() + QStringLiteral("/.local/state/TWK"),
                                                          qEnvironmentVariable("XDG_RUNTIME_DIR")}));
  for (const QString& path : SingleInstance::SocketPaths(QStringLiteral("TestProgram")))
    EXPECT_TRUE(QFileInfo(path).exists()) << path.toStdString();
  QSignalSpy shown(&first, &SingleInstance::showRequested);

  SingleInstance second(QStringLiteral("TestProgram"));
  EXPECT_TRUE(second.handOverToRunningCopy());
  EXPECT_FALSE(second.listening());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000));

  // Another program's name is another socket.
  SingleInstance other(QStringLiteral("OtherProgram"));
  EXPECT_FALSE(other.handOverToRunningCopy());
}

TEST(SingleInstanceTest, ASocketLeftByACopyThatDiedIsTakenOver) {
  for (const QString& path : SingleInstance::SocketPaths(QStringLiteral("TestProgram"))) {
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  SingleInstance copy(QStringLiteral("TestProgram"));
  EXPECT_FALSE(copy.handOverToRunningCopy());
  EXPECT_TRUE(copy.listening());
}

namespace {

// Whether the other end has read all that was written on `socket`: what a Unix-domain
// socket sent counts against the sender until the receiver has read it.
bool AllRead(int socket) {
  int unread = 0;
  return ::ioctl(socket, SIOCOUTQ, &unread) == 0 && unread == 0;
}

// Whether the other end has closed the connection.
bool Dropped(int socket) {
  char byte = 0;
  const ssize_t got = ::recv(socket, &byte, 1, MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Writes `parts` one after the other on one connection to the running copy's socket, each
// once the copy has read the one before, so that each arrives on its own; then hangs up
// and returns once the copy has dropped the connection: by then it has handled all it got.
void SendInParts(const QString& path, const std::vector<QByteArray>& parts) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, name.constData(), name.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  ASSERT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const QByteArray& part : parts) {
    // A part after a dropped line may find the connection closed: that is not checked here.
    ::send(socket, part.constData(), part.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllRead(socket); }, 20000)) << "the copy did not read " << part.data();
  }
  ::shutdown(socket, SHUT_WR);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Dropped(socket); }, 20000)) << "the copy kept the connection";
  ::close(socket);
}

}  // namespace

TEST(SingleInstanceTest, OnlyWholeShowRequestsCountAndOtherTextIsDropped) {
  SingleInstance first(QStringLiteral("TestProgram"));
  ASSERT_FALSE(first.handOverToRunningCopy());
  QSignalSpy shown(&first, &SingleInstance::showRequested);
  const QString path = SingleInstance::SocketPaths(QStringLiteral("TestProgram")).value(0);
  struct Case {
    const char* what;
    std::vector<QByteArray> parts;
    int requests;
  };
  const Case cases[] = {
      {"a request split across writes", {"sh", "ow\n"}, 1},
      {"other lines around requests", {"hello\nshow\n", "show\nshowing\n"}, 2},
      {"a request without its line end", {"show"}, 0},
      {"a long line, then a request on the dropped connection", {QByteArray(100, 'x'), "show\n"}, 0},
  };
  for (const Case& c : cases) {
    shown.clear();
    SendInParts(path, c.parts);
    EXPECT_EQ(shown.count(), c.requests) << c.what;
  }
  // The running copy still answers a later copy.
  SingleInstance later(QStringLiteral("TestProgram"));
  EXPECT_TRUE(later.handOverToRunningCopy());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000));
}

namespace {

QString MakeFolder(const QString& path, QFile::Permissions permissions) {
  QDir().mkpath(path);
  QFile::setPermissions(path, permissions);
  return path;
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::WriteOther | QFile::ExeOther;
constexpr QFile::Permissions kEverybody = kOwnerOnly | kOthers;

// Gives the folder `path` the group `group` and the mode `mode` (set-group-ID bit too).
void SetGroupAndMode(const QString& path, gid_t group, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  ASSERT_EQ(::chown(name.constData(), uid_t(-1), group), 0) << path.toStdString();
  ASSERT_EQ(::chmod(name.constData(), mode), 0) << path.toStdString();
}

// Whether the test's user is the only member of its primary group, as with a group of the
// user's own; the test that needs such a group is skipped otherwise.
bool PrimaryGroupIsPrivate() {
  const passwd* me = ::getpwuid(::getuid());
  const group* primary = ::getgrgid(::getgid());
  if (!me || !primary) return false;
  const QByteArray name = me->pw_name;
  for (char** member = primary->gr_mem; *member; ++member)
    if (name != *member) return false;
  bool shared = false;
  ::setpwent();
  while (const passwd* account = ::getpwent())
    shared = shared || (account->pw_gid == ::getgid() && account->pw_uid != ::getuid());
  ::endpwent();
  return !shared;
}

// A group that no account belongs to, as with the groups of set-group-ID programs.
std::optional<gid_t> GroupWithoutMembers() {
  std::vector<gid_t> primary;
  ::setpwent();
  while (const passwd* account = ::getpwent()) primary.push_back(account->pw_gid);
  ::endpwent();
  std::optional<gid_t> found;
  ::setgrent();
  while (const group* candidate = ::getgrent()) {
    if (!candidate->gr_mem[0] && std::find(primary.begin(), primary.end(), candidate->gr_gid) == primary.end()) {
      found = candidate->gr_gid;
      break;
    }
  }
  ::endgrent();
  return found;
}

// A case of where the sockets live: the folders of a home prepared as the case says.
struct FolderCase {
  const char* what;
  std::optional<QString> runtime;
  std::function<void()> prepare;
  QStringList folders;  // none: no copy can be sure it runs alone
  QString refused;      // the folder named when the one in the home is not to be had
  QString home = TestHome();
  mode_t umask = 022;  // new folders open to the group under 002
};

QString LocalFolder() { return TestHome() + QStringLiteral("/.local"); }
QString StateFolder() { return LocalFolder() + QStringLiteral("/state"); }
QString StateSocketFolder() { return StateFolder() + QStringLiteral("/TWK"); }

// Prepares the test's home for `c`, from a home and ~/.local of the user's alone, and
// checks where copies listen and that a later copy finds the first there.
void ExpectSocketFolders(const FolderCase& c) {
  QFile::remove(StateSocketFolder());
  QDir(StateSocketFolder()).removeRecursively();
  MakeFolder(StateFolder(), kOwnerOnly);
  SetGroupAndMode(TestHome(), ::getgid(), 0700);
  SetGroupAndMode(LocalFolder(), ::getgid(), 0700);
  c.prepare();
  const mode_t umaskBefore = ::umask(c.umask);
  const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime ? &*c.runtime : nullptr);
  const ScopedEnv homeFolder("HOME", &c.home);
  EXPECT_EQ(SingleInstance::SocketFolders(), c.folders) << c.what;
  for (const QString& folder : c.folders) {
    QFileInfo made(folder);
    EXPECT_FALSE(made.isSymLink()) << c.what;
    EXPECT_EQ(made.permissions() & kOthers, QFile::Permissions()) << c.what;
  }
  // Without a folder of its own a copy neither hands over nor listens: it cannot tell
  // whether another copy runs.
  SingleInstance copy(QStringLiteral("TestProgram"));
  EXPECT_EQ(copy.refusedFolder(), c.refused) << c.what;
  EXPECT_FALSE(copy.handOverToRunningCopy()) << c.what;
  EXPECT_EQ(copy.listening(), !c.folders.isEmpty()) << c.what;
  SingleInstance later(QStringLiteral("TestProgram"));
  EXPECT_EQ(later.handOverToRunningCopy(), !c.folders.isEmpty()) << c.what;
  ::umask(umaskBefore);
  SetGroupAndMode(TestHome(), ::getgid(), 0700);
}

}  // namespace

// Another user must not be able to choose where the socket is: a copy listens in a folder
// in the user's home, made private, and in the runtime folder when that is the user's own.
// A folder is refused when it, or a folder on its way, could have been prepared by
// somebody else, and the first folder refused is named. A home too deep for a socket's
// address still has its socket there.
TEST(SingleInstanceTest, TheSocketLivesInAFolderOfTheUsersOwn) {
  const QString root = TestHome() + QStringLiteral("/folders");
  const QString privateRuntime = MakeFolder(root + QStringLiteral("/private"), kOwnerOnly);
  const QString openRuntime = MakeFolder(root + QStringLiteral("/open"), kEverybody);
  const QString linkedRuntime = root + QStringLiteral("/linked");
  ASSERT_TRUE(QFile::link(privateRuntime, linkedRuntime));
  const QString elsewhere = MakeFolder(root + QStringLiteral("/elsewhere"), kOwnerOnly);
  const ScopedEnv noStateFolder("XDG_STATE_HOME", nullptr);
  const QString deepHome = MakeFolder(TestHome() + QStringLiteral("/%1/%1/%1").arg(QString(60, u'd')), kOwnerOnly);
  const QString state = StateFolder();
  const QString fallback = StateSocketFolder();
  ASSERT_GT(QFile::encodeName(deepHome + QStringLiteral("/.local/state/TWK/TestProgram.instance")).size(),
            qsizetype(sizeof(sockaddr_un::sun_path)));
  const bool asRoot = ::getuid() == 0;

  const FolderCase cases[] = {
      {"the private runtime folder", privateRuntime, [] {}, {fallback, privateRuntime}, {}},
      {"a runtime folder others may enter", openRuntime, [] {}, {fallback}, {}},
      {"a link to a private folder", linkedRuntime, [] {}, {fallback}, {}},
      {"a relative runtime folder", QStringLiteral("private"), [] {}, {fallback}, {}},
      {"no runtime folder", std::nullopt, [] {}, {fallback}, {}},
      {"a home too deep for a socket's address", std::nullopt, [] {},
       {deepHome + QStringLiteral("/.local/state/TWK")}, {}, deepHome},
      {"the state one made open by someone", std::nullopt, [&] { MakeFolder(fallback, kEverybody); }, {}, fallback},
      {"the state one a link to elsewhere", std::nullopt, [&] { ASSERT_TRUE(QFile::link(elsewhere, fallback)); }, {},
       fallback},
      {"the state one made by another user", std::nullopt,
       [&] {
         MakeFolder(fallback, kOwnerOnly);
         if (asRoot) {
           ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
         }
       },
       asRoot ? QStringList() : QStringList{fallback}, asRoot ? fallback : QString()},
      {"a folder on its way where others may swap it", std::nullopt,
       [&] {
         MakeFolder(fallback, kOwnerOnly);
         QFile::setPermissions(state, kEverybody);
       },
       {}, state},
      {"a state folder still to be made under a umask that opens it to the group", std::nullopt,
       [&] { QDir(LocalFolder()).removeRecursively(); }, {fallback}, {}, TestHome(), 002},
  };
  for (const FolderCase& c : cases) {
    ExpectSocketFolders(c);
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/TestProgram.instance"))) << c.what;
  }
}

// Homes and ~/.local made writable by the group, as users with a private group of their
// own have them, take the sockets: only the user writes there. A folder writable by a
// group that somebody else is in, or that nobody is in, as set-group-ID programs' groups
// are, is refused and named, and then only the runtime folder is to be had.
TEST(SingleInstanceTest, WritingByTheGroupIsTheUsersOnlyInAGroupOfTheUsersAlone) {
  const passwd* nobody = ::getpwnam("nobody");
  const std::optional<gid_t> emptyGroup = GroupWithoutMembers();
  // Only root may give a folder of its own to a group it is not in.
  if (::getuid() != 0 || !nobody || nobody->pw_gid == ::getgid() || !emptyGroup || !PrimaryGroupIsPrivate())
    GTEST_SKIP() << "needs root, a primary group of root's alone, the user nobody and a group without members";
  const QString home = TestHome();
  const QString local = LocalFolder();
  const QString fallback = StateSocketFolder();
  // A runtime folder away from the home, as the session's is.
  QTemporaryDir runtimeFolder(QDir::tempPath() + QStringLiteral("/acre-runtime-XXXXXX"));
  ASSERT_TRUE(runtimeFolder.isValid());
  const QString runtime = runtimeFolder.path();
  const FolderCase cases[] = {
      {"a home 0770 of the user's private group", std::nullopt, [&] { SetGroupAndMode(home, ::getgid(), 0770); },
       {fallback}, {}},
      {"a home 2775 of the user's private group", std::nullopt, [&] { SetGroupAndMode(home, ::getgid(), 02775); },
       {fallback}, {}},
      {"a ~/.local made 0775 under umask 002", std::nullopt, [&] { SetGroupAndMode(local, ::getgid(), 0775); },
       {fallback}, {}},
      {"a home writable by a group with another member", std::nullopt,
       [&] { SetGroupAndMode(home, nobody->pw_gid, 0770); }, {}, home},
      {"a ~/.local writable by a group without members", std::nullopt,
       [&] { SetGroupAndMode(local, *emptyGroup, 0775); }, {}, local},
      {"the runtime folder while the home is refused", runtime, [&] { SetGroupAndMode(home, nobody->pw_gid, 0770); },
       {runtime}, home},
  };
  for (const FolderCase& c : cases) ExpectSocketFolders(c);
}

// Copies started in the user's session and copies started from a shell without its
// environment (su, sudo, a container) find each other, whichever started first, and an
// installer started either way ends the running copy, asking it once.
TEST(SingleInstanceTest, TheSameCopyIsFoundWithAndWithoutTheSessionsEnvironment) {
  struct Environment {
    const char* what;
    std::optional<QString> runtime;
    std::optional<QString> stateHome;
  };
  const Environment session{"in the session", qEnvironmentVariable("XDG_RUNTIME_DIR"), std::nullopt};
  const Environment shell{"without a runtime folder", std::nullopt, std::nullopt};
  const Environment ownState{"without a runtime folder, with a state folder of its own", std::nullopt,
                             MakeFolder(TestHome() + QStringLiteral("/other-state"), kOwnerOnly)};
  const auto in = [](const Environment& environment, const std::function<void()>& run) {
    const ScopedEnv runtime("XDG_RUNTIME_DIR", environment.runtime ? &*environment.runtime : nullptr);
    const ScopedEnv stateHome("XDG_STATE_HOME", environment.stateHome ? &*environment.stateHome : nullptr);
    run();
  };
  const std::pair<Environment, Environment> cases[] = {{session, shell}, {shell, session}, {session, ownState}};
  for (const auto& [first, later] : cases) {
    const std::string what = std::string("first ") + first.what + ", later " + later.what;
    std::unique_ptr<SingleInstance> running;
    in(first, [&] {
      running = std::make_unique<SingleInstance>(QStringLiteral("TestProgram"));
      EXPECT_FALSE(running->handOverToRunningCopy());
    });
    ASSERT_TRUE(running->listening()) << what;
    QSignalSpy shown(running.get(), &SingleInstance::showRequested);
    QSignalSpy quit(running.get(), &SingleInstance::quitRequested);

    in(later, [&] {
      SingleInstance second(QStringLiteral("TestProgram"));
      EXPECT_TRUE(second.handOverToRunningCopy()) << what;
      EXPECT_FALSE(second.listening()) << what;
      EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000)) << what;

      std::atomic<bool> done{false};
      bool ended = false;
      std::thread installer([&] {
        ended = SingleInstance::AskRunningCopyToQuit(QStringLiteral("TestProgram"), 30000);
        done = true;
      });
      EXPECT_TRUE(QTest::qWaitFor([&] { return quit.count() > 0; }, 20000)) << what;
      EXPECT_EQ(quit.count(), 1) << what;
      running.reset();
      EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000)) << what;
      installer.join();
      EXPECT_TRUE(ended) << what;
    });
  }
}

namespace {

// A listener run as another user through runuser. runuser waits for the program it
// starts, so ending runuser alone would leave the listener running: the listener reports
// its own process id, and it is ended first, then runuser. Both run in a session of their
// own, which is ended whole should the listener not have reported yet.
class ForeignListener {
 public:
  ForeignListener(const QString& runuser, const QString& python, const QString& path) {
    process_.setChildProcessModifier([] { ::setsid(); });
    process_.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), python,
                             QStringLiteral("-c"),
                             QStringLiteral("import os, socket, sys\n"
                                            "s = socket.socket(socket.AF_UNIX)\n"
                                            "s.bind(sys.argv[1])\n"
                                            "s.listen(8)\n"
                                            "print(os.getpid(), flush=True)\n"
                                            "while True:\n"
                                            "    c, _ = s.accept()\n"
                                            "    c.recv(64)\n"
                                            "    c.close()\n"),
                             path});
    if (!process_.waitForReadyRead(20000)) return;
    bool number = false;
    pid_ = process_.readAllStandardOutput().trimmed().toInt(&number);
    if (!number) pid_ = 0;
  }
  ~ForeignListener() { stop(); }
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;

  // The listener's process id; 0 when it did not start.
  pid_t pid() const { return pid_; }
  QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

  // Ends the listener and runuser, and waits until both are gone: runuser ends once it
  // has collected the listener.
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    if (pid_ <= 0 || ::kill(pid_, SIGKILL) != 0) ::kill(-pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(-1);
  }

 private:
  QProcess process_;
  pid_t pid_ = 0;
};

}  // namespace

// A listener of another user at the socket's very path (planted there by somebody who
// could) is not handed over to: this copy starts and answers later copies itself.
TEST(SingleInstanceTest, AListenerOfAnotherUserIsIgnored) {
  const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  passwd* nobody = ::getpwnam("nobody");
  if (::getuid() != 0 || runuser.isEmpty() || python.isEmpty() || !nobody)
    GTEST_SKIP() << "needs root, runuser, /usr/bin/python3 and the user nobody";
  // A folder the other user may write in, beside the test's own folders (one file system).
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/acre-shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  QFile::setPermissions(shared.path(), kEverybody);
  const QString planted = shared.path() + QStringLiteral("/listener");
  ForeignListener listener(runuser, python, planted);
  ASSERT_GT(listener.pid(), 0) << listener.errors().toStdString();
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(planted).constData(), &info), 0);
  ASSERT_EQ(info.st_uid, nobody->pw_uid);

  const QString path = SingleInstance::SocketPaths(QStringLiteral("TestProgram")).value(0);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(::rename(QFile::encodeName(planted).constData(), QFile::encodeName(path).constData()), 0);
  SingleInstance copy(QStringLiteral("TestProgram"));
  EXPECT_FALSE(copy.handOverToRunningCopy());
  EXPECT_TRUE(copy.listening());
  const pid_t foreign = listener.pid();
  listener.stop();
  EXPECT_EQ(::kill(foreign, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  QSignalSpy shown(&copy, &SingleInstance::showRequested);
  SingleInstance later(QStringLiteral("TestProgram"));
  EXPECT_TRUE(later.handOverToRunningCopy());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000));
}
