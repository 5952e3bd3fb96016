#include "media/PictureLibrary.h"
#include "PictureTestUtil.h"
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "support/PipeWatch.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PictureTest : public testing::Test {
 protected:
  void SetUp() override { InitFreeImage(); }
  QString file(const QString& name) const { return TestHome() + u'/' + name; }
};

TEST_F(PictureTest, FitsPicturesIntoTheBoxWithoutEnlarging) {
  struct Case {
    int width, height, boxWidth, boxHeight;
    PictureSize expected;
  };
  const Case cases[] = {
      {4000, 3000, 200, 200, {200, 150}},
      {4000, 3000, 300, 200, {200, 150}},  // landscape pictures go into the box turned
      {3000, 4000, 300, 200, {150, 200}},
      {3000, 4000, 200, 300, {200, 266}},
      {1000, 1000, 200, 100, {100, 100}},
      {100, 80, 200, 200, {100, 80}},      // never enlarged
      {4000, 3000, 0, 200, {4000, 3000}},  // no box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPictureSize(c.width, c.height, c.boxWidth, c.boxHeight), c.expected)
        << c.width << "x" << c.height << " into " << c.boxWidth << "x" << c.boxHeight;
  }
}

TEST_F(PictureTest, RendersThumbnailSizes) {
  ASSERT_TRUE(WriteTestPicture(file("big.png"), 4000, 3000));
  ASSERT_TRUE(WriteTestPicture(file("small.jpg"), 100, 80));

  ASSERT_EQ(RenderPictureFile(file("big.png"), file("thumb.BMP"), 200, 200, 96), 1);
  EXPECT_EQ(QImageReader(file("thumb.BMP")).size(), QSize(200, 150));
  ASSERT_EQ(RenderPictureFile(file("big.png"), file("turned.BMP"), 300, 200, 96), 1);
  EXPECT_EQ(QImageReader(file("turned.BMP")).size(), QSize(200, 150));
  ASSERT_EQ(RenderPictureFile(file("small.jpg"), file("small.BMP"), 200, 200, 96), 1);
  EXPECT_EQ(QImageReader(file("small.BMP")).size(), QSize(100, 80));
  // Full size (no box) keeps the size.
  ASSERT_EQ(RenderPictureFile(file("small.jpg"), file("full.BMP"), 0, 0, 0), 1);
  EXPECT_EQ(QImageReader(file("full.BMP")).size(), QSize(100, 80));
}

