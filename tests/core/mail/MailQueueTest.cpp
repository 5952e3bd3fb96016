#include "core/dates/Clock.h"
#include "core/mail/EmailMessage.h"
#include "core/mail/MailManager.h"
#include "core/mail/MailQueue.h"
#include "core/mail/MailSending.h"
#include "support/MailSenderSetup.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString QueueFolder() { return TestHome() + QStringLiteral("/Email/"); }

EmailCompose Compose(const QString& subject, const QString& to = QStringLiteral("vet@example.org")) {
  EmailCompose record;
  record.from = QStringLiteral("Hilltop Farm <farm@example.org>");
  record.to = to;
  record.subject = subject;
  record.message = QStringLiteral("Weights attached.");
  return record;
}

QString Queue(const EmailCompose& record) {
  const QueueResult result = QueueEmail(record, QueueFolder());
  EXPECT_TRUE(result.queued) << result.error.toStdString();
  return result.path;
}

QStringList Names(const QString& pattern) {
  return QDir(QueueFolder()).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class MailQueueFiles : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTests(QDateTime(QDate(2026, 3, 29), QTime(14, 5, 9))); }
  void TearDown() override { SetClockForTests(std::nullopt); }
};

}  // namespace

TEST(MailQueue, RecipientsAreSplitAtSemicolonsAndBlankPiecesAddNone) {
  const struct {
    const char* to;
    QStringList expected;
  } cases[] = {
      {"a@example.org", {"a@example.org"}},
      {" a@example.org ;b@example.org", {"a@example.org", "b@example.org"}},
      {"a@example.org;;b@example.org", {"a@example.org", "b@example.org"}},
      {"a@example.org;   ;", {"a@example.org"}},
      {";", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitRecipients(QString::fromUtf8(c.to)), c.expected) << c.to;
}

TEST_F(MailQueueFiles, MessagesQueuedInTheSameSecondEachKeepTheirOwnFile) {
  const QString first = Queue(Compose(QStringLiteral("First"), QStringLiteral("a@example.org; ;b@example.org;")));
  const QString second = Queue(Compose(QStringLiteral("Second")));
  const QString third = Queue(Compose(QStringLiteral("Third")));
  EXPECT_EQ(Names(QStringLiteral("*")),
            QStringList({"20260329140509.que", "20260329140509_001.que", "20260329140509_002.que"}));
  EmailMessage message;
  ASSERT_TRUE(message.LoadEml(first.toStdString()));
  EXPECT_EQ(message.get_Subject(), "First");
  EXPECT_EQ(message.NumTo(), 2);
  EXPECT_EQ(message.get_From(), "Hilltop Farm <farm@example.org>");
  ASSERT_TRUE(message.LoadEml(third.toStdString()));
  EXPECT_EQ(message.get_Subject(), "Third");
  EXPECT_EQ(CountMailFiles(kMailWaiting, QueueFolder()), 3);
}

TEST_F(MailQueueFiles, AFailedQueueWriteIsReportedAndLeavesNoFile) {
  EmailCompose missingAttachment = Compose(QStringLiteral("Report"));
  missingAttachment.attachment = TestHome() + QStringLiteral("/gone.htm");
  EmailCompose badSender = Compose(QStringLiteral("Report"));
  badSender.from = QStringLiteral("Farm <farm\r\nBcc: all@example.org>");
  for (const EmailCompose& record : {missingAttachment, badSender}) {
    const QueueResult result = QueueEmail(record, QueueFolder());
    EXPECT_FALSE(result.queued);
    EXPECT_FALSE(result.error.isEmpty());
  }
  EXPECT_TRUE(Names(QStringLiteral("*")).isEmpty());
}

TEST_F(MailQueueFiles, RenamesTakeNumberedNamesAndCountsGoByExtension) {
  const QString queued = Queue(Compose(QStringLiteral("One")));
  WriteBytes(QueueFolder() + QStringLiteral("20260329140509.sent"), "taken");
  EXPECT_EQ(RenameMailFile(queued, QStringLiteral("sent")), QueueFolder() + QStringLiteral("20260329140509_001.sent"));
  WriteBytes(QueueFolder() + QStringLiteral("20260101000000.error"), "x");
  WriteBytes(QueueFolder() + QStringLiteral("20260101000000.error.que.txt"), "x");
  WriteBytes(QueueFolder() + QStringLiteral(".hidden.que"), "x");
  EXPECT_EQ(CountMailFiles(kMailSent, QueueFolder()), 2);
  EXPECT_EQ(CountMailFiles(kMailFailed, QueueFolder()), 1);
  EXPECT_EQ(CountMailFiles(kMailWaiting, QueueFolder()), 0);
  EXPECT_EQ(CountMailFiles(kMailWaiting, TestHome() + QStringLiteral("/none/")), 0);
}

// A message from outside names its attachment; only the name's last part may become a
// file, inside a fresh folder of Temp, with the bytes as they were attached.
TEST(MailQueue, ARestoredAttachmentStaysInsideTempWithItsBytes) {
  const QString temp = TestHome() + QStringLiteral("/Temp");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {{"../../x", "x"}, {"..", "attachment"}, {"/etc/passwd", "passwd"}, {"..\\\\..\\\\y.htm", "y.htm"}};
  for (const auto& c : cases) {
    const QByteArray mime = QByteArray("From: <farm@example.org>\r\nTo: <vet@example.org>\r\nSubject: s\r\n"
                                       "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                       "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
                                       "--b\r\nContent-Type: application/octet-stream\r\n"
                                       "Content-Disposition: attachment; filename=\"") +
                            c.name + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                            QByteArray("\xFF\xFE<\0h\0>\0\r\0\n\0", 12).toBase64() + "\r\n--b--\r\n";
    EmailMessage message;
    ASSERT_TRUE(message.FromMime(std::string_view(mime.constData(), size_t(mime.size())))) << c.name;
    const QString path = RestoreAttachment(message, temp);
    ASSERT_FALSE(path.isEmpty()) << c.name;
    const QFileInfo info(path);
    EXPECT_EQ(info.fileName(), QString::fromUtf8(c.expected));
    EXPECT_EQ(info.dir().absolutePath().section(u'/', 0, -2), QDir(temp).absolutePath()) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xFF\xFE<\0h\0>\0\r\0\n\0", 12));
    file.close();
    RemoveRestoredAttachment(path);
    EXPECT_FALSE(QFileInfo::exists(info.path()));
  }
  EXPECT_TRUE(QDir(temp).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(TestHome() + QStringLiteral("/x")));
}

class MailSender : public MailQueueFiles {
 protected:
  void SetUp() override {
    MailQueueFiles::SetUp();
    QString reason;
    if (!server_.Start(TestHome() + QStringLiteral("/smtp"), &reason)) GTEST_SKIP() << reason.toStdString();
  }

  SmtpTestServer server_;
};

TEST_F(MailSender, ThreeWaitingMessagesAreSentAndRenamed) {
  for (const char* subject : {"One", "Two", "Three"}) Queue(Compose(QString::fromUtf8(subject)));
  TestMailSender sender(server_, QueueFolder());
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")),
            QStringList({"20260329140509.sent", "20260329140509_001.sent", "20260329140509_002.sent"}));
  ASSERT_EQ(server_.Received().size(), 3u);
  EXPECT_TRUE(server_.Received()[0].data.contains("Subject: One"));
  EXPECT_EQ(server_.Events().count(QStringLiteral("auth starttls tls=1 ok=1")), 1);
  EXPECT_EQ(sender.statuses, QStringList({"", "3 outgoing Email(s)", "2 outgoing Email(s)", "1 outgoing Email(s)",
                                          "0 outgoing Email(s)", ""}));
}

