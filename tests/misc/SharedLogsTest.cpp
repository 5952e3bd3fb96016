// The program's logs in a logs folder shared with another user (kOtherUser), who has put
// entries of its own where the day's log would be, or moved a file of this user's there:
// the day's lines go to a file of this user's alone, under a name no one else can have
// taken, which later starts of the day find again, and the clean-up of old logs removes
// only this user's own logs. And the same on shares that show every file alike.
#include "TWACMisc.h"
#include "support/AccessCases.h"
#include "support/RefusedModes.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int kOldDays = 40;

void MakeOld(const QString& path) {
  struct timespec times[2];
  times[0].tv_sec = ::time(nullptr) - kOldDays * 86400L;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class SharedLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
    logs_ = TestHome() + QStringLiteral("/Logs");
    own_ = TestHome() + QStringLiteral("/diary.txt");
    WriteFile(own_, "calving on Tuesday\n", 0600);
  }

  // An empty logs folder of `kind`.
  void MakeLogs(SharedFolderKind kind) {
    ASSERT_TRUE(QDir(logs_).removeRecursively() && QDir().mkpath(logs_));
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(logs_).constData(), kind));
  }

  static void WriteFile(const QString& path, const QByteArray& content, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
  }

  QStringList LogsEntries() const {
    QStringList names = QDir(logs_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
  }

  QString logs_;
  QString own_;
};

// The path of the log one line went to, written in a child process: a log that waited on
// a FIFO no one reads would hold it, and the alarm ends it instead of the test program.
std::string LogOneLine(const QString& folder) {
  return AsUserAnswering({::geteuid(), ::getegid(), {}}, [&] {
    ::alarm(60);
    const std::u16string name = (folder + u'/').toStdU16String();
    fnSetLogName(kProgramLog, name.c_str(), u"ACRF");
    fnLogMsg(0, nullptr, kLogNotice, 0, u"Opened %s", u"Hill");
    char16_t path[1024];
    fnGetLogName(kProgramLog, path, 1024);
    fnCloseLog(kProgramLog);
    return QString::fromStdU16String(path).toStdString();
  });
}

// The number of old logs the clean-up of `folder` removed, or -1 when the child failed.
int CleanUpLogs(const QString& folder) {
  const std::string answer = AsUserAnswering({::geteuid(), ::getegid(), {}}, [&] {
    ::alarm(60);
    const std::u16string name = (folder + u'/').toStdU16String();
    fnSetLogName(kProgramLog, name.c_str(), u"ACRF");
    const int removed = fnCleanupFiles(name.c_str(), u"ACRF*.*", 30);
    fnCloseLog(kProgramLog);
    return std::to_string(removed);
  });
  return answer.starts_with("child failed") ? -1 : std::stoi(answer);
}

// The first line of a log of this user's, of the day `stem` ("ACRF_yyyymmdd").
QByteArray LogHeader(const QString& stem, uid_t user = ::geteuid()) {
  return (stem + QStringLiteral(": the log of user %1\n").arg(user)).toUtf8();
}

