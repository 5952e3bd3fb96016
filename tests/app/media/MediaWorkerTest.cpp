// The one rule of the media worker for every kind of work it carries (a thumbnail for a
// picture box, a picture taken into the editor, a file copied into the farm): a window
// that stops listening (closed, its farm switched, the program ending) while a piece's
// result is on its way finds, once the stop returns, nothing of the piece left: no file
// it made, and no result handed to the window afterwards.
#include "media/MediaWorker.h"
#include "MediaFarmFixture.h"
#include "PictureTestUtil.h"
#include "media/PictureLibrary.h"
#include "media/PreparedPicture.h"
#include "media/StagedMediaCopy.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

class MediaWorkerTest : public MediaFarmTest {
 protected:
  // What the pieces may have written: the farm's media folder and the Temp folder, hidden
  // entries included, but for the scratch folders' own owner files.
  QStringList FilesMade() const {
    QStringList files;
    for (const QString& folder : {app_ + QStringLiteral("Media"), app_ + QStringLiteral("Temp")}) {
      QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() != QStringLiteral(".owner")) files << QDir(app_).relativeFilePath(path);
      }
    }
    return files;
  }
};

TEST_F(MediaWorkerTest, AResultOnItsWayWhenTheWindowStopsListeningGoesWithWhatItMade) {
  const QString picture = TestHome() + QStringLiteral("/calf.png");
  ASSERT_TRUE(WriteTestPicture(picture, 320, 240, 96, Qt::blue));
  auto row = NewMediaItem();
  row->row.AFID_OBJ = 5;
  CopyToField(row->row.ORIGINAL, picture);
  const QString copy = MediaItemCopyPath(owner_.farmName, row->row);
  PreparedPicture prepared;  // the editor's, which outlives the piece

  // Starts the kind of work on `worker`; true once it ran to its end.
  using Start = std::function<void(MediaWorker& worker, bool* delivered)>;
  const struct {
    const char* name;
    Start start;
  } kinds[] = {
      {"a picture box's thumbnail",
       [&](MediaWorker& worker, bool* delivered) {
         worker.start<QImage>(
             [&](const std::atomic<bool>&) { return std::make_shared<QImage>(LoadPictureThumbnail(picture, 64, 48)); },
             [delivered](std::shared_ptr<QImage>) { *delivered = true; });
       }},
      {"a picture taken into the editor",
       [&](MediaWorker& worker, bool* delivered) {
         QString why;
         std::shared_ptr<PreparedPicture::Job> job = prepared.newJob(picture, QSize(64, 48), &why);
         ASSERT_TRUE(job) << why.toStdString();
         worker.start<PreparedPicture::Job>(
             [job](const std::atomic<bool>& cancelled) {
               job->run(cancelled);
               return job;
             },
             [delivered](std::shared_ptr<PreparedPicture::Job>) { *delivered = true; });
       }},
      {"a file copied into the farm",
       [&](MediaWorker& worker, bool* delivered) {
         worker.start<StagedMediaCopy>(
             [&](const std::atomic<bool>& cancelled) {
               QString why;
               return std::shared_ptr<StagedMediaCopy>(
                   StagedMediaCopy::Write(owner_.farmName, picture, copy, row->row, cancelled, &why));
             },
             [delivered](std::shared_ptr<StagedMediaCopy>) { *delivered = true; });
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QObject window;
    bool delivered = false;
    {
      MediaWorker worker(&window);
      kind.start(worker, &delivered);
      // Waits, without taking the result, until it is posted to the window.
      QElapsedTimer waited;
      waited.start();
      while (!worker.resultWaiting() && waited.elapsed() < kStateWaitMs) std::this_thread::yield();
      ASSERT_TRUE(worker.resultWaiting());
      if (std::string(kind.name) == "a file copied into the farm") {
        EXPECT_FALSE(FilesMade().isEmpty()) << "the copy staged";
      }
      worker.stop();
      EXPECT_EQ(FilesMade(), QStringList()) << "once the stop returned";
      EXPECT_FALSE(worker.busy());
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(FilesMade(), QStringList());
  }
}

}  // namespace
