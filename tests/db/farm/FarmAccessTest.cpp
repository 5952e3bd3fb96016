// Who may change a farm and who may only view it, judged as the kernel answers on the
// files as they are: real users in real folders, the kernel's own answer to an open for
// writing the test's judge. And what the library and the farm layer answer a change of a
// farm this user may only read: the sentence that says why and how to go on, never the
// engine's error, and not a byte written; also when a change cut short left a journal
// that only a user who may change the farm can roll back. A (kOtherUser) owns the
// farms that are another user's; B (kFarmUser) is a member of A's group.
#include "core/files/HeldFile.h"
#include "core/files/UserAccounts.h"
#include "core/texts/TextBuffer.h"
#include "db/DbError.h"
#include "db/farm/FarmAccess.h"
#include "db/options/Options.h"

#include "support/ActingUser.h"
#include "support/HotJournal.h"
#include "support/NewFarmFile.h"
#include "support/OtherUser.h"
#include "support/ReadOnlyMount.h"
#include "support/TestEnv.h"

#include "TWACODBCReadOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TestUser kFarmOwner{kOtherUser, kOtherUser, {}};  // A

std::u16string U16(const QString& text) { return text.toStdU16String(); }

// A file as a change would leave its marks: its bytes and its times.
struct FileMarks {
  QByteArray bytes;
  struct timespec modified {};
  struct timespec changed {};
  bool operator==(const FileMarks& other) const {
    return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};
FileMarks MarksOf(const QString& path) {
  FileMarks marks;
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
    marks.modified = info.st_mtim;
    marks.changed = info.st_ctim;
  }
  marks.bytes = FileBytesOrMissing(path);
  return marks;
}

class FarmAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "real users need a test run as root";
    // Both users reach the folders below.
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
    folder_ = TestHome() + QStringLiteral("/Databases");
    ASSERT_TRUE(QDir().mkpath(folder_));
    farm_ = folder_ + QStringLiteral("/Home.db");
    ASSERT_TRUE(CopyNewFarmFile(farm_));
  }

  // The farm's file and its folder as `owner` leaves them with these modes.
  void Give(const TestUser& owner, mode_t fileMode, mode_t folderMode) {
    ASSERT_EQ(::chown(QFile::encodeName(folder_).constData(), owner.uid, kOtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), folderMode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(farm_).constData(), owner.uid, kOtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(farm_).constData(), fileMode), 0);
  }

  // The kernel's own answer: whether this process may open the farm for writing and make
  // its journal beside it.
  bool KernelLetsChange() const {
    const int fd = ::open(QFile::encodeName(farm_).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    const QByteArray probe = QFile::encodeName(folder_ + QStringLiteral("/probe"));
    const int made = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (made < 0) return false;
    ::close(made);
    ::unlink(probe.constData());
    return true;
  }

  FarmAccess Judge() const {
    const HeldFile held = HeldFile::At(farm_);
    return JudgeFarmFile(held.fd(), farm_);
  }

  QString folder_;
  QString farm_;
};

}  // namespace

TEST_F(FarmAccessTest, AFarmIsForViewingOnlyWhereTheKernelLetsThisUserReadButNotChangeIt) {
  const struct {
    const char* what;
    TestUser owner;
    mode_t file;
    mode_t folder;
    TestUser who;
    ViewOnlyReason expected;
    bool folderToo;  // the folder refused beside the file, and is said with it
  } cases[] = {
      {"a member reading the owner's 0644 farm in a 2775 group folder", kFarmOwner, 0644, 02775, kFarmUser,
       ViewOnlyReason::OtherUsersFarm, false},
      {"a member of a group farm it may write", kFarmOwner, 0664, 02775, kFarmUser, ViewOnlyReason::None, false},
      {"the owner of a 0644 farm in the group folder", kFarmOwner, 0644, 02775, kFarmOwner, ViewOnlyReason::None,
       false},
      {"the user's own 0444 farm", kFarmUser, 0444, 0755, kFarmUser, ViewOnlyReason::ReadOnlyFile, false},
      {"the user's own farm in its own 0555 folder", kFarmUser, 0644, 0555, kFarmUser,
       ViewOnlyReason::ReadOnlyFolder, false},
      {"another's farm the user may write, in a folder the user may not", kFarmOwner, 0666, 0755, kFarmUser,
       ViewOnlyReason::ReadOnlyFolder, false},
      {"a copy from a disc: the user's own 0444 farm in its own 0555 folder", kFarmUser, 0444, 0555, kFarmUser,
       ViewOnlyReason::ReadOnlyFile, true},
      {"another's 0644 farm in a 0755 folder of its own", kFarmOwner, 0644, 0755, kFarmUser,
       ViewOnlyReason::OtherUsersFarm, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.owner, c.file, c.folder);
    ActingUser acting(c.who);
    ASSERT_TRUE(acting.ok());
    const FarmAccess access = Judge();
    EXPECT_EQ(access.viewOnly(), !KernelLetsChange());
    EXPECT_EQ(access.reason, c.expected);
    if (c.expected == ViewOnlyReason::OtherUsersFarm) {
      EXPECT_EQ(access.owner, c.owner.uid);
    }
    if (c.expected == ViewOnlyReason::ReadOnlyFolder) {
      EXPECT_EQ(access.path, folder_);
    }
    EXPECT_EQ(access.folderPath, c.folderToo ? folder_ : QString());
    if (c.folderToo) {
      EXPECT_EQ(access.folderOwner, c.owner.uid);
    }
  }
}

