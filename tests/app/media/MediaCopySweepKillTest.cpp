// What killed writes leave in a farm's media folder, each writer killed at every
// file-system call it makes (SIGKILL, as a crash or a power cut may end it between any
// two), each run followed by two starts that open the farm as the program does: the
// open's sweep of the media copies no row names, and the Add of a picture. Every copy a
// row names and every file of the user's stays; nothing of the killed write does.
#include "db/FarmAfterKill.h"

#include "core/dates/Clock.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/farm/FarmLock.h"
#include "db/media/MediaItemWrite.h"
#include "db/records/MediaRecords.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "media/MediaCopySweep.h"
#include "media/MediaItems.h"
#include "media/StagedMediaCopy.h"
#include "support/KillEveryCall.h"
#include "support/NewFarmFile.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include "TWACODBC.h"

#include <atomic>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// Where the program shows the item of a media row.
QString ShownCopy(const QString& farm, int key, const QString& original) {
  auto row = std::make_unique<MediaObjectRecord>();
  row->AFID_OBJ = key;
  CopyToField(row->ORIGINAL, original);
  return MediaItemCopyPath(farm, *row);
}

// The farm Hill open as the program has it open: its database, under its lock.
class OpenHill {
 public:
  OpenHill() {
    (void)TryLockFarm(DatabasesFolder(), QStringLiteral("Hill"), &lock_);
    fnODBCGetHandle(&database_, 0);
    const std::u16string path = FarmDatabasePath(QStringLiteral("Hill")).toStdU16String();
    open_ = fnODBCOpenDatabase(database_, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__) == 1;
  }
  ~OpenHill() {
    if (open_) fnODBCCloseDatabase(database_, u"test", __LINE__);
    fnODBCReleaseHandle(database_);
    lock_.Release();
  }
  OpenHill(const OpenHill&) = delete;
  OpenHill& operator=(const OpenHill&) = delete;

  DbHandle database() const { return open_ ? database_ : 0; }

 private:
  FarmLock lock_;
  DbHandle database_ = 0;
  bool open_ = false;
};

// The sweep as the open runs it: on the farm's database, under its lock.
void SweepAsTheOpenDoes() {
  const OpenHill hill;
  if (hill.database()) (void)RemoveUnnamedMediaCopies(hill.database(), QStringLiteral("Hill"));
}

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// A fresh application folder `app` holding the farm Hill.
void MakeApplicationFolder(const QString& app) {
  for (const char* folder : {"Databases", "Media", "Temp"}) QDir().mkpath(app + folder);
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  ASSERT_TRUE(CopyNewFarmFile(FarmDatabasePath(QStringLiteral("Hill"))));
}

// A media row of Hill as stored, with its copy where the program shows it.
void StoreItem(int key, const QString& original) {
  const QString insert = QStringLiteral(
                             "INSERT INTO dbObjects (AFID_OBJ, AFID_XXX, TARGET, MODIFIED, ORIGINAL) "
                             "VALUES (%1, 7, 1, 0, '%2')")
                             .arg(key)
                             .arg(original);
  ASSERT_EQ(SqliteExec(FarmDatabasePath(QStringLiteral("Hill")), insert.toUtf8().constData()), QString());
  WriteFile(ShownCopy(QStringLiteral("Hill"), key, original), original.toUtf8());
}

