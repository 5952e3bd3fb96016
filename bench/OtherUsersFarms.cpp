// Judging whether another user may change 1,000 farms, as a start does for that user's
// pending restores (one judgement a marker), against its floor: each farm's database
// found and judged by hand, with the user's groups looked up once. The farms' databases
// are this user's and writable by the other user's group (the groups the account files
// give that user decide), or that user's own (the mode bits alone do). Run as the
// administrator, who may give files away. Each round alternates which side goes first; the ratio is taken
// per round. Goal: a median ratio of at most 2 either way (the program looks at the
// file once more, and words its answer), however many groups the system has: a look-up
// of a user's groups reads the whole group file, so one a farm would cost 1,000 reads.
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmMarkers.h"

#include "Permissions.h"

#include "BenchAppFolder.h"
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

// The farms' databases, of `owner` and `group` with `mode`.
bool MakeFarms(uid_t owner, gid_t group, mode_t mode) {
  for (const QString& farm : Farms()) {
    const QByteArray path = QFile::encodeName(FarmDatabasePath(farm));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0 || ::close(fd) != 0 || ::chown(path.constData(), owner, group) != 0 ||
        ::chmod(path.constData(), mode) != 0)
      return false;
  }
  return true;
}

double ProgramJudgement(const FarmDatabaseFiles& files) {
  int refused = 0;
  const double seconds = TimeOf([&] {
    for (const QString& farm : Farms())
      if (!FarmChangeRefusal(kOtherUser, {farm}, files, FarmChange::Restore).isEmpty()) ++refused;
  });
  return refused == 0 ? seconds : -1;
}

double FloorJudgement(const FarmDatabaseFiles& files) {
  int refused = 0;
  const double seconds = TimeOf([&] {
    const permissions::Credentials other = permissions::AccountCredentials(kOtherUser);
    for (const QString& farm : Farms()) {
      struct stat info {};
      QString path;
      if (!files.Find(farm, &info, &path)) continue;
      const QByteArray name = QFile::encodeName(path);
      if (!permissions::Grants(info, permissions::ReadAccessList(name.constData(), true), other, permissions::kWrite))
        ++refused;
    }
  });
  return refused == 0 ? seconds : -1;
}

void JudgeOtherUsersFarms(benchmark::State& state, uid_t owner, mode_t mode) {
  const struct passwd* other = ::getpwuid(kOtherUser);
  if (!other) {
    state.SkipWithError("the system knows no user 65534");
    return;
  }
  if (!MakeFarms(owner, other->pw_gid, mode)) {
    state.SkipWithError("the bench farms could not be made (giving them to another user takes the administrator)");
    return;
  }
  const FarmDatabaseFiles files(DatabasesFolder());
  PairedRounds rounds;
  for (auto _ : state)
    rounds = RunPairedRounds(
        kRounds, [&] { return ProgramJudgement(files); }, [&] { return FloorJudgement(files); });
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  state.counters["judge_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["ratio"] = Median(rounds.ratio);
  PrintPairedRounds(owner == kOtherUser ? "1,000 restores of another user's own farms"
                                       : "1,000 restores of farms another user's group may write",
                    rounds);
}

// Farms of this user's that the other user's group may write, and farms of the other
// user's own.
void GroupWritableFarms(benchmark::State& state) { JudgeOtherUsersFarms(state, ::geteuid(), 0664); }
void FarmsOfTheirOwn(benchmark::State& state) { JudgeOtherUsersFarms(state, kOtherUser, 0644); }

BENCHMARK(GroupWritableFarms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FarmsOfTheirOwn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchAppFolder app;
  if (!app.made()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
