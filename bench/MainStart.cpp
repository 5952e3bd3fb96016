// From the start of the main program, as a process of its own, to its first painted main
// window filled with a farm of 10,000 animals (each in a category), on a real X server,
// against two yardsticks started the same way in the same run: a plain Qt Widgets
// program that opens the same farm file with SQLite and shows the same names sorted in a
// list (the floor), and a program of one label (Qt and the display alone). Each round
// starts all three, the one that goes first turning round by round; ratios are taken
// round by round and reported as median, min and max. The farm and the settings live in
// a temporary home. Goal: at most 1.2 times the floor.
//
// The X server: the one DISPLAY names, else an Xvfb of its own (with openbox when it is
// installed, so windows are framed and mapped as on a desktop).
//
// The program is bench_MainStartProgram: the program's main, watched by an event filter
// that ends the process at the first paint of the main window after its lists were filled.
#include "core/AppInfo.h"
#include "core/ApplicationFolder.h"
#include "core/PromptSettings.h"
#include "core/Registry.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/Options.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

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

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// A farm "Bench" of the current format with `kAnimals` animals in two categories.
bool CreateBenchFarm(const QString& appFolder) {
  const QString path = appFolder + QStringLiteral("Databases/Bench.db");
  DbHandle db = 0;
  if (fnODBCGetHandle(&db, 0) != 1) return false;
  bool ok = fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, U16(path)) == 1 &&
            fnODBCOpenDatabase(db, kDatabaseSqlite, U16(path), 0, u"bench", __LINE__) == 1;
  if (ok) {
    LoadKeyCounters(db);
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
    auto animal = std::make_unique<AnimalRecord>();
    for (int i = 0; i < kAnimals && ok; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_ANI = NewRecordId(db, kTableAnimals, 0);
      animal->MODIFIED = kNewRow;
      animal->FLAGS = 0x2;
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
    }
    NewRecordId(db, kTableAnimals, 1);
    NewRecordId(db, kTableCategoryXref, 1);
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

// An X server of the benchmark's own, and a window manager on it; both end with it.
class OwnDisplay {
 public:
  ~OwnDisplay() {
    for (pid_t pid : {windowManager_, server_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts Xvfb on a free display number and sets DISPLAY; false when it cannot start.
  bool Start() {
    int pipe[2];
    if (::pipe(pipe) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    const std::string fd = std::to_string(pipe[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1400x900x24", "-nolisten", "tcp"};
    const bool spawned = Spawn(args, &actions, &server_);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string number;
    char c = 0;
    while (spawned && ::read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe[0]);
    if (!spawned || number.empty()) return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    if (Spawn({"openbox"}, nullptr, &windowManager_)) ::usleep(500000);  // until it manages the screen
    return true;
  }

 private:
  static bool Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions, pid_t* pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(pid, argv[0], actions, nullptr, argv.data(), environ) == 0;
  }

  pid_t server_ = 0;
  pid_t windowManager_ = 0;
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

// Seconds from the close request to the end of the program's main, as the program
// measured them; negative when it failed.
double CloseTime() {
  const std::string file = (QDir::tempPath() + QStringLiteral("/acre-close-%1.txt").arg(::getpid())).toStdString();
  if (RunProcess({g_program, "--close", file}) < 0) return -1;
  double seconds = -1;
  if (FILE* in = std::fopen(file.c_str(), "r")) {
    if (std::fscanf(in, "%lf", &seconds) != 1) seconds = -1;
    std::fclose(in);
  }
  std::remove(file.c_str());
  return seconds;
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

// Closing the main window right after the start, then with the settings of long use.
void CloseMainWindow(benchmark::State& state) {
  std::vector<double> fresh, longUse;
  for (auto _ : state) {
    for (int round = 0; round < 15; ++round) fresh.push_back(CloseTime());
    GrowSettingsAsLongUse();
    for (int round = 0; round < 15; ++round) longUse.push_back(CloseTime());
    state.SetIterationTime(Median(longUse));
  }
  if (std::find_if(fresh.begin(), fresh.end(), [](double s) { return s < 0; }) != fresh.end() ||
      std::find_if(longUse.begin(), longUse.end(), [](double s) { return s < 0; }) != longUse.end()) {
    state.SkipWithError("a close failed");
    return;
  }
  state.counters["fresh_ms"] = Median(fresh) * 1e3;
  state.counters["long_use_ms"] = Median(longUse) * 1e3;
  std::printf("Close request to the end of the program (goal: under 200 ms):\n");
  PrintSpread("  right after the start, ms", fresh, "", 1e3);
  PrintSpread("  with the settings of long use, ms", longUse, "", 1e3);
}

}  // namespace

BENCHMARK(ProgramAgainstPlainQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(CloseMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    ::setenv(variable, home.path().toLocal8Bit().constData(), 1);
  // The programs run on a real X server, never the offscreen platform.
  ::unsetenv("QT_QPA_PLATFORM");
  OwnDisplay display;
  const char* named = std::getenv("DISPLAY");
  if ((!named || !named[0]) && !display.Start()) {
    std::fprintf(stderr, "no X server: set DISPLAY or install Xvfb\n");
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