// A copy from a disc (the user's own file 0444 in its own folder 0555) is told both
// reasons at its first open, and that both are the user's to put right; once the file
// is writable, the folder alone, still as the user's own. Where the file and the folder
// are another user's, each is named with whom to ask.
TEST_F(FarmAccessTest, EveryReasonIsSaidAtOnceWithTheWayOnOfWhoeverOwnsIt) {
  const auto notice = [&](const TestUser& who) {
    ActingUser acting(who);
    EXPECT_TRUE(acting.ok());
    return ViewOnlyNotice(QStringLiteral("Home"), Judge());
  };
  const QString opening = QStringLiteral("The Acrefield 'Home' is open for viewing only: nothing in it can be changed. ");
  Give(kFarmUser, 0444, 0555);
  EXPECT_EQ(notice(kFarmUser),
            opening + QStringLiteral("Neither its file %1 nor its folder %2, where every change writes beside the "
                                     "Acrefield, may be written by you. Both are yours: make them writable. Then open "
                                     "the Acrefield again.")
                          .arg(farm_, folder_));
  Give(kFarmUser, 0644, 0555);
  EXPECT_EQ(notice(kFarmUser),
            opening + QStringLiteral("You may not write its folder %1, where every change writes beside the "
                                     "Acrefield. The folder is yours: make it writable, then open the Acrefield again.")
                          .arg(folder_));
  Give(kFarmOwner, 0644, 0755);
  const QString owner = UserAccountName(kFarmOwner.uid);
  EXPECT_EQ(notice(kFarmUser),
            opening + QStringLiteral("Neither its file %1 nor its folder %2, where every change writes beside the "
                                     "Acrefield, may be written by you. The file belongs to %3, who has not given you "
                                     "the right to change it: ask %3 to let you write it. The folder belongs to %3: "
                                     "have it made writable for you. Then open the Acrefield again.")
                          .arg(farm_, folder_, owner));
}

// A farm's name and path in Hebrew are set apart once in the notice, where it is shown:
// not once by the sentence that names the path and again by the notice that holds it.
TEST_F(FarmAccessTest, ANameAndAPathAreSetApartOnceInTheNotice) {
  const QString farm = QString::fromUtf16(u"\u05D7\u05D5\u05D5\u05D4");
  FarmAccess access;
  access.reason = ViewOnlyReason::ReadOnlyFile;
  access.owner = ::geteuid();
  access.path = QStringLiteral("/srv/farms/Databases/") + farm + QStringLiteral(".db");
  const QString notice = ViewOnlyNotice(farm, access);
  const QChar open(u'\u2068');
  const QChar close(u'\u2069');
  EXPECT_TRUE(notice.contains(QStringLiteral("'") + open + farm + close + QStringLiteral("'")))
      << notice.toStdString();
  EXPECT_TRUE(notice.contains(open + access.path + close)) << notice.toStdString();
  EXPECT_FALSE(notice.contains(QString(open) + open)) << notice.toStdString();
  EXPECT_FALSE(notice.contains(QString(close) + close)) << notice.toStdString();
}

// On a file system mounted read-only, whoever may write its files elsewhere (the
// administrator included) may only view the farm.
TEST_F(FarmAccessTest, AFarmOnADiskMountedReadOnlyIsForViewingOnlyForEveryone) {
  // The user's own farm, which it could change anywhere else.
  Give(kFarmUser, 0644, 0755);
  const QString mounted = TestHome() + QStringLiteral("/disc");
  ASSERT_TRUE(QDir().mkpath(mounted));
  const ReadOnlyMount disc(folder_, mounted);
  if (!disc.mounted()) GTEST_SKIP() << disc.error();
  const QString farm = mounted + QStringLiteral("/Home.db");
  for (const TestUser& who : {TestUser{0, 0, {}}, kFarmUser}) {
    SCOPED_TRACE(who.uid);
    std::optional<ActingUser> acting;
    if (who.uid != 0) acting.emplace(who);
    const HeldFile held = HeldFile::At(farm);
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(JudgeFarmFile(held.fd(), farm).reason, ViewOnlyReason::ReadOnlyDisk);
  }
}

