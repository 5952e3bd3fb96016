// Backing up a farm of 100,000 animals with 200 MB of media (pictures, thumbnails and
// their metadata), against `zip -r -n` of the same database file and media folder in
// the same run, storing the same suffixes as the backup does, so that both do the same
// work. Everything is made in a temporary folder that is removed at the end.
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/farm/FarmArchive.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmFiles.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Each picture comes with a thumbnail and 12 KB of metadata: 480 + 8 + 12 = 500 KB, and 400 of
// these make the 200 MB of media.
constexpr int kAnimals = 100000;
constexpr int kPictures = 400;
constexpr int kPictureBytes = 480 * 1024;
constexpr int kThumbnailBytes = 8 * 1024;

// Set in main before anything else uses it. It ends with a slash, so folder names are appended
// directly.
QString g_app;

bool MakeFarm() {
  const std::u16string path = FarmDatabasePath(QStringLiteral("Hill")).toStdU16String();
  DbHandle db = 0;
  // Each step runs only if the one before it answered 1, so a failed create is not followed by an
  // open.
  bool ok = fnODBCGetHandle(&db, 0) == 1 && fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, path.c_str()) == 1 &&
            fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"bench", __LINE__) == 1;
  if (ok) {
    LoadKeyCounters(db);
    DbTransaction transaction(db);
    auto animal = std::make_unique<AnimalRecord>();
    // Stops at the first failed write; the commit below is then skipped and the function answers
    // false.
    for (int i = 0; ok && i < kAnimals; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_ANI = NewRecordId(db, kTableAnimals, 0);
      animal->MODIFIED = kNewRow;
      animal->AFID_SPE = 1 + i % 5;
      CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
      CopyToBuffer(QStringLiteral("Tag %1").arg(100000 + i), animal->USERREF, 256);
      CopyToBuffer(QStringLiteral("Bought at the autumn sale; calm, good mother, check feet every spring."),
                   animal->ANINOTE, 8193);
      animal->GENDER = int16_t(i % 2);
      animal->FLAGS = 2;
      GetNowTimestamp(animal->TIMESTAMP);
      ok = WriteAnimal(db, *animal, false) == 1;
    }
    ok = ok && transaction.Commit() == 1;
    fnODBCCloseDatabase(db, u"bench", __LINE__);
  }
  // Outside the block above, so the handle is given back even when the database could not be made
  // or opened.
  fnODBCReleaseHandle(db);
  return ok;
}

// Makes two kinds of content. The text repeats one line and compresses well; the other kind is a
// pseudo-random stream that hardly compresses, like real picture data. The same seed gives the
// same bytes in each run.
void WriteBytes(const QString& path, qsizetype size, uint64_t seed, bool text) {
  QByteArray bytes(size, '\0');
  if (text) {
    const QByteArray line = "<Tag name=\"Exif.Photo.DateTimeOriginal\" value=\"2021:03:05 14:07:09\"/>\n";
    for (qsizetype i = 0; i < size; ++i) bytes[i] = line[i % line.size()];
  } else {
    // A state of zero would stay zero through all the shifts; the added 1 keeps seed 0 from
    // starting there.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    // Writes eight bytes a step, so a picture of 480 KB takes 61,440 steps. Sizes are multiples of
    // 8; a remainder would stay zero.
    for (qsizetype i = 0; i < size / 8; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(bytes.data() + i * 8, &state, sizeof state);
    }
  }
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

void MakeMedia() {
  const QString folder = FarmMediaFolder(QStringLiteral("Hill"));
  QDir().mkpath(folder + QStringLiteral("/thumbs"));
  for (int i = 0; i < kPictures; ++i) {
    // Pictures use the seeds 1 to 400 and thumbnails start at 100,000, so the two ranges do not
    // meet and no two files share a stream.
    WriteBytes(folder + QStringLiteral("/%1.jpg").arg(i), kPictureBytes, uint64_t(i) + 1, false);
    WriteBytes(folder + QStringLiteral("/thumbs/%1_t.jpg").arg(i), kThumbnailBytes, uint64_t(i) + 100000, false);
    WriteBytes(folder + QStringLiteral("/%1.xml").arg(i), 12 * 1024, 0, true);
  }
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BackupOnce() {
  JobProgress progress;
  QString archive, error;
  const auto start = std::chrono::steady_clock::now();
  const ArchiveResult result = BackupFarm(QStringLiteral("Hill"), QStringLiteral("bench"), progress, &archive, &error);
  const double seconds = Seconds(start);
  if (result != ArchiveResult::Ok) std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
  // Removed after the clock was read, so deleting is not counted and the archives do not pile up.
  QFile::remove(archive);
  return seconds;
}

double ZipOnce() {
  const QString out = g_app + QStringLiteral("Temp/zip-r.zip");
  QStringList stored;
  // zip wants the suffixes with their dots and colons between them: "jpg" and "png" would become
  // ".jpg:.png".
  for (const QString& suffix : StoredArchiveSuffixes()) stored << u'.' + suffix;
  // Changing into the folder first keeps the names in the archive relative. The quotes are needed
  // because the folder's name has a space in it.
  const std::string command = "cd '" + g_app.toStdString() + "' && zip -r -q -X -n '" +
                              stored.join(u':').toStdString() + "' '" + out.toStdString() +
                              "' Databases/Hill.db Media/Hill";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = Seconds(start);
  if (status != 0) std::fprintf(stderr, "zip -r failed (%d): is the package zip installed?\n", status);
  QFile::remove(out);
  return seconds;
}

// Each iteration backs the farm up and zips the same files; the counters give the
// seconds of each and the ratio backup / zip (below 1: faster than zip).
void BackupAgainstZip(benchmark::State& state) {
  double backup = 0, zip = 0;
  for (auto _ : state) {
    backup += BackupOnce();
    zip += ZipOnce();
  }
  const double n = double(state.iterations());
  state.counters["backup_s"] = backup / n;
  state.counters["zip_rn_s"] = zip / n;
  // The ratio of the summed times, not the mean of the ratios: 6 s of backups against 12 s of zip
  // give 0.5.
  state.counters["ratio"] = backup / zip;
  std::printf("backup %.2f s, zip -r -n %.2f s, ratio backup/zip %.2f\n", backup / n, zip / n, backup / zip);
}

// Real time, because zip runs as a process of its own and its work would not show in this
// process's processor time.
BENCHMARK(BackupAgainstZip)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/acre-bench-XXXXXX";
  // mkdtemp writes the name it chose over the X's, so `folder` has to be a writable array and
  // holds the real path from here on.
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  ::setenv("HOME", folder, 1);
  g_app = QString::fromLocal8Bit(folder) + QStringLiteral("/Acrefield Manager/");
  for (const char* sub : {"Databases", "Media", "Backups", "Temp"}) QDir().mkpath(g_app + sub);
  // The application path is stored in the settings before MakeFarm asks for the farm's paths. HOME
  // and XDG_CONFIG_HOME already point into the temporary folder by then.
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, g_app.toStdU16String().c_str());
  int status = 0;
  if (MakeFarm()) {
    MakeMedia();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } else {
    std::fprintf(stderr, "the bench farm could not be made\n");
    status = 1;
  }
  // Reached whether or not the farm could be made, so the folder goes in both cases.
  std::filesystem::remove_all(folder);
  return status;
}