// A farm's copies lie below the application folder, where another user may put a link
// or a named pipe under a copy's name, or a link in the farm's media folder's place: no
// picture is read through a link there and none waits on a pipe; each is refused with
// its reason. A picture the user chose elsewhere is read as its path leads.
TEST_F(PictureTest, BelowTheApplicationFolderOnlyAPlainFileIsReadAsAPicture) {
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  const QString media = app + QStringLiteral("Media/Hill/");
  const QString home = TestHome() + QStringLiteral("/Pictures/");
  ASSERT_TRUE(QDir().mkpath(media) && QDir().mkpath(home));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  ASSERT_TRUE(WriteTestPicture(home + QStringLiteral("own.png"), 40, 30));
  ASSERT_TRUE(WriteTestPicture(media + QStringLiteral("00000001.BMP"), 40, 30));
  ASSERT_TRUE(QFile::link(home + QStringLiteral("own.png"), media + QStringLiteral("00000002.BMP")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(media + QStringLiteral("00000003.BMP")).constData(), 0600), 0);
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's link needs a test run as root";
  ASSERT_TRUE(PlantOthersLink(app + QStringLiteral("Media/Dale"), home));
  ASSERT_TRUE(QFile::link(home, TestHome() + QStringLiteral("/chosen")));
  const struct {
    QString path;
    const char* refusal;  // null when the picture is read
  } cases[] = {
      {media + QStringLiteral("00000001.BMP"), nullptr},
      {media + QStringLiteral("00000002.BMP"), "it is a symbolic link, not a plain file"},
      {media + QStringLiteral("00000003.BMP"), "it is a named pipe, not a plain file"},
      {app + QStringLiteral("Media/Dale/own.png"), ""},
      {TestHome() + QStringLiteral("/chosen/own.png"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QString error;
    PipeWatch watch({media + QStringLiteral("00000003.BMP")});
    const QImage thumbnail = LoadPictureThumbnail(c.path, 20, 20, &error);
    const QSize header = PictureHeaderSize(c.path);
    const std::vector<PictureTag> tags = ReadPictureTags(c.path);
    EXPECT_FALSE(watch.End()) << "the picture waited on the pipe";
    // Only the PNG file carries tags (its title).
    EXPECT_EQ(tags.empty(), c.refusal != nullptr || !c.path.endsWith(QLatin1String(".png")));
    EXPECT_EQ(thumbnail.isNull(), c.refusal != nullptr);
    EXPECT_EQ(header.isValid(), c.refusal == nullptr);
    if (c.refusal && *c.refusal) {
      EXPECT_EQ(error, QLatin1String(c.refusal));
    } else if (c.refusal) {
      EXPECT_FALSE(error.isEmpty());
    }
  }
}

// Whether two images of one size show the same picture: their pixels differ by little
// on average, in each channel (a channel swapped or a picture turned differs by much).
bool LooksTheSame(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return false;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  double difference = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column) {
      const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
      difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return difference / (3.0 * x.width() * x.height()) < 6;
}

// A picture many times its thumbnail is averaged down before Lanczos3 gets it, from the
// file and from a loaded picture alike: the thumbnail keeps its size, its orientation and
// its colours.
TEST_F(PictureTest, ALargePictureGivesTheSameThumbnailByEitherWay) {
  const struct {
    int width, height;
    QSize expected;
  } cases[] = {
      {800, 600, {200, 150}},    // Lanczos3 alone
      {2400, 1800, {200, 150}},  // averaged first
      {1800, 2400, {150, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const QString path = file(QStringLiteral("field-%1x%2.png").arg(c.width).arg(c.height));
    ASSERT_TRUE(WriteTestPicture(path, c.width, c.height, 96, QColor(200, 60, 40)));
    const QImage byQt = QImage(path).scaled(c.expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage fromFile = LoadPictureThumbnail(path, 200, 200);
    EXPECT_EQ(fromFile.size(), c.expected);
    EXPECT_TRUE(LooksTheSame(fromFile, byQt));
    const QImage fromPicture = PictureThumbnail(LoadPictureFile(path), 200, 200);
    EXPECT_EQ(fromPicture.size(), c.expected);
    EXPECT_TRUE(LooksTheSame(fromPicture, byQt));
  }
  QString error;
  EXPECT_TRUE(LoadPictureThumbnail(file(QStringLiteral("none.png")), 200, 200, &error).isNull());
  EXPECT_EQ(error, QStringLiteral("the file does not exist"));
}

TEST_F(PictureTest, BringsResolutionDownToTheThumbnailsButNeverUp) {
  EXPECT_EQ(DotsPerMetreFromInch(96), 3780u);
  EXPECT_EQ(DotsPerInchFromMetre(11811), 300);

  struct Case {
    int pictureDpi;
    unsigned expectedDotsPerMetre;
  };
  for (const Case c : {Case{300, 3780u}, Case{72, 2835u}, Case{96, 3780u}}) {
    const QString source = file(QStringLiteral("p%1.png").arg(c.pictureDpi));
    const QString target = file(QStringLiteral("p%1.BMP").arg(c.pictureDpi));
    ASSERT_TRUE(WriteTestPicture(source, 60, 40, c.pictureDpi));
    ASSERT_EQ(RenderPictureFile(source, target, 200, 200, 96), 1);
    const Picture result = LoadPictureFile(target);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.dotsPerMetreX(), c.expectedDotsPerMetre) << c.pictureDpi;
    EXPECT_EQ(result.dotsPerMetreY(), c.expectedDotsPerMetre) << c.pictureDpi;
  }
}

TEST_F(PictureTest, SavesOnlyWhatTheFormatCanHold) {
  ASSERT_TRUE(WriteTestPicture(file("a.png"), 30, 20));
  Picture picture = LoadPictureFile(file("a.png"));
  ASSERT_FALSE(picture.isNull());
  const Picture colour24 = picture.converted24();
  ASSERT_EQ(colour24.bitsPerPixel(), 24);
  QString error;
  EXPECT_TRUE(SavePictureFile(colour24, file("b.jpg"), &error)) << error.toStdString();
  EXPECT_FALSE(SavePictureFile(colour24, file("b.unknownformat"), &error));
  EXPECT_FALSE(error.isEmpty());
  const Picture grown = colour24.rescaled(60, 40);
  EXPECT_EQ(grown.width(), 60);
  EXPECT_EQ(grown.height(), 40);
}

TEST_F(PictureTest, RefusesMissingEmptyAndForeignFilesWithAReason) {
  QString error;
  EXPECT_TRUE(LoadPictureFile(file("none.jpg"), &error).isNull());
  EXPECT_FALSE(error.isEmpty());

  QFile empty(file("empty.png"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_TRUE(LoadPictureFile(file("empty.png"), &error).isNull());
  EXPECT_FALSE(error.isEmpty());

  // A format the library knows but we do not keep (Windows icon) is refused.
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  ASSERT_TRUE(icon.save(file("icon.ico")));
  EXPECT_TRUE(LoadPictureFile(file("icon.ico"), &error).isNull());
  EXPECT_EQ(RenderPictureFile(file("icon.ico"), file("icon.BMP"), 0, 0, 0), 0);
  EXPECT_FALSE(QFile::exists(file("icon.BMP")));
}

TEST_F(PictureTest, RefusesAPictureWhoseHeaderClaimsAHugeSize) {
  ASSERT_TRUE(WriteTestPicture(file("small.bmp"), 8, 8));
  QFile bmp(file("small.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadWrite));
  QByteArray bytes = bmp.readAll();
  // Width and height of the BITMAPINFOHEADER: 60000 x 60000.
  for (int offset : {18, 22}) {
    bytes[offset] = char(0x60);
    bytes[offset + 1] = char(0xEA);
    bytes[offset + 2] = 0;
    bytes[offset + 3] = 0;
  }
  bmp.seek(0);
  bmp.write(bytes);
  bmp.close();
  QString error;
  EXPECT_TRUE(LoadPictureFile(file("small.bmp"), &error).isNull());
  EXPECT_FALSE(error.isEmpty());
}

// A JPEG with an EXIF block whose first directory reads well (a Make tag) and whose
// EXIF directory pointer leads far outside the block, and a PNG named as a JPEG: the
// pixels load and render, and the library is never handed the file (no tag reaches it).
TEST_F(PictureTest, BrokenExifAndLyingNamesNeverReachTheLibrary) {
  ASSERT_TRUE(WriteTestPicture(file("plain.jpg"), 40, 30));
  QFile plain(file("plain.jpg"));
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  const QByteArray jpeg = plain.readAll();
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  tiff += QByteArray("\x02\0", 2);                                   // two entries
  tiff += QByteArray("\x0f\x01\x02\0\x03\0\0\0Xy\0\0", 12);          // Make = "Xy"
  tiff += QByteArray("\x69\x87\x04\0\x01\0\0\0\0\xff\xff\x7f", 12);  // EXIF directory far away
  tiff += QByteArray("\0\0\0\0", 4);
  const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
  const int length = int(exif.size()) + 2;
  QByteArray hostile = jpeg.left(2);
  hostile += char(0xFF);
  hostile += char(0xE1);
  hostile += char(length >> 8);
  hostile += char(length & 0xFF);
  hostile += exif + jpeg.mid(2);
  QFile out(file("hostile.jpg"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(hostile);
  out.close();
  ASSERT_TRUE(WriteTestPicture(file("real-png.png"), 40, 30));
  ASSERT_TRUE(QFile::rename(file("real-png.png"), file("lying.jpg")));

  for (const char* name : {"hostile.jpg", "lying.jpg"}) {
    QString error;
    const Picture picture = LoadPictureFile(file(name), &error);
    ASSERT_FALSE(picture.isNull()) << name << ": " << error.toStdString();
    EXPECT_EQ(picture.width(), 40) << name;
    for (int model = 0; model <= 4; ++model) EXPECT_TRUE(picture.tags(model).empty()) << name << " model " << model;
    EXPECT_EQ(RenderPictureFile(file(name), file("render.BMP"), 20, 20, 96), 1) << name;
  }
}

// Truncated and garbled copies of sound pictures of every kept kind: each is either
// read or refused with a reason, never a crash.
TEST_F(PictureTest, SurvivesTruncatedAndGarbledFiles) {
  QRandomGenerator random(20261212);
  int refused = 0;
  for (const char* suffix : {"jpg", "png", "bmp", "gif", "tif"}) {
    const QString sound = file(QStringLiteral("sound.%1").arg(QLatin1String(suffix)));
    ASSERT_TRUE(WriteTestPicture(sound, 48, 32)) << suffix;
    QFile in(sound);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();
    ASSERT_FALSE(LoadPictureFile(sound).isNull()) << suffix;

    std::vector<QByteArray> variants;
    for (int cut : {1, 4, 8, 16, 30, 54, 100})
      if (cut < original.size()) variants.push_back(original.left(cut));
    variants.push_back(original.left(original.size() / 2));
    variants.push_back(original.left(original.size() - 1));
    for (int round = 0; round < 25; ++round) {
      QByteArray garbled = original;
      const int flips = 1 + int(random.bounded(12));
      for (int k = 0; k < flips; ++k) garbled[int(random.bounded(garbled.size()))] = char(random.bounded(256));
      variants.push_back(garbled);
    }
    QByteArray garbage = original.left(8);
    for (int k = 0; k < 400; ++k) garbage.append(char(random.bounded(256)));
    variants.push_back(garbage);

    for (size_t i = 0; i < variants.size(); ++i) {
      const QString path = file(QStringLiteral("bad%1.%2").arg(i).arg(QLatin1String(suffix)));
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(variants[i]);
      out.close();
      QString error;
      const Picture picture = LoadPictureFile(path, &error);
      if (picture.isNull()) {
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        ++refused;
      }
      RenderPictureFile(path, file("render.BMP"), 100, 100, 96);
    }
  }
  EXPECT_GT(refused, 20);
}

}  // namespace
