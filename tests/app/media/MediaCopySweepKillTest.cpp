// The open's sweep of the media copies no row names, killed at every file-system call it
// makes (SIGKILL, as a crash or a power cut may end it between any two), each run
// followed by two starts that open the farm as the program does: the copies no row names
// are gone, and every copy a row names and every file of the user's stays.
#include "db/FarmAfterKill.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/farm/FarmLock.h"
#include "db/records/MediaRecords.h"
#include "media/MediaCopySweep.h"
#include "media/MediaItems.h"
#include "support/KillEveryCall.h"
#include "support/NewFarmFile.h"
#include "support/TestEnv.h"

#include "TWACODBC.h"

#include <memory>

namespace {

// Where the program shows the item of a media row.
QString ShownCopy(const QString& farm, int key, const QString& original) {
  auto row = std::make_unique<MediaObjectRecord>();
  row->AFID_OBJ = key;
  CopyToField(row->ORIGINAL, original);
  return MediaItemCopyPath(farm, *row);
}

// The sweep as the open runs it: on the farm's database, under its lock.
void SweepAsTheOpenDoes() {
  const QString farm = QStringLiteral("Hill");
  int lock = -1;
  (void)TryLockFarm(DatabasesFolder(), farm, &lock);
  DbHandle database = 0;
  fnODBCGetHandle(&database, 0);
  const std::u16string path = FarmDatabasePath(farm).toStdU16String();
  if (fnODBCOpenDatabase(database, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__) == 1) {
    (void)RemoveUnnamedMediaCopies(database, farm);
    fnODBCCloseDatabase(database, u"test", __LINE__);
  }
  fnODBCReleaseHandle(database);
  ReleaseFarmLock(&lock);
}

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

TEST(MediaCopySweepKillTest, TheNextOpenEndsWhatAKilledSweepBegan) {
  if (!InCopyCountingCalls()) return;
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  FarmFiles swept;
  ForEachKillPoint(
      {.setUp =
           [&] {
             for (const char* folder : {"Databases", "Media", "Temp"}) QDir().mkpath(app + folder);
             WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                                 app.toStdU16String().c_str());
             ASSERT_TRUE(CopyNewFarmFile(FarmDatabasePath(QStringLiteral("Hill"))));
             // Rows as stored, blanks after the original included, each with its copy.
             const struct {
               int key;
               const char* original;
             } rows[] = {{11, "/photos/ewe.jpg"}, {12, "/photos/notes.pdf "}, {13, "/photos/ram.PNG\t"}};
             for (const auto& row : rows) {
               const QString insert = QStringLiteral(
                                          "INSERT INTO dbObjects (AFID_OBJ, AFID_XXX, TARGET, MODIFIED, "
                                          "ORIGINAL) VALUES (%1, 7, 1, 0, '%2')")
                                          .arg(row.key)
                                          .arg(QString::fromLatin1(row.original));
               ASSERT_EQ(SqliteExec(FarmDatabasePath(QStringLiteral("Hill")), insert.toUtf8().constData()), QString());
               WriteFile(ShownCopy(QStringLiteral("Hill"), row.key, QString::fromLatin1(row.original)), row.original);
             }
             // The user's own files, one named like a copy but in a sub-folder.
             WriteFile(app + QStringLiteral("Media/Hill/notes.txt"), "the user's");
             WriteFile(app + QStringLiteral("Media/Hill/old/00000099.BMP"), "the user's");
             swept = FarmFilesOf(app);
             // Copies whose rows a killed delete committed.
             for (const char* name : {"00000021.BMP", "00000022.pdf", "00000023.BMP"})
               WriteFile(app + QStringLiteral("Media/Hill/") + name, name);
           },
       .writer = SweepAsTheOpenDoes,
       .start =
           [] {
             const QStringList said = FinishInterruptedFarmWorkLater();
             SweepAsTheOpenDoes();
             return said;
           },
       .folder = app,
       .check =
           [&](const KillRun& run) {
             const QStringList faults = WholeFarmFaults(app, run, {}, {swept}, ShownCopy);
             EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
           }});
}

}  // namespace
