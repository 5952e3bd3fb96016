// From the start of the main program, as a process of its own, to its first painted main
// window filled with a farm of 10,000 animals (each in a category, with two events each
// and about 700 confirmed breedings), on a real X server,
// against two yardsticks started the same way in the same run: a plain Qt Widgets
// program that opens the same farm file with SQLite and shows the same names sorted in a
// list (the floor), and a program of one label (Qt and the display alone). Each round
// starts all three, the one that goes first turning round by round; ratios are taken
// round by round and reported as median, min and max. The farm and the settings live in
// a temporary home. Goal: at most 1.2 times the floor.
//
// The X server: the one DISPLAY names, else an Xvfb of its own (with openbox when it is
// installed, so windows are framed and mapped as on a desktop). The session bus: the one
// DBUS_SESSION_BUS_ADDRESS names, else a dbus-daemon of its own, as a desktop has one.
//
// The program is bench_MainStartProgram: the program's main, watched by an event filter
// that ends the process at the first paint of the main window after its categories and
// animals were filled; the selected animal's picture and details lists come after it.
#include "core/AppInfo.h"
#include "core/files/ApplicationFolder.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/Registry.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "BenchFarm.h"
#include "Median.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kAnimals = 10000;
constexpr int kEventsPerAnimal = 2;
constexpr int kEventTypes = 10;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// A farm "Bench" of the current format with `kAnimals` animals in two categories.
bool CreateBenchFarm(const QString& appFolder) {
  const QString path = appFolder + QStringLiteral("Databases/Bench.db");
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    OptionRecord format{};
    format.OPTKEY = kOptionFormatVersion;
    CopyToBuffer(QString::fromUtf16(kCurrentFormatVersion), format.TEXTVALUE, 256);
    ok = WriteOption(db, format) == 1;
    DbTransaction transaction(db);
    RecordId categories[2] = {};
    for (int c = 0; c < 2 && ok; ++c) {
      CategoryRecord category{};
      category.AFID_CAT = NewRecordId(db, kTableCategories, 1);
      category.MODIFIED = kNewRow;
      CopyToBuffer(c == 0 ? QStringLiteral("Flock") : QStringLiteral("Herd"), category.NAME, 51);
      GetNowTimestamp(category.TIMESTAMP);
      categories[c] = category.AFID_CAT;
      ok = WriteCategory(db, category) == 1;
    }
    SpecieRecord species{};
    species.AFID_SPE = NewRecordId(db, kTableSpecies, 0);
    species.MODIFIED = kNewRow;
    CopyToBuffer(QStringLiteral("Cattle"), species.NAME, 51);
    species.GESTATION = 280283290;
    species.BRDREM1D = 14;
    CopyToBuffer(QStringLiteral("Move to calving pen"), species.BRDREM1L, 51);
    GetNowTimestamp(species.TIMESTAMP);
    ok = ok && WriteSpecie(db, species, false) == 1;
    RecordId eventTypes[kEventTypes] = {};
    for (int t = 0; t < kEventTypes && ok; ++t) {
      EventTypeRecord type{};
      type.AFID_ETY = NewRecordId(db, kTableEventTypes, 0);
      type.MODIFIED = kNewRow;
      CopyToBuffer(QStringLiteral("Event type %1").arg(t), type.NAME, 51);
      type.TYPE = int16_t(1 + t);
      GetNowTimestamp(type.TIMESTAMP);
      eventTypes[t] = type.AFID_ETY;
      ok = WriteEventType(db, type, false) == 1;
    }
    auto animal = std::make_unique<AnimalRecord>();
    auto event = std::make_unique<EventRecord>();
    auto breeding = std::make_unique<BreedingRecord>();
    auto result = std::make_unique<BreedingXrefRecord>();
    RecordId sire = 0;
    for (int i = 0; i < kAnimals && ok; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_ANI = NewRecordId(db, kTableAnimals, 0);
      animal->MODIFIED = kNewRow;
      animal->FLAGS = 0x2;
      animal->AFID_SPE = species.AFID_SPE;
      animal->GENDER = static_cast<int16_t>(i % 3);
      CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
      GetNowTimestamp(animal->TIMESTAMP);
      CategoryXrefRecord link{};
      link.AFID_CIX = NewRecordId(db, kTableCategoryXref, 0);
      link.MODIFIED = kNewRow;
      link.AFID_CAT = categories[i % 2];
      link.AFID_ANI = animal->AFID_ANI;
      GetNowTimestamp(link.TIMESTAMP);
      ok = WriteAnimal(db, *animal, false) == 1 && WriteCategoryXref(db, link) == 1;
      if (i == 0) sire = animal->AFID_ANI;
      for (int e = 0; e < kEventsPerAnimal && ok; ++e) {
        *event = EventRecord{};
        event->AFID_EVT = NewRecordId(db, kTableEvents, 0);
        event->MODIFIED = kNewRow;
        event->AFID_ETY = eventTypes[(i + e) % kEventTypes];
        CopyToBuffer(QStringLiteral("a%1%2%3").arg(2015 + (i + e) % 10).arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                         .arg(1 + e % 28, 2, 10, QLatin1Char('0')),
                     event->DATE, 256);
        CopyToBuffer(QStringLiteral("routine check"), event->COMMENT, 256);
        GetNowTimestamp(event->TIMESTAMP);
        EventXrefRecord eventLink{};
        eventLink.AFID_EVX = NewRecordId(db, kTableEventXref, 0);
        eventLink.MODIFIED = kNewRow;
        eventLink.AFID_EVT = event->AFID_EVT;
        eventLink.AFID_ANI = animal->AFID_ANI;
        GetNowTimestamp(eventLink.TIMESTAMP);
        ok = WriteEvent(db, *event, false) == 1 && WriteEventXref(db, eventLink, false) == 1;
      }
      if (animal->GENDER == 1 && i % 5 == 1 && ok) {
        *breeding = BreedingRecord{};
        breeding->AFID_BRD = NewRecordId(db, kTableBreeding, 0);
        breeding->MODIFIED = kNewRow;
        breeding->AFID_SIRE = sire;
        breeding->TYPE = 3;
        CopyToBuffer(QStringLiteral("a2026%1").arg(101 + i % 28, 4, 10, QLatin1Char('0')), breeding->DATE, 256);
        GetNowTimestamp(breeding->TIMESTAMP);
        *result = BreedingXrefRecord{};
        result->AFID_BRX = NewRecordId(db, kTableBreedingXref, 0);
        result->MODIFIED = kNewRow;
        result->AFID_BRD = breeding->AFID_BRD;
        result->AFID_ANI = animal->AFID_ANI;
        result->TYPE = 1;
        GetNowTimestamp(result->TIMESTAMP);
        ok = WriteBreeding(db, *breeding, false) == 1 && WriteBreedingXref(db, *result, false) == 1;
      }
    }
    for (int table : {kTableSpecies, kTableEventTypes, kTableAnimals, kTableCategoryXref, kTableEvents, kTableEventXref,
                      kTableBreeding, kTableBreedingXref})
      NewRecordId(db, table, 1);
    ok = ok && transaction.Commit() == 1;
    fnODBCCloseDatabase(db, u"bench", __LINE__);
  }
  fnODBCReleaseHandle(db);
  return ok;
}

