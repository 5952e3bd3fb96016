#include "core/dates/Clock.h"
#include "core/mail/EmailMessage.h"
#include "core/mail/MailManager.h"
#include "core/mail/MailQueue.h"
#include "core/mail/MailSending.h"
#include "core/mail/QueueFile.h"
#include "core/mail/SmtpPassword.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "core/settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/ClosedLoopbackPort.h"
#include "support/MailSenderSetup.h"
#include "support/OtherUser.h"
#include "support/PipeWatch.h"
#include "support/PlantedEntries.h"
#include "support/ProcessLimits.h"
#include "support/RefusedModes.h"
#include "support/ScratchLeftovers.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TWACMisc.h"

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

// Handing a file to another user needs root.
bool GiveToOtherUser(const QString& path) {
  return ::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

uid_t OwnerOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

// A file as large as a disk full of messages, with no block of it written.
void WriteSparseFile(const QString& path, off_t size) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// The lines the program logs while this lives.
class LogLines {
 public:
  LogLines() { fnSetMessageHandle(this, &Keep); }
  ~LogLines() { fnSetMessageHandle(nullptr, nullptr); }
  QString all() const {
    std::lock_guard lock(mutex_);
    return lines_.join(u'\n');
  }
  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  static void Keep(void* self, const char16_t* line) {
    auto* log = static_cast<LogLines*>(self);
    std::lock_guard lock(log->mutex_);
    log->lines_ << QString::fromUtf16(line);
  }
  mutable std::mutex mutex_;
  QStringList lines_;
};

// A second process that swaps a queue file and a named pipe between the file's name and
// a hidden name beside it, over and over, as another user sharing the folder could.
class SwappedForAPipe {
 public:
  explicit SwappedForAPipe(const QString& path)
      : name_(QFile::encodeName(path)),
        pipe_(QFile::encodeName(QFileInfo(path).dir().filePath(QStringLiteral(".pipe")))) {}
  ~SwappedForAPipe() { Stop(); }

  // False with the reason when the folder cannot take a pipe or swap names.
  bool Start(QString* reason) {
    if (::mkfifo(pipe_.constData(), 0600) != 0) return *reason = QStringLiteral("no named pipe can be made"), false;
    if (!Exchange() || !Exchange()) return *reason = QStringLiteral("the file system cannot swap two names"), false;
    const char* name = name_.constData();
    const char* pipe = pipe_.constData();
    const pid_t parent = ::getpid();
    child_ = ::fork();
    if (child_ == 0) {
      EndWithParent(parent);  // it swaps without end
      for (;;) ::renameat2(AT_FDCWD, name, AT_FDCWD, pipe, RENAME_EXCHANGE);
    }
    return child_ > 0 || (*reason = QStringLiteral("no second process"), false);
  }

  // Ends the second process and leaves the file under its name. `readerDone` tells when
  // a reader that may be waiting on the pipe has returned: until then the pipe is opened
  // for writing now and then, which lets a reader stuck in opening it go.
  void Stop(const std::function<bool()>& readerDone = [] { return true; }) {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
      child_ = -1;
      struct stat info {};
      if (::lstat(name_.constData(), &info) == 0 && S_ISFIFO(info.st_mode)) Exchange();
    }
    while (!readerDone()) {
      for (const QByteArray& path : {name_, pipe_}) {
        const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  bool Exchange() {
    return ::renameat2(AT_FDCWD, name_.constData(), AT_FDCWD, pipe_.constData(), RENAME_EXCHANGE) == 0;
  }

  QByteArray name_;
  QByteArray pipe_;
  pid_t child_ = -1;
};

class MailQueueFiles : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTests(QDateTime(QDate(2026, 3, 29), QTime(14, 5, 9))); }
  void TearDown() override { SetClockForTests(std::nullopt); }
};

// A message with one attachment, "weights.csv".
bool ReadWeightsMessage(EmailMessage* message) {
  const QByteArray mime = "From: <farm@example.org>\r\nTo: <vet@example.org>\r\nSubject: s\r\n"
                          "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                          "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
                          "--b\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Disposition: attachment; filename=\"weights.csv\"\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n" +
                          QByteArray("calf,weight\n7,41\n").toBase64() + "\r\n--b--\r\n";
  return message->FromMime(std::string_view(mime.constData(), size_t(mime.size())));
}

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

// A queue folder on a file system that does not change modes (a network share): the
// message is queued whole, and its attachment restored and the message saved there, each
// the user's alone as it was made.
TEST_F(MailQueueFiles, AShareThatChangesNoModesTakesMessagesAndAttachments) {
  const QString share = RefusedModesFolder();
  if (share.isEmpty()) return RunCaseWithModesRefused(TestHome() + QStringLiteral("/share"));
  const QString report = share + QStringLiteral("/herd.htm");
  WriteBytes(report, "<html>Herd book</html>");
  EmailCompose record = Compose(QStringLiteral("Herd book"));
  record.attachment = report;
  const QueueResult queued = QueueEmail(record, share + QStringLiteral("/Email/"));
  ASSERT_TRUE(queued.queued) << queued.error.toStdString();
  EXPECT_EQ(ListMailFiles(kMailWaiting, share + QStringLiteral("/Email/")), QStringList{queued.path});
  EmailMessage message;
  ASSERT_TRUE(message.LoadEml(queued.path.toStdString()));
  EXPECT_EQ(message.get_Subject(), "Herd book");
  QString error;
  const QString restored = RestoreAttachment(message, share, &error);
  ASSERT_FALSE(restored.isEmpty()) << error.toStdString();
  QFile attachment(restored);
  ASSERT_TRUE(attachment.open(QIODevice::ReadOnly));
  EXPECT_EQ(attachment.readAll(), "<html>Herd book</html>");
  const QString saved = share + QStringLiteral("/saved.eml");
  ASSERT_TRUE(message.SaveEml(saved.toStdString(), &error)) << error.toStdString();
  for (const QString& path : {queued.path, restored, saved}) EXPECT_EQ(ModeOf(path), 0600) << path.toStdString();
}

TEST_F(MailQueueFiles, AFailedQueueWriteIsReportedAndLeavesNoFile) {
  EmailCompose missingAttachment = Compose(QStringLiteral("Report"));
  missingAttachment.attachment = TestHome() + QStringLiteral("/gone.htm");
  EmailCompose badSender = Compose(QStringLiteral("Report"));
  badSender.from = QStringLiteral("Farm <farm\r\nBcc: all@example.org>");
  // No larger message is written than the sender reads.
  EmailCompose tooLarge = Compose(QStringLiteral("Report"));
  tooLarge.attachment = TestHome() + QStringLiteral("/large.csv");
  WriteSparseFile(tooLarge.attachment, off_t(kMaxQueueFileBytes * 4 / 5));
  for (const EmailCompose& record : {missingAttachment, badSender, tooLarge}) {
    const QueueResult result = QueueEmail(record, QueueFolder());
    EXPECT_FALSE(result.queued);
    EXPECT_FALSE(result.error.isEmpty());
  }
  EXPECT_TRUE(Names(QStringLiteral("*")).isEmpty());
}

// The file a report or export is mailed from lies in a folder others may write to. What
// stands under its name when it is attached is opened as a queue file is: a link is not
// followed, a named pipe not waited on, another user's file not taken.
TEST_F(MailQueueFiles, AnAttachmentThatIsNotTheUsersOwnPlainFileIsRefusedWithoutWaiting) {
  const QString secret = TestHome() + QStringLiteral("/.ssh/id_ed25519");
  WriteBytes(secret, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
  const QString report = TestHome() + QStringLiteral("/Reports/All Data.htm");
  QDir().mkpath(QFileInfo(report).path());
  const struct {
    const char* what;
    std::function<bool()> put;  // puts the thing under the report's name
    QueueFileFault fault;
    bool needsRoot;
  } cases[] = {
      {"a link to the user's key", [&] { return QFile::link(secret, report); }, QueueFileFault::NotPlainFile, false},
      {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(report).constData(), 0600) == 0; },
       QueueFileFault::NotPlainFile, false},
      {"a folder", [&] { return QDir().mkdir(report); }, QueueFileFault::NotPlainFile, false},
      {"another user's file",
       [&] {
         WriteBytes(report, "<html>not yours</html>");
         return GiveToOtherUser(report);
       },
       QueueFileFault::NotOwnFile, true},
      {"nothing", [] { return true; }, QueueFileFault::Gone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;  // handing a file to another user needs root
    ASSERT_TRUE(c.put());
    EXPECT_EQ(CheckAttachment(report), c.fault);
    EmailCompose record = Compose(QStringLiteral("All Data"));
    record.attachment = report;
    const QueueResult result = QueueEmail(record, QueueFolder());
    EXPECT_FALSE(result.queued);
    EXPECT_EQ(result.fault, QueueFault::Attachment);
    EXPECT_EQ(result.error, AttachmentFaultText(c.fault, report));
    EXPECT_TRUE(result.error.contains(report)) << result.error.toStdString();
    EXPECT_TRUE(Names(QStringLiteral("*")).isEmpty());
    EmailMessage message;
    EXPECT_EQ(message.AddFileAttachment(report.toStdString()), c.fault);
    EXPECT_EQ(message.NumAttachments(), 0);
    if (!QDir().rmdir(report)) QFile::remove(report);
  }
  EXPECT_EQ(AttachmentFaultText(QueueFileFault::NotPlainFile, report),
            QStringLiteral("The attachment %1 is not a plain file (a link or a named pipe stands in its place).")
                .arg(report));
}

// Base64 makes a file a third larger, and its line breaks add more: the largest file an
// e-mail carries is what fits the largest message with every other field at its longest,
// and it is stated as such.
TEST_F(MailQueueFiles, TheLargestAttachmentFitsTheLargestMessageAndOneByteMoreIsRefused) {
  const qint64 base64Bound = kMaxQueueFileBytes / 78 * 57;
  EXPECT_LE(kMaxAttachmentBytes, base64Bound);
  EXPECT_GT(kMaxAttachmentBytes, base64Bound * 99 / 100) << "no needlessly small limit";

  EmailCompose record;
  record.from = QString(EmailCompose::kFromCapacity - 22, u'\u00fc') + QStringLiteral(" <farm@example.org>");
  while (record.to.size() + 24 < EmailCompose::kToCapacity - 1) record.to += QStringLiteral("vet1234567@example.org; ");
  record.subject = QString(EmailCompose::kSubjectCapacity - 1, u'\u20ac');
  record.message = QString(EmailCompose::kMessageCapacity - 1, u'\u20ac');
  // The longest name a file may have, each character two bytes.
  record.attachment = TestHome() + u'/' + QString(125, u'\u00e4') + QStringLiteral(".htm");
  WriteBytes(record.attachment, QByteArray(qsizetype(kMaxAttachmentBytes), '\xa5'));
  EXPECT_EQ(CheckAttachment(record.attachment), QueueFileFault::None);
  const QueueResult fits = QueueEmail(record, QueueFolder());
  ASSERT_TRUE(fits.queued) << fits.error.toStdString();
  EXPECT_LE(QFileInfo(fits.path).size(), kMaxQueueFileBytes);
  EmailMessage queued;
  ASSERT_TRUE(queued.LoadEml(fits.path.toStdString())) << "the sender reads it";
  EXPECT_EQ(qint64(queued.GetAttachmentData(0).size()), kMaxAttachmentBytes);
  ASSERT_TRUE(QFile::remove(fits.path));

  ASSERT_EQ(::truncate(QFile::encodeName(record.attachment).constData(), off_t(kMaxAttachmentBytes) + 1), 0);
  EXPECT_EQ(CheckAttachment(record.attachment), QueueFileFault::TooLarge);
  const QueueResult refused = QueueEmail(record, QueueFolder());
  EXPECT_FALSE(refused.queued);
  EXPECT_EQ(refused.error, QStringLiteral("The attachment %1 is larger than 18.2 MB, the largest file an e-mail can "
                                          "carry.")
                               .arg(record.attachment));
  EXPECT_TRUE(Names(QStringLiteral("*")).isEmpty());
}

// A message write killed before its commit leaves a scratch file as large as the message
// in the queue; the sender's start removes it once no write can still be using it.
TEST_F(MailQueueFiles, TheSendersStartRemovesTheScratchOfKilledWritesOnly) {
  const QString queued = Queue(Compose(QStringLiteral("Weights")));
  const QString stale = LeaveKilledWholeFileWrite(QueueFolder() + QStringLiteral(".queue-00000000000000a1"));
  const QString fresh = LeaveKilledWholeFileWrite(QueueFolder() + QStringLiteral(".queue-00000000000000a2"));
  ASSERT_FALSE(stale.isEmpty());
  ASSERT_FALSE(fresh.isEmpty());
  const QString notes = QueueFolder() + QStringLiteral("notes.txt");
  WriteBytes(notes, "kept");
  for (const QString& path : {stale, notes, queued}) ASSERT_TRUE(MakeAbandoned(path));

  RemoveAbandonedQueueScratch(QueueFolder());
  EXPECT_FALSE(QFileInfo::exists(stale));
  EXPECT_TRUE(QFileInfo::exists(fresh));
  EXPECT_TRUE(QFileInfo::exists(notes));
  EXPECT_EQ(ListMailFiles(kMailWaiting, QueueFolder()), QStringList{queued});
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

// A shared queue folder may hold another user's message file: no reader of the queue
// lists it, reads it, claims it or deletes it.
TEST_F(MailQueueFiles, AnotherUsersFileIsNeitherListedNorReadNorClaimedNorDeleted) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another user needs root";
  const struct {
    const char* name;
    int kind;
  } files[] = {{"20260101000000.que", kMailWaiting}, {"20260101000000.sent", kMailSent},
               {"20260101000000.error", kMailFailed}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const QString path = QueueFolder() + QString::fromLatin1(file.name);
    ASSERT_TRUE(QFile::rename(Queue(Compose(QStringLiteral("Not yours"))), path));
    ASSERT_TRUE(GiveToOtherUser(path));
    QStringList refused;
    EXPECT_EQ(ListMailFiles(file.kind, QueueFolder(), &refused), QStringList());
    EXPECT_EQ(refused, QStringList({QString::fromLatin1(file.name) +
                                    " belongs to another user; it is left where it is."}));
    EXPECT_EQ(CountMailFiles(file.kind, QueueFolder()), 0);
    EXPECT_FALSE(EmailMessage().LoadEml(path.toStdString()));
    MailFileClaim claim(path);
    EXPECT_FALSE(claim.held());
    EXPECT_FALSE(DeleteMailFile(path));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(OwnerOf(path), kOtherUser);
  }
}

// The application folder's queue folder swapped for a link to a folder of this user's
// where a waiting message lies: nothing there is listed, read, claimed or deleted.
TEST_F(MailQueueFiles, AMessageBehindAQueueFolderThatIsALinkIsNeitherListedNorRead) {
  const QString app = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
  ASSERT_TRUE(QDir().mkpath(app));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  const QString elsewhere = TestHome() + QStringLiteral("/elsewhere/");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QueueResult queued = QueueEmail(Compose(QStringLiteral("Dale's records")), elsewhere);
  ASSERT_TRUE(queued.queued) << queued.error.toStdString();
  ASSERT_TRUE(QFile::link(elsewhere, app + QStringLiteral("Email")));
  const QString name = QFileInfo(queued.path).fileName();
  const QString path = app + QStringLiteral("Email/") + name;

  QStringList refused;
  EXPECT_EQ(ListMailFiles(kMailWaiting, app + QStringLiteral("Email/"), &refused), QStringList());
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused[0].startsWith(app + QStringLiteral("Email is a symbolic link"))) << refused[0].toStdString();
  EXPECT_FALSE(EmailMessage().LoadEml(path.toStdString()));
  EXPECT_FALSE(MailFileClaim(path).held());
  EXPECT_FALSE(DeleteMailFile(path));
  EXPECT_TRUE(QFileInfo::exists(queued.path));
}

