// The program's logs in a logs folder shared with another user (kOtherUser), who has put
// entries of its own where the day's log would be: the day's lines go to a file of this
// user's alone, under a name no one else can have taken, and the clean-up of old logs
// removes only this user's own files.
#include "TWACMisc.h"
#include "support/AccessCases.h"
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
#include <string>

namespace {

constexpr int kOldDays = 40;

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

  static void MakeOld(const QString& path) {
    struct timespec times[2];
    times[0].tv_sec = ::time(nullptr) - kOldDays * 86400L;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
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

TEST_F(SharedLogsTest, TheDaysLinesGoToAFileOfTheUsersAloneWhenTheDaysNameIsNot) {
  const QString day = QStringLiteral("ACRF_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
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

  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + c.name);
      MakeLogs(kind);
      c.plant();
      if (::testing::Test::IsSkipped()) return;
      const EntryState ownBefore = StateOf(own_);
      const EntryState plantedBefore = StateOf(dayLog);

      const QString path = QString::fromStdString(LogOneLine(logs_));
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
      ASSERT_EQ(lines.size(), 2);
      EXPECT_EQ(lines[0].toStdString(),
                QStringLiteral("The lines of this day are written here, not to %1.log: %2.").arg(day, c.reason).toStdString());
      EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[3] Opened Hill"))) << lines[1].toStdString();
    }
  }
}

TEST_F(SharedLogsTest, TheCleanupRemovesOnlyTheUsersOwnOldLogsAndFollowsNoLink) {
  const QString ownOld = TestHome() + QStringLiteral("/ACRF_00000001.log");
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    SCOPED_TRACE(SharedFolderKindName(kind));
    MakeLogs(kind);
    WriteFile(ownOld, "an old log kept elsewhere\n", 0644);
    MakeOld(ownOld);
    WriteFile(logs_ + QStringLiteral("/ACRF_20200101.log"), "this user's old lines\n", 0644);
    MakeOld(logs_ + QStringLiteral("/ACRF_20200101.log"));
    std::vector<QString> planted;
    for (const PlantCase& p : kPlants) {
      const QString path = logs_ + QStringLiteral("/ACRF_20200102-%1.log").arg(int(p.plant));
      ASSERT_TRUE(PlantEntry(path, p.plant, ownOld, "their old lines\n"));
      MakeOld(path);
      planted.push_back(path);
    }
    std::vector<EntryState> before;
    for (const QString& path : planted) before.push_back(StateOf(path));
    const EntryState ownBefore = StateOf(ownOld);

    const std::u16string folder = logs_.toStdU16String();
    EXPECT_EQ(fnCleanupFiles(folder.c_str(), u"ACRF*.*", 30), 1);
    EXPECT_FALSE(QFileInfo::exists(logs_ + QStringLiteral("/ACRF_20200101.log")));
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
  WriteFile(oldLog, "an old log of this user's\n", 0644);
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
    const std::u16string folder = (logs + u'/').toStdU16String();
    EXPECT_EQ(fnCleanupFiles(folder.c_str(), u"ACRF*.*", 30), 0);
    EXPECT_EQ(StateOf(oldLog), oldBefore);
    EXPECT_EQ(QDir(mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ACRF_20200101.log")});
  }
}

}  // namespace