TEST(MediaCopySweepKillTest, TheNextOpenEndsWhatAKilledSweepBegan) {
  if (!InCopyCountingCalls()) return;
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  FarmFiles swept;
  ForEachKillPoint(
      {.setUp =
           [&] {
             MakeApplicationFolder(app);
             // Rows as stored, blanks after the original included, each with its copy.
             const struct {
               int key;
               const char* original;
             } rows[] = {{11, "/photos/ewe.jpg"}, {12, "/photos/notes.pdf "}, {13, "/photos/ram.PNG\t"}};
             for (const auto& row : rows) StoreItem(row.key, QString::fromLatin1(row.original));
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

// What a killed save left in Hill's media folder counts as abandoned at the next start:
// its copy staged beside the one it replaces.
void SetStagedCopiesBack() {
  const QString media = ApplicationFolderPath() + QStringLiteral("Media/Hill/");
  for (const QString& name : QDir(media).entryList({QStringLiteral(".copy-*")}, QDir::Files | QDir::Hidden))
    EXPECT_TRUE(MakeAbandoned(media + name)) << name.toStdString();
}

// The farm's first change after its open: the engine ends a journal the kill left empty
// there (one that holds a change the open's first read rolls back).
void ChangeHillAfterItsOpen() {
  const QString database = FarmDatabasePath(QStringLiteral("Hill"));
  if (!QFileInfo::exists(database + QStringLiteral("-journal"))) return;
  const QByteArray version = SqliteRows(database, "PRAGMA user_version").rows.value(0).toUtf8();
  EXPECT_EQ(SqliteExec(database, ("PRAGMA user_version = " + version).constData()), QString());
}

// The save of a media row with its file's copy as the multimedia editor saves it: the
// copy staged beside the one it replaces, then the row, then the copy put in place.
void SaveWithCopy(const OpenHill& hill, MediaObjectRecord& row, const QString& file, const QString& oldCopy) {
  GetNowTimestamp(row.TIMESTAMP);
  const std::atomic<bool> cancelled{false};
  QString why;
  const std::unique_ptr<StagedMediaCopy> staged = StagedMediaCopy::Write(
      QStringLiteral("Hill"), file, MediaItemCopyPath(QStringLiteral("Hill"), row), row, cancelled, &why);
  if (staged) (void)SaveMediaItemWithCopy(hill.database(), row, staged.get(), oldCopy);
}

// A picture added as the multimedia editor adds it, to a farm open as the program has it
// open: a new key, the copy staged, the row, the copy put in place. The save's calls are
// counted and killed at, the engine's write of the row among them (its journal, which the
// farm's next open ends); the open and the key are not.
void AddPicture(const QString& picture) {
  std::optional<OpenHill> hill;
  auto row = std::make_unique<MediaObjectRecord>();
  {
    UncountedCalls engine;
    hill.emplace();
    if (!hill->database() || !LoadKeyCounters(hill->database())) return;
    row->AFID_OBJ = NewRecordId(hill->database(), kTableObjects, 1);
  }
  row->MODIFIED = kNewRow;
  row->AFID_XXX = 7;
  row->TARGET = kMediaOwnerAnimal;
  CopyToField(row->ORIGINAL, picture);
  SaveWithCopy(*hill, *row, picture, QString());
  UncountedCalls engine;
  hill.reset();
}

// The Add of a picture killed at every call, its copy's scratch file set back so that it
// counts as abandoned: the next open removes it (and a copy whose row never came), while
// the farm keeps every item with its copy, the new one whole or not at all. The scratch
// file of an Add still running and one of another user's stay.
TEST(MediaCopySweepKillTest, TheNextOpenRemovesWhatAKilledAddLeft) {
  if (!InCopyCountingCalls()) return;
  SetClockForTests(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  const QString picture = TestHome() + QStringLiteral("/ewe.jpg");
  const QString media = app + QStringLiteral("Media/Hill/");
  const QString running = media + QStringLiteral(".part-00000000000000a1");
  const QString others = media + QStringLiteral(".part-00000000000000a2");
  const bool otherUser = CanBeOtherUser();
  const auto makeFarm = [&] {
    MakeApplicationFolder(app);
    StoreItem(11, QStringLiteral("/photos/ram.jpg"));
    WriteFile(picture, QByteArray(200000, 'p'));
  };
  // The farm as a killed Add leaves it, its key taken, and as the Add leaves it.
  makeFarm();
  {
    const OpenHill hill;
    ASSERT_TRUE(hill.database() && LoadKeyCounters(hill.database()));
    ASSERT_NE(NewRecordId(hill.database(), kTableObjects, 1), 0);
  }
  const FarmFiles keyTaken = FarmFilesOf(app);
  ASSERT_TRUE(QDir(app).removeRecursively());
  makeFarm();
  AddPicture(picture);
  const FarmFiles added = FarmFilesOf(app);
  ASSERT_EQ(added.size(), keyTaken.size() + 1);
  ForEachKillPoint(
      {.setUp =
           [&] {
             makeFarm();
             if (otherUser) {
               WriteFile(others, "another user's");
               ASSERT_EQ(::chown(QFile::encodeName(others).constData(), kOtherUser, kOtherUser), 0);
             }
           },
       .writer = [&] { AddPicture(picture); },
       .start =
           [&] {
             SetStagedCopiesBack();
             const QStringList said = FinishInterruptedFarmWorkLater();
             WriteFile(running, "being written");
             SweepAsTheOpenDoes();
             ChangeHillAfterItsOpen();
             return said;
           },
       .folder = app,
       .check =
           [&](const KillRun& run) {
             QStringList faults = WholeFarmFaults(app, run, {keyTaken}, {added}, ShownCopy);
             faults.removeIf([](const QString& fault) { return fault.startsWith(QStringLiteral("left over: ")); });
             EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
             QStringList left = LeftoversIn(app);
             left.sort();
             QStringList stay{QDir(app).relativeFilePath(running)};
             if (otherUser) stay << QDir(app).relativeFilePath(others);
             stay.sort();
             EXPECT_EQ(left, stay);
           }});
  SetClockForTests(std::nullopt);
}

// The file of a stored item replaced as the editor replaces it, the save killed at every
// call, the database engine's own included: the next open leaves the item wholly as it
// was (its row and its copy) or wholly as saved, whether the new copy takes the old one's
// name (a file of the same kind) or another (a document of another kind), and nothing of
// the save lying about.
TEST(MediaCopySweepKillTest, AReplacedFileKilledAtAnyCallLeavesTheItemAsItWasOrAsSaved) {
  if (!InCopyCountingCalls()) return;
  SetClockForTests(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));  // the row's time stamp alike in every run
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  const QString stored = QStringLiteral("/photos/notes.pdf");
  const struct {
    const char* name;
    const char* replacement;
  } cases[] = {{"the same kind", "notes-2.pdf"}, {"another kind", "notes.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = TestHome() + QStringLiteral("/") + QLatin1String(c.replacement);
    const QString oldCopy = ShownCopy(QStringLiteral("Hill"), 11, stored);
    const auto makeFarm = [&] {
      QDir(app).removeRecursively();
      MakeApplicationFolder(app);
      StoreItem(11, stored);
      WriteFile(file, QByteArray(3 * 256 * 1024 + 17, 'n'));
    };
    const auto replace = [&] {
      std::optional<OpenHill> hill;
      auto row = std::make_unique<MediaObjectRecord>();
      {
        UncountedCalls engine;
        hill.emplace();
        MediaObjectRecord* slot = row.get();
        if (!hill->database() || !ReadMediaObject(hill->database(), 11, &slot) || row->AFID_OBJ != 11) return;
      }
      CopyToField(row->ORIGINAL, file);
      CopyToField(row->COMMENT, QStringLiteral("replaced"));
      row->MODIFIED = ColumnBit(schema_tables::kObjects, u"ORIGINAL") | ColumnBit(schema_tables::kObjects, u"COMMENT") |
                      kChangedTimestamp;
      SaveWithCopy(*hill, *row, file, oldCopy);
      UncountedCalls engine;
      hill.reset();
    };
    makeFarm();
    const FarmFiles asItWas = FarmFilesOf(app);
    replace();
    const FarmFiles saved = FarmFilesOf(app);
    ASSERT_NE(saved, asItWas);
    ASSERT_TRUE(QDir(app).removeRecursively());
    ForEachKillPoint({.setUp = makeFarm,
                      .writer = replace,
                      .start =
                          [&] {
                            SetStagedCopiesBack();
                            const QStringList said = FinishInterruptedFarmWorkLater();
                            SweepAsTheOpenDoes();
                            ChangeHillAfterItsOpen();
                            return said;
                          },
                      .folder = app,
                      .check =
                          [&](const KillRun& run) {
                            const QStringList faults = WholeFarmFaults(app, run, {asItWas}, {saved}, ShownCopy);
                            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
                          }});
  }
  SetClockForTests(std::nullopt);
}

}  // namespace
