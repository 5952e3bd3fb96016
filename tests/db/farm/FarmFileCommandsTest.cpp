#include "db/AppFolderFarm.h"
#include "db/KilledRestore.h"

#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "db/options/Options.h"

#include "support/FarmHeldElsewhere.h"
#include "support/FolderEvents.h"
#include "support/OtherUser.h"
#include "support/ProcessLimits.h"
#include "support/FailingRenames.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

class FarmFileCommandsTest : public AppFolderFarmTest {
 protected:
  QString Backups() const { return app_ + QStringLiteral("Backups/"); }
  QString Databases() const { return app_ + QStringLiteral("Databases/"); }
  static QString FormatVersion(const QString& databasePath) {
    for (const QString& row : Rows(databasePath)) {
      if (row.startsWith(QStringLiteral("dbOptions|2|"))) return row.section(u'|', 3, 3);
    }
    return {};
  }
  // The application folder's files without those `except` names.
  std::map<QString, QByteArray> AllFilesBut(const QStringList& except) const {
    auto files = AllFiles();
    for (const QString& name : except) EXPECT_EQ(files.erase(name), 1u) << name.toStdString();
    return files;
  }
};

TEST_F(FarmFileCommandsTest, NewFarmIsWholeWithItsFormatAndNeverTakesAnExistingName) {
  ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Dale")).result, FarmCreateResult::Created);
  EXPECT_EQ(FormatVersion(FarmDatabasePath(QStringLiteral("Dale"))), QStringLiteral("0025"));
  EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Dale"))).size(), 1) << "only the format row";
  // Beside it only the lock file older versions know, which its lock held from the start.
  const QStringList databases = QDir(Databases()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(databases,
            (QStringList{QStringLiteral(".dale.lock"), QStringLiteral("Dale.db"), QStringLiteral("Hill.db")}));

  // A farm of that name in another case appeared after the dialog checked: untouched.
  const auto before = AllFiles();
  EXPECT_EQ(CreateFarmDatabase(QStringLiteral("hILL")).result, FarmCreateResult::Exists);
  EXPECT_EQ(AllFiles(), before);
}

// A new farm whose file cannot take its name for another reason than an entry there
// (here a disk that fails the rename, as one pulled out does) says that reason, names
// the file and what to do, never that a farm of the name exists; nothing of it is left.
TEST_F(FarmFileCommandsTest, ANewFarmWhoseFileCannotTakeItsNameSaysWhy) {
  if (!InCopyFailingRenamesOnto(QStringLiteral("Dale.db"))) return;
  const auto before = AllFiles();
  const FarmCreation made = CreateFarmDatabase(QStringLiteral("Dale"));
  EXPECT_EQ(made.result, FarmCreateResult::Failed);
  EXPECT_EQ(made.refusal, QStringLiteral("The Acrefield Dale was not made: its file %1 could not be written "
                                         "(Input/output error). Nothing of it was kept. Check that the disk it is "
                                         "on is attached and may be written, then make it again.")
                              .arg(FarmDatabasePath(QStringLiteral("Dale"))));
  EXPECT_EQ(AllFiles(), before);
}

// A new farm comes with its lock, taken on the file made before it took the farm's name:
// no other program finds it free before its first open, which holds on to that lock.
TEST_F(FarmFileCommandsTest, ANewFarmIsHeldFromTheMomentItTakesItsName) {
  FarmCreation made = CreateFarmDatabase(QStringLiteral("Dale"));
  ASSERT_EQ(made.result, FarmCreateResult::Created);
  EXPECT_TRUE(made.lock.Holds(made.made.info()));
  {
    const FarmHeldElsewhere other(Databases(), QStringLiteral("Dale"));
    EXPECT_EQ(other.said().toStdString(), "in use");
  }
  made.lock.Release();
  const FarmHeldElsewhere other(Databases(), QStringLiteral("Dale"));
  EXPECT_EQ(other.said().toStdString(), "taken");
}

// A new farm is as open as the umask lets the program's other files be: in a group's
// folder under umask 002 the group's other members save in it, under 022 or 077 they
// cannot.
TEST_F(FarmFileCommandsTest, ANewFarmIsWritableByThoseTheUmaskLetsWriteIt) {
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/group-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
  const QString app = shared.path() + u'/';
  ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("Databases")));
  const bool root = CanBeOtherUser();
  if (root) {
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app + QStringLiteral("Databases")).constData(),
                                 SharedFolderKind::Group));
  }
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());

  for (const mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    const QString farm = QStringLiteral("Farm%1").arg(mask, 3, 8, QChar(u'0'));
    {
      const ScopedUmask umask(mask);
      ASSERT_EQ(CreateFarmDatabase(farm).result, FarmCreateResult::Created);
    }
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(FarmDatabasePath(farm)).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0666u & ~mask);
    if (!root) continue;
    // Another member of the folder's group saves a setting in it.
    const std::u16string path = FarmDatabasePath(farm).toStdU16String();
    EXPECT_EQ(AsOtherUser([&] {
                DbHandle db = 0;
                OptionRecord option{};
                option.OPTKEY = kOptionFormatVersion;
                CopyToField(option.TEXTVALUE, kCurrentFormatVersion);
                const bool saved = fnODBCGetHandle(&db, 0) == 1 &&
                                   fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__) == 1 &&
                                   WriteOption(db, option) == 1;
                return saved ? 0 : 1;
              }),
              mask == 002 ? 0 : 1);
  }
}

