// The preview of the multimedia list while the user moves through its items: the box is
// emptied as soon as another item is shown, and a render the user moved on from is asked
// to stop and left to end alone, its result dropped, while the window answers at once;
// one render runs at a time, and after it only the newest asked for. Beneath it, every
// picture decoded takes its share of one budget for the whole program, and a render
// whose stop flag is raised ends at its next step, a read at its next block.
#include "HeldRead.h"
#include "HeldWorker.h"
#include "MediaFarmFixture.h"
#include "PictureTestUtil.h"
#include "media/DecodeBudget.h"
#include "media/MediaListDlg.h"
#include "media/MediaWorker.h"
#include "media/PictureBox.h"
#include "support/AllocatedBytes.h"
#include "support/AllocationPeak.h"
#include "support/DialogDriving.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/lists/ListView.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The colour the sky of a test picture shows in the box: 'r' red, 'b' blue, 0 neither
// (or no picture).
char SkyOf(const PictureBox& box) {
  const QImage shown = box.pixmap().toImage();
  if (shown.isNull()) return 0;
  const QColor sky = shown.pixelColor(shown.width() / 2, shown.height() / 4);
  if (sky.red() > sky.green() + 100 && sky.red() > sky.blue() + 100) return 'r';
  if (sky.blue() > sky.red() + 100 && sky.blue() > sky.green() + 100) return 'b';
  return 0;
}

class MediaListPreviewTest : public MediaFarmTest {
 protected:
  int RowOf(MultimediaListDlg& dialog, int32_t key) {
    for (int row = 0; row < dialog.itemList()->records()->count(); ++row)
      if (dialog.keyAt(row) == key) return row;
    return -1;
  }
  // The list on the screen with the thumbnail of its first item rendered.
  std::unique_ptr<MultimediaListDlg> OpenList() {
    auto dialog = std::make_unique<MultimediaListDlg>(nullptr, owner_);
    dialog->show();
    QCoreApplication::processEvents();  // the list's start, once it shows
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
    EXPECT_FALSE(dialog->picture()->pixmap().isNull());
    return dialog;
  }
  QString Comment(MultimediaListDlg& dialog) { return Control<QLineEdit>(dialog, kMediaComment)->text(); }
};

TEST_F(MediaListPreviewTest, AnotherItemEmptiesThePreviewUntilItsOwnPictureComes) {
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t bella = AddPicture(QStringLiteral("bella"), Qt::red, false);
  const int32_t calf = AddPicture(QStringLiteral("calf"), Qt::blue, false);
  UiScript script;
  const auto dialog = OpenList();
  HeldWorker held("MultimediaListDlg");

  SelectListRow(dialog->itemList(), RowOf(*dialog, bella));
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
  EXPECT_EQ(Comment(*dialog), QStringLiteral("bella"));
  EXPECT_TRUE(dialog->picture()->pixmap().isNull()) << "the picture of the item shown before";
  held.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
  EXPECT_EQ(SkyOf(*dialog->picture()), 'r');

  // Moved on while the render runs: the box stays empty, and the picture that comes is
  // the item's shown.
  SelectListRow(dialog->itemList(), RowOf(*dialog, calf));
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(2); }, kStateWaitMs));
  SelectListRow(dialog->itemList(), RowOf(*dialog, bella));
  EXPECT_TRUE(dialog->picture()->pixmap().isNull());
  held.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
  MediaWorker::JoinAbandoned();
  QCoreApplication::processEvents();
  EXPECT_EQ(SkyOf(*dialog->picture()), 'r');
  EXPECT_EQ(Comment(*dialog), QStringLiteral("bella"));
  EXPECT_TRUE(script.boxes().empty());
}

// The render held at a step that never looks at its stop flag, as a picture's read: the
// next row and the list's close are handled without waiting for it, and its result,
// when it comes, is dropped.
TEST_F(MediaListPreviewTest, TheWindowNeverWaitsForARenderItMovedOnFrom) {
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t bella = AddPicture(QStringLiteral("bella"), Qt::red, false);
  const int32_t calf = AddPicture(QStringLiteral("calf"), Qt::blue, false);
  UiScript script;
  auto dialog = OpenList();
  {
    HeldWorker held("MultimediaListDlg", HeldWorker::Stops::Ignored);
    SelectListRow(dialog->itemList(), RowOf(*dialog, bella));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
    int leftWhenAnswered = -1;
    {
      const Unjam unjam(held);
      SelectListRow(dialog->itemList(), RowOf(*dialog, calf));
      leftWhenAnswered = held.left();
    }
    EXPECT_EQ(leftWhenAnswered, 0) << "the next row waited for the render it replaced";
    EXPECT_EQ(Comment(*dialog), QStringLiteral("calf"));
    EXPECT_TRUE(dialog->picture()->pixmap().isNull());
    EXPECT_TRUE(dialog->previewing()) << "the new item's render";

    held.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
    MediaWorker::JoinAbandoned();  // the render left ends; what it made is not shown
    QCoreApplication::processEvents();
    EXPECT_EQ(SkyOf(*dialog->picture()), 'b');
  }
  {
    HeldWorker held("MultimediaListDlg", HeldWorker::Stops::Ignored);
    SelectListRow(dialog->itemList(), RowOf(*dialog, bella));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
    int leftWhenClosed = -1;
    {
      const Unjam unjam(held);
      dialog.reset();
      leftWhenClosed = held.left();
    }
    EXPECT_EQ(leftWhenClosed, 0) << "the list's close waited for the render";
    held.open();
    MediaWorker::JoinAbandoned();
    QCoreApplication::processEvents();  // a result posted to the list finds none
  }
  EXPECT_TRUE(script.boxes().empty());
}

