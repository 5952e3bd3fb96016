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

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

TEST(SingleInstanceTest, ALaterCopyAsksTheFirstToShowItselfAndHandsOver) {
  SingleInstance first(QStringLiteral("TestProgram"));
  EXPECT_FALSE(first.handOverToRunningCopy());
  ASSERT_TRUE(first.listening());
  EXPECT_TRUE(SingleInstance::SocketPath(QStringLiteral("TestProgram")).startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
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
  const QString path = SingleInstance::SocketPath(QStringLiteral("TestProgram"));
  {
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  SingleInstance copy(QStringLiteral("TestProgram"));
  EXPECT_FALSE(copy.handOverToRunningCopy());
  EXPECT_TRUE(copy.listening());
}

namespace {

// Writes `parts` one after the other on one connection to the running copy's socket.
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
    QTest::qWait(20);  // each part arrives on its own
  }
  ::close(socket);
}

}  // namespace

TEST(SingleInstanceTest, OnlyWholeShowRequestsCountAndOtherTextIsDropped) {
  SingleInstance first(QStringLiteral("TestProgram"));
  ASSERT_FALSE(first.handOverToRunningCopy());
  QSignalSpy shown(&first, &SingleInstance::showRequested);
  const QString path = SingleInstance::SocketPath(QStringLiteral("TestProgram"));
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
    QTest::qWait(100);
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

}  // namespace

// Another user must not be able to choose where the socket is: the runtime folder is used
// only when it is the user's own, else a folder in the user's state folder, made private
// and refused when it, or a folder on its way, could have been prepared by somebody else.
// A home too deep for a socket's address still has its socket there.
TEST(SingleInstanceTest, TheSocketLivesInAFolderOfTheUsersOwn) {
  const QString root = TestHome() + QStringLiteral("/folders");
  const QString privateRuntime = MakeFolder(root + QStringLiteral("/private"), kOwnerOnly);
  const QString openRuntime = MakeFolder(root + QStringLiteral("/open"), kEverybody);
  const QString linkedRuntime = root + QStringLiteral("/linked");
  ASSERT_TRUE(QFile::link(privateRuntime, linkedRuntime));
  const QString elsewhere = MakeFolder(root + QStringLiteral("/elsewhere"), kOwnerOnly);
  const ScopedEnv noStateFolder("XDG_STATE_HOME", nullptr);
  const QString home = TestHome();
  const QString deepHome = MakeFolder(home + QStringLiteral("/%1/%1/%1").arg(QString(60, u'd')), kOwnerOnly);
  const QString state = home + QStringLiteral("/.local/state");
  const QString fallback = state + QStringLiteral("/TWK");
  ASSERT_GT(QFile::encodeName(deepHome + QStringLiteral("/.local/state/TWK/TestProgram.instance")).size(),
            qsizetype(sizeof(sockaddr_un::sun_path)));
  const bool asRoot = ::getuid() == 0;

  struct Case {
    const char* what;
    std::optional<QString> runtime;
    std::function<void()> prepareFallback;
    QString folder;  // empty: none to be had
    QString home = TestHome();
    mode_t umask = 022;  // new folders open to the group under 002
  };
  const Case cases[] = {
      {"the private runtime folder", privateRuntime, [] {}, privateRuntime},
      {"a runtime folder others may enter", openRuntime, [] {}, fallback},
      {"a link to a private folder", linkedRuntime, [] {}, fallback},
      {"a relative runtime folder", QStringLiteral("private"), [] {}, fallback},
      {"no runtime folder", std::nullopt, [] {}, fallback},
      {"a home too deep for a socket's address", std::nullopt, [] {},
       deepHome + QStringLiteral("/.local/state/TWK"), deepHome},
      {"the state one made open by someone",
       std::nullopt,
       [&] { MakeFolder(fallback, kEverybody); },
       {}},
      {"the state one a link to elsewhere", std::nullopt, [&] { ASSERT_TRUE(QFile::link(elsewhere, fallback)); }, {}},
      {"the state one made by another user",
       std::nullopt,
       [&] {
         MakeFolder(fallback, kOwnerOnly);
         if (asRoot) {
           ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
         }
       },
       asRoot ? QString() : fallback},
      {"a folder on its way where others may swap it",
       std::nullopt,
       [&] {
         MakeFolder(fallback, kOwnerOnly);
         QFile::setPermissions(state, kEverybody);
       },
       {}},
      {"a state folder still to be made under a umask that opens it to the group",
       std::nullopt,
       [&] { QDir(home + QStringLiteral("/.local")).removeRecursively(); },
       fallback,
       TestHome(),
       002},
  };
  for (const Case& c : cases) {
    QFile::remove(fallback);
    QDir(fallback).removeRecursively();
    MakeFolder(state, kOwnerOnly);
    c.prepareFallback();
    const mode_t umaskBefore = ::umask(c.umask);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime ? &*c.runtime : nullptr);
    const ScopedEnv homeFolder("HOME", &c.home);
    EXPECT_EQ(SingleInstance::SocketFolder(), c.folder) << c.what;
    if (!c.folder.isEmpty()) {
      QFileInfo made(c.folder);
      EXPECT_FALSE(made.isSymLink()) << c.what;
      EXPECT_EQ(made.permissions() & kOthers, QFile::Permissions()) << c.what;
    }
    // Without a folder of its own a copy neither hands over nor listens: it cannot tell
    // whether another copy runs.
    SingleInstance copy(QStringLiteral("TestProgram"));
    EXPECT_FALSE(copy.handOverToRunningCopy()) << c.what;
    EXPECT_EQ(copy.listening(), !c.folder.isEmpty()) << c.what;
    SingleInstance later(QStringLiteral("TestProgram"));
    EXPECT_EQ(later.handOverToRunningCopy(), !c.folder.isEmpty()) << c.what;
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/TestProgram.instance"))) << c.what;
    ::umask(umaskBefore);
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

  const QString path = SingleInstance::SocketPath(QStringLiteral("TestProgram"));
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