QString Today() { return QStringLiteral("ACRF_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

TEST_F(SharedLogsTest, TheDaysLinesGoToAFileOfTheUsersAloneWhenTheDaysNameIsNot) {
  const QString day = Today();
  const QString dayLog = logs_ + u'/' + day + QStringLiteral(".log");
  struct Case {
    std::string name;
    std::function<void()> plant;
    QString reason;
  };
  std::vector<Case> cases;
  for (const PlantCase& p : kPlants) {
    QString reason;
    switch (p.plant) {
      case Plant::LinkToOwnFile: reason = QStringLiteral("it is a symbolic link"); break;
      case Plant::Fifo: reason = QStringLiteral("it is a FIFO"); break;
      case Plant::OthersFile: reason = QStringLiteral("it belongs to another user, uid 65534"); break;
    }
    cases.push_back({p.name, [&, plant = p.plant] { ASSERT_TRUE(PlantEntry(dayLog, plant, own_, "their lines\n")); },
                     reason});
  }
  // Files of this user's that another could write to or read through all the same.
  cases.push_back({"a file of this user's that everyone may write",
                   [&] { WriteFile(dayLog, "earlier lines\n", 0666); }, QStringLiteral("other users may write it")});
  cases.push_back({"a file of this user's with another name the other user made",
                   [&] { ASSERT_EQ(::link(QFile::encodeName(own_).constData(), QFile::encodeName(dayLog).constData()), 0); },
                   QStringLiteral("it has more than one name")});
  cases.push_back({"a file of this user's whose access list lets the other user write it",
                   [&] {
                     WriteFile(dayLog, "earlier lines\n", 0644);
                     const std::vector<acltest::AclEntry> list =
                         acltest::ModeAnd(0644, {{acltest::kUserEntry, 06, quint32(kOtherUser)}}, 06);
                     if (!acltest::SetAccessList(dayLog, list)) GTEST_SKIP() << "no access lists on this file system";
                   },
                   QStringLiteral("other users may write it")});
  // Files of this user's alone that the other user moved there (in the group folder it may).
  cases.push_back({"this user's private farm",
                   [&] { WriteFile(dayLog, QByteArray("SQLite format 3\0\x10\0", 18), 0600); },
                   QStringLiteral("it is not a log of this user's")});
  cases.push_back({"this user's log of another day",
                   [&] { WriteFile(dayLog, LogHeader(QStringLiteral("ACRF_20200101")) + "old lines\n", 0644); },
                   QStringLiteral("it is not a log of this user's")});

  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + c.name);
      MakeLogs(kind);
      c.plant();
      if (::testing::Test::IsSkipped()) return;
      const EntryState ownBefore = StateOf(own_);
      const EntryState plantedBefore = StateOf(dayLog);

      const QString path = QString::fromStdString(LogOneLine(logs_));
      // A later start of the day writes on in the same file.
      EXPECT_EQ(LogOneLine(logs_), path.toStdString());
      const QFileInfo log(path);
      EXPECT_EQ(log.absolutePath(), logs_);
      EXPECT_TRUE(log.fileName().startsWith(day + u'-') && log.fileName().endsWith(QStringLiteral(".log")))
          << path.toStdString();
      EXPECT_EQ(StateOf(own_), ownBefore) << "this user's own file";
      EXPECT_EQ(StateOf(dayLog), plantedBefore) << "the entry under the day's name";
      QStringList expected{day + QStringLiteral(".log"), log.fileName()};
      expected.sort();
      EXPECT_EQ(LogsEntries().join(u' ').toStdString(), expected.join(u' ').toStdString());

      struct stat info {};
      ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_uid, ::geteuid());
      EXPECT_EQ(info.st_mode & 022, 0u);
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
      ASSERT_EQ(lines.size(), 4);
      EXPECT_EQ(lines[0] + u'\n', QString::fromUtf8(LogHeader(day)));
      EXPECT_EQ(lines[1].toStdString(),
                QStringLiteral("The lines of this day are written here, not to %1.log: %2.").arg(day, c.reason).toStdString());
      EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[3] Opened Hill"))) << lines[2].toStdString();
      EXPECT_TRUE(lines[3].endsWith(QStringLiteral("[3] Opened Hill"))) << lines[3].toStdString();
    }
  }
}