// The user moves on twice while the render of the item left holds at a step deaf to stops
// (its read): that render is asked to stop, the item passed over is never rendered, and
// the newest item's render runs once the first has ended.
TEST_F(MediaListPreviewTest, MovingOnWhileARenderRunsStopsItAndRendersOnlyTheNewestItem) {
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t bella = AddPicture(QStringLiteral("bella"), Qt::red, false);
  const int32_t dora = AddPicture(QStringLiteral("dora"), Qt::red, false);
  const int32_t calf = AddPicture(QStringLiteral("calf"), Qt::blue, false);
  UiScript script;
  const auto dialog = OpenList();
  HeldWorker held("MultimediaListDlg", HeldWorker::Stops::Ignored);

  SelectListRow(dialog->itemList(), RowOf(*dialog, bella));
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
  EXPECT_FALSE(held.stopAsked());
  SelectListRow(dialog->itemList(), RowOf(*dialog, dora));
  SelectListRow(dialog->itemList(), RowOf(*dialog, calf));
  EXPECT_TRUE(held.stopAsked()) << "the render of the item left goes on";
  EXPECT_EQ(held.pieces(), 1) << "a render began beside the one that runs";
  EXPECT_TRUE(dialog->previewing());

  held.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
  MediaWorker::JoinAbandoned();  // any render left to end alone has begun and ended
  EXPECT_EQ(held.begun(), 2) << "only bella's and calf's renders";
  EXPECT_EQ(SkyOf(*dialog->picture()), 'b');
  EXPECT_EQ(Comment(*dialog), QStringLiteral("calf"));
  EXPECT_TRUE(script.boxes().empty());
}

