// Deleting a farm with 100,000 pictures (the program's copies, 2 KB each, and a few
// files of the user's own in a sub-folder) through the delete the program runs, with its
// progress reported, against its floor: the same database file unlinked and the same
// media folder removed by a plain walk of unlinkat calls over the folders' descriptors,
// as `rm -r` does it. Each round makes the farm afresh for either side (not timed) and
// alternates which side goes first; the ratio is taken per round. Goal: a median ratio
// of at most 1.2. The farm is made in the temporary folder (TMPDIR): on a disk the
// system's unlink dominates both sides (a file system mounted with `discard` waits for
// the device at each file), on a memory file system the program's own work shows.
#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmFiles.h"

#include "BenchAppFolder.h"
#include "PairedRounds.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kPictures = 100000;
constexpr int kPictureBytes = 2048;
constexpr int kDatabaseBytes = 64 * 1024;
constexpr int kUserFiles = 20;
constexpr int kRounds = 3;

const QString kFarm = QStringLiteral("Hill");

bool WriteBytes(const std::string& path, size_t size) {
  static const std::string bytes(kDatabaseBytes, 'p');
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), size) == ssize_t(size);
  return ::close(fd) == 0 && written;
}

bool MakeFarm() {
  const std::string database = QFile::encodeName(FarmDatabasePath(kFarm)).toStdString();
  const std::string media = QFile::encodeName(FarmMediaFolder(kFarm)).toStdString();
  std::error_code error;
  std::filesystem::create_directories(media + "/notes", error);
  if (error || !WriteBytes(database, kDatabaseBytes)) return false;
  char name[32];
  for (int i = 1; i <= kPictures; ++i) {
    std::snprintf(name, sizeof name, "/%08d.BMP", i);
    if (!WriteBytes(media + name, kPictureBytes)) return false;
  }
  for (int i = 0; i < kUserFiles; ++i) {
    std::snprintf(name, sizeof name, "/notes/field%d.pdf", i);
    if (!WriteBytes(media + name, kPictureBytes)) return false;
  }
  return true;
}

// The floor's walk: every entry below the open folder `dirFd` unlinked, folders emptied
// first.
bool RemoveBelow(int dirFd) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) return false;
  bool removed = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (entry->d_type == DT_DIR) {
      const int sub = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      removed = sub >= 0 && RemoveBelow(sub) && ::unlinkat(dirFd, entry->d_name, AT_REMOVEDIR) == 0;
    } else {
      removed = ::unlinkat(dirFd, entry->d_name, 0) == 0;
    }
    if (!removed) break;
  }
  ::closedir(dir);
  return removed;
}

double FloorDelete() {
  const std::string database = QFile::encodeName(FarmDatabasePath(kFarm)).toStdString();
  const std::string media = QFile::encodeName(FarmMediaFolder(kFarm)).toStdString();
  bool removed = false;
  const double seconds = TimeOf([&] {
    removed = ::unlink(database.c_str()) == 0;
    const int fd = ::open(media.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    removed = removed && fd >= 0 && RemoveBelow(fd) && ::rmdir(media.c_str()) == 0;
  });
  return removed ? seconds : -1;
}

double ProgramDelete() {
  JobProgress progress;
  QString reason;
  int deleted = 0;
  const double seconds = TimeOf([&] { deleted = DeleteAcrefieldFiles(kFarm, &reason, &progress); });
  if (deleted != 1) std::fprintf(stderr, "the delete failed: %s\n", qPrintable(reason));
  const bool gone = !QFile::exists(FarmDatabasePath(kFarm)) && !QFile::exists(FarmMediaFolder(kFarm));
  if (deleted == 1 && !gone) std::fprintf(stderr, "the delete left files behind\n");
  return deleted == 1 && gone ? seconds : -1;
}

void DeleteFarmWithPictures(benchmark::State& state) {
  PairedRounds rounds;
  const auto made = [](double (*remove)()) {
    return [remove] {
      if (!MakeFarm()) {
        std::fprintf(stderr, "the bench farm could not be made\n");
        return -1.0;
      }
      ::sync();
      return remove();
    };
  };
  for (auto _ : state) rounds = RunPairedRounds(kRounds, made(&ProgramDelete), made(&FloorDelete));
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  state.counters["delete_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["ratio"] = Median(rounds.ratio);
  PrintPairedRounds("delete of a farm with 100,000 pictures", rounds);
}

BENCHMARK(DeleteFarmWithPictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchAppFolder app;
  if (!app.made()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