TEST_F(MailSender, AWrongServerFailsEveryFileAndShowsTheErrorCount) {
  Queue(Compose(QStringLiteral("One")));
  TestMailSender sender(server_, QueueFolder());
  sender.settings.port = uint32_t(ClosedLoopbackPort());
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260329140509.error"}));
  EXPECT_EQ(sender.statuses.last(), "1 Email(s) with Error");
  EXPECT_TRUE(server_.Received().empty());
}

TEST_F(MailSender, TheExitFlagMidPassLeavesTheRestWaiting) {
  for (const char* subject : {"One", "Two", "Three"}) Queue(Compose(QString::fromUtf8(subject)));
  TestMailSender sender(server_, QueueFolder());
  // The program ends while the first message is being sent.
  sender.setup.status = [&sender](const QString& text) {
    sender.statuses << text;
    if (text == QStringLiteral("2 outgoing Email(s)")) sender.exiting = 1;
  };
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")),
            QStringList({"20260329140509.sent", "20260329140509_001.que", "20260329140509_002.que"}));
  EXPECT_EQ(server_.Received().size(), 1u);
}

TEST_F(MailSender, SettingsThatDidNotPassTheirTestSendNothing) {
  Queue(Compose(QStringLiteral("One")));
  TestMailSender sender(server_, QueueFolder());
  for (const auto& [status, text] : {std::pair{kEmailNotValidated, "Not Validated"},
                                     std::pair{kEmailNotConfigured, "Not Configured"}}) {
    sender.settings.status = status;
    sender.statuses.clear();
    RunMailSenderWake(sender.setup);
    EXPECT_EQ(sender.statuses, QStringList({QString::fromUtf8(text)}));
  }
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260329140509.que"}));
  EXPECT_TRUE(server_.Received().empty());
}