// A shared application folder where another user left, at the queue folder's name or at
// the name a message would take, a folder of its own, a link into this user's home, a
// FIFO or a file of its own. The message goes into no folder that user may swap (in the
// group folder its members' folders are the farms' own), through no link, and waits on
// nothing; a refused folder is named, and nothing planted changes.
TEST_F(MailQueueFiles, AMessageIsQueuedOnlyInAQueueFolderOfTheFarmsUsersAndReplacesNothing) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  const QString home = TestHome() + QStringLiteral("/Documents");
  ASSERT_TRUE(QDir().mkpath(home));
  const QString own = home + QStringLiteral("/letter.txt");
  WriteBytes(own, "this user's own letter");
  const QStringList homeBefore = QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  const QString app = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  const QString queue = app + QStringLiteral("Email/");
  const QString firstName = queue + QStringLiteral("20260329140509.que");
  const struct {
    const char* what;
    QString at;
    Plant plant;
    bool othersFolder;
  } cases[] = {
      {"another user's folder as the queue folder", app + QStringLiteral("Email"), Plant::OthersFile, true},
      {"a link into this user's home as the queue folder", app + QStringLiteral("Email"), Plant::LinkToOwnFile, false},
      {"a FIFO as the queue folder", app + QStringLiteral("Email"), Plant::Fifo, false},
      {"another user's file as the queue folder", app + QStringLiteral("Email"), Plant::OthersFile, false},
      {"a link at the message's name", firstName, Plant::LinkToOwnFile, false},
      {"a FIFO at the message's name", firstName, Plant::Fifo, false},
      {"another user's file at the message's name", firstName, Plant::OthersFile, false},
  };
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ": " + c.what);
      ASSERT_TRUE(QDir(TestHome() + QStringLiteral("/shared")).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(app));
      ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app).constData(), kind));
      const bool inQueue = c.at == firstName;
      if (inQueue) {
        ASSERT_TRUE(QDir().mkpath(queue));
      }
      if (c.othersFolder) {
        const QByteArray folder = QFile::encodeName(c.at);
        ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
        ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
        ASSERT_EQ(::lchown(folder.constData(), kOtherUser, kOtherUser), 0);
      } else {
        // A link to the home folder as the queue folder, to the user's letter as a message.
        ASSERT_TRUE(PlantEntry(c.at, c.plant, inQueue ? own : home, "the other user's"));
      }
      const EntryState planted = StateOf(c.at);

      QueueResult queued;
      {
        PipeWatch watch({c.at});
        queued = QueueEmail(Compose(QStringLiteral("Weights")), queue);
        EXPECT_FALSE(watch.End()) << "the queue waited on the pipe";
      }

      if (inQueue || (kind == SharedFolderKind::Group && c.othersFolder)) {
        ASSERT_TRUE(queued.queued) << queued.error.toStdString();
        EXPECT_EQ(QFileInfo(queued.path).path() + u'/', queue);
        if (inQueue) {
          EXPECT_NE(queued.path, firstName);
        }
        EmailMessage message;
        ASSERT_TRUE(message.LoadEml(queued.path.toStdString()));
        EXPECT_EQ(message.get_Subject(), "Weights");
      } else {
        EXPECT_FALSE(queued.queued);
        EXPECT_EQ(queued.fault, QueueFault::Folder);
        EXPECT_TRUE(queued.error.contains(app + QStringLiteral("Email"))) << queued.error.toStdString();
        if (c.othersFolder) {
          EXPECT_TRUE(QDir(c.at).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        }
      }
      EXPECT_EQ(StateOf(c.at), planted);
      EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), homeBefore);
      EXPECT_EQ(StateOf(own).content, "this user's own letter");
    }
  }
}

