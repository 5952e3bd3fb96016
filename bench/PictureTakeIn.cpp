// A picture added to an animal's multimedia through the list's Add, for JPEG pictures of
// 1, 12 and 40 megapixels made at run time: from the file the chooser answers until the
// editor shows its preview (the picture checked, rendered as the farm keeps it, its
// thumbnail and its metadata), and from OK until the new item is listed and previewed
// (the copy into the farm, the row, the list's thumbnail of the copy); and from a 40
// megapixel picture asked for in the picture box of the main window until it shows. All
// against a floor that decodes the same file with Qt's reader and scales it to the
// preview's box with Qt alone, measured in the same round, the one that goes first
// alternating. The figures are medians of wall-clock seconds; the ratios are taken round
// by round.
#include "media/EditMediaDlg.h"
#include "media/MediaListDlg.h"
#include "media/PictureBox.h"
#include "media/PictureLibrary.h"

#include "core/files/ApplicationFolder.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include "BenchFarm.h"
#include "BenchPictures.h"
#include "Median.h"
#include "PairedRounds.h"
#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t kOwner = 1;

// The farm "Bench" in an application folder of the bench's home, open.
DbHandle BenchFarm() {
  static const DbHandle db = [] {
    const QString app = QDir::homePath() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(app + QStringLiteral("Databases"));
    QDir().mkpath(app + QStringLiteral("Temp"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, Utf16Chars(app));
    // The notice that every file is copied into the farm is not shown.
    SetPromptSetting(kPromptDuplicateMedia, kPromptNo, 1);
    return NewBenchFarm(app + QStringLiteral("Databases/Bench.db"));
  }();
  return db;
}

struct AddTimes {
  double toPreview = -1;  // seconds from the chooser's answer to the editor's preview
  double toListed = -1;   // seconds from OK to the item listed and previewed
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One Add through the list, the chooser answering `picture`; the item goes again after.
AddTimes AddOnce(DbHandle db, const QString& picture) {
  AddTimes times;
  const MediaOwner owner{db, QStringLiteral("Bench"), kOwner, kMediaOwnerAnimal};
  std::chrono::steady_clock::time_point chosen;
  SetChooserHook([&](const ChooserRequest&) {
    chosen = std::chrono::steady_clock::now();
    return picture;
  });
  bool refused = false;
  SetMessageBoxHook([&](const MessageBoxCall& box) {
    std::fprintf(stderr, "box: %s\n", box.text.toLocal8Bit().constData());
    refused = true;
    return IDOK;
  });
  std::chrono::steady_clock::time_point ok;
  bool edited = false;
  SetRunModalHook([&](QDialog& dialog) {
    auto* editor = qobject_cast<EditMultimediaDlg*>(&dialog);
    if (!editor) return dialog.done(2);
    const auto* original = editor->dialogLayout()->control<QLineEdit>(kMediaOriginal);
    while (!refused && editor->isVisible() && (editor->busy() || original->text() != picture))
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (refused || !editor->isVisible()) {
      edited = true;
      return;
    }
    times.toPreview = Seconds(chosen);
    ok = std::chrono::steady_clock::now();
    editor->accept();
    while (!refused && editor->isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    edited = true;
  });
  MultimediaListDlg list(nullptr, owner);
  list.resize(900, 560);
  // The list of an owner with no items opens the editor by itself once it shows.
  const bool empty = list.itemList()->records()->count() == 0;
  list.show();
  if (empty) {
    while (!refused && !edited) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } else {
    list.addItem();
  }
  // Listed with its thumbnail, which the list renders off the window's thread.
  while (list.previewing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (!refused && times.toPreview >= 0 && !list.picture()->pixmap().isNull()) times.toListed = Seconds(ok);
  SetRunModalHook(nullptr);
  SetMessageBoxHook(nullptr);
  SetChooserHook(nullptr);
  const int row = GetSelectedListItem(list.itemList());
  if (const std::unique_ptr<MediaItem> added = list.itemAt(row)) {
    if (QString::fromUtf16(added->row.ORIGINAL) == picture) DeleteMediaItem(db, owner.farmName, added->row);
  }
  return times;
}

// The floor: the same file decoded by Qt's reader and scaled to the preview's box by Qt.
double DecodeAndScale(const QString& picture, QSize box) {
  const auto start = std::chrono::steady_clock::now();
  QImageReader reader(picture);
  reader.setAllocationLimit(1024);
  const QImage scaled = reader.read().scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return -1;
  return Seconds(start);
}

void BM_PictureAdd(benchmark::State& state) {
  const int width = int(state.range(0));
  const int height = int(state.range(1));
  const int rounds = int(state.range(2));
  const DbHandle db = BenchFarm();
  const QString picture = BenchPicture(width, height);
  if (!db || picture.isEmpty()) {
    state.SkipWithError("the bench farm or picture could not be made");
    return;
  }
  InitFreeImage();
  // One small item stays listed throughout, added first.
  static const bool first = [&] { return AddOnce(db, BenchPicture(320, 240)).toListed >= 0; }();
  if (!first) {
    state.SkipWithError("the first item could not be added");
    return;
  }
  const QSize box(220, 180);
  std::vector<double> toPreview, toListed, floor, previewRatio, listedRatio;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      double floorSeconds = 0;
      AddTimes times;
      if (round % 2 == 0) {
        times = AddOnce(db, picture);
        floorSeconds = DecodeAndScale(picture, box);
      } else {
        floorSeconds = DecodeAndScale(picture, box);
        times = AddOnce(db, picture);
      }
      if (times.toListed < 0 || floorSeconds <= 0) {
        state.SkipWithError("the picture was not added");
        return;
      }
      toPreview.push_back(times.toPreview);
      toListed.push_back(times.toListed);
      floor.push_back(floorSeconds);
      previewRatio.push_back(times.toPreview / floorSeconds);
      listedRatio.push_back(times.toListed / floorSeconds);
    }
    state.SetIterationTime(Median(toPreview) + Median(toListed));
  }
  state.counters["preview_ms"] = Median(toPreview) * 1e3;
  state.counters["listed_ms"] = Median(toListed) * 1e3;
  state.counters["floor_ms"] = Median(floor) * 1e3;
  state.counters["preview_ratio"] = Median(previewRatio);
  state.counters["listed_ratio"] = Median(listedRatio);
  const std::string name = std::to_string((int64_t(width) * height + 500'000) / 1'000'000) + " MP picture";
  PrintSpread((name + ": choice to preview ms").c_str(), toPreview, "", 1e3);
  PrintSpread((name + ": OK to listed item ms").c_str(), toListed, "", 1e3);
  PrintSpread((name + ": floor (decode and scale with Qt) ms").c_str(), floor, "", 1e3);
  PrintSpread((name + ": choice to preview / floor").c_str(), previewRatio);
  PrintSpread((name + ": OK to listed item / floor").c_str(), listedRatio);
}

// Seconds from a picture of `size` asked for in a picture box, as the main window and
// Edit Animal ask for the picture of the animal selected, until its thumbnail shows;
// negative when something else shows.
double ShowInBox(PictureBox& box, const QString& picture, QSize size) {
  box.clearPicture();
  const auto start = std::chrono::steady_clock::now();
  box.setPicturePath(picture);
  ShowMediaFile(&box, picture);
  while (box.rendering()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double seconds = Seconds(start);
  const QSize fitted = box.thumbnailBox();
  const PictureSize thumbnail = FitPictureSize(size.width(), size.height(), fitted.width(), fitted.height());
  return box.pixmap().size() == QSize(thumbnail.width, thumbnail.height) ? seconds : -1;
}

void BM_PictureShown(benchmark::State& state) {
  const QSize size(int(state.range(0)), int(state.range(1)));
  const QString picture = BenchPicture(size.width(), size.height());
  if (picture.isEmpty()) {
    state.SkipWithError("the picture could not be made");
    return;
  }
  InitFreeImage();
  QWidget window;
  window.resize(260, 220);
  auto* box = new PictureBox(&window);
  box->setGeometry(10, 10, 236, 196);
  window.show();
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(int(state.range(2)), [&] { return ShowInBox(*box, picture, size); },
                             [&] { return DecodeAndScale(picture, box->thumbnailBox()); });
    if (rounds.subject.size() != size_t(state.range(2))) {
      state.SkipWithError("the picture was not shown");
      return;
    }
    state.SetIterationTime(Median(rounds.subject));
  }
  state.counters["shown_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["shown_ratio"] = Median(rounds.ratio);
  const std::string name =
      std::to_string((state.range(0) * state.range(1) + 500'000) / 1'000'000) + " MP picture";
  PrintPairedRounds(name + ": selected to shown in the picture box", rounds);
}

BENCHMARK(BM_PictureAdd)
    ->Args({1224, 816, 9})
    ->Args({4242, 2828, 7})
    ->Args({7746, 5164, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_PictureShown)
    ->Args({7746, 5164, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
