// The rename and the delete of a farm whose database is large (1 GB by default), each as
// one process, so that an outside timer compares builds pair by pair, A B A B: the same
// source builds against a program whose rename reads the database while the user answers
// its questions, against one that reads it only after, and against one that never reads
// it (as the delete now does not, nor did it before its marker recorded what it held).
//
//   bench_FarmRenameDelete make HOME MB        a farm "Hill" of MB megabytes in HOME's
//                                              application folder (written bytes)
//   bench_FarmRenameDelete rename HOME MS      renames Hill to Dale, or Dale back to Hill
//   bench_FarmRenameDelete delete HOME MB MS   makes a farm "Vale" of MB megabytes
//                                              (allocated, not written: not the work
//                                              measured) and deletes it, its marker
//                                              written before the database goes and,
//                                              where the build does, again after
//   ... rename-floor / delete-floor            the same files renamed or removed by plain
//                                              system calls: what the commands did before
//                                              their markers read the database
//
// MS is how long the user takes over the command's questions (0: answers at once); the
// command's work begins as it begins then, and the program prints how long the user then
// waited for it ("wait_ms"), the figure that differs between the builds.
#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmRename.h"
#include "db/farm/SwapRecord.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Declared where the build has it (db/farm/SwapRecord.h); a build before the reads ahead
// has none, and its commands take none.
class FarmContentAhead;

namespace {

// Whether the build's rename takes a read begun ahead.
template <typename Ahead>
constexpr bool kTakesAhead = requires(Ahead* ahead, QString* reason) {
  RenameFarmFiles(QString(), QString(), false, reason, ahead);
};

template <typename Ahead>
bool Rename(const QString& from, const QString& to, QString* reason, Ahead* ahead) {
  if constexpr (kTakesAhead<Ahead>)
    return RenameFarmFiles(from, to, false, reason, ahead);
  else
    return RenameFarmFiles(from, to, false, reason);
}

bool Delete(const QString& farm, QString* reason) {
  JobProgress progress;
  return DeleteAcrefieldFiles(farm, reason, &progress) == 1;
}

bool UseHome(const char* home) {
  ::setenv("XDG_CONFIG_HOME", home, 1);
  ::setenv("HOME", home, 1);
  const QString app = QFile::decodeName(home) + QStringLiteral("/Acrefield Manager/");
  for (const char* sub : {"Databases", "Media", "Backups", "Temp"})
    if (!QDir().mkpath(app + sub)) return false;
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  return ApplicationFolderPath() == app;
}

bool WriteFarm(const QString& farm, long megabytes) {
  const int fd = ::open(QFile::encodeName(FarmDatabasePath(farm)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        0644);
  if (fd < 0) return false;
  std::vector<char> block(1 << 20);
  bool written = true;
  for (long i = 0; i < megabytes && written; ++i) {
    for (size_t at = 0; at < block.size(); at += 64) std::memcpy(block.data() + at, &i, sizeof i);
    block[size_t(i) % block.size()] ^= 1;
    written = ::write(fd, block.data(), block.size()) == ssize_t(block.size());
  }
  return ::close(fd) == 0 && written && QDir().mkpath(FarmMediaFolder(farm));
}

bool AllocateFarm(const QString& farm, long megabytes) {
  const int fd = ::open(QFile::encodeName(FarmDatabasePath(farm)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        0644);
  if (fd < 0) return false;
  const bool made = ::posix_fallocate(fd, 0, off_t(megabytes) << 20) == 0;
  return ::close(fd) == 0 && made && QDir().mkpath(FarmMediaFolder(farm));
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The command as the user meets it: the read begins with the command where the build
// reads ahead, the user answers after `thinkMs`, and the work runs while the command
// holds the farm. Answers the milliseconds the user waited after answering, or -1.
template <typename Work>
double Answered(const QString& farm, long thinkMs, Work work) {
  std::this_thread::sleep_for(std::chrono::milliseconds(thinkMs));
  const auto answered = std::chrono::steady_clock::now();
  FarmLock lock;
  if (TryLockFarm(DatabasesFolder(), farm, &lock) != FarmLockResult::Taken) return -1;
  const bool done = work();
  lock.Release();
  return done ? Milliseconds(answered) : -1;
}

template <typename Ahead, typename Work>
double AsTheCommandRuns(const QString& farm, long thinkMs, Work work) {
  if constexpr (kTakesAhead<Ahead>) {
    Ahead ahead(FarmDatabasePath(farm), QString());
    return Answered(farm, thinkMs, [&] { return work(&ahead); });
  } else {
    return Answered(farm, thinkMs, [&] { return work(static_cast<Ahead*>(nullptr)); });
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_FarmRenameDelete make HOME MB | rename HOME MS | delete HOME MB MS | rename-floor HOME | "
               "delete-floor HOME MB\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  if (!UseHome(argv[2])) {
    std::fprintf(stderr, "the application folder could not be set up\n");
    return 1;
  }
  const auto number = [&](int at) { return argc > at ? std::strtol(argv[at], nullptr, 10) : 0L; };
  const QString hill = QStringLiteral("Hill");
  const QString dale = QStringLiteral("Dale");
  const QString vale = QStringLiteral("Vale");
  const bool hillThere = QFile::exists(FarmDatabasePath(hill));
  const QString from = hillThere ? hill : dale;
  const QString to = hillThere ? dale : hill;
  QString reason;
  double waited = -1;
  if (mode == "make") {
    return WriteFarm(hill, number(3)) ? 0 : 1;
  } else if (mode == "rename") {
    waited = AsTheCommandRuns<FarmContentAhead>(from, number(3),
                                                [&](auto* ahead) { return Rename(from, to, &reason, ahead); });
  } else if (mode == "delete") {
    if (!AllocateFarm(vale, number(3))) {
      std::fprintf(stderr, "the farm to delete could not be made\n");
      return 1;
    }
    waited = Answered(vale, number(4), [&] { return Delete(vale, &reason); });
  } else if (mode == "rename-floor") {
    const auto answered = std::chrono::steady_clock::now();
    const auto moved = [](const QString& a, const QString& b) {
      return ::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) == 0;
    };
    if (moved(FarmDatabasePath(from), FarmDatabasePath(to)) && moved(FarmMediaFolder(from), FarmMediaFolder(to)))
      waited = Milliseconds(answered);
  } else if (mode == "delete-floor") {
    if (!AllocateFarm(vale, number(3))) {
      std::fprintf(stderr, "the farm to delete could not be made\n");
      return 1;
    }
    const auto answered = std::chrono::steady_clock::now();
    if (::unlink(QFile::encodeName(FarmDatabasePath(vale)).constData()) == 0 &&
        ::rmdir(QFile::encodeName(FarmMediaFolder(vale)).constData()) == 0)
      waited = Milliseconds(answered);
  } else {
    return Usage();
  }
  if (waited < 0) {
    std::fprintf(stderr, "the %s failed: %s\n", mode.c_str(), qPrintable(reason));
    return 1;
  }
  std::printf("wait_ms %.1f\n", waited);
  return 0;
}