// A file that can never be read as a message would be tried at every pass for ever.
TEST_F(MailSender, AFileThatNeverLoadsIsSetAsideAndTheOthersGo) {
  WriteBytes(QueueFolder() + QStringLiteral("20260101000000.que"), QByteArray());
  Queue(Compose(QStringLiteral("One")));
  TestMailSender sender(server_, QueueFolder());
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260101000000.error", "20260329140509.sent"}));
  EXPECT_EQ(sender.statuses.last(), "1 Email(s) with Error");
}

// At exit the transfer in hand is cut off: a server that never answers must not hold
// the program, and the message was not sent, so it keeps waiting.
TEST_F(MailSender, AnAbortedTransferLeavesItsMessageWaiting) {
  Queue(Compose(QStringLiteral("One")));
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  TestMailSender sender(server_, QueueFolder());
  sender.settings.port = ntohs(address.sin_port);
  sender.settings.encryption = kEncryptionNone;
  sender.settings.user.clear();
  std::atomic<qint64> abortedAt{0};
  QElapsedTimer timer;
  timer.start();
  std::thread exit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abortedAt = timer.elapsed();
    sender.abort = true;
  });
  RunMailSenderWake(sender.setup);
  const qint64 endedAt = timer.elapsed();
  exit.join();
  ::close(silent);
  // The program's close waits for this: a moment, not the library's second-long beat.
  EXPECT_LT(endedAt - abortedAt, 250);
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260329140509.que"}));
}

// Two programs on one shared application folder: each message reaches the server once.
TEST_F(MailSender, TwoSendersOnOneFolderSendEachMessageOnce) {
  QStringList subjects;
  for (int i = 1; i <= 6; ++i) {
    subjects << QStringLiteral("Message %1").arg(i);
    Queue(Compose(subjects.last()));
  }
  // The server takes a moment over each message, so both senders are at work together.
  server_.SetDataPause(0.2);
  TestMailSender first(server_, QueueFolder());
  TestMailSender second(server_, QueueFolder());
  for (TestMailSender* sender : {&first, &second}) {
    sender->settings.port = uint32_t(server_.PausedPort());
    sender->settings.encryption = kEncryptionNone;
    sender->settings.user.clear();
  }
  std::thread other([&] { RunMailSenderWake(second.setup); });
  RunMailSenderWake(first.setup);
  other.join();

  QStringList arrived;
  for (const auto& message : server_.Received())
    for (const QString& subject : subjects)
      if (message.data.contains("Subject: " + subject.toUtf8() + "\r\n")) arrived << subject;
  arrived.sort();
  EXPECT_EQ(arrived, subjects);
  EXPECT_EQ(Names(QStringLiteral("*.sent")).size(), 6);
  EXPECT_EQ(Names(QStringLiteral("*.que")), QStringList());
}