TEST_F(FarmFileCommandsTest, FarmListsIgnoreHiddenFilesAndOtherEndings) {
  WriteFile(Databases() + QStringLiteral(".hill.lock"), "");
  WriteFile(Databases() + QStringLiteral(".Dale.new.db"), "x");
  WriteFile(Databases() + QStringLiteral("Old.DB"), "x");
  WriteFile(Databases() + QStringLiteral("notes.txt"), "x");
  // Names no farm command could take: too long, a forbidden character.
  WriteFile(Databases() + QString(36, u'a') + QStringLiteral(".db"), "x");
  WriteFile(Databases() + QStringLiteral("a,b.db"), "x");
  EXPECT_EQ(ListFarmNames(), QStringList{QStringLiteral("Hill")});
  EXPECT_EQ(CheckFarmName(QStringLiteral("Dale"), true), FarmNameCheck::Valid);
}

TEST_F(FarmFileCommandsTest, RenameChangesCaseButNeverReplacesAFarm) {
  const QByteArray hill = Files(Databases())[QStringLiteral("Hill.db")];
  const auto media = Files(app_ + QStringLiteral("Media/Hill"));
  QString reason;
  ASSERT_TRUE(RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("hill"), false, &reason)) << reason.toStdString();
  EXPECT_EQ(QDir(Databases()).entryList(QDir::Files), QStringList{QStringLiteral("hill.db")});
  EXPECT_EQ(Files(Databases())[QStringLiteral("hill.db")], hill);
  EXPECT_EQ(Files(app_ + QStringLiteral("Media/hill")), media);

  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 1));
  const auto before = AllFiles();
  EXPECT_FALSE(RenameFarmFiles(QStringLiteral("hill"), QStringLiteral("Dale"), false, &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(AllFiles(), before) << "nothing lost, nothing moved";
}

TEST_F(FarmFileCommandsTest, TheMediaFolderMovesWithTheFarmOrNeitherMoves) {
  const auto media = Files(app_ + QStringLiteral("Media/Hill"));
  QString reason;
  ASSERT_TRUE(RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), false, &reason)) << reason.toStdString();
  EXPECT_FALSE(QFileInfo::exists(app_ + QStringLiteral("Media/Hill")));
  EXPECT_EQ(Files(app_ + QStringLiteral("Media/Dale")), media);

  // A folder of the new name in the way: the database keeps its name too.
  WriteMedia(QStringLiteral("Vale/left.jpg"), 10, 1);
  const auto before = AllFiles();
  EXPECT_FALSE(RenameFarmFiles(QStringLiteral("Dale"), QStringLiteral("Vale"), false, &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(AllFiles(), before);
}

// Every new name of a rename is found free before its marker is written: a rename refused
// for a name in the way leaves no marker that a start after a kill could follow.
TEST_F(FarmFileCommandsTest, ARenameIsRefusedBeforeItsMarkerWhenANewNameIsTaken) {
  const QString databases = QFileInfo(Databases()).canonicalFilePath() + u'/';
  const struct {
    const char* obstacle;
    QString path;  // what the reason names
    bool backups;
  } cases[] = {
      {"Media/Dale/left.jpg", app_ + QStringLiteral("Media/Dale"), false},
      {"Backups/Dale_20210305_140709.bdb", Backups() + QStringLiteral("Dale_20210305_140709.bdb"), true},
      {"Databases/dale.db", Databases() + QStringLiteral("dale.db"), false},
      {"Databases/.vale.renaming", Databases() + QStringLiteral(".vale.renaming"), false},
  };
  WriteFile(Backups() + QStringLiteral("Hill_20210305_140709.bdb"), "hill");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.obstacle);
    const QString obstacle = app_ + QString::fromLatin1(c.obstacle);
    WriteFile(obstacle, obstacle.endsWith(QStringLiteral(".renaming"))
                            ? R"({"from": "Dale", "to": "Vale", "backups": false})"
                            : "in the way");
    const auto before = AllFiles();
    FolderEvents made(databases, IN_CREATE | IN_MOVED_TO);

    QString reason;
    EXPECT_FALSE(RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), c.backups, &reason));
    EXPECT_TRUE(reason.contains(c.path)) << reason.toStdString();
    EXPECT_EQ(AllFiles(), before);
    const QStringList names = made.Take();
    EXPECT_TRUE(names.filter(QStringLiteral(".renaming")).isEmpty()) << names.join(u' ').toStdString();
    ASSERT_TRUE(QFile::remove(obstacle));
    QDir().rmdir(app_ + QStringLiteral("Media/Dale"));
  }
}