// A shared queue folder where another user put, at a waiting message's name or at the
// hidden name of an earlier version's message, a link to this user's file, a FIFO or a
// file of its own: no reader of the queue follows, waits on, lists, renames or deletes
// it, and the listing names each.
TEST_F(MailQueueFiles, WhatAnotherUserPlantsInASharedQueueIsNamedAndLeftAsItIs) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  const QString own = TestHome() + QStringLiteral("/Documents/letter.que");
  WriteBytes(own, "this user's own letter");
  const QString app = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  const QString queue = app + QStringLiteral("Email/");
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const PlantCase& plant : kPlants) {
      for (const char* name : {"20260101000000.que", ".queue-00000000000000a1"}) {
        SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + name + ": " + plant.name);
        ASSERT_TRUE(QDir(TestHome() + QStringLiteral("/shared")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(queue));
        ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(queue).constData(), kind));
        const QString path = queue + QLatin1String(name);
        ASSERT_TRUE(PlantEntry(path, plant.plant, own, "From: <x@example.org>\r\n\r\nnot yours\r\n"));
        ASSERT_TRUE(MakeAbandoned(path));
        const EntryState planted = StateOf(path);
        const EntryState ownBefore = StateOf(own);
        const bool waiting = QLatin1String(name).endsWith(QLatin1String(".que"));

        QStringList refused;
        {
          PipeWatch watch({path});
          RemoveAbandonedQueueScratch(queue);
          EXPECT_EQ(ListMailFiles(kMailWaiting, queue, &refused), QStringList());
          EXPECT_EQ(CountMailFiles(kMailWaiting, queue), 0);
          EXPECT_FALSE(MailFileClaim(path).held());
          EXPECT_FALSE(DeleteMailFile(path));
          EXPECT_FALSE(watch.End()) << "a reader of the queue waited on the pipe";
        }
        if (waiting) {
          EXPECT_EQ(refused, QStringList{QueueFileFaultText(plant.plant == Plant::OthersFile
                                                                ? QueueFileFault::NotOwnFile
                                                                : QueueFileFault::NotPlainFile,
                                                            path)});
        } else {
          EXPECT_EQ(refused, QStringList());
        }
        EXPECT_EQ(StateOf(path), planted);
        EXPECT_EQ(StateOf(own), ownBefore);
        EXPECT_EQ(QDir(queue).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QLatin1String(name)});
      }
    }
  }
}