TEST_F(SharedLogsTest, TheCleanupRemovesOnlyTheUsersOwnOldLogsAndFollowsNoLink) {
  const QString ownOld = TestHome() + QStringLiteral("/ACRF_20200101.log");
  // This user's old logs: the day's, one of another name, one an earlier version wrote.
  const QStringList removed = {QStringLiteral("ACRF_20200101.log"), QStringLiteral("ACRF_20200102-Ab12Cd.log"),
                               QStringLiteral("ACRF_20200103.log")};
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    SCOPED_TRACE(SharedFolderKindName(kind));
    MakeLogs(kind);
    WriteFile(ownOld, LogHeader(QStringLiteral("ACRF_20200101")) + "an old log kept elsewhere\n", 0644);
    MakeOld(ownOld);
    WriteFile(logs_ + u'/' + removed[0], LogHeader(QStringLiteral("ACRF_20200101")) + "old lines\n", 0644);
    WriteFile(logs_ + u'/' + removed[1], LogHeader(QStringLiteral("ACRF_20200102")) + "old lines\n", 0644);
    WriteFile(logs_ + u'/' + removed[2], "2020-01-03 08:00:00.000 [3] Opened Hill\n", 0644);
    for (const QString& name : removed) MakeOld(logs_ + u'/' + name);
    std::vector<QString> planted;
    for (const PlantCase& p : kPlants) {
      // The other user's file says it is this user's log: whose it is decides.
      const QString stem = QStringLiteral("ACRF_2020011%1").arg(int(p.plant));
      const QString path = logs_ + u'/' + stem + QStringLiteral(".log");
      ASSERT_TRUE(PlantEntry(path, p.plant, ownOld, LogHeader(stem)));
      MakeOld(path);
      planted.push_back(path);
    }
    // A private farm of this user's that the other user moved under a log's name.
    planted.push_back(logs_ + QStringLiteral("/ACRF_20200120.log"));
    WriteFile(planted.back(), QByteArray("SQLite format 3\0\x10\0", 18), 0600);
    MakeOld(planted.back());
    std::vector<EntryState> before;
    for (const QString& path : planted) before.push_back(StateOf(path));
    const EntryState ownBefore = StateOf(ownOld);

    EXPECT_EQ(CleanUpLogs(logs_), 3);
    for (const QString& name : removed) EXPECT_FALSE(QFileInfo::exists(logs_ + u'/' + name)) << name.toStdString();
    for (size_t i = 0; i < planted.size(); ++i) EXPECT_EQ(StateOf(planted[i]), before[i]) << planted[i].toStdString();
    EXPECT_EQ(StateOf(ownOld), ownBefore) << "a link's target";
  }
}

// Another user has put a link to a folder of this user's where the logs folder belongs:
// no log is written there and no old log of this user's there is removed.
TEST_F(SharedLogsTest, NothingIsWrittenOrRemovedWhereALinkInTheLogsFoldersPlaceLeads) {
  const QString mine = TestHome() + QStringLiteral("/mine");
  const QString oldLog = mine + QStringLiteral("/ACRF_20200101.log");
  ASSERT_TRUE(QDir().mkpath(mine));
  WriteFile(oldLog, LogHeader(QStringLiteral("ACRF_20200101")) + "an old log of this user's\n", 0644);
  MakeOld(oldLog);
  const QString app = TestHome() + QStringLiteral("/app");
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    SCOPED_TRACE(SharedFolderKindName(kind));
    ASSERT_TRUE(QDir(app).removeRecursively() && QDir().mkpath(app));
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app).constData(), kind));
    const QString logs = app + QStringLiteral("/Logs");
    ASSERT_TRUE(PlantEntry(logs, Plant::LinkToOwnFile, mine, {}));
    const EntryState oldBefore = StateOf(oldLog);
    EXPECT_EQ(LogOneLine(logs), "");
    EXPECT_EQ(CleanUpLogs(logs), 0);
    EXPECT_EQ(StateOf(oldLog), oldBefore);
    EXPECT_EQ(QDir(mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ACRF_20200101.log")});
  }
}