// A new farm never takes the name of a farm whose rename is still pending, nor a media
// folder that holds files (in a folder below it too): its first open would take those
// pictures for its own and delete them. What stands in the way is said.
TEST_F(FarmFileCommandsTest, ANewFarmIsRefusedWhereItWouldTakeAnotherFarmsFiles) {
  const QString marker = Databases() + QStringLiteral(".dale.renaming");
  WriteFile(marker, R"({"from": "Hill", "to": "Dale", "backups": false})");
  WriteMedia(QStringLiteral("Vale/1.jpg"), 10, 1);
  WriteMedia(QStringLiteral("Kell/thumbs/1.jpg"), 10, 1);
  QDir().mkpath(app_ + QStringLiteral("Media/Wold/thumbs/old"));
  const struct {
    const char* farm;
    bool moved;        // the rename's database had its new name
    QString obstacle;  // empty: the farm is made
  } cases[] = {
      {"Dale", false, marker},
      {"hill", true, marker},
      {"Vale", false, app_ + QStringLiteral("Media/Vale")},
      {"Kell", false, app_ + QStringLiteral("Media/Kell")},
      {"Wold", false, QString()},  // only empty folders
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.farm);
    if (c.moved) {
      ASSERT_TRUE(RenameNoReplace(FarmDatabasePath("Hill"), FarmDatabasePath("Dale")));
    }
    const auto before = AllFiles();
    const FarmCreation made = CreateFarmDatabase(QString::fromLatin1(c.farm));
    if (c.obstacle.isEmpty()) {
      EXPECT_EQ(made.result, FarmCreateResult::Created);
      continue;
    }
    EXPECT_EQ(made.result, FarmCreateResult::Refused);
    EXPECT_TRUE(made.refusal.contains(c.obstacle)) << made.refusal.toStdString();
    EXPECT_EQ(AllFiles(), before);
  }
}

TEST_F(FarmFileCommandsTest, RenamingBackupsMovesOnlyThisFarmsAndKeepsGoingPastOddNames) {
  for (const char* name : {"Hill_20210305_140709.bdb", "hill_20220101_000001.bdb", "Hill_B_20210305_140709.bdb",
                           "Hill_2021-3-5.bdb", "Hillside_20210305_140709.bdb"})
    WriteFile(Backups() + name, name);
  JobProgress progress;
  QString error;
  EXPECT_EQ(RenameFarmBackups(QStringLiteral("Hill"), QStringLiteral("Dale"), progress, &error), kJobFailed);
  EXPECT_EQ(error, "An error occurred renaming backups\n\n" + Backups() + "Hill_2021-3-5.bdb: not the name of a backup");
  QStringList files = QDir(Backups()).entryList(QDir::Files);
  files.sort();
  EXPECT_EQ(files, (QStringList{"Dale_20210305_140709.bdb", "Dale_20220101_000001.bdb", "Hill_2021-3-5.bdb",
                                "Hill_B_20210305_140709.bdb", "Hillside_20210305_140709.bdb"}));
  EXPECT_EQ(Files(Backups())[QStringLiteral("Dale_20210305_140709.bdb")],
            QCryptographicHash::hash("Hill_20210305_140709.bdb", QCryptographicHash::Sha1));
}

