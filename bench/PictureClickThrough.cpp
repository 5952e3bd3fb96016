// The multimedia list of an animal with 100 items, each a JPEG of 12 megapixels, clicked
// through with the Down key at the pace of a held key (a key every 30 ms), and as fast as
// the window takes keys (a key each turn of its loop): the peak memory of the program,
// the longest the window took to answer (a key, or whatever came to it meanwhile), and
// the time from the last key until the last item's picture shows. Each run is a process
// of its own, so that its peak is the kernel's figure for that run alone; the figures
// are medians over the runs, with their spread.
#include "media/MediaItems.h"
#include "media/MediaListDlg.h"
#include "media/MediaWorker.h"
#include "media/PictureBox.h"
#include "media/PictureLibrary.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/records/MediaRecords.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"

#include "BenchFarm.h"
#include "BenchPictures.h"
#include "ChildPeak.h"
#include "Median.h"
#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr RecordId kOwner = 1;
constexpr int kItems = 100;

QString AppFolder() { return QDir::homePath() + QStringLiteral("/Acrefield Manager/"); }
QString FarmPath() { return AppFolder() + QStringLiteral("Databases/Bench.db"); }

// The farm "Bench" whose animal has kItems picture items, each with its own copy of one
// 12-megapixel picture in the farm's media folder; false when it could not be made.
bool MakeFarm() {
  const QString app = AppFolder();
  QDir().mkpath(app + QStringLiteral("Databases"));
  QDir().mkpath(app + QStringLiteral("Temp"));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, Utf16Chars(app));
  const QString picture = BenchPicture(4242, 2828);
  const DbHandle db = NewBenchFarm(FarmPath());
  if (!db || picture.isEmpty()) return false;
  bool ok = true;
  auto item = std::make_unique<MediaObjectRecord>();
  for (int i = 0; i < kItems && ok; ++i) {
    *item = MediaObjectRecord{};
    item->AFID_XXX = kOwner;
    item->TARGET = kMediaOwnerAnimal;
    item->FLAGS = i == 0 ? kMediaPrimaryFlag : 0;
    CopyToBuffer(QStringLiteral("a20240301"), item->DATE, 256);
    CopyToBuffer(QStringLiteral("Picture %1").arg(i), item->COMMENT, 256);
    CopyToBuffer(picture, item->ORIGINAL, 261);
    ok = StoreNewBenchRow(db, kTableObjects, *item, &WriteMediaObject);
    const QString copy = MediaItemCopyPath(QStringLiteral("Bench"), *item);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    ok = ok && QFile::copy(picture, copy);
  }
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return ok;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's run: the list opened on the animal, its first picture shown, then Down
// until the last item, a key every `paceMs` (0: each turn of the window's loop); prints
// the longest answer, the time to the last picture and its own peak.
int ClickThroughChild(int paceMs) {
  const auto pace = std::chrono::milliseconds(paceMs);
  InitFreeImage();
  DbHandle db = 0;
  const std::u16string file = FarmPath().toStdU16String();
  if (fnODBCGetHandle(&db, 0) != 1 || fnODBCOpenDatabase(db, kDatabaseSqlite, file.c_str(), 0, u"bench", __LINE__) != 1)
    return 2;
  double longest = 0;
  // Handles what came to the window, timing each turn of its loop.
  const auto turn = [&] {
    const auto start = std::chrono::steady_clock::now();
    QApplication::processEvents();
    longest = std::max(longest, SecondsSince(start));
  };
  double lastShown = -1;
  {
    MultimediaListDlg list(nullptr, MediaOwner{db, QStringLiteral("Bench"), kOwner, kMediaOwnerAnimal});
    list.resize(900, 560);
    list.show();
    while (list.previewing() || list.picture()->pixmap().isNull()) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RecordListView* items = list.itemList();
    items->setFocus();
    std::chrono::steady_clock::time_point lastKey;
    for (int key = 1; key < kItems; ++key) {
      lastKey = std::chrono::steady_clock::now();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(items, &press);
      QApplication::sendEvent(items, &release);
      longest = std::max(longest, SecondsSince(lastKey));
      do {
        turn();
        if (paceMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } while (std::chrono::steady_clock::now() - lastKey < pace);
    }
    if (GetSelectedListItem(items) != kItems - 1) return 3;
    while (list.previewing() || list.picture()->pixmap().isNull()) {
      turn();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lastShown = SecondsSince(lastKey);
  }
  MediaWorker::JoinAbandoned();
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  std::printf("longest %.4f\nshown %.4f\n", longest, lastShown);
  ReportOwnPeak("peak");
  return 0;
}

void BM_PictureClickThrough(benchmark::State& state) {
  static const bool made = MakeFarm();
  if (!made) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  std::vector<double> peak, shown, longest;
  for (auto _ : state) {
    for (int run = 0; run < state.range(0); ++run) {
      const ChildRun child = RunSelfAsChild({"--click-through-child", std::to_string(state.range(1))});
      if (!child.ok) {
        state.SkipWithError(("the child run failed: " + child.output).c_str());
        return;
      }
      peak.push_back(child.peakMb);
      shown.push_back(ReportedValue(child.output, "shown"));
      longest.push_back(ReportedValue(child.output, "longest"));
    }
    state.SetIterationTime(Median(shown));
  }
  state.counters["peak_MB"] = Median(peak);
  state.counters["last_shown_s"] = Median(shown);
  state.counters["longest_answer_s"] = Median(longest);
  const std::string name = "100 items of 12 MP, a key every " + std::to_string(state.range(1)) + " ms: ";
  PrintSpread((name + "peak MB").c_str(), peak);
  PrintSpread((name + "last key to last picture shown s").c_str(), shown);
  PrintSpread((name + "longest the window took to answer s").c_str(), longest);
}

BENCHMARK(BM_PictureClickThrough)
    ->Args({6, 30})
    ->Args({6, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--click-through-child") == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return ClickThroughChild(std::atoi(argv[2]));
  }
  return RunQtBenchmarks(argc, argv);
}
