// One running copy per user: a later copy reaches the first through the local socket.
#include "ui/SingleInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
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