// A file another sender holds is left to it; once that sender is gone (killed, so it
// never renamed the file), the next pass sends it.
TEST_F(MailSender, AFileClaimedByAnotherSenderWaitsUntilThatSenderIsGone) {
  const QString claimed = Queue(Compose(QStringLiteral("Claimed")));
  Queue(Compose(QStringLiteral("Free")));
  // Another sender, as far as the file is concerned: a process holding the lock.
  QProcess holder;
  holder.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import fcntl, sys, time\n"
                               "f = open(sys.argv[1])\n"
                               "fcntl.flock(f, fcntl.LOCK_EX)\n"
                               "print('held', flush=True)\n"
                               "time.sleep(60)\n"),
                claimed});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  ASSERT_FALSE(MailFileClaim(claimed).held());

  TestMailSender sender(server_, QueueFolder());
  QElapsedTimer timer;
  timer.start();
  RunMailSenderWake(sender.setup);
  EXPECT_LT(timer.elapsed(), 20000) << "a claimed file must not keep the sender going round";
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260329140509.que", "20260329140509_001.sent"}));
  ASSERT_EQ(server_.Received().size(), 1u);

  holder.kill();
  holder.waitForFinished();
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260329140509.sent", "20260329140509_001.sent"}));
  ASSERT_EQ(server_.Received().size(), 2u);
  EXPECT_TRUE(server_.Received()[1].data.contains("Subject: Claimed"));
}

// Once the whole message is out, only the server's answer tells whether it was taken:
// at exit it is awaited a few seconds, and a message whose answer never came is neither
// sent again by itself nor counted as failed.
TEST_F(MailSender, TheAnswerToTheDataDecidesAndWithoutItTheMessageIsUnconfirmed) {
  const struct {
    const char* what;
    double pause;      // before the server answers the data
    uint32_t timeout;  // seconds the sender waits for an answer
    bool exitOnArrival;
    const char* name;
    const char* status;  // the last status shown (none at exit)
  } cases[] = {
      {"answer during the exit's wait", 1.5, 30, true, "20260329140509.sent", nullptr},
      {"no answer during the exit's wait", 30, 60, true, "20260329140509.unconfirmed", nullptr},
      {"no answer within the time-out", 6, 2, false, "20260329140509.unconfirmed", "1 Email(s) not confirmed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : Names(QStringLiteral("*"))) QFile::remove(QueueFolder() + name);
    Queue(Compose(QStringLiteral("One")));
    server_.SetDataPause(c.pause);
    const size_t before = server_.Received().size();
    TestMailSender sender(server_, QueueFolder());
    sender.settings.port = uint32_t(server_.PausedPort());
    sender.settings.encryption = kEncryptionNone;
    sender.settings.user.clear();
    sender.settings.timeout = c.timeout;
    std::atomic<bool> done{false};
    QElapsedTimer timer;
    std::atomic<qint64> exitAt{-1};
    timer.start();
    std::thread exit([&] {
      if (!c.exitOnArrival) return;
      while (!done && server_.Received().size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      exitAt = timer.elapsed();
      sender.exiting = 1;
      sender.abort = true;
    });
    RunMailSenderWake(sender.setup);
    done = true;
    exit.join();
    EXPECT_EQ(Names(QStringLiteral("*")), QStringList({QString::fromUtf8(c.name)}));
    EXPECT_EQ(server_.Received().size(), before + 1);
    if (c.status) {
      EXPECT_EQ(sender.statuses.last(), QString::fromUtf8(c.status));
    }
    if (c.exitOnArrival) {  // the program's close waits a few seconds at most
      EXPECT_LT(timer.elapsed() - exitAt, (MailManager::kAnswerGraceSeconds + 2) * 1000);
    }
  }
  EXPECT_EQ(CountMailFiles(kMailUnconfirmed, QueueFolder()), 1);
  EXPECT_EQ(CountMailFiles(kMailWaiting, QueueFolder()) + CountMailFiles(kMailFailed, QueueFolder()), 0);
}