// On a share that shows every file alike (each as another user's, as a mount for one
// owner does, or each writable by all, as a file system without modes does), every start
// of a day writes to one log, found again by its first line; another user's log of the
// day there (by its first line) is not written to, and the clean-up removes this user's
// old logs there, and only those.
TEST(LogOnShare, EveryStartOfADayWritesToOneLogAndOnlyTheUsersOldLogsAreRemoved) {
  const QString share = RefusedModesFolder();
  if (share.isEmpty()) return RunCaseWithModesRefused(TestHome() + QStringLiteral("/share"));
  const ShareLook looks[] = {
      {"every file another user's", kOtherUser, {}},
      {"every file writable by all", {}, 0666},
      {"every file another user's and writable by all", kOtherUser, 0666},
  };
  // A new file, as a program makes one (the share decides how it shows).
  const auto write = [](const QString& path, const QByteArray& content) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    if (fd >= 0) ::close(fd);
    return written;
  };
  const auto lines = [](const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList{};
  };
  const QString day = Today();
  // Modes shown are what the share gives, whatever the umask.
  const mode_t umask = ::umask(0);
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    const QString logs = share + QStringLiteral("/Logs-%1").arg(&look - looks);
    ASSERT_TRUE(QDir().mkpath(logs));
    const ScopedShareLook shown(look);
    const auto entries = [&] {
      QStringList names = QDir(logs).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      names.sort();
      return names.join(u' ').toStdString();
    };

    const QString dayName = day + QStringLiteral(".log");
    const std::string dayLog = (logs + u'/' + dayName).toStdString();
    EXPECT_EQ(LogOneLine(logs), dayLog);
    EXPECT_EQ(LogOneLine(logs), dayLog);
    EXPECT_EQ(entries(), dayName.toStdString());
    QStringList written = lines(dayLog);
    ASSERT_EQ(written.size(), 3) << written.join(u'\n').toStdString();
    EXPECT_EQ(written[0] + u'\n', QString::fromUtf8(LogHeader(day)));
    EXPECT_TRUE(written[1].endsWith(QStringLiteral("[3] Opened Hill")) && written[2].endsWith(QStringLiteral("[3] Opened Hill")));

    // Another user's log of the day in its place.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dayLog)));
    const QByteArray theirs = LogHeader(day, kOtherUser) + "their lines\n";
    ASSERT_TRUE(write(QString::fromStdString(dayLog), theirs));
    const std::string own = LogOneLine(logs);
    EXPECT_EQ(LogOneLine(logs), own);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(own)).fileName().startsWith(day + u'-')) << own;
    EXPECT_EQ(StateOf(QString::fromStdString(dayLog)).content, theirs);
    written = lines(own);
    ASSERT_EQ(written.size(), 4) << written.join(u'\n').toStdString();
    EXPECT_EQ(written[1].toStdString(),
              QStringLiteral("The lines of this day are written here, not to %1: it is not a log of this user's.")
                  .arg(dayName)
                  .toStdString());

    // Old logs: this user's (the day's and one of another name) go, the rest stays.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(own)) && QFile::remove(QString::fromStdString(dayLog)));
    const QStringList removed = {QStringLiteral("ACRF_20200101.log"), QStringLiteral("ACRF_20200102-Ab12Cd.log")};
    ASSERT_TRUE(write(logs + u'/' + removed[0], LogHeader(QStringLiteral("ACRF_20200101")) + "old lines\n"));
    ASSERT_TRUE(write(logs + u'/' + removed[1], LogHeader(QStringLiteral("ACRF_20200102")) + "old lines\n"));
    const QStringList kept = {QStringLiteral("ACRF_20200103.log"), QStringLiteral("ACRF_20200104.log")};
    const QByteArray theirOld = LogHeader(QStringLiteral("ACRF_20200103"), kOtherUser) + "their old lines\n";
    const QByteArray farm("SQLite format 3\0\x10\0", 18);
    ASSERT_TRUE(write(logs + u'/' + kept[0], theirOld));
    ASSERT_TRUE(write(logs + u'/' + kept[1], farm));
    for (const QString& name : removed + kept) MakeOld(logs + u'/' + name);
    EXPECT_EQ(CleanUpLogs(logs), 2);
    for (const QString& name : removed) EXPECT_FALSE(QFileInfo::exists(logs + u'/' + name)) << name.toStdString();
    EXPECT_EQ(StateOf(logs + u'/' + kept[0]).content, theirOld);
    EXPECT_EQ(StateOf(logs + u'/' + kept[1]).content, farm);
  }
  ::umask(umask);
}

}  // namespace
