// From the start of the main program, as a process of its own, to its first painted main
// window filled with a farm of 10,000 animals (each in a category), against a plain Qt
// Widgets program started the same way in the same run. Each iteration starts both, one
// after the other; the ratio is program / plain. The farm and the settings live in a
// temporary home. Goal: at most 1.3 times the plain program.
//
// The program is bench_MainStartProgram: the program's main, watched by an event filter
// that ends the process at the first paint of the main window after its lists were filled.
#include "core/AppInfo.h"
#include "core/ApplicationFolder.h"
#include "core/PromptSettings.h"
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
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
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

std::string g_program;
std::string g_plain;

void ProgramAgainstPlainQt(benchmark::State& state) {
  std::vector<double> program, plain, ratios;
  for (auto _ : state) {
    const double a = RunProcess({g_program});
    const double b = RunProcess({g_plain});
    if (a < 0 || b < 0) {
      state.SkipWithError("a program did not reach its painted window");
      return;
    }
    program.push_back(a);
    plain.push_back(b);
    ratios.push_back(a / b);
    state.SetIterationTime(a);
  }
  state.counters["program_ms"] = Median(program) * 1e3;
  state.counters["plain_qt_ms"] = Median(plain) * 1e3;
  state.counters["ratio"] = Median(ratios);
  std::printf("start to painted window: program %.0f ms, plain Qt %.0f ms, ratio %.2f (median of pairs)\n",
              Median(program) * 1e3, Median(plain) * 1e3, Median(ratios));
}

}  // namespace

BENCHMARK(ProgramAgainstPlainQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    ::setenv(variable, home.path().toLocal8Bit().constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  {
    QCoreApplication app(argc, argv);
    g_program = (QCoreApplication::applicationDirPath() + QStringLiteral("/bench_MainStartProgram")).toStdString();
    g_plain = (QCoreApplication::applicationDirPath() + QStringLiteral("/bench_PlainWidgetsWindow")).toStdString();
    if (!PrepareHome()) {
      std::fprintf(stderr, "the bench farm could not be made\n");
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Goal: the program at most 1.3 times the plain Qt Widgets program.\n");
  return 0;
}