TEST_F(FarmFileCommandsTest, RenamingBackupsOntoAnExistingBackupStopsWithBothKept) {
  WriteFile(Backups() + QStringLiteral("Hill_20210305_140709.bdb"), "hill");
  WriteFile(Backups() + QStringLiteral("Dale_20210305_140709.bdb"), "an older farm Dale");
  const auto before = AllFiles();
  JobProgress progress;
  QString error;
  EXPECT_EQ(RenameFarmBackups(QStringLiteral("Hill"), QStringLiteral("Dale"), progress, &error), kJobFailed);
  EXPECT_EQ(error, "An error occurred renaming backups\n\n" + Backups() + "Hill_20210305_140709.bdb: " +
                       SystemErrorText(EEXIST));
  EXPECT_EQ(AllFiles(), before);
}

TEST_F(FarmFileCommandsTest, DeleteRemovesExactlyTheFarmsFilesAndFollowsNoLink) {
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill_B"), 1));
  WriteMedia(QStringLiteral("Hill_B/2.jpg"), 100, 5);
  WriteMedia(QStringLiteral("Hillside/3.jpg"), 100, 6);
  WriteFile(Databases() + QStringLiteral(".hill.lock"), "");
  WriteFile(Databases() + QStringLiteral("Hill.db-journal"), "stale");
  WriteFile(Backups() + QStringLiteral("Hill_20210305_140709.bdb"), "backup");
  // A link in the media folder to a folder outside it: the link goes, the folder stays.
  QTemporaryDir outside;
  WriteFile(outside.filePath(QStringLiteral("precious.jpg")), "keep");
  ASSERT_TRUE(QFile::link(outside.path(), app_ + QStringLiteral("Media/Hill/elsewhere")));
  const auto expected = AllFilesBut({"Databases/Hill.db", "Databases/Hill.db-journal", "Media/Hill/1.jpg",
                                     "Media/Hill/1_t.jpg", "Media/Hill/notes/old.pdf", "Media/Hill/Thumbs.db"
                                     });

  EXPECT_EQ(DeleteAcrefieldFiles(QStringLiteral("Hill")), 1);
  EXPECT_EQ(AllFiles(), expected);
  EXPECT_FALSE(QFileInfo::exists(app_ + QStringLiteral("Media/Hill")));
  EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("precious.jpg"))));

  // A name that breaks the rules reaches nothing.
  EXPECT_EQ(DeleteAcrefieldFiles(QStringLiteral("../Databases/Hill_B")), 1);
  EXPECT_EQ(AllFiles(), expected);
}

// Another user's farm in a shared folder: nothing of it is deleted or renamed, and the
// reason is answered.
TEST_F(FarmFileCommandsTest, AFarmWhoseFileCannotBeRemovedStaysWholeAndSaysWhy) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/sticky-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
  const QString app = shared.path() + u'/';
  for (const char* folder : {"Databases", "Media"}) {
    ASSERT_TRUE(QDir().mkpath(app + folder));
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app + folder).constData(), SharedFolderKind::Sticky));
  }
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Vale")).result, FarmCreateResult::Created);
  WriteFile(app + QStringLiteral("Media/Vale/1.jpg"), "picture");

  // The other user's settings name the same application folder.
  QTemporaryDir settings(QDir::tempPath() + QStringLiteral("/settings-XXXXXX"));
  ASSERT_TRUE(settings.isValid());
  ASSERT_EQ(::chown(QFile::encodeName(settings.path()).constData(), kOtherUser, kOtherUser), 0);
  // Another user's farm is refused before anything is touched, naming its owner, also
  // one whose mode lets every user change it: only its owner renames or deletes it.
  const QString database = app + QStringLiteral("Databases/Vale.db");
  const QString owner = QStringLiteral("the farm belongs to the user ") + UserAccountName(::geteuid());
  for (const mode_t mode : {mode_t(0644), mode_t(0666)}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), mode), 0);
    const auto before = Files(app);
    EXPECT_EQ(AsOtherUser([&] {
                ::setenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()).constData(), 1);
                WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                                    app.toStdU16String().c_str());
                QString reason;
                if (DeleteAcrefieldFiles(QStringLiteral("Vale"), &reason) != 0 || !reason.contains(owner)) return 1;
                reason.clear();
                return !RenameFarmFiles(QStringLiteral("Vale"), QStringLiteral("Dell"), false, &reason) &&
                               reason.contains(owner)
                           ? 0
                           : 2;
              }),
              0);
    EXPECT_EQ(Files(app), before);
  }
}

