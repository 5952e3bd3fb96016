// The reminders program's scan over many farms, each with three due reminders, under the
// limit of open files a desktop session gives its programs (1,024, as `ulimit -n 1024`):
// 100, 1,000 and 5,000 farms read and listed, the rows kept as the window keeps them.
// Goal: at 5,000 farms every one of the 15,000 reminders listed and no farm named as not
// read, and the descriptors the process has open while the rows are kept flat in the
// number of farms (as many after the scan as before it). Reported: the scan's time (the
// median of five) and its time a farm, the rows listed, the farms not read, and the
// descriptors open with the rows kept less those open before the scan.
#include "core/dates/Clock.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/texts/TextUtil.h"
#include "db/options/Options.h"
#include "db/reminders/FarmReminders.h"
#include "db/reminders/ReminderList.h"
#include "db/rows/RowAccess.h"

#include "BenchAppFolder.h"
#include "BenchFarm.h"
#include "Median.h"
#include "PairedRounds.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr rlim_t kDesktopLimit = 1024;
constexpr int kRounds = 5;

QString g_template;

int OpenDescriptors() {
  return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// A farm of the current format with three reminders due by the bench's today.
bool MakeTemplateFarm(const QString& path) {
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  OptionRecord version{};
  version.OPTKEY = kOptionFormatVersion;
  CopyToField(version.TEXTVALUE, kCurrentFormatVersion);
  bool ok = WriteOption(db, version) == 1;
  auto reminder = std::make_unique<ReminderRecord>();
  for (int i = 0; i < 3 && ok; ++i) {
    *reminder = ReminderRecord{};
    reminder->TARGET = kReminderTypeAllListGeneral;
    reminder->FLAGS = kReminderUnitDays;
    CopyToField(reminder->DATE, i == 0 ? u"a20240301" : i == 1 ? u"a20240305" : u"a20240309");
    CopyToField(reminder->TASK, u"Check the water troughs");
    ok = StoreNewBenchRow(db, kTableReminders, *reminder, &WriteReminder);
  }
  NewRecordId(db, kTableReminders, 1);
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return ok;
}

// "<folder>Farm<n>.db" for `farms` farms, copies of the template.
bool MakeFarms(const QString& folder, int farms) {
  if (!QDir().mkpath(folder)) return false;
  for (int i = 0; i < farms; ++i) {
    const QString path = folder + QStringLiteral("Farm%1.db").arg(i, 4, 10, QLatin1Char('0'));
    if (!QFile::exists(path) && !QFile::copy(g_template, path)) return false;
  }
  return true;
}

void ScanManyFarms(benchmark::State& state) {
  const int farms = int(state.range(0));
  const QString folder = QDir::homePath() + QStringLiteral("/Farms%1/").arg(farms);
  if (g_template.isEmpty() || !MakeFarms(folder, farms)) {
    state.SkipWithError("the bench farms could not be made");
    return;
  }
  std::vector<double> seconds;
  size_t rows = 0;
  int notRead = 0;
  int descriptorsKept = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const int before = OpenDescriptors();
      std::unique_ptr<FarmReminderScan> scan;
      seconds.push_back(TimeOf(
          [&] { scan = std::make_unique<FarmReminderScan>(ScanFarmReminders(folder, kReminderFilterDue)); }));
      descriptorsKept = OpenDescriptors() - before;
      rows = scan->rows.size();
      notRead = int(scan->failedFarms.size() + scan->busyFarms.size() + scan->overLimitFarms.size() +
                    scan->notPlainFileFarms.size() + scan->interruptedFarms.size() + scan->unreadableFarms.size());
    }
  }
  const double median = Median(seconds);
  state.counters["scan_ms"] = median * 1e3;
  state.counters["us_per_farm"] = median * 1e6 / farms;
  state.counters["rows"] = double(rows);
  state.counters["farms_not_read"] = notRead;
  state.counters["fds_kept"] = descriptorsKept;
  std::printf("%d farms: %zu of %d reminders listed, %d farms not read, %d descriptors more with the rows kept; "
              "scan %.0f ms (min %.0f, max %.0f)\n",
              farms, rows, 3 * farms, notRead, descriptorsKept, median * 1e3, SpreadOf(seconds).min * 1e3,
              SpreadOf(seconds).max * 1e3);
  if (rows != size_t(3 * farms) || notRead != 0) state.SkipWithError("not every reminder was listed");
}

BENCHMARK(ScanManyFarms)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchAppFolder app;
  if (!app.made()) return 1;
  // The limit a desktop session gives its programs, whatever this shell gives.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  limit.rlim_cur = kDesktopLimit;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kDesktopLimit) limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  std::printf("open files limit: %llu\n", static_cast<unsigned long long>(limit.rlim_cur));
  // The reminders are due by this day.
  SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
  g_template = QDir::homePath() + QStringLiteral("/Template.db");
  if (!MakeTemplateFarm(g_template)) g_template.clear();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