// The user moves on while the picture of an item is being read (held in the middle of its
// file), and on again: the decode moved on from ends at its next block and gives its
// memory back before another begins, however many items are passed, so that the list
// never holds more than one item's decode; and once the last item shows no decode it
// moved on from holds any.
TEST_F(MediaListPreviewTest, ClickedThroughTheListDecodesOneItemAtATimeAndGivesItsMemoryBack) {
  if (!AllocationPeak().measured()) GTEST_SKIP() << "the allocator does not count what it holds";
  const QSize large(3000, 2000);
  const qint64 picture = qint64(large.width()) * large.height() * 4;  // decoded
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  std::vector<int32_t> keys;
  for (const char* name : {"bella", "dora", "eve", "calf"})
    keys.push_back(
        AddPicture(QString::fromLatin1(name), name == std::string("calf") ? Qt::blue : Qt::red, false, large));
  UiScript script;
  const auto dialog = OpenList();

  // What one item's preview takes, from its decode to its thumbnail.
  qint64 one = 0;
  {
    AllocationPeak peak;
    SelectListRow(dialog->itemList(), RowOf(*dialog, keys[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
    one = qint64(peak.bytes());
  }
  ASSERT_GT(one, picture);
  const qint64 before = qint64(AllocatedBytes());
  qint64 reading = 0;
  qint64 passing = 0;
  {
    HeldRead held(2);
    SelectListRow(dialog->itemList(), RowOf(*dialog, keys[1]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs));
    reading = qint64(AllocatedBytes());
    ASSERT_GE(reading - before, picture * 3 / 4) << "dora's picture is in memory while it is read";
    AllocationPeak peak;
    for (size_t n = 2; n < keys.size(); ++n) SelectListRow(dialog->itemList(), RowOf(*dialog, keys[n]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->previewing(); }, kStateWaitMs));
    passing = qint64(peak.bytes());
    EXPECT_LE(held.blocksAfterStop(), 1) << "blocks of dora's picture read after the user moved on";
  }
  // Calf's preview once dora's decode has given back what it held: less than a whole
  // preview more than dora's half-read picture.
  EXPECT_LT(passing, one * 3 / 4) << "another preview beside dora's decode: " << passing / (1 << 20) << " MB more, one takes "
                                  << one / (1 << 20) << " MB";
  EXPECT_LT(qint64(AllocatedBytes()), reading - picture / 2) << "dora's decode still holds its memory";
  EXPECT_EQ(SkyOf(*dialog->picture()), 'b');
  EXPECT_TRUE(script.boxes().empty());
}

// A decode whose stop flag is raised in the middle of its file takes no more of the file:
// it ends at the next block, with nothing said of it, however the picture is read.
TEST_F(MediaListPreviewTest, ADecodeStoppedInTheMiddleOfItsFileReadsNoFurther) {
  const QString jpeg = TestHome() + QStringLiteral("/noise.jpg"), png = TestHome() + QStringLiteral("/noise.png");
  ASSERT_TRUE(WriteNoisyPicture(jpeg) && WriteNoisyPicture(png));
  using Load = std::function<bool(const QString& path, QString* error, const std::atomic<bool>* stop)>;
  const Load thumbnail = [](const QString& path, QString* error, const std::atomic<bool>* stop) {
    return !LoadPictureThumbnail(path, 200, 200, error, stop).isNull();
  };
  const Load whole = [](const QString& path, QString* error, const std::atomic<bool>* stop) {
    return !LoadPictureFile(path, error, stop).isNull();
  };
  const struct {
    const char* name;
    QString path;
    Load load;
  } cases[] = {
      {"a JPEG's thumbnail", jpeg, thumbnail},
      {"a PNG's thumbnail", png, thumbnail},
      {"a whole JPEG", jpeg, whole},
      {"a whole PNG", png, whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(QFileInfo(c.path).size(), 40 * 16 * 1024) << "a file of many blocks";
    ASSERT_TRUE(c.load(c.path, nullptr, nullptr));
    HeldRead held(4);
    std::atomic<bool> stop{false};
    QString error;
    bool loaded = true;
    std::thread decode([&] { loaded = c.load(c.path, &error, &stop); });
    const bool reached = QTest::qWaitFor([&] { return held.holding(); }, kStateWaitMs);
    stop = true;
    decode.join();
    ASSERT_TRUE(reached) << "the decode never came to its fourth block";
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error, QStringLiteral("the picture is no longer wanted"));
    EXPECT_LE(held.blocksAfterStop(), 1) << "blocks read after the stop";
    EXPECT_EQ(PictureDecodeBudget().held(), 0);
  }
}

// Whatever decodes at once shares one budget: a share past what is left waits for the
// shares held to be given back, and gives up once its stop flag is raised; a render
// stopped while it waits for its share renders nothing and says nothing.
TEST_F(MediaListPreviewTest, DecodesShareOneBudgetAndAStoppedOneGivesUpItsWait) {
  DecodeBudget budget(1000);
  DecodeBudget::Share whole = budget.take(5000, nullptr);  // more than the budget: all of it
  ASSERT_TRUE(whole.taken());
  EXPECT_EQ(budget.held(), 1000);
  qint64 heldWhenTaken = -1;
  std::thread waiting([&] {
    const DecodeBudget::Share half = budget.take(500, nullptr);
    heldWhenTaken = budget.held();
  });
  whole.release();
  waiting.join();
  EXPECT_EQ(heldWhenTaken, 500) << "taken while the whole budget was held";
  EXPECT_EQ(budget.held(), 0);

  std::atomic<bool> cancelled{false};
  whole = budget.take(1000, nullptr);
  bool gaveUp = false;
  std::thread stopped([&] { gaveUp = !budget.take(1, &cancelled).taken(); });
  cancelled = true;
  stopped.join();
  EXPECT_TRUE(gaveUp);
  EXPECT_EQ(budget.held(), 1000);

  // The program's own budget, held whole meanwhile: a thumbnail's render and a whole
  // picture's load (as the editor prepares a chosen picture) wait, then end at their stop.
  const QString path = TestHome() + QStringLiteral("/bella.png");
  ASSERT_TRUE(WriteTestPicture(path, 640, 480, 96, Qt::red));
  using Load = std::function<bool(QString* error, const std::atomic<bool>* stop)>;
  const struct {
    const char* name;
    Load load;  // true when it gave a picture
  } loads[] = {
      {"thumbnail", [&](QString* error, auto* stop) { return !LoadPictureThumbnail(path, 200, 200, error, stop).isNull(); }},
      {"whole picture", [&](QString* error, auto* stop) { return !LoadPictureFile(path, error, stop).isNull(); }},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    EXPECT_TRUE(load.load(nullptr, nullptr));
    DecodeBudget::Share all = PictureDecodeBudget().take(kMaxPictureReadBytes, nullptr);
    std::atomic<bool> left{false};
    bool loaded = true;
    QString error;
    std::thread render([&] { loaded = load.load(&error, &left); });
    left = true;
    render.join();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error, QStringLiteral("the picture is no longer wanted"));
    all.release();
    EXPECT_EQ(PictureDecodeBudget().held(), 0);
  }
}

}  // namespace