// The queue and Temp folders of a shared application folder swapped for a link into this
// user's home or taken over by another user, with what this user's programs left there
// before: a killed write's scratch file, an earlier version's hidden message and a
// restored attachment's folder, all abandoned. The start's clean-up removes and renames
// nothing in them or through them, the queue lists nothing behind them and names the
// folder, and no attachment is restored there.
TEST_F(MailQueueFiles, NothingIsClearedListedOrRestoredInOrThroughAQueueOrTempFolderThatIsRefused) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  const QString home = TestHome() + QStringLiteral("/Documents");
  const QString app = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  EmailMessage message;
  ASSERT_TRUE(ReadWeightsMessage(&message));
  // What the user's programs left in `folder`, abandoned long ago.
  const auto leave = [](const QString& folder) {
    WriteBytes(folder + QStringLiteral("/.part-00000000000000b1"), "killed write");
    WriteBytes(folder + QStringLiteral("/.queue-00000000000000b2"), "From: <farm@example.org>\r\n\r\nhidden\r\n");
    WriteBytes(folder + QStringLiteral("/20260101000000.que"), "From: <farm@example.org>\r\n\r\nwaiting\r\n");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.part-00000000000000b3")));
    for (const char* name : {"/.part-00000000000000b1", "/.queue-00000000000000b2", "/20260101000000.que",
                             "/.part-00000000000000b3"})
      ASSERT_TRUE(MakeAbandoned(folder + QLatin1String(name)));
  };
  const auto entries = [](const QString& folder) {
    std::map<QString, EntryState> states;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      states[name] = StateOf(folder + u'/' + name);
    return states;
  };
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const bool link : {true, false}) {
      for (const char* sub : {"Email", "Temp"}) {
        SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + sub +
                     (link ? ": a link into this user's home" : ": a folder of the other user's"));
        ASSERT_TRUE(QDir(TestHome() + QStringLiteral("/shared")).removeRecursively());
        ASSERT_TRUE(QDir(home).removeRecursively() && QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(app));
        ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app).constData(), kind));
        const QString folder = app + QLatin1String(sub);
        const QByteArray local = QFile::encodeName(folder);
        if (link) {
          leave(home);
          ASSERT_EQ(::symlink(QFile::encodeName(home).constData(), local.constData()), 0);
        } else {
          ASSERT_EQ(::mkdir(local.constData(), 0777), 0);
          leave(folder);
          ASSERT_EQ(::chmod(local.constData(), 0777), 0);
          ASSERT_EQ(::lchown(local.constData(), kOtherUser, kOtherUser), 0);
        }
        const bool taken = kind == SharedFolderKind::Group && !link;
        const auto before = entries(link ? home : folder);

        RemoveAbandonedQueueScratch(folder + u'/');
        QStringList refused;
        const QStringList listed = ListMailFiles(kMailWaiting, folder + u'/', &refused);
        QString error;
        const QString restored = RestoreAttachment(message, folder, &error);
        RemoveRestoredAttachment(restored);

        if (taken) {
          // The group's members may all change the farms: a folder of theirs is the queue's.
          EXPECT_NE(entries(folder), before);
          EXPECT_FALSE(restored.isEmpty()) << error.toStdString();
          continue;
        }
        EXPECT_EQ(entries(link ? home : folder), before);
        EXPECT_EQ(listed, QStringList());
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].startsWith(folder + u' ')) << refused[0].toStdString();
        EXPECT_TRUE(restored.isEmpty());
        EXPECT_TRUE(error.startsWith(folder + u' ')) << error.toStdString();
        if (!link) {
          EXPECT_TRUE(error.contains(UserAccountName(kOtherUser))) << error.toStdString();
        }
      }
    }
  }
}

