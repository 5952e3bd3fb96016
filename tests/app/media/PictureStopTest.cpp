// A render or a load stopped at any block it reads of its file, of a picture of every
// layout the readers know (strips, compressions, interlacing, progressive scans, frames),
// ends as a stopped read and nothing else: its reader sees the end of the file, writes
// nothing outside its own buffers (the sanitizer build would stop the test), and the
// result is "no longer wanted", never a picture, a damaged one or a refusal to show.
#include "media/PictureLibrary.h"
#include "CraftedPictures.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

const QString kStopped = QStringLiteral("the picture is no longer wanted");

QImage NoisePicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
  }
  return image;
}

QByteArray Encoded(const QImage& image, const char* format, const std::function<void(QImageWriter&)>& set = {}) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (set) set(writer);
  return writer.write(image) ? bytes : QByteArray();
}

// Counts the blocks read from picture files and raises the stop flag of the read at the
// `stopAt`-th (0: never).
class StopAtRead {
 public:
  explicit StopAtRead(int stopAt) : stopAt_(stopAt) {
    SetPictureReadHookForTests([this](const std::atomic<bool>*, PictureRead read) {
      if (++reads_ != stopAt_) return;
      stop_ = true;
      stoppedInPixels_ = read == PictureRead::Pixels;
    });
  }
  ~StopAtRead() { SetPictureReadHookForTests(nullptr); }
  StopAtRead(const StopAtRead&) = delete;
  StopAtRead& operator=(const StopAtRead&) = delete;

  const std::atomic<bool>* flag() const { return &stop_; }
  bool stopped() const { return stop_; }
  bool stoppedInPixels() const { return stoppedInPixels_; }

 private:
  const int stopAt_;
  int reads_ = 0;
  std::atomic<bool> stop_{false};
  bool stoppedInPixels_ = false;
};

struct StoppedPicture {
  const char* name;
  QByteArray bytes;
  bool kept;  // a kind the program keeps (else refused for its kind, before its pixels)
};

TEST(PictureStopTest, AStopAtAnyReadOfEveryKindOfPictureEndsAsAStoppedRead) {
  InitFreeImage();
  const QImage noise = NoisePicture(200, 150);
  const std::vector<StoppedPicture> fixtures = {
      {"a TIFF of one strip", StripedTiff(noise, 150, 1), true},
      {"a TIFF of 8 x 8 pixels, 2 rows a strip", StripedTiff(noise.copy(0, 0, 8, 8), 2, 1), true},
      {"a TIFF in strips of LZW", StripedTiff(noise, 8, 5), true},
      {"a TIFF in strips of deflate", StripedTiff(noise, 8, 8), true},
      {"a TIFF of Qt's writer, in LZW", Encoded(noise, "tiff", [](QImageWriter& w) { w.setCompression(1); }), true},
      {"a progressive JPEG", Encoded(noise, "jpeg", [](QImageWriter& w) { w.setProgressiveScanWrite(true); }), true},
      {"a JPEG", Encoded(noise, "jpeg"), true},
      {"an interlaced PNG", InterlacedPng(noise), true},
      {"a PNG", Encoded(noise, "png"), true},
      {"a GIF of several frames", NoiseGif(200, 150, 4), true},
      {"a BMP", Encoded(noise, "bmp"), true},
      {"a WebP", Encoded(noise, "webp"), false},
  };
  // Each way a window reads a picture file it may stop: the thumbnail of a box (a JPEG
  // decoded by its reader at a fraction of its size) and the whole picture.
  struct Way {
    const char* name;
    std::function<bool(const QString& path, QString* error, const std::atomic<bool>* stop)> read;
  };
  const Way ways[] = {
      {"thumbnail",
       [](const QString& path, QString* error, const std::atomic<bool>* stop) {
         return !LoadPictureThumbnail(path, 16, 16, error, stop).isNull();
       }},
      {"whole picture",
       [](const QString& path, QString* error, const std::atomic<bool>* stop) {
         return !LoadPictureFile(path, error, stop).isNull();
       }},
  };
  for (size_t n = 0; n < fixtures.size(); ++n) {
    const StoppedPicture& fixture = fixtures[n];
    SCOPED_TRACE(fixture.name);
    ASSERT_FALSE(fixture.bytes.isEmpty());
    const QString path = TestHome() + QStringLiteral("/picture-%1").arg(n);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(fixture.bytes) == fixture.bytes.size());
    out.close();
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      // Stopped at the first block, the second ... until a read ends before the stop.
      int stoppedInPixels = 0;
      for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        const StopAtRead stop(stopAt);
        QString error;
        const bool read = way.read(path, &error, stop.flag());
        if (!stop.stopped()) {
          EXPECT_EQ(read, fixture.kept) << error.toStdString();
          if (!fixture.kept) {
            EXPECT_EQ(error, QStringLiteral("not a picture of a known kind"));
          }
          break;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(error, kStopped);
        stoppedInPixels += stop.stoppedInPixels();
      }
      if (fixture.kept) {
        EXPECT_GT(stoppedInPixels, 0) << "no stop came while the pixels were read";
      }
    }
  }
}

}  // namespace
