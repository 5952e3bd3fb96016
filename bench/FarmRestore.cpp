// Restoring a farm with 1,000 pictures of 1 MB from its backup, over the same farm,
// through the restore the program runs, against two yardsticks in the same run:
//  - the unpacking floor: `unzip` of the same archive into a fresh folder, and a copy of
//    the database file beside it;
//  - the same restore without its record: the restore's time less the span from its
//    files staged (the archive unpacked and checked) to its marker written. The record
//    reads the farm's files on a thread of its own while the archive unpacks; what of it
//    the restore still waits for lies in that span, with the look at the staged files and
//    the marker's write, which a restore without the record makes too: the yardstick errs
//    on the short side. What the read alongside may slow the unpacking by shows only
//    against the floor.
// Each round alternates which of restore and floor goes first, after a sync, so that
// neither finds the other's writes still to be flushed. Goals: restore / restore without
// the record at most 1.1, restore / floor at most 1.5. The restore flushes what it
// unpacked to the disk before it puts it in the farm's place, which `unzip` does not.
// Everything is made in the temporary folder (TMPDIR) and removed at the end.
#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmFiles.h"
#include "db/schema/Schema.h"

#include "BenchAppFolder.h"
#include "PairedRounds.h"

#include "TWACODBC.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 1000;
constexpr int kPictureBytes = 1 << 20;
constexpr int kRounds = 5;

const QString kFarm = QStringLiteral("Hill");
QString g_app;
QString g_archive;

bool MakeFarm() {
  const std::u16string path = FarmDatabasePath(kFarm).toStdU16String();
  DbHandle db = 0;
  const bool ok = fnODBCGetHandle(&db, 0) == 1 &&
                  fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, path.c_str()) == 1;
  fnODBCReleaseHandle(db);
  if (!ok) return false;
  const QByteArray media = QFile::encodeName(FarmMediaFolder(kFarm));
  if (!QDir().mkpath(FarmMediaFolder(kFarm))) return false;
  // Pseudo-random bytes, as a picture's compressed data looks.
  std::vector<uint64_t> bytes(kPictureBytes / 8);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < kPictures; ++i) {
    for (uint64_t& word : bytes) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const QByteArray name = media + "/" + QByteArray::number(100000 + i) + ".jpg";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), kPictureBytes) == kPictureBytes;
    if (fd >= 0) ::close(fd);
    if (!written) return false;
  }
  JobProgress progress;
  QString error;
  if (BackupFarm(kFarm, QStringLiteral("bench"), progress, &g_archive, &error) != ArchiveResult::Ok) {
    std::fprintf(stderr, "the backup failed: %s\n", qPrintable(error));
    return false;
  }
  return true;
}

std::vector<double> g_withoutRecord;

double Restore() {
  ::sync();
  JobProgress progress;
  QString error;
  ArchiveResult result = ArchiveResult::Failed;
  std::chrono::steady_clock::time_point staged, marked;
  const auto atStep = [&](RestoreStep step) {
    if (step == RestoreStep::Staged) staged = std::chrono::steady_clock::now();
    if (step == RestoreStep::Marked) marked = std::chrono::steady_clock::now();
  };
  const double seconds = TimeOf([&] { result = RestoreFarm(kFarm, g_archive, progress, &error, atStep); });
  if (result != ArchiveResult::Ok) {
    std::fprintf(stderr, "the restore failed: %s\n", qPrintable(error));
    return -1;
  }
  g_withoutRecord.push_back(seconds - std::chrono::duration<double>(marked - staged).count());
  return seconds;
}

double Floor() {
  ::sync();
  const std::string target = QFile::encodeName(g_app + QStringLiteral("Temp/unzipped")).toStdString();
  const std::string command = "unzip -q -o '" + QFile::encodeName(g_archive).toStdString() + "' -d '" + target +
                              "' && cp '" + QFile::encodeName(FarmDatabasePath(kFarm)).toStdString() + "' '" +
                              target + "/copy.db'";
  int status = 0;
  const double seconds = TimeOf([&] { status = std::system(command.c_str()); });
  std::error_code error;
  std::filesystem::remove_all(target, error);
  if (status != 0) {
    std::fprintf(stderr, "unzip failed (%d): is the package unzip installed?\n", status);
    return -1;
  }
  return seconds;
}

void RestoreManyPictures(benchmark::State& state) {
  PairedRounds rounds;
  for (auto _ : state) {
    g_withoutRecord.clear();
    rounds = RunPairedRounds(kRounds, &Restore, &Floor);
  }
  if (rounds.ratio.size() != size_t(kRounds)) {
    state.SkipWithError("a round failed");
    return;
  }
  std::vector<double> recordRatio;
  for (size_t i = 0; i < rounds.subject.size(); ++i) recordRatio.push_back(rounds.subject[i] / g_withoutRecord[i]);
  state.counters["restore_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["without_record_ms"] = Median(g_withoutRecord) * 1e3;
  state.counters["ratio_floor"] = Median(rounds.ratio);
  state.counters["ratio_without_record"] = Median(recordRatio);
  PrintPairedRounds("restore of 1,000 pictures of 1 MB against unzip", rounds);
  PrintSpread("restore without its record ms", g_withoutRecord, "", 1e3);
  PrintSpread("restore / restore without its record", recordRatio);
}

BENCHMARK(RestoreManyPictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchAppFolder app;
  if (!app.made()) return 1;
  g_app = app.path();
  if (!MakeFarm()) {
    std::fprintf(stderr, "the bench farm could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