void SetDword(const char16_t* name, int32_t value) {
  WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
}

bool PrepareHome() {
  const QString appFolder = QDir::homePath() + QStringLiteral("/Acrefield Manager/");
  QDir().mkpath(appFolder + QStringLiteral("Databases"));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, U16(appFolder));
  WriteRegistryString(0, ProductKeyPath, u"LastOpen", kDefaultsSubKey, u"Bench");
  SetDword(u"UpdateDefaults", 0);
  SetDword(u"PromptBackupAtOpen", kPromptNo);
  return CreateBenchFarm(appFolder);
}

// Seconds from starting `argv` to its end; negative when it failed.
double RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), status);
    return -1;
  }
  return seconds;
}

// A desktop session of the benchmark's own: an X server, a window manager on it and a
// session bus; all end with it. Without the bus every Qt program would start one of its
// own (dbus-launch) on its first window, which no desktop session does.
class OwnDisplay {
 public:
  ~OwnDisplay() {
    for (pid_t pid : {windowManager_, bus_, server_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts Xvfb on a free display number and sets DISPLAY; false when it cannot start.
  bool Start() {
    const std::string number = SpawnAndReadLine(
        {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1400x900x24", "-nolisten", "tcp"}, &server_);
    if (number.empty()) return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    if (Spawn({"openbox"}, nullptr, &windowManager_)) ::usleep(500000);  // until it manages the screen
    return true;
  }

  // Starts a session bus and sets DBUS_SESSION_BUS_ADDRESS; false when it cannot start.
  bool StartSessionBus() {
    const std::string address =
        SpawnAndReadLine({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"}, &bus_);
    if (address.empty()) return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
  }

 private:
  // Spawns `args` with "{fd}" in them replaced by a pipe's descriptor, and answers the
  // first line the program writes to it (empty when it cannot start).
  static std::string SpawnAndReadLine(std::vector<std::string> args, pid_t* pid) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    for (std::string& arg : args) {
      if (const size_t at = arg.find("{fd}"); at != std::string::npos) arg.replace(at, 4, std::to_string(pipe[1]));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    const bool spawned = Spawn(args, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string line;
    char c = 0;
    while (spawned && ::read(pipe[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(pipe[0]);
    return spawned ? line : std::string();
  }

  static bool Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions, pid_t* pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(pid, argv[0], actions, nullptr, argv.data(), environ) == 0;
  }

  pid_t server_ = 0;
  pid_t windowManager_ = 0;
  pid_t bus_ = 0;
};

std::string g_program;
std::string g_floor;
std::string g_label;
std::string g_farmFile;

void ProgramAgainstPlainQt(benchmark::State& state) {
  // Warm the file cache and the font cache once for every side alike.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{g_program}, {g_floor, g_farmFile}, {g_label}}) {
    if (RunProcess(args) < 0) {
      state.SkipWithError("a program did not reach its painted window");
      return;
    }
  }
  std::vector<double> program, floor, label, toFloor, toLabel;
  int round = 0;
  for (auto _ : state) {
    double seconds[3] = {};
    // The side that goes first turns round by round.
    for (int i = 0; i < 3; ++i) {
      const int side = (round + i) % 3;
      seconds[side] = side == 0 ? RunProcess({g_program}) : side == 1 ? RunProcess({g_floor, g_farmFile})
                                                                       : RunProcess({g_label});
    }
    ++round;
    if (seconds[0] < 0 || seconds[1] < 0 || seconds[2] < 0) {
      state.SkipWithError("a program did not reach its painted window");
      return;
    }
    program.push_back(seconds[0]);
    floor.push_back(seconds[1]);
    label.push_back(seconds[2]);
    toFloor.push_back(seconds[0] / seconds[1]);
    toLabel.push_back(seconds[0] / seconds[2]);
    state.SetIterationTime(seconds[0]);
  }
  state.counters["program_ms"] = Median(program) * 1e3;
  state.counters["floor_ms"] = Median(floor) * 1e3;
  state.counters["label_ms"] = Median(label) * 1e3;
  state.counters["ratio"] = Median(toFloor);
  std::printf("Start to painted window on display %s:\n", std::getenv("DISPLAY"));
  PrintSpread("  program ms", program, "", 1e3);
  PrintSpread("  plain Qt + SQLite, 10,000 sorted names (floor) ms", floor, "", 1e3);
  PrintSpread("  one-label program ms", label, "", 1e3);
  PrintSpread("  ratio program / floor", toFloor);
  PrintSpread("  ratio program / one label", toLabel);
}

// Seconds from the close request until the program's process has ended (what the user
// waits for), and to the end of its main; negative when it failed. With `longUseRounds`
// the program first plays that much use in its window.
struct CloseTimes {
  double toExit = -1;
  double toEndOfMain = -1;
};
CloseTimes CloseTime(int longUseRounds = 0) {
  const std::string file = (QDir::tempPath() + QStringLiteral("/acre-close-%1.txt").arg(::getpid())).toStdString();
  std::vector<std::string> args = {g_program, "--close", file};
  if (longUseRounds > 0) {
    args.push_back("--long-use");
    args.push_back(std::to_string(longUseRounds));
  }
  CloseTimes times;
  if (RunProcess(args) < 0) return times;
  // The program and this process read the same steady clock.
  const double ended = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  double requested = 0, toEndOfMain = 0;
  if (FILE* in = std::fopen(file.c_str(), "r")) {
    if (std::fscanf(in, "%lf %lf", &requested, &toEndOfMain) == 2) {
      times.toExit = ended - requested;
      times.toEndOfMain = toEndOfMain;
    }
    std::fclose(in);
  }
  std::remove(file.c_str());
  return times;
}

// The settings as long use leaves them: a translation cache of a whole language, the
// column settings of every list and the placements of every dialog.
void GrowSettingsAsLongUse() {
  RegistryWriteBatch batch;
  for (int i = 0; i < 6000; ++i) {
    const std::u16string name = QString::number(10000 + i).toStdU16String();
    WriteRegistryString(0, ProductKeyPath, name.c_str(), u"Lang\\DEU",
                        u"Ein übersetzter Text von mittlerer Länge, wie ihn ein Menü zeigt");
  }
  for (int i = 0; i < 150; ++i) {
    const std::u16string name = QStringLiteral("L%1_W").arg(i).toStdU16String();
    WriteRegistryString(0, ProductKeyPath, name.c_str(), u"Config\\LV", u"120,80,80,200,90,90,150");
  }
  for (int i = 0; i < 300; ++i) {
    const uint32_t value = uint32_t(0x01900320 + i);
    const std::u16string name = QStringLiteral("Dialog%1Size").arg(i).toStdU16String();
    WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Windows", name.c_str());
  }
}

// Closing the main window right after the start, then with the settings of long use,
// against closing it after long use in the same process, the two turning round by round.
void CloseMainWindow(benchmark::State& state) {
  const int longUseRounds = std::getenv("ACRE_LONG_USE_ROUNDS") ? std::atoi(std::getenv("ACRE_LONG_USE_ROUNDS")) : 4;
  const int rounds = std::getenv("ACRE_CLOSE_ROUNDS") ? std::atoi(std::getenv("ACRE_CLOSE_ROUNDS")) : 15;
  std::vector<double> fresh, freshMain, longUse, longUseMain, grown, grownMain;
  bool failed = false;
  const auto take = [&](CloseTimes times, std::vector<double>& toExit, std::vector<double>& toEndOfMain) {
    failed = failed || times.toExit < 0;
    toExit.push_back(times.toExit);
    toEndOfMain.push_back(times.toEndOfMain);
  };
  for (auto _ : state) {
    for (int round = 0; round < rounds && !failed; ++round) {
      if (round % 2 == 0) {
        take(CloseTime(), fresh, freshMain);
        take(CloseTime(longUseRounds), longUse, longUseMain);
      } else {
        take(CloseTime(longUseRounds), longUse, longUseMain);
        take(CloseTime(), fresh, freshMain);
      }
    }
    GrowSettingsAsLongUse();
    for (int round = 0; round < rounds && !failed; ++round) take(CloseTime(), grown, grownMain);
    state.SetIterationTime(Median(longUse));
  }
  if (failed) {
    state.SkipWithError("a close failed");
    return;
  }
  state.counters["fresh_ms"] = Median(fresh) * 1e3;
  state.counters["long_use_ms"] = Median(longUse) * 1e3;
  std::printf("Close request to the end of the process (to the end of main) (goal: under 200 ms):\n");
  PrintSpread("  right after the start, ms", fresh, "", 1e3);
  PrintSpread("    to the end of main, ms", freshMain, "", 1e3);
  PrintSpread("  after long use in the window, ms", longUse, "", 1e3);
  PrintSpread("    to the end of main, ms", longUseMain, "", 1e3);
  PrintSpread("  right after the start with the settings of long use, ms", grown, "", 1e3);
  PrintSpread("    to the end of main, ms", grownMain, "", 1e3);
}

}  // namespace

// Starts vary by a third from one to the next here: 31 rounds keep the median steady.
BENCHMARK(ProgramAgainstPlainQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);
BENCHMARK(CloseMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  // ACRE_BENCH_HOME keeps the home and its farm for a profiler to start the program in.
  QTemporaryDir temporaryHome;
  const char* keptHome = std::getenv("ACRE_BENCH_HOME");
  const QByteArray home = keptHome && keptHome[0] ? QByteArray(keptHome) : temporaryHome.path().toLocal8Bit();
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    ::setenv(variable, home.constData(), 1);
  // The programs run on a real X server, never the offscreen platform.
  ::unsetenv("QT_QPA_PLATFORM");
  OwnDisplay display;
  const char* named = std::getenv("DISPLAY");
  if ((!named || !named[0]) && !display.Start()) {
    std::fprintf(stderr, "no X server: set DISPLAY or install Xvfb\n");
    return 1;
  }
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if ((!bus || !bus[0]) && !display.StartSessionBus()) {
    std::fprintf(stderr, "no session bus: install dbus-daemon\n");
    return 1;
  }
  {
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    g_program = (folder + QStringLiteral("/bench_MainStartProgram")).toStdString();
    g_floor = (folder + QStringLiteral("/bench_PlainWidgetsWindow")).toStdString();
    g_label = (folder + QStringLiteral("/bench_OneLabelWindow")).toStdString();
    g_farmFile = (QDir::homePath() + QStringLiteral("/Acrefield Manager/Databases/Bench.db")).toStdString();
    if (!PrepareHome()) {
      std::fprintf(stderr, "the bench farm could not be made\n");
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Goal: the program at most 1.2 times the floor.\n");
  return 0;
}