TEST(DeleteFolderFilesTest, SuffixIsCaseSensitiveAndLongerNamesOnlyAndEachRemovalIsTold) {
  QTemporaryDir folder;
  for (const char* name : {"a.tmp", "b.TMP", ".tmp", "sub/c.tmp", "sub/d.txt", "empty/e.tmp"})
    WriteFile(folder.filePath(QString::fromLatin1(name)), "x");
  std::vector<std::pair<qint64, qint64>> told;
  EXPECT_EQ(DeleteFolderFiles(folder.path(), QStringLiteral(".tmp"),
                              [&](qint64 removed, qint64 total) { told.emplace_back(removed, total); }),
            0);
  EXPECT_EQ(told, (std::vector<std::pair<qint64, qint64>>{{1, 3}, {2, 3}, {3, 3}}));
  QStringList left;
  QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) left << QDir(folder.path()).relativeFilePath(it.next());
  left.sort();
  EXPECT_EQ(left, (QStringList{".tmp", "b.TMP", "sub", "sub/d.txt"}));
  EXPECT_NE(DeleteFolderFiles(folder.filePath(QStringLiteral("missing")), QString()), 0);
}

TEST(FileNamesTest, PatternsIgnoreCaseAndRenamesNeverReplace) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  for (const Case& c : {Case{"Hill_2021.bdb", "hill_*.BDB", true}, Case{"Hill_B_1.bdb", "Hill_*.bdb", true},
                        Case{"Hill.bdb", "Hill_*.bdb", false}, Case{"README", "*.*", true},
                        Case{"Müller.xml", "MÜLLER.XML", true}, Case{"a.xmlx", "*.xml", false},
                        Case{"ab.csv", "a?.csv", true}})
    EXPECT_EQ(MatchesFilePattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches) << c.name;

  QTemporaryDir folder;
  WriteFile(folder.filePath(QStringLiteral("a")), "a");
  WriteFile(folder.filePath(QStringLiteral("b")), "b");
  QString reason;
  EXPECT_FALSE(RenameNoReplace(folder.filePath(QStringLiteral("a")), folder.filePath(QStringLiteral("b")), &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
  EXPECT_TRUE(RenameNoReplace(folder.filePath(QStringLiteral("a")), folder.filePath(QStringLiteral("A"))));
}

// Every kind of character a farm name may hold, first in the name where a reader of
// text is most apt to drop it: the name is refused, or the farm's files and markers hold
// it exactly. A restore, a rename (to another name and back) and a delete of the farm,
// each left part way, are finished by the next start on that farm, and the farm Hill,
// whose name the character's loss would leave, is never touched. A U+FEFF or U+FFFE
// first, which readers of text take for a byte-order mark, and a half of a surrogate
// pair, which a file's name cannot hold, are refused like a control character.
TEST_F(FarmFileCommandsTest, EveryNameAFarmMayHaveIsHeldExactlyByItsMarkers) {
  const auto name = [](std::initializer_list<char16_t> start, const QString& rest = QStringLiteral("Hill")) {
    return QString(reinterpret_cast<const QChar*>(std::data(start)), qsizetype(start.size())) + rest;
  };
  const struct {
    const char* what;
    QString name;
    bool valid;
  } cases[] = {
      {"format characters", name({0x200B, 0x202E, 0x00AD, 0x2060}), true},
      {"U+FEFF and U+FFFE inside", name({u'H', u'i', 0xFEFF, 0xFFFE}, QStringLiteral("ll")), true},
      {"space separators", name({0x00A0, 0x3000}), true},
      {"line and paragraph separators", name({0x2028, 0x2029}), true},
      {"controls outside the first 32", name({0x0085, 0x007F}), true},
      {"a combining mark", name({0x0301}), true},
      {"private use and noncharacters", name({0xE000, 0xFFFF, 0xFDD0}), true},
      {"a character beyond the first plane", name({0xD83D, 0xDC11}), true},
      {"a capital whose lower case is longer", name({0x0130}), true},
      {"U+FEFF first", name({0xFEFF}), false},
      {"U+FFFE first", name({0xFFFE}), false},
      {"a high surrogate alone", name({0xD83D}), false},
      {"a low surrogate alone", name({0xDC11}), false},
      {"a surrogate pair reversed", name({0xDC11, 0xD83D}), false},
      {"a high surrogate last", name({}, QStringLiteral("Hill") + QChar(0xD83D)), false},
      {"NUL", name({0x0000}), false},
      {"a control of the first 32", name({0x001F}), false},
  };
  const QString hill = FarmDatabasePath(QStringLiteral("Hill"));
  const QStringList hillRows = Rows(hill);
  const auto hillMedia = Files(app_ + QStringLiteral("Media/Hill"));
  const auto hillUntouched = [&] { return Rows(hill) == hillRows && Files(app_ + QStringLiteral("Media/Hill")) == hillMedia; };
  const auto nothingSaid = [](const QStringList& said) { return said.join(u'\n').toStdString(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QChar bad;
    if (!c.valid) {
      EXPECT_EQ(CheckFarmName(c.name, false, &bad), FarmNameCheck::BadCharacter);
      EXPECT_TRUE(c.name.contains(bad));
      EXPECT_EQ(CreateFarmDatabase(c.name).result, FarmCreateResult::Failed);
      QString reason;
      EXPECT_FALSE(RenameFarmFiles(QStringLiteral("Hill"), c.name, false, &reason));
      EXPECT_TRUE(hillUntouched());
      continue;
    }
    ASSERT_EQ(CheckFarmName(c.name, false, &bad), FarmNameCheck::Valid);
    ASSERT_TRUE(CreateFarm(c.name, 1));
    EXPECT_TRUE(ListFarmNames().contains(c.name));
    WriteMedia(c.name + QStringLiteral("/1.jpg"), 100, 5);
    const QString database = FarmDatabasePath(c.name);
    const QString media = FarmMediaFolder(c.name);

    // A restore killed once its marker was written.
    JobProgress progress;
    QString archive, error;
    ASSERT_EQ(BackupFarm(c.name, QString(), progress, &archive, &error), ArchiveResult::Ok) << error.toStdString();
    ASSERT_TRUE(KillRestoreAt(RestoreStep::Marked, archive, c.name));
    ASSERT_TRUE(QFileInfo::exists(RestoreMarkerPath(c.name)));
    EXPECT_EQ(nothingSaid(FinishInterruptedFarmWork()), "");
    EXPECT_FALSE(QFileInfo::exists(RestoreMarkerPath(c.name)));
    EXPECT_TRUE(QFileInfo::exists(database) && QFileInfo::exists(media + QStringLiteral("/1.jpg")));

    // A rename with the backups, whose marker stays until the backups are renamed too,
    // to another name and back.
    for (const auto& [from, to] : {std::pair{c.name, QStringLiteral("Zed")}, std::pair{QStringLiteral("Zed"), c.name}}) {
      QString reason;
      ASSERT_TRUE(RenameFarmFiles(from, to, true, &reason)) << reason.toStdString();
      EXPECT_TRUE(PendingRenameOf(from).contains(RenameMarkerPath(to))) << PendingRenameOf(from).toStdString();
      EXPECT_EQ(nothingSaid(FinishInterruptedFarmWork()), "");
      EXPECT_EQ(PendingRenameOf(from), QString());
      EXPECT_TRUE(QFileInfo::exists(FarmDatabasePath(to)) && QFileInfo::exists(FarmMediaFolder(to) + QStringLiteral("/1.jpg")));
      EXPECT_EQ(QDir(Backups()).entryList({to + QStringLiteral("_*.bdb")}, QDir::Files), QStringList{QFileInfo(archive).fileName().replace(0, c.name.size(), to)});
    }

    // A delete killed once its database was gone, its marker as the program before
    // wrote it.
    const QString marker = DeleteMarkerPath(c.name);
    WriteFile(marker, QJsonDocument(QJsonObject{{"farm", c.name}, {"database", MarkedFileIdentity(database)}}).toJson());
    ASSERT_TRUE(QFile::remove(database));
    EXPECT_EQ(nothingSaid(FinishInterruptedFarmWork()), "");
    EXPECT_FALSE(EntryThere(marker) || EntryThere(media));
    EXPECT_EQ(NewFarmObstacle(c.name), QString());
    EXPECT_TRUE(hillUntouched());
    ASSERT_TRUE(QFile::remove(archive));
  }
}

TEST_F(FarmFileCommandsTest, AFolderSettingWithoutItsFinalSlashKeepsTheFilesInside) {
  QString folder = app_;
  folder.chop(1);
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, folder.toStdU16String().c_str());
  EXPECT_EQ(FarmDatabasePath(QStringLiteral("Hill")), app_ + QStringLiteral("Databases/Hill.db"));
  EXPECT_EQ(FarmMediaFolder(QStringLiteral("Hill")), app_ + QStringLiteral("Media/Hill"));
  EXPECT_EQ(BackupsFolder(), app_ + QStringLiteral("Backups/"));
  EXPECT_EQ(ListFarmNames(), QStringList{QStringLiteral("Hill")});
}

}  // namespace
