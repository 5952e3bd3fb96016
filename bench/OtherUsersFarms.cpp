// Judging whether another user may change 1,000 farms, as a start does for that user's
// pending restores (one judgement a marker), against its floor: the same judgement with
// the user's groups looked up once, by hand. The farms' databases are group-writable
// (the groups the account files give the user decide) or not (the mode bits alone do).
// Each round alternates which side goes first; the ratio is taken per round. Goal: a
// median ratio of at most 1.2 either way, however many groups the system has (a look-up
// of a user's groups reads the whole group file, so one a farm costs 1,000 reads of it).
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmMarkers.h"

#include "Permissions.h"

#include "PairedRounds.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kFarms = 1000;
constexpr int kRounds = 5;
// The user whose pending restores a start judges: not this one, in none of its groups.
constexpr uid_t kOtherUser = 65534;

QStringList Farms() {
  QStringList farms;
  for (int i = 0; i < kFarms; ++i) farms << QStringLiteral("Farm%1").arg(i, 4, 10, QLatin1Char('0'));
  return farms;
}

bool MakeFarms(mode_t mode) {
  for (const QString& farm : Farms()) {
    const QByteArray path = QFile::encodeName(FarmDatabasePath(farm));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0 || ::close(fd) != 0 || ::chmod(path.constData(), mode) != 0) return false;
  }
  return true;
}

double ProgramJudgement(const FarmDatabaseFiles& files) {
  int refused = 0;
  const double seconds = TimeOf([&] {
    for (const QString& farm : Farms())
      if (!FarmChangeRefusal(kOtherUser, {farm}, files, FarmChange::Restore).isEmpty()) ++refused;
  });
  return refused == kFarms ? seconds : -1;
}

double FloorJudgement() {
  int refused = 0;
  const double seconds = TimeOf([&] {
    const permissions::Credentials other = permissions::AccountCredentials(kOtherUser);
    for (const QString& farm : Farms()) {
      const QByteArray path = QFile::encodeName(FarmDatabasePath(farm));
      struct stat info {};
      if (::stat(path.constData(), &info) != 0) continue;
      if (!permissions::Grants(info, permissions::ReadAccessList(path.constData(), true), other, permissions::kWrite))
        ++refused;
    }
  });
  return refused == kFarms ? seconds : -1;
}

void JudgeOtherUsersFarms(benchmark::State& state, mode_t mode) {
  if (!::getpwuid(kOtherUser)) {
    state.SkipWithError("the system knows no user 65534");
    return;
  }
  if (!MakeFarms(mode)) {
    state.SkipWithError("the bench farms could not be made");
    return;
  }
  const FarmDatabaseFiles files(DatabasesFolder());
  PairedRounds rounds;
  for (auto _ : state)
    rounds = RunPairedRounds(
        kRounds, [&] { return ProgramJudgement(files); }, FloorJudgement);
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  state.counters["judge_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["ratio"] = Median(rounds.ratio);
  PrintPairedRounds(mode & S_IWGRP ? "1,000 group-writable farms of another user's restores"
                                   : "1,000 farms of another user's restores, the mode bits deciding",
                    rounds);
}

void GroupWritableFarms(benchmark::State& state) { JudgeOtherUsersFarms(state, 0664); }
void FarmsOnlyTheirOwnersWrite(benchmark::State& state) { JudgeOtherUsersFarms(state, 0644); }

BENCHMARK(GroupWritableFarms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FarmsOnlyTheirOwnersWrite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/acre-bench-XXXXXX";
  if (!::mkdtemp(folder.data())) return 1;
  ::setenv("XDG_CONFIG_HOME", folder.constData(), 1);
  ::setenv("HOME", folder.constData(), 1);
  const QString app = QFile::decodeName(folder) + QStringLiteral("/Acrefield Manager/");
  for (const char* sub : {"Databases", "Media", "Backups", "Temp"}) QDir().mkpath(app + sub);
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder.toStdString());
  return 0;
}