// The user's own read-only farm opened to be changed, as an older program did, gets the
// same sentence as one opened for viewing: the engine found it could only read it.
TEST_F(FarmAccessTest, AChangeOfAFarmThisUserMayOnlyReadIsRefusedWithTheSentenceAndWritesNothing) {
  const struct {
    const char* what;
    TestUser owner;
    mode_t file;
    int flags;
    QString said;
  } cases[] = {
      {"another user's farm opened for viewing", kFarmOwner, 0644, kOpenReadOnly | kOpenWaitLong,
       QStringLiteral("This change was not made: you may only view the Acrefield 'Home'. It belongs to %1, "
                      "who has not given you the right to change it. To change it, ask %1 to let you write its file "
                      "%2, then open it again.")
           .arg(UserAccountName(kOtherUser), farm_)},
      {"the user's own read-only farm opened to be changed", kFarmUser, 0444, 0,
       QStringLiteral("This change was not made: you may only view the Acrefield 'Home'. Its file %1 is "
                      "read-only. To change the Acrefield, allow yourself to write that file, then open the "
                      "Acrefield again.")
           .arg(farm_)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.owner, c.file, 02775);
    const FileMarks before = MarksOf(farm_);
    {
      ActingUser acting(kFarmUser);
      ASSERT_TRUE(acting.ok());
      DbHandle handle = 0;
      ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
      ASSERT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, U16(farm_).c_str(), c.flags, u"test", __LINE__), 1);
      OptionRecord option{};
      option.OPTKEY = kOptionOpenCount;
      int found = 0;
      EXPECT_EQ(ReadOption(handle, option, &found), 1) << "the farm is read";
      option.LONGVALUE = 99;
      EXPECT_EQ(WriteOption(handle, option), 0);
      const DbResult refused = DbLastFailure(handle);
      EXPECT_TRUE(refused.sentence);
      EXPECT_EQ(QString::fromStdU16String(refused.message), c.said);
      EXPECT_EQ(QString::fromStdU16String(DbErrorText(refused)), c.said) << "shown as it is";
      fnODBCCloseDatabase(handle, u"test", __LINE__);
      fnODBCReleaseHandle(handle);
    }
    EXPECT_TRUE(MarksOf(farm_) == before) << "the farm's file was changed";
    EXPECT_FALSE(QFileInfo::exists(farm_ + QStringLiteral("-journal")));
  }
}

// A's program was killed inside a transaction: B, who may only read the farm, cannot
// roll its journal back, and is told who can; the farm and the journal stay as they were.
TEST_F(FarmAccessTest, AChangeCutShortThatOnlyAWriterCanUndoIsSaidToAViewerAndLeftAsItIs) {
  const KilledWrite killed = KillWriterInsideTransaction(farm_, "UPDATE dbOptions SET LONGVALUE = 7");
  ASSERT_FALSE(killed.journal.isEmpty());
  QFile journal(farm_ + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly) && journal.write(killed.journal) == killed.journal.size());
  journal.close();
  QFile database(farm_);
  ASSERT_TRUE(database.open(QIODevice::WriteOnly) && database.write(killed.database) == killed.database.size());
  database.close();
  Give(kFarmOwner, 0644, 02775);
  ASSERT_EQ(::chown(QFile::encodeName(journal.fileName()).constData(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(journal.fileName()).constData(), 0644), 0);
  const FileMarks farmBefore = MarksOf(farm_);
  const FileMarks journalBefore = MarksOf(journal.fileName());
  {
    ActingUser acting(kFarmUser);
    ASSERT_TRUE(acting.ok());
    DbHandle handle = 0;
    ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, U16(farm_).c_str(), kOpenReadOnly | kOpenWaitLong, u"test",
                                 __LINE__),
              1);
    OptionRecord option{};
    option.OPTKEY = kOptionOpenCount;
    int found = 0;
    EXPECT_EQ(ReadOption(handle, option, &found), 0);
    EXPECT_EQ(fnODBCGetLastError(handle, nullptr, 0, nullptr), kDbErrJournalLeft);
    const DbResult refused = DbLastFailure(handle);
    EXPECT_TRUE(refused.sentence);
    EXPECT_EQ(QString::fromStdU16String(refused.message),
              QStringLiteral("The Acrefield 'Home' cannot be read now: a change to it was cut short, and only a user "
                             "who may change it can undo that, by opening it. It belongs to %1, who has not given "
                             "you the right to change it. To change it, ask %1 to let you write its file %2, then "
                             "open it again.")
                  .arg(UserAccountName(kOtherUser), farm_));
    fnODBCCloseDatabase(handle, u"test", __LINE__);
    fnODBCReleaseHandle(handle);
  }
  EXPECT_TRUE(MarksOf(farm_) == farmBefore);
  EXPECT_TRUE(MarksOf(journal.fileName()) == journalBefore);
}
