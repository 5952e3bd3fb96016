#include "media/PictureBox.h"
#include "HeldWorker.h"
#include "PictureTestUtil.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/icons/Icons.h"

#include <QDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A picture box in `window`, shown, as the main window holds it.
PictureBox* ShownBox(QWidget& window) {
  window.resize(300, 260);
  auto* box = new PictureBox(&window);
  box->setGeometry(10, 10, 208, 208);
  window.show();
  return box;
}

// The file of the animal the user selects, shown in the box as the main window shows it.
void SelectFile(PictureBox* box, const QString& path) {
  box->setPicturePath(path);
  ShowMediaFile(box, path);
}

TEST(PictureBoxTest, FitsPicturesIntoTheirBox) {
  struct Case {
    QSize picture;
    QRect box;
    QRect expected;
  };
  const Case cases[] = {
      {{400, 300}, {0, 0, 200, 100}, {33, 0, 133, 100}},   // same orientation, narrower: fit the height
      {{400, 100}, {0, 0, 200, 100}, {0, 25, 200, 50}},    // wider: fit the width
      {{300, 400}, {0, 0, 200, 100}, {62, 0, 75, 100}},    // portrait in a landscape box: the height
      {{400, 300}, {0, 0, 100, 200}, {0, 62, 100, 75}},    // landscape in a portrait box: the width
      {{50, 40}, {10, 10, 200, 100}, {85, 40, 50, 40}},    // smaller: own size, centred both ways
  };
  for (const Case& c : cases) EXPECT_EQ(FittedPictureRect(c.picture, c.box), c.expected) << c.picture.width();
}

// A thumbnail fills the box at the picture's proportions, and the next picture replaces it.
TEST(PictureBoxTest, ShowsAThumbnailTheSizeOfTheBox) {
  ASSERT_TRUE(WriteTestPicture(TestHome() + QStringLiteral("/cow.png"), 800, 600));
  ASSERT_TRUE(WriteTestPicture(TestHome() + QStringLiteral("/red.png"), 800, 600, 96, Qt::red));
  PictureBox box;
  box.resize(208, 208);
  const auto shown = [&box](const QString& name) {
    box.setPicturePath(TestHome() + name);
    box.loadThumbnailInBackground(QIcon());
    return QTest::qWaitFor([&] { return !box.rendering(); }, kStateWaitMs) ? box.pixmap().toImage() : QImage();
  };
  EXPECT_EQ(shown(QStringLiteral("/cow.png")).size(), QSize(200, 150));
  const QImage red = shown(QStringLiteral("/red.png"));
  ASSERT_EQ(red.size(), QSize(200, 150));
  EXPECT_EQ(QColor(red.pixel(10, 100)).red(), 255);
}

// The thumbnails the box renders off the window's thread (the main window's moving
// through animals shows the rest): a picture the program cannot show gets the icon of
// another file, silently; a thumbnail the user moved on from is dropped, also for a file
// shown by its icon; the window may go while a thumbnail is rendered.
TEST(PictureBoxTest, ARenderedThumbnailShowsOnlyWhileItIsStillWanted) {
  const QString home = TestHome();
  const QString red = home + QStringLiteral("/red.png"), blue = home + QStringLiteral("/blue.png");
  ASSERT_TRUE(WriteTestPicture(red, 800, 600, 96, Qt::red));
  ASSERT_TRUE(WriteTestPicture(blue, 800, 600, 96, Qt::blue));
  const QString damaged = home + QStringLiteral("/damaged.png"), huge = home + QStringLiteral("/huge.jpg");
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("\x89PNG\r\n\x1a\n not a picture after all") > 0);
    ASSERT_TRUE(WriteTestPicture(home + QStringLiteral("/small.jpg"), 64, 48));
    const QByteArray claiming = JpegClaiming(home + QStringLiteral("/small.jpg"), 60000, 60000);
    QFile large(huge);
    ASSERT_TRUE(!claiming.isEmpty() && large.open(QIODevice::WriteOnly) && large.write(claiming) == claiming.size());
  }

  UiScript script;
  auto window = std::make_unique<QWidget>();
  PictureBox* box = ShownBox(*window);
  const auto select = [box](const QString& path) { SelectFile(box, path); };
  const QImage otherFile = IconForBitmap(371).pixmap(64, 64).toImage();

  for (const QString& path : {damaged, huge}) {
    SCOPED_TRACE(path.toStdString());
    select(blue);
    select(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->rendering(); }, kStateWaitMs));
    EXPECT_TRUE(box->pixmap().toImage() == otherFile) << "the icon of another file";
    EXPECT_FALSE(BusyCursorOver(*box));
  }

  // The user moves on to a file shown by its icon (a video) while a thumbnail is
  // rendered (held at a step deaf to stops): the icon stays once the render has gone on.
  HeldWorker held("PictureBox", HeldWorker::Stops::Ignored);
  select(red);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
  EXPECT_TRUE(BusyCursorOver(*box));
  select(QStringLiteral("/elsewhere/calving.mp4"));
  const QImage video = box->pixmap().toImage();
  EXPECT_FALSE(video.isNull());
  EXPECT_FALSE(BusyCursorOver(*box));
  held.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.left() == 1 && !box->rendering(); }, kStateWaitMs));
  QCoreApplication::processEvents();
  EXPECT_TRUE(box->pixmap().toImage() == video) << "the thumbnail of the picture left showed";

  // The window goes while a thumbnail is rendered: the result finds no box.
  select(red);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(2); }, kStateWaitMs));
  window.reset();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(script.boxes().empty());
}

// The user moves through animals while the thumbnail of the first renders (held at a step
// deaf to stops, as a read): that render is asked to stop, none begins beside it, and
// only the newest picture asked for is rendered once it has ended. The window that goes
// while a render runs does not wait for it.
TEST(PictureBoxTest, MovingOnStopsTheRenderAndRendersOnlyTheNewestPicture) {
  const QString home = TestHome();
  const QString red = home + QStringLiteral("/red.png"), green = home + QStringLiteral("/green.png"),
                blue = home + QStringLiteral("/blue.png");
  ASSERT_TRUE(WriteTestPicture(red, 800, 600, 96, Qt::red));
  ASSERT_TRUE(WriteTestPicture(green, 800, 600, 96, Qt::green));
  ASSERT_TRUE(WriteTestPicture(blue, 800, 600, 96, Qt::blue));
  UiScript script;
  auto window = std::make_unique<QWidget>();
  PictureBox* box = ShownBox(*window);
  const auto select = [box](const QString& path) { SelectFile(box, path); };

  {
    HeldWorker held("PictureBox", HeldWorker::Stops::Ignored);
    select(red);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
    select(green);
    select(blue);
    EXPECT_TRUE(held.stopAsked()) << "the render moved on from goes on";
    EXPECT_EQ(held.pieces(), 1) << "a render began beside the one that runs";
    held.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->rendering(); }, kStateWaitMs));
    EXPECT_EQ(held.pieces(), 2) << "only red's and blue's renders";
    EXPECT_EQ(SkyOf(box->pixmap()), 'b');
  }
  {
    HeldWorker held("PictureBox", HeldWorker::Stops::Ignored);
    select(red);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holdingPiece(1); }, kStateWaitMs));
    int leftWhenGone = -1;
    {
      const Unjam unjam(held);
      window.reset();
      leftWhenGone = held.left();
    }
    EXPECT_EQ(leftWhenGone, 0) << "the window waited for the render as it went";
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();  // a result posted to the box finds none
  EXPECT_TRUE(script.boxes().empty());
}

}  // namespace
