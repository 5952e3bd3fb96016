// Telling who holds a farm, on a computer of 5,000 processes holding 20 files each: the
// take that finds the farm in use and the in-use message that names its holder (another
// process of this version's holding the farm, as the programs hold it), against its
// floor: the kernel's list of locks read and the holder's status read and worded by hand,
// the least any search that names the holder does. Both measured in processor time of
// this process (its system time included), each round alternating which side goes first;
// the ratio is taken per round. Goal: the message within 50 ms of processor time.
// Printed beside, once: the same where the holder is a process the kernel's list does
// not name (the one that took the lock ended, a child of it holds it on), which looks
// into every process; and the walk over every descriptor of every process that naming a
// holder once cost, for scale. Run as the administrator, who may look into every process.
#include "core/files/ApplicationFolder.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"

#include "BenchAppFolder.h"
#include "PairedRounds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kProcesses = 5000;
constexpr int kFilesEach = 20;
constexpr int kRounds = 15;
constexpr size_t kIdleStack = 16 * 1024;
const QString kFarm = QStringLiteral("Hill");

int Idle(void*) {
  for (;;) ::pause();
  return 0;
}

// The computer's other processes: each shares this one's memory (so that thousands cost
// little) but has a table of descriptors of its own, a copy of this one's with its 20
// files open. Ended with the benchmark.
class IdleProcesses {
 public:
  explicit IdleProcesses(const QString& folder) {
    std::vector<int> files;
    for (int i = 0; i < kFilesEach; ++i) {
      const QByteArray path = QFile::encodeName(folder + QStringLiteral("/file%1").arg(i));
      files.push_back(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    }
    stacks_ = static_cast<char*>(
        ::mmap(nullptr, kIdleStack * kProcesses, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (stacks_ != MAP_FAILED) {
      for (int i = 0; i < kProcesses; ++i) {
        const pid_t child = ::clone(Idle, stacks_ + kIdleStack * size_t(i + 1), CLONE_VM | SIGCHLD, nullptr);
        if (child <= 0) break;
        children_.push_back(child);
      }
    }
    for (const int fd : files)
      if (fd >= 0) ::close(fd);
  }
  ~IdleProcesses() {
    for (const pid_t child : children_) ::kill(child, SIGKILL);
    for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
    if (stacks_ != MAP_FAILED) ::munmap(stacks_, kIdleStack * kProcesses);
  }
  IdleProcesses(const IdleProcesses&) = delete;
  IdleProcesses& operator=(const IdleProcesses&) = delete;

  bool made() const { return children_.size() == size_t(kProcesses); }

 private:
  char* stacks_ = static_cast<char*>(MAP_FAILED);
  std::vector<pid_t> children_;
};

// A process that holds the farm as the programs hold it; with `outlived`, the one that
// took it ended at once, leaving the hold to a child of its. Ended with the benchmark.
class FarmHolder {
 public:
  explicit FarmHolder(bool outlived) {
    int told[2];
    if (::pipe(told) != 0) return;
    const pid_t taker = ::fork();
    if (taker == 0) {
      ::close(told[0]);
      auto* lock = new FarmLock;
      const bool taken = TryLockFarm(DatabasesFolder(), kFarm, lock) == FarmLockResult::Taken;
      const pid_t holder = outlived ? ::fork() : ::getpid();
      if (holder == 0) {
        for (;;) ::pause();
      }
      const pid_t said = taken ? holder : -1;
      [[maybe_unused]] const ssize_t written = ::write(told[1], &said, sizeof said);
      if (outlived) ::_exit(0);
      for (;;) ::pause();
    }
    ::close(told[1]);
    if (taker < 0 || ::read(told[0], &holder_, sizeof holder_) != ssize_t(sizeof holder_)) holder_ = -1;
    ::close(told[0]);
    if (outlived && taker > 0) ::waitpid(taker, nullptr, 0);
    else taker_ = taker;
  }
  ~FarmHolder() {
    if (holder_ > 0) ::kill(holder_, SIGKILL);
    if (taker_ > 0) ::waitpid(taker_, nullptr, 0);
  }
  FarmHolder(const FarmHolder&) = delete;
  FarmHolder& operator=(const FarmHolder&) = delete;

  pid_t holder() const { return holder_; }

 private:
  pid_t taker_ = -1;
  pid_t holder_ = -1;
};

QByteArray ReadWhole(const QByteArray& path) {
  QFile file(QFile::decodeName(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The take that finds the farm in use, and the message that names its holder.
double ProgramMessage(pid_t holder) {
  QString message;
  FarmLockResult result = FarmLockResult::Taken;
  const double seconds = ProcessTimeOf([&] {
    FarmLock lock;
    result = TryLockFarm(DatabasesFolder(), kFarm, &lock);
    message = FarmInUseText(kFarm, ReadFarmLockHolder(DatabasesFolder(), kFarm));
  });
  const bool named = result == FarmLockResult::InUse &&
                     message.contains(QStringLiteral("(process %1)").arg(holder));
  return named ? seconds : -1;
}

// The kernel's list read for the older programs' lock file's holder, and its status read
// and worded.
double FloorMessage(pid_t holder) {
  QString message;
  const double seconds = ProcessTimeOf([&] {
    struct stat info {};
    if (::stat(QFile::encodeName(FarmLockPath(DatabasesFolder(), kFarm)).constData(), &info) != 0) return;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(info.st_ino)) + ' ';
    QByteArray process;
    for (const QByteArray& line : ReadWhole("/proc/locks").split('\n'))
      if (line.contains(" FLOCK ") && line.contains(inode)) process = line.simplified().split(' ').value(4);
    QString name;
    QString user;
    for (const QByteArray& line : ReadWhole("/proc/" + process + "/status").split('\n')) {
      if (line.startsWith("Name:")) name = QString::fromUtf8(line.mid(5).trimmed());
      if (line.startsWith("Uid:")) user = QString::fromUtf8(line.mid(4).simplified().split(' ').value(3));
    }
    message = QStringLiteral("Cannot open '%1': the program %2 (process %3) of the user %4 holds the lock on %5.")
                  .arg(kFarm, name, QString::fromLatin1(process), user, DatabasesFolder());
  });
  return message.contains(QStringLiteral("(process %1)").arg(holder)) ? seconds : -1;
}

// Every descriptor of every process looked at, as naming a holder once did.
double WalkEveryDescriptor() {
  return ProcessTimeOf([] {
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    while (const dirent* entry = ::readdir(proc)) {
      if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
      const int fds = ::openat(::dirfd(proc), (std::string(entry->d_name) + "/fd").c_str(), O_RDONLY | O_DIRECTORY);
      if (fds < 0) continue;
      DIR* list = ::fdopendir(fds);
      while (const dirent* fd = list ? ::readdir(list) : nullptr) {
        struct statx info {};
        if (fd->d_name[0] != '.')
          (void)::statx(::dirfd(list), fd->d_name, AT_STATX_DONT_SYNC, STATX_TYPE | STATX_INO, &info);
      }
      if (list) ::closedir(list);
      else ::close(fds);
    }
    ::closedir(proc);
  });
}

void InUseMessageAmongManyProcesses(benchmark::State& state) {
  const FarmHolder holder(false);
  if (holder.holder() <= 0) {
    state.SkipWithError("the farm could not be held");
    return;
  }
  PairedRounds rounds;
  for (auto _ : state)
    rounds = RunPairedRounds(
        kRounds, [&] { return ProgramMessage(holder.holder()); }, [&] { return FloorMessage(holder.holder()); });
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed: the holder was not named");
  state.counters["message_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["ratio"] = Median(rounds.ratio);
  PrintPairedRounds("the in-use message among 5,000 processes", rounds);
}

void InUseMessageOfAnOutlivedHold(benchmark::State& state) {
  const FarmHolder holder(true);
  if (holder.holder() <= 0) {
    state.SkipWithError("the farm could not be held");
    return;
  }
  std::vector<double> message;
  std::vector<double> walk;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      message.push_back(ProgramMessage(holder.holder()));
      walk.push_back(WalkEveryDescriptor());
    }
  }
  if (std::count_if(message.begin(), message.end(), [](double seconds) { return seconds < 0; }) > 0)
    state.SkipWithError("the holder was not named");
  state.counters["message_ms"] = Median(message) * 1e3;
  state.counters["walk_ms"] = Median(walk) * 1e3;
  PrintSpread("the in-use message of a hold that outlived its taker ms", message, "", 1e3);
  PrintSpread("every descriptor of every process looked at ms", walk, "", 1e3);
}

BENCHMARK(InUseMessageAmongManyProcesses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InUseMessageOfAnOutlivedHold)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchAppFolder app;
  if (!app.made()) return 1;
  QFile database(FarmDatabasePath(kFarm));
  if (!database.open(QIODevice::WriteOnly) || database.write("the farm") != 8) return 1;
  database.close();
  const QString files = app.path() + QStringLiteral("Temp");
  const IdleProcesses others(files);
  if (!others.made()) {
    std::fputs("the 5,000 processes could not be started\n", stderr);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