// A message from outside names its attachment; only the name's last part may become a
// file, inside a fresh folder of Temp, with the bytes as they were attached. A backslash
// separates no folders: it stays in the name.
TEST(MailQueue, ARestoredAttachmentStaysInsideTempWithItsBytes) {
  const QString temp = TestHome() + QStringLiteral("/Temp");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"../../x", "x"},
      {"..", "attachment"},
      {"/etc/passwd", "passwd"},
      {"..\\\\..\\\\y.htm", "..\\..\\y.htm"},
      {".owner", "attachment"},  // the name of the folder's lock file
  };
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
  EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_FALSE(QFileInfo::exists(TestHome() + QStringLiteral("/x")));
}

// A program killed while the user edits a message sent again leaves the attachment it
// restored: the next restore removes it, and leaves the user's own folders, a link
// named like a scratch folder (and what it points to), and a restore still in use.
TEST(MailQueue, AnAttachmentLeftByAKilledProgramGoesAtTheNextRestore) {
  const QString temp = TestHome() + QStringLiteral("/Temp");
  QDir().mkpath(temp);
  EmailMessage message;
  ASSERT_TRUE(ReadWeightsMessage(&message));
  const auto folders = [&temp] { return QDir(temp).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); };

  const pid_t child = ::fork();
  if (child == 0) {
    if (!RestoreAttachment(message, temp).isEmpty()) ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const QStringList killed = folders();
  ASSERT_EQ(killed.size(), 1);
  EXPECT_TRUE(IsWholeFileScratchName(killed[0])) << killed[0].toStdString();
  ASSERT_TRUE(MakeAbandoned(temp + u'/' + killed[0]));

  // The user's own: folders named like scratch folders, and a link named like one.
  const QString usersFolder = TestHome() + QStringLiteral("/kept");
  const QString link = NewScratchFilePath(temp);
  QStringList usersOwn = {QStringLiteral("Email-backup"), QStringLiteral("notes.part-1")};
  for (const QString& name : usersOwn) ASSERT_TRUE(QDir().mkpath(temp + u'/' + name + QStringLiteral("/inside")));
  ASSERT_TRUE(QDir().mkpath(usersFolder + QStringLiteral("/inside")));
  ASSERT_EQ(::symlink(QFile::encodeName(usersFolder).constData(), QFile::encodeName(link).constData()), 0);
  usersOwn << QFileInfo(link).fileName();
  for (const QString& name : usersOwn) ASSERT_TRUE(MakeAbandoned(temp + u'/' + name));

  const QString first = RestoreAttachment(message, temp);
  ASSERT_FALSE(first.isEmpty());
  const QString second = RestoreAttachment(message, temp);  // the first still in use
  ASSERT_FALSE(second.isEmpty());
  QStringList expected = usersOwn;
  expected << QFileInfo(QFileInfo(first).path()).fileName() << QFileInfo(QFileInfo(second).path()).fileName();
  expected.sort();
  EXPECT_EQ(folders(), expected);
  EXPECT_TRUE(QFileInfo::exists(usersFolder + QStringLiteral("/inside")));
  RemoveRestoredAttachment(first);
  RemoveRestoredAttachment(second);
  EXPECT_TRUE(QDir(temp).removeRecursively());
  EXPECT_TRUE(QFileInfo::exists(usersFolder + QStringLiteral("/inside")));
}

