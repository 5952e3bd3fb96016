/*
 * Runs moves of export and backup files between real folders and checks three things after each:
 * what both folders hold, what the files contain and which folder the settings name. A successful
 * move ends with the settings on the new folder; a failed one has to leave sources, destination
 * and settings as they were. The failures are provoked with a folder in a file's place or with a
 * file size limit, and the error text is compared in full. The tests share two small file helpers
 * and a fixture that prepares a source and a destination.
 */
#include "core/files/ApplicationFolder.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FolderMoves.h"
#include "support/ProcessLimits.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The parent folder must already exist, since QFile does not create it. A failed assertion here
// ends this helper, while the calling test goes on.
void WriteTestFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden entries are listed too, so a temporary copy left behind by a move would show up. The sort
// is case-sensitive, which puts B.CSV before a.xml in the expected lists.
QStringList Listing(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class FolderMoves : public testing::Test {
 protected:
  void SetUp() override {
    root_ = TestHome() + "/moves/";
    ASSERT_TRUE(QDir().mkpath(root_ + "from"));
    ASSERT_TRUE(QDir().mkpath(root_ + "to"));
  }
  QString root_;
};

TEST_F(FolderMoves, SuitableFolders) {
  const QString folder = root_ + "check";
  // The result works as a yes or no here, despite the name: 1 for a folder that is missing, empty
  // or holds just exports, 0 once something else is in it. Three exports below still give 1.
  EXPECT_EQ(CountExportFiles(folder), 1);  // missing
  QDir().mkpath(folder);
  EXPECT_EQ(CountExportFiles(folder), 1);  // empty
  WriteTestFile(folder + "/a.xml", "a");
  WriteTestFile(folder + "/B.CSV", "b");
  WriteTestFile(folder + "/c.html", "c");
  EXPECT_EQ(CountExportFiles(folder), 1);
  // The same three files make the folder unsuitable for backups, as none of them is of that kind.
  EXPECT_EQ(CountBackupFiles(folder), 0);
  for (const QString& odd : {QString("/notes.txt"), QString("/.hidden.xml"), QString("/sub")}) {
    if (odd == "/sub") QDir().mkpath(folder + odd);
    else WriteTestFile(folder + odd, "x");
    EXPECT_EQ(CountExportFiles(folder), 0) << odd.toStdString();
    // Each odd entry goes before the next is made, so every 0 is caused by one entry alone, and
    // the check after the loop starts from a suitable folder again.
    QFileInfo(folder + odd).isDir() ? void(QDir(folder + odd).removeRecursively()) : void(QFile::remove(folder + odd));
  }
  WriteTestFile(folder + "/.xml", "too short a name");
  EXPECT_EQ(CountExportFiles(folder), 0);
}

TEST_F(FolderMoves, MovesTheKindsFilesAndOverwritesSameNames) {
  WriteTestFile(root_ + "from/a.xml", "new a");
  WriteTestFile(root_ + "from/B.CSV", "b");
  WriteTestFile(root_ + "from/c.html", "c");
  WriteTestFile(root_ + "from/keep.txt", "not an export");
  WriteTestFile(root_ + "to/a.xml", "old a");
  MoveFilesParams params{kMoveExports, root_ + "from", root_ + "to", {}};
  JobProgress progress;
  EXPECT_EQ(MoveFiles(params, progress), kJobSucceeded);
  EXPECT_EQ(Listing(root_ + "from"), QStringList{"keep.txt"});
  EXPECT_EQ(Listing(root_ + "to"), (QStringList{"B.CSV", "a.xml", "c.html"}));
  EXPECT_EQ(ReadFile(root_ + "to/a.xml"), "new a");
  EXPECT_EQ(LoadGeneralOptions().exports, root_ + "to");

  // An empty source and the same folder under another spelling move nothing and lose nothing.
  MoveFilesParams backups{kMoveBackups, root_ + "from", root_ + "to", {}};
  // The source still holds keep.txt, but that is no backup, so for this kind there is nothing to
  // move.
  EXPECT_EQ(MoveFiles(backups, progress), kJobSucceeded);
  // The path resolves to the source itself. Treating the two spellings as different folders could
  // end in deleting the very files just copied.
  MoveFilesParams same{kMoveExports, root_ + "to", root_ + "from/../to/", {}};
  EXPECT_EQ(MoveFiles(same, progress), kJobSucceeded);
  EXPECT_EQ(Listing(root_ + "to"), (QStringList{"B.CSV", "a.xml", "c.html"}));
}

TEST_F(FolderMoves, EmptyFoldersMeanTheApplicationFolder) {
  const QString app = TestHome() + "/app/";
  QDir().mkpath(app + "Backups");
  // The empty folder names below resolve against this stored path, so it has to be written before
  // the first move.
  WriteRegistryString(nullptr, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                      reinterpret_cast<const char16_t*>(app.utf16()));
  WriteTestFile(app + "Backups/Hill_20210305_140709.bdb", "zip");
  MoveFilesParams params{kMoveBackups, {}, root_ + "to", {}};
  JobProgress progress;
  EXPECT_EQ(MoveFiles(params, progress), kJobSucceeded);
  EXPECT_EQ(Listing(root_ + "to"), QStringList{"Hill_20210305_140709.bdb"});
  EXPECT_EQ(LoadGeneralOptions().backups, root_ + "to");
  MoveFilesParams back{kMoveBackups, root_ + "to", {}, {}};
  EXPECT_EQ(MoveFiles(back, progress), kJobSucceeded);
  EXPECT_EQ(Listing(app + "Backups"), QStringList{"Hill_20210305_140709.bdb"});
  EXPECT_EQ(LoadGeneralOptions().backups, "") << "the default is stored as no folder";
}

TEST_F(FolderMoves, AMoveThatFailsHalfWayLeavesTheFilesWhereTheyWere) {
  WriteTestFile(root_ + "from/a.xml", "new a");
  WriteTestFile(root_ + "from/b.xml", "b");
  WriteTestFile(root_ + "from/c.xml", "c");
  WriteTestFile(root_ + "to/a.xml", "the destination's own a");
  // A folder named like the second file: every copy is made, but the second cannot take
  // its name after the first one already has.
  ASSERT_TRUE(QDir().mkpath(root_ + "to/b.xml/inside"));
  // The settings start on the source folder, so the last check can tell that the failed move left
  // them alone.
  ASSERT_TRUE(SaveExportsFolder(root_ + "from"));
  MoveFilesParams params{kMoveExports, root_ + "from", root_ + "to", {}};
  JobProgress progress;
  EXPECT_EQ(MoveFiles(params, progress), kJobFailed);
  // The message names the destination path that could not be taken, with the system's reason for
  // putting a file over a folder.
  EXPECT_EQ(params.errorText, "An error occurred moving files to the new location\n\n" + root_ + "to/b.xml: " +
                                  SystemErrorText(EISDIR));
  EXPECT_EQ(Listing(root_ + "from"), (QStringList{"a.xml", "b.xml", "c.xml"}));
  EXPECT_EQ(ReadFile(root_ + "from/a.xml"), "new a");
  // b.xml is the blocking folder, not a copy. With hidden entries listed as well, this shows that
  // no copy of c.xml and no temporary file stayed behind.
  EXPECT_EQ(Listing(root_ + "to"), (QStringList{"a.xml", "b.xml"}));
  EXPECT_EQ(ReadFile(root_ + "to/a.xml"), "the destination's own a");
  EXPECT_EQ(LoadGeneralOptions().exports, root_ + "from");
}

// A copy the disk cannot take (here the file size limit) names the file it was to become
// and the system's reason; nothing moved.
TEST_F(FolderMoves, ACopyCutShortNamesItsFileAndTheSystemsReason) {
  WriteTestFile(root_ + "from/a.xml", "a");
  // At 4096 bytes this file exceeds the limit of 1024 set below, while the single byte of a.xml
  // fits. The destination must still end up empty, so a finished copy of a.xml may not remain
  // either.
  WriteTestFile(root_ + "from/big.csv", QByteArray(4096, 'b'));
  MoveFilesParams params{kMoveExports, root_ + "from", root_ + "to", {}};
  JobProgress progress;
  {
    ScopedFileSizeLimit full(1024);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(MoveFiles(params, progress), kJobFailed);
  }
  EXPECT_EQ(params.errorText, "An error occurred moving files to the new location\n\n" + root_ + "to/big.csv: " +
                                  SystemErrorText(EFBIG));
  EXPECT_EQ(Listing(root_ + "from"), (QStringList{"a.xml", "big.csv"}));
  EXPECT_EQ(Listing(root_ + "to"), QStringList());
}

// Every copy is in place, but the settings cannot take the new folder: the originals
// stay, as the settings still name their folder, and the copies go.
TEST_F(FolderMoves, AMoveWhoseFolderCannotBeStoredLeavesTheFilesWhereTheSettingsSay) {
  WriteTestFile(root_ + "from/a.xml", "a");
  WriteTestFile(root_ + "from/b.csv", "b");
  WriteTestFile(root_ + "to/a.xml", "the destination's own a");
  // This has to be stored before the limit applies, as the settings file could not be written
  // under it.
  ASSERT_TRUE(SaveExportsFolder(root_ + "from"));
  MoveFilesParams params{kMoveExports, root_ + "from", root_ + "to", {}};
  JobProgress progress;
  {
    // The small files still copy; the settings file, longer, cannot be written.
    ScopedFileSizeLimit full(64);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(MoveFiles(params, progress), kJobFailed);
  }
  // The file named is the settings file rather than an export, which shows that the move got past
  // copying and failed at storing the folder.
  EXPECT_EQ(params.errorText, "An error occurred moving files to the new location\n\n" +
                                  QString::fromStdString(SettingsFilePath()) + ": " + SystemErrorText(EFBIG));
  EXPECT_EQ(LoadGeneralOptions().exports, root_ + "from");
  EXPECT_EQ(Listing(root_ + "from"), (QStringList{"a.xml", "b.csv"}));
  // The copy of b.csv is gone, and a.xml is the destination's earlier file with its own content,
  // not the moved one.
  EXPECT_EQ(Listing(root_ + "to"), QStringList{"a.xml"});
  EXPECT_EQ(ReadFile(root_ + "to/a.xml"), "the destination's own a");
}

}  // namespace