// The user may edit a message sent again for longer than a scratch folder counts as
// abandoned: a restore meanwhile (another message sent again) leaves the attachment in
// use, so the message is still queued with it.
TEST_F(MailQueueFiles, AnAttachmentInUseStaysHoweverLongTheMessageIsEdited) {
  const QString temp = TestHome() + QStringLiteral("/Temp");
  EmailMessage message;
  ASSERT_TRUE(ReadWeightsMessage(&message));
  EmailCompose record = Compose(QStringLiteral("Weights"));
  record.attachment = RestoreAttachment(message, temp);
  ASSERT_FALSE(record.attachment.isEmpty());
  for (const QString& path : {record.attachment, QFileInfo(record.attachment).path()}) ASSERT_TRUE(MakeAbandoned(path));
  const QString other = RestoreAttachment(message, temp);
  ASSERT_FALSE(other.isEmpty());
  const QueueResult queued = QueueEmail(record, QueueFolder());
  EXPECT_TRUE(queued.queued) << queued.error.toStdString();
  RemoveRestoredAttachment(record.attachment);
  RemoveRestoredAttachment(other);
  EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A write the system refuses part way (a full disk, here the process's file size limit)
// names the system's reason to the caller and leaves no file, whole or partial.
TEST_F(MailQueueFiles, AWriteCutShortNamesTheSystemsReasonAndLeavesNoFile) {
  const QString temp = TestHome() + QStringLiteral("/Temp");
  const QString eml = TestHome() + QStringLiteral("/Saved/out.eml");
  QDir().mkpath(QueueFolder());
  QDir().mkpath(QFileInfo(eml).path());
  QDir().mkpath(QFileInfo(SmtpPasswordFilePath()).path());
  // The settings keep their lock file beside the password file once they are read.
  (void)ApplicationFolderPath();
  const QString passwordFolder = QFileInfo(SmtpPasswordFilePath()).path();
  const QStringList besidePassword =
      QDir(passwordFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EmailMessage withAttachment;
  ASSERT_TRUE(ReadWeightsMessage(&withAttachment));
  const struct {
    const char* writer;
    std::function<QString()> write;  // the error the caller is given
  } cases[] = {
      {"queue", [] { return QueueEmail(Compose(QStringLiteral("Weights")), QueueFolder()).error; }},
      {"restored attachment",
       [&] {
         QString error;
         EXPECT_TRUE(RestoreAttachment(withAttachment, temp, &error).isEmpty());
         return error;
       }},
      {"message file",
       [&] {
         QString error;
         EXPECT_FALSE(withAttachment.SaveEml(eml.toStdString(), &error));
         return error;
       }},
      {"password file",
       [] {
         QString error;
         EXPECT_FALSE(WriteSmtpPasswordFile(QStringLiteral("Other-Bale-8"), &error));
         return error;
       }},
  };
  for (const auto& c : cases) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4;  // a first write goes through in part
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = c.write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_TRUE(error.endsWith(SystemErrorText(EFBIG))) << c.writer << ": " << error.toStdString();
  }
  EXPECT_TRUE(Names(QStringLiteral("*")).isEmpty());
  EXPECT_TRUE(QDir(QFileInfo(eml).path()).isEmpty());
  EXPECT_EQ(QDir(passwordFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), besidePassword);
  EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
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

// A queued message holds its attachment (a report of the farm, say) in full: whatever
// the umask, every file of it is the user's alone, queued, sent, failed, restored and
// queued again, and saved elsewhere. The queue folder may well be readable by others.
TEST_F(MailSender, EveryFileOfAMessageIsTheUsersAloneWhateverTheUmask) {
  const QString temp = TestHome() + QStringLiteral("/Temp");
  const QString report = TestHome() + QStringLiteral("/herd.htm");
  WriteBytes(report, "<html>Herd book</html>");
  for (const mode_t umask : {mode_t(022), mode_t(002)}) {
    SCOPED_TRACE(umask);
    for (const QString& name : Names(QStringLiteral("*"))) QFile::remove(QueueFolder() + name);
    const ScopedUmask mask(umask);
    const auto allPrivate = [](const char* when) {
      for (const QString& name : Names(QStringLiteral("*")))
        EXPECT_EQ(ModeOf(QueueFolder() + name), 0600) << when << ": " << name.toStdString();
    };
    EmailCompose record = Compose(QStringLiteral("Herd book"));
    record.attachment = report;
    ASSERT_FALSE(Queue(record).isEmpty());
    allPrivate("queued");
    TestMailSender sender(server_, QueueFolder());
    RunMailSenderWake(sender.setup);
    ASSERT_EQ(CountMailFiles(kMailSent, QueueFolder()), 1);
    allPrivate("sent");

    ASSERT_FALSE(Queue(record).isEmpty());
    const ClosedLoopbackPort closed;
    sender.settings.port = uint32_t(closed.port());
    RunMailSenderWake(sender.setup);
    const QStringList failed = ListMailFiles(kMailFailed, QueueFolder());
    ASSERT_EQ(failed.size(), 1);
    allPrivate("failed");

    // Sent again as the e-mail manager does: the attachment restored, the message
    // queued anew with it.
    EmailMessage message;
    ASSERT_TRUE(message.LoadEml(failed[0].toStdString()));
    QString error;
    EmailCompose again = Compose(QStringLiteral("Herd book"));
    again.attachment = RestoreAttachment(message, temp, &error);
    ASSERT_FALSE(again.attachment.isEmpty()) << error.toStdString();
    EXPECT_EQ(ModeOf(again.attachment), 0600) << "restored attachment";
    ASSERT_FALSE(Queue(again).isEmpty());
    RemoveRestoredAttachment(again.attachment);
    allPrivate("queued again");
    sender.settings = TestServerSettings(server_);
    RunMailSenderWake(sender.setup);
    EXPECT_EQ(CountMailFiles(kMailSent, QueueFolder()), 2);
    allPrivate("sent again");

    const QString saved = TestHome() + QStringLiteral("/saved.eml");
    QFile::remove(saved);
    ASSERT_TRUE(message.SaveEml(saved.toStdString(), &error)) << error.toStdString();
    EXPECT_EQ(ModeOf(saved), 0600) << "saved message";
  }
}

TEST_F(MailSender, AWrongServerFailsEveryFileAndShowsTheErrorCount) {
  Queue(Compose(QStringLiteral("One")));
  TestMailSender sender(server_, QueueFolder());
  const ClosedLoopbackPort closed;
  sender.settings.port = uint32_t(closed.port());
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

// Anyone sharing the queue folder names its files: a name with a line break must not start
// a log line of its own, where it would read as the program's own words.
TEST_F(MailSender, ALoggedFileNameStaysOnItsLogLine) {
  const QString forged = QStringLiteral("\n2026-03-29 14:05:10.000 [1] All e-mail was sent.");
  const QString unreadable = QStringLiteral("20260101000000") + forged + QStringLiteral(".que");
  const QString huge = QStringLiteral("20260101000001\r") + forged + QStringLiteral(".que");
  WriteBytes(QueueFolder() + unreadable, QByteArray());
  WriteSparseFile(QueueFolder() + huge, off_t(kMaxQueueFileBytes) + 1);
  LogLines log;
  TestMailSender sender(server_, QueueFolder());
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(CountMailFiles(kMailFailed, QueueFolder()), 2);
  ASSERT_FALSE(log.lines().isEmpty());
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r')) << line.toStdString();
  const QString escaped = QStringLiteral("\\n2026-03-29 14:05:10.000 [1] All e-mail was sent..que");
  EXPECT_TRUE(log.lines().contains(QueueFolder() + QStringLiteral("20260101000000") + escaped))
      << log.all().toStdString();
  EXPECT_TRUE(log.lines().contains(QStringLiteral("20260101000001\\r") + escaped +
                                   QStringLiteral(" is larger than the largest message (25 MB); it is set aside.")))
      << log.all().toStdString();
}

// Earlier versions committed a message under a hidden name first and gave it its
// waiting name after; one killed in between left the whole message hidden. The sender's
// start gives it the waiting name of the time it was written, and it is sent.
TEST_F(MailSender, AWholeMessageLeftUnderItsHiddenNameIsSentAfterTheNextStart) {
  const QString queued = Queue(Compose(QStringLiteral("Hidden")));
  const QString hidden = QueueFolder() + QStringLiteral(".queue-00000000000000a1");
  ASSERT_TRUE(QFile::rename(queued, hidden));
  const QDateTime written(QDate(2026, 3, 28), QTime(9, 30, 0));
  {
    QFile file(hidden);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
  }
  // Not a message's hidden name: stays as it is.
  WriteBytes(QueueFolder() + QStringLiteral(".queue-notes"), "kept");

  RemoveAbandonedQueueScratch(QueueFolder());
  TestMailSender sender(server_, QueueFolder());
  RunMailSenderWake(sender.setup);
  ASSERT_EQ(server_.Received().size(), 1u);
  EXPECT_TRUE(server_.Received()[0].data.contains("Subject: Hidden"));
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({".queue-notes", "20260328093000.sent"}));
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
  EndWithTestProgram(holder);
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
    EXPECT_EQ(ModeOf(QueueFolder() + QString::fromUtf8(c.name)), 0600);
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

// Another user's message in a shared queue folder is not sent with this user's login:
// it stays as it is and is named, at every wake-up, in the log and the e-mail status.
TEST_F(MailSender, AnotherUsersMessageIsLeftWhereItIsAndNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another user needs root";
  const QString foreign = QueueFolder() + QStringLiteral("20260101000000.que");
  WriteBytes(foreign, "From: <other@example.org>\r\nTo: <vet@example.org>\r\nSubject: Not yours\r\n\r\nbody\r\n");
  ASSERT_TRUE(GiveToOtherUser(foreign));
  Queue(Compose(QStringLiteral("Mine")));
  const QString named = QStringLiteral("20260101000000.que belongs to another user; it is left where it is.");
  LogLines log;
  TestMailSender sender(server_, QueueFolder());
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260101000000.que", "20260329140509.sent"}));
  EXPECT_EQ(OwnerOf(foreign), kOtherUser);
  ASSERT_EQ(server_.Received().size(), 1u);
  EXPECT_TRUE(server_.Received()[0].data.contains("Subject: Mine"));
  EXPECT_EQ(sender.statuses.last(), named);
  EXPECT_TRUE(log.all().contains(named)) << log.all().toStdString();
  EXPECT_EQ(CountMailFiles(kMailWaiting, QueueFolder()), 0) << "nothing of this user's waits";

  sender.statuses.clear();
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(sender.statuses.last(), named);
  EXPECT_EQ(server_.Received().size(), 1u);
}

// A queue file larger than any message the program writes is never read into memory:
// it is set aside, and the messages after it go.
TEST_F(MailSender, AnOversizedQueueFileIsSetAsideAndTheOthersGo) {
  const QString huge = QueueFolder() + QStringLiteral("20260101000000.que");
  QDir().mkpath(QueueFolder());
  WriteSparseFile(huge, off_t(40) * 1024 * 1024 * 1024);
  Queue(Compose(QStringLiteral("Mine")));
  LogLines log;
  TestMailSender sender(server_, QueueFolder());
  RunMailSenderWake(sender.setup);
  EXPECT_EQ(Names(QStringLiteral("*")), QStringList({"20260101000000.error", "20260329140509.sent"}));
  ASSERT_EQ(server_.Received().size(), 1u);
  EXPECT_EQ(sender.statuses.last(), "1 Email(s) with Error");
  EXPECT_TRUE(log.all().contains("20260101000000.que is larger than the largest message (25 MB); it is set aside."))
      << log.all().toStdString();
  // The e-mail manager shows it without reading it.
  EXPECT_EQ(ListMailFiles(kMailFailed, QueueFolder()), QStringList({QueueFolder() + "20260101000000.error"}));
  EXPECT_FALSE(EmailMessage().LoadEml((QueueFolder() + "20260101000000.error").toStdString()));
}

// Between the listing and the opening another user may swap a queue file for a named
// pipe. Opening a pipe to read waits for a writer that never comes, and the sender is
// joined when the main window closes: no reader of the queue may wait on it.
TEST_F(MailSender, ANameSwappedForANamedPipeHoldsNoReader) {
  const struct {
    const char* what;
    // One try; true once the reader has met the pipe (and returned).
    std::function<bool(const QString& path, TestMailSender& sender)> metPipe;
  } readers[] = {
      {"the sender",
       [](const QString&, TestMailSender& sender) {
         sender.statuses.clear();
         RunMailSenderWake(sender.setup);
         return !sender.statuses.isEmpty() && sender.statuses.last() ==
                                                  QStringLiteral("20260329140509.que is not a plain file; "
                                                                 "it is left where it is.");
       }},
      {"the claim",
       [](const QString& path, TestMailSender&) {
         MailFileClaim claim(path);
         return claim.file().fault() == QueueFileFault::NotPlainFile;
       }},
      {"the manager's rows and its sending again",
       [](const QString& path, TestMailSender&) { return !EmailMessage().LoadEml(path.toStdString()); }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.what);
    for (const QString& name : QDir(QueueFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
      QFile::remove(QueueFolder() + name);
    const QString path = Queue(Compose(QStringLiteral("Swapped")));
    // Held as another sender would hold it, so the plain file is never sent and renamed
    // away while the names are swapped.
    const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SwappedForAPipe swapper(path);
    QString reason;
    if (!swapper.Start(&reason)) GTEST_SKIP() << reason.toStdString();

    TestMailSender sender(server_, QueueFolder());
    std::atomic<bool> met{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      while (!stop && !met) met = reader.metPipe(path, sender);
      done = true;
    });
    // Only a reader stuck on the pipe stays this long without meeting it.
    QElapsedTimer timer;
    timer.start();
    while (!met && timer.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(met) << "the reader waits on the pipe";
    stop = true;
    swapper.Stop([&] { return bool(done); });
    worker.join();
    ::close(held);
    EXPECT_TRUE(server_.Received().empty());
  }
}
