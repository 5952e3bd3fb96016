// A picture file a user hands the program is judged before it is decoded: by the largest
// canvas or frame it may be decoded to, the memory its reader takes besides, and the
// metadata the reader keeps. Files crafted in every format Qt's readers know, claiming a
// large canvas, a large later frame or page, a size their data does not fill, strips of
// any size or metadata that inflates, are each refused naming its size (or what passes
// the limits), or decoded within the limits; none makes a reader allocate past them,
// whichever way the program reads the file. And the reader is capped itself.
#include "media/MediaFiles.h"
#include "media/PictureDemand.h"
#include "media/PictureLibrary.h"
#include "CraftedPictures.h"
#include "PictureTestUtil.h"
#include "support/AllocationPeak.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <set>
#include <string>

namespace {

constexpr size_t kMegabyte = 1024 * 1024;
// What reading any of these files may take: each is small or within the limits.
constexpr size_t kSmallReading = 64 * kMegabyte;

class PictureReadingLimitsTest : public testing::Test {
 protected:
  void SetUp() override { InitFreeImage(); }
  QString file(const QString& name) const { return TestHome() + u'/' + name; }
};

QString TooLarge(int width, int height) {
  return QStringLiteral("the picture is %1 x %2 pixels, more than the 100 million pixels this program can hold in memory")
      .arg(width)
      .arg(height);
}

QByteArray Written(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  return writer.write(image) ? bytes : QByteArray();
}

QImage Small() {
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(QColor(30, 140, 60));
  return image;
}

// A PNG of a `width` x `height` header as an icon's image (Windows icons and cursors,
// Apple icons hold PNG pictures of any size).
QByteArray IconOfPng(int type, int width, int height) {
  const QByteArray png = CraftedPng(width, height);
  QByteArray icon("\0\0", 2);
  icon.append(char(type)).append('\0').append("\x01\0", 2);
  icon.append(QByteArray("\0\0\0\0\x01\0\x20\0", 8));  // 256 x 256 claimed, 32 bits
  QByteArray numbers(8, '\0');
  qToLittleEndian(quint32(png.size()), numbers.data());
  qToLittleEndian(quint32(22), numbers.data() + 4);
  return icon + numbers + png;
}

QByteArray AppleIcon(int width, int height) {
  const QByteArray png = CraftedPng(width, height);
  QByteArray element("ic10");
  element.append(4, '\0');
  qToBigEndian(quint32(8 + png.size()), element.data() + 4);
  QByteArray icon("icns");
  icon.append(4, '\0');
  qToBigEndian(quint32(8 + element.size() + png.size()), icon.data() + 4);
  return icon + element + png;
}

QByteArray Mng(int width, int height) {
  QByteArray header(28, '\0');
  qToBigEndian(quint32(width), header.data());
  qToBigEndian(quint32(height), header.data() + 4);
  qToBigEndian(quint32(1), header.data() + 8);  // ticks a second
  return QByteArray("\x8aMNG\r\n\x1a\n", 8) + PngChunk("MHDR", header) + PngChunk("MEND", {});
}

// Qt's reader takes a wireless bitmap only when the file holds as many bytes as its size
// needs: it cannot claim more than it holds.
QByteArray WirelessBitmap(int width, int height) {
  const auto number = [](int value) {
    QByteArray out(1, char(value & 0x7F));
    for (value >>= 7; value > 0; value >>= 7) out.prepend(char(0x80 | (value & 0x7F)));
    return out;
  };
  return QByteArray("\0\0", 2) + number(width) + number(height) + QByteArray((width + 7) / 8 * height, '\0');
}

QByteArray Targa(int width, int height) {
  QByteArray header(18, '\0');
  header[0] = 1;  // an identifier of one byte, which tells it from a Windows cursor
  header[2] = 2;  // true colour, not compressed
  qToLittleEndian(quint16(width), header.data() + 12);
  qToLittleEndian(quint16(height), header.data() + 14);
  header[16] = 32;
  header[17] = 8;
  // No pixels, and the footer the reader looks for.
  return header + QByteArray(9, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
}

QByteArray WebpCanvas(int width, int height) {
  QByteArray chunk("VP8X");
  chunk.append(QByteArray("\x0a\0\0\0\x02\0\0\0", 8));  // ten bytes; animated
  QByteArray size(6, '\0');
  qToLittleEndian(quint32(width - 1), size.data());
  qToLittleEndian(quint32(height - 1), size.data() + 3);
  chunk += size;
  chunk += QByteArray("ANIM\x06\0\0\0\0\0\0\0\0\0", 14);
  QByteArray riff("RIFF");
  riff.append(4, '\0');
  qToLittleEndian(quint32(4 + chunk.size()), riff.data() + 4);
  return riff + "WEBP" + chunk;
}

// An XBM of `width` x `height` with the bytes of `rows` rows.
QByteArray Xbm(int width, int height, int rows = -1) {
  QByteArray xbm = "#define a_width " + QByteArray::number(width) + "\n#define a_height " +
                   QByteArray::number(height) + "\nstatic char a_bits[] = {\n";
  const int bytes = (width + 7) / 8 * (rows < 0 ? height : rows);
  for (int n = 0; n < bytes; ++n) xbm += n + 1 < bytes ? "0x00, " : "0x00 };\n";
  return xbm;
}

QByteArray BitmapClaiming(int width, int height) {
  QByteArray bmp("BM");
  QByteArray rest(52, '\0');
  qToLittleEndian(quint32(54 + 4), rest.data());
  qToLittleEndian(quint32(54), rest.data() + 8);
  qToLittleEndian(quint32(40), rest.data() + 12);
  qToLittleEndian(qint32(width), rest.data() + 16);
  qToLittleEndian(qint32(height), rest.data() + 20);
  qToLittleEndian(quint16(1), rest.data() + 24);
  qToLittleEndian(quint16(24), rest.data() + 26);
  return bmp + rest + QByteArray(4, '\0');
}

enum class Outcome { Read, TooLarge, Refused };

struct Crafted {
  const char* name;
  QByteArray format;  // as Qt's reader names it
  QByteArray bytes;
  Outcome outcome;
  QSize size;           // the size named (TooLarge)
  QString refusal = {};  // how the reason begins (Refused)
};

TEST_F(PictureReadingLimitsTest, EveryFormatIsRefusedOrReadWithinTheLimitsWhateverItsHeadersClaim) {
  const QByteArray small = Written(Small(), "jpeg");
  const QByteArray progressive = Written(Small(), "jpeg", true);
  ASSERT_FALSE(small.isEmpty() || progressive.isEmpty());
  // Each kept by the reader (a compressed text of 8,000,000 bytes or more is dropped by
  // it), together more than the limit.
  const QByteArray bigText = PngTextBomb("zTXt", 7 * 1024 * 1024);
  const QByteArray bigInternationalText = PngTextBomb("iTXt", 7 * 1024 * 1024);
  QByteArray animation = PngChunk("acTL", QByteArray("\0\0\0\x02\0\0\0\0", 8));
  const auto frameControl = [](int sequence, int width, int height) {
    QByteArray control(26, '\0');
    qToBigEndian(quint32(sequence), control.data());
    qToBigEndian(quint32(width), control.data() + 4);
    qToBigEndian(quint32(height), control.data() + 8);
    return PngChunk("fcTL", control);
  };
  animation += frameControl(0, 1, 1) + frameControl(1, 13000, 13000) +
               PngChunk("fdAT", QByteArray("\0\0\0\x02", 4) + ZlibStream(QByteArray(4, '\0')));
  const QByteArray tinyStrip = ZlibStream(QByteArray(48, '\0'));
  std::vector<TiffTag> oneBlock = TiffPageTags(4, 4, 3, 8, 2);
  oneBlock.push_back({700, 7, 256 * 1024, QByteArray(256 * 1024, 'x'), 0});
  for (int n = 0; n < 200; ++n) oneBlock.push_back({60000 + n, 7, 256 * 1024, {}, 700});
  const QString svg = QStringLiteral(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"><rect width=\"100000\" "
      "height=\"100000\"/></svg>");

  const std::vector<Crafted> cases = {
      {"a GIF whose screen is far larger than its one frame", "gif",
       CraftedGif(13000, 13000, {QRect(0, 0, 1, 1)}), Outcome::TooLarge, {13000, 13000}},
      {"a GIF whose second frame is far larger than its screen and its first", "gif",
       CraftedGif(1, 1, {QRect(0, 0, 1, 1), QRect(0, 0, 13000, 13000)}), Outcome::TooLarge, {13000, 13000}},
      {"a GIF of no screen whose frame lies far out", "gif", CraftedGif(0, 0, {QRect(12000, 12000, 1000, 1000)}),
       Outcome::TooLarge, {13000, 13000}},
      {"a GIF whose screen is far larger than its frame, within the limits", "gif",
       CraftedGif(1500, 1000, {QRect(0, 0, 1, 1)}), Outcome::Read, {}},
      {"a PNG whose header claims more pixels than its data holds", "png", CraftedPng(20000, 20000),
       Outcome::TooLarge, {20000, 20000}},
      {"a PNG of 16 bits a colour, within the pixels but not the memory", "png", CraftedPng(8000, 8000, 16),
       Outcome::Refused, {}, QStringLiteral("the picture is 8000 x 8000 pixels of 64 bits, 489 MB in memory")},
      {"an animated PNG whose later frame is far larger than its canvas", "png", CraftedPng(1, 1, 8, animation),
       Outcome::Read, {}},
      {"a PNG whose compressed texts inflate a thousandfold", "png",
       CraftedPng(4, 4, 8, bigText.repeated(2) + bigInternationalText), Outcome::Refused, {},
       QStringLiteral("the picture carries more than the 16 MB of text, colour profiles and EXIF blocks")},
      {"a PNG whose compressed texts each inflate past what its reader keeps", "png",
       CraftedPng(1, 1, 8, PngTextBomb("zTXt", 8'000'000) + PngTextBomb("iTXt", 20 * 1024 * 1024)),
       Outcome::Read, {}},
      {"a JPEG whose frame claims more pixels than its data holds", "jpeg", JpegResized(small, 20000, 20000),
       Outcome::TooLarge, {20000, 20000}},
      {"a progressive JPEG whose coefficients pass the memory", "jpeg",
       JpegResized(progressive, 9000, 9000, true), Outcome::Refused, {},
       QStringLiteral("the picture is 9000 x 9000 pixels, and reading it would take 773 MB of memory")},
      {"a JPEG whose comments pass the metadata", "jpeg", JpegWithComments(small, 260), Outcome::Refused, {},
       QStringLiteral("the picture carries more than the 16 MB of text, colour profiles and EXIF blocks")},
      {"a TIFF whose directory claims more pixels than its strip holds", "tiff",
       CraftedTiff({{TiffPageTags(20000, 20000, 3, 8, 2), tinyStrip}}), Outcome::TooLarge, {20000, 20000}},
      {"a TIFF of 2000 samples a pixel in one strip", "tiff",
       CraftedTiff({{TiffPageTags(1000, 100, 2000, 8, 1), ZlibStream(QByteArray(2000 * 1000, '\0'))}}),
       Outcome::Refused, {}, QStringLiteral("the picture is damaged (its pixels have 2000 samples of 8 bits")},
      {"a TIFF whose tags all name one block", "tiff", CraftedTiff({{oneBlock, tinyStrip}}), Outcome::Refused, {},
       QStringLiteral("the picture is damaged (its tags name 51 MB of data in a file of 1 MB)")},
      {"a TIFF whose second page is far larger than its first", "tiff",
       CraftedTiff({{TiffPageTags(4, 4, 3, 8, 2), tinyStrip}, {TiffPageTags(20000, 20000, 3, 8, 2), tinyStrip}}),
       Outcome::Read, {}},
      {"a TIFF within the limits, in one strip", "tiff",
       CraftedTiff({{TiffPageTags(1000, 750, 3, 8, 2), ZlibStream(QByteArray(1000 * 750 * 3, '\0'))}}),
       Outcome::Read, {}},
      {"a BMP whose header claims more pixels than it holds", "bmp", BitmapClaiming(12000, 12000),
       Outcome::TooLarge, {12000, 12000}},
      // The kinds not kept are refused for their kind, before anything is decoded.
      {"a Windows icon of a PNG claiming a large size", "ico", IconOfPng(1, 20000, 20000), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a Windows cursor of a PNG claiming a large size", "ico", IconOfPng(2, 20000, 20000), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"an Apple icon of a PNG claiming a large size", "icns", AppleIcon(20000, 20000), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"an MNG animation of a large frame", "mng", Mng(60000, 60000), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a PBM claiming a large size", "pbm", QByteArray("P4\n60000 60000\n\0", 16), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a PGM claiming a large size", "pgm", QByteArray("P5\n60000 60000\n255\n\0", 20), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a PPM claiming a large size", "ppm", QByteArray("P6\n60000 60000\n255\n\0", 20), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"an SVG of a large size", "svg", svg.toUtf8(), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a compressed SVG of a large size", "svgz", Gzipped(svg.toUtf8()), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a TGA claiming the largest size its reader takes", "tga", Targa(8192, 8192), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"a WBMP", "wbmp", WirelessBitmap(600, 400), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"an animated WebP of a large canvas", "webp", WebpCanvas(16384, 16384), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      // Qt's reader decodes an XBM whole to tell its kind, within its cap: one that claims
      // more is not an XBM to it.
      {"an XBM", "xbm", Xbm(64, 8), Outcome::Refused, {}, QStringLiteral("not a picture of a known kind")},
      {"an XBM claiming a large size", "", Xbm(60000, 60000, 1), Outcome::Refused, {},
       QStringLiteral("not a picture of a known kind")},
      {"an XPM claiming a large size", "xpm",
       QByteArray("/* XPM */\nstatic char *a[] = {\n\"60000 60000 1 1\",\n\"a c #000000\",\n\"a\"};\n"),
       Outcome::Refused, {}, QStringLiteral("not a picture of a known kind")},
  };

  std::set<QByteArray> covered;
  for (size_t n = 0; n < cases.size(); ++n) {
    const Crafted& c = cases[n];
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.isEmpty());
    const QString path = file(QStringLiteral("crafted-%1").arg(n));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(c.bytes) == c.bytes.size());
    out.close();
    EXPECT_EQ(QImageReader::imageFormat(path), c.format) << "the file is not what it is meant to be";
    covered.insert(c.format);

    // Every way the program decodes a picture file or judges its size, each measured alone.
    QString checked, loadError, thumbnailError;
    QSize header;
    QString metadata;
    size_t peaks[5] = {};
    const char* ways[5] = {"checked", "loaded", "thumbnailed", "sized", "its metadata read"};
    {
      AllocationPeak peak;
      checked = CheckPictureFile(path);
      peaks[0] = peak.bytes();
    }
    {
      AllocationPeak peak;
      const bool loaded = !LoadPictureFile(path, &loadError).isNull();
      peaks[1] = peak.bytes();
      EXPECT_EQ(loaded, c.outcome == Outcome::Read);
    }
    {
      AllocationPeak peak;
      const bool thumbnailed = !LoadPictureThumbnail(path, 200, 200, &thumbnailError).isNull();
      peaks[2] = peak.bytes();
      EXPECT_EQ(thumbnailed, c.outcome == Outcome::Read);
    }
    {
      AllocationPeak peak;
      header = PictureHeaderSize(path);
      peaks[3] = peak.bytes();
    }
    {
      AllocationPeak peak;
      metadata = ReadPictureMetadataXml(path);
      peaks[4] = peak.bytes();
    }
    switch (c.outcome) {
      case Outcome::Read:
        EXPECT_EQ(checked, QString());
        EXPECT_TRUE(header.isValid());
        EXPECT_FALSE(metadata.isEmpty());
        break;
      case Outcome::TooLarge:
        EXPECT_EQ(checked, TooLarge(c.size.width(), c.size.height()));
        EXPECT_EQ(header, c.size);
        EXPECT_TRUE(PictureTooLarge(header));
        EXPECT_TRUE(metadata.isNull());
        break;
      case Outcome::Refused:
        EXPECT_TRUE(checked.startsWith(c.refusal)) << checked.toStdString();
        EXPECT_FALSE(PictureTooLarge(header));
        EXPECT_TRUE(metadata.isNull());
        break;
    }
    EXPECT_EQ(loadError, checked);
    EXPECT_EQ(thumbnailError, checked);
    if (AllocationPeak().measured()) {
      for (int way = 0; way < 5; ++way)
        EXPECT_LT(peaks[way], kSmallReading) << ways[way] << ": " << peaks[way] / kMegabyte << " MB at once";
    }
  }
  // Every format the readers of this machine know has a case.
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    const QByteArray named = format == "jpg"   ? QByteArray("jpeg")
                             : format == "tif" ? QByteArray("tiff")
                             : format == "cur" ? QByteArray("ico")  // Qt's reader names both so
                                               : format;
    EXPECT_TRUE(covered.count(named)) << format.constData() << " has no crafted file";
  }
}

// The reader is capped at the largest picture accepted whoever reads a picture in the
// process: a GIF whose screen is 1.69 times that is not decoded even by a reader that
// nothing judged.
TEST_F(PictureReadingLimitsTest, QtsReadersAreCappedAtTheLargestPictureAccepted) {
  ASSERT_TRUE(WriteTestPicture(file(QStringLiteral("small.png")), 40, 30));
  EXPECT_EQ(CheckPictureFile(file(QStringLiteral("small.png"))), QString());
  EXPECT_EQ(QImageReader::allocationLimit(), 382);
  QByteArray gif = CraftedGif(13000, 13000, {QRect(0, 0, 1, 1)});
  QBuffer device(&gif);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device, "gif");
  AllocationPeak peak;
  EXPECT_TRUE(reader.read().isNull());
  if (peak.measured()) {
    EXPECT_LT(peak.bytes(), kSmallReading);
  }
}

// ---- The texts of a PNG, counted as its reader keeps them ----

// A compressed text chunk: `keyword`, then `inflated` bytes of text as a zlib stream.
// `flag` and `method` lead an international text's stream (and its language and
// translated keyword); a zTXt has only its method.
QByteArray Ztxt(const QByteArray& keyword, int inflated, char method = 0) {
  return PngChunk("zTXt", keyword + '\0' + method + ZlibStream(QByteArray(inflated, 'a')));
}
QByteArray Itxt(const QByteArray& keyword, const QByteArray& language, const QByteArray& translated, int length,
                char flag = 1, char method = 0) {
  const QByteArray text(length, 'a');
  return PngChunk("iTXt", keyword + '\0' + flag + method + language + '\0' + translated + '\0' +
                              (flag ? ZlibStream(text) : text));
}
// A compressed text whose stream is `stream`, as it is.
QByteArray ZtxtOf(const QByteArray& stream) { return PngChunk("zTXt", QByteArray("Comment\0\0", 9) + stream); }

// `count` compressed texts of 3 bytes each under keys of their own, numbered from `from`.
QByteArray ManyTexts(int count, int from = 0) {
  QByteArray chunks;
  for (int n = from; n < from + count; ++n) chunks += Ztxt("k" + QByteArray::number(n), 3);
  return chunks;
}

// A 1 x 1 PNG with `before` ahead of its picture's data and `after` behind it.
QByteArray PngWithChunks(const QByteArray& before, const QByteArray& after = {}) {
  QByteArray png = CraftedPng(1, 1, 8, before);
  png.insert(png.size() - 12, after);  // before the closing chunk
  return png;
}

// A colour profile Qt can use (sRGB's, as Qt writes it), made `size` bytes long by zeros
// after its tags when that is longer.
QByteArray SrgbProfile(qsizetype size = 0) {
  QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
  if (size > profile.size()) {
    profile.resize(size, '\0');
    qToBigEndian(quint32(size), profile.data());
  }
  return profile;
}
// `profile` with the four bytes at `at` set to `value`.
QByteArray ProfileWith(QByteArray profile, int at, quint32 value) {
  qToBigEndian(value, profile.data() + at);
  return profile;
}
// A colour profile chunk of `stream` after its keyword and its way of compression.
QByteArray IccpOf(const QByteArray& stream, const QByteArray& keyword = "ICC") {
  return PngChunk("iCCP", keyword + '\0' + '\0' + stream);
}
QByteArray Iccp(const QByteArray& profile, const QByteArray& keyword = "ICC") {
  return IccpOf(ZlibStream(profile), keyword);
}
// A zlib stream of the first `size` bytes of `bytes` stored as they are, then a block of
// a kind deflate does not know.
QByteArray StreamBrokenAfter(const QByteArray& bytes, quint16 size) {
  QByteArray stream("\x78\x01\x00", 3);  // the stream's header, a stored block
  stream += char(size & 0xFF);
  stream += char(size >> 8);
  stream += char(~size & 0xFF);
  stream += char(~size >> 8 & 0xFF);
  return stream + bytes.left(size) + '\x07';
}
QByteArray Srgb(char intent) { return PngChunk("sRGB", QByteArray(1, intent)); }
QByteArray Gamma(quint32 value) {
  QByteArray data(4, '\0');
  qToBigEndian(value, data.data());
  return PngChunk("gAMA", data);
}
QByteArray Chromaticities() {
  QByteArray data;
  for (const quint32 value : {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}) {
    data.resize(data.size() + 4);
    qToBigEndian(value, data.data() + data.size() - 4);
  }
  return PngChunk("cHRM", data);
}
// An EXIF block of `size` bytes, of the byte order `order`.
QByteArray Exif(int size, const QByteArray& order = "MM") {
  return PngChunk("eXIf", order + QByteArray(size - order.size(), '\x01'));
}
// A suggested palette of `entries` entries of `depth` bits a sample.
QByteArray Palette(int entries, char depth = 8) {
  return PngChunk("sPLT", QByteArray("Palette\0", 8) + depth + QByteArray(entries * (depth == 8 ? 6 : 10), '\x01'));
}
QByteArray CrcFailing(QByteArray chunk) {
  chunk[chunk.size() - 1] = char(chunk[chunk.size() - 1] ^ 1);
  return chunk;
}

// What the reader keeps of a PNG, in bytes: the texts and the colour profile Qt's reader
// gives the picture, and what its library holds to the end of the read that Qt does not
// hand on (EXIF blocks and suggested palettes, as it holds them: 10 bytes a palette's
// entry) or cannot use (a profile).
struct ReaderKeeps {
  bool read = false;
  qint64 texts = 0;
  qint64 qtProfile = 0;
  bool libraryRead = false;
  qint64 profile = 0;
  qint64 exif = 0;
  qint64 palettes = 0;
  qint64 all() const { return read && libraryRead ? texts + profile + exif + palettes : -1; }
};

// Reads the 1-pixel-wide `png` with the PNG library as Qt's reader does, the chunks
// ahead of the picture's data into `ahead` and those behind it into `behind`.
bool ReadAsQtDoes(const QByteArray& png, png_structp read, png_infop ahead, png_infop behind) {
  struct Input {
    const QByteArray* bytes;
    qsizetype at;
  } input{&png, 0};
  if (setjmp(png_jmpbuf(read))) return false;
  png_set_read_fn(read, &input, [](png_structp from, png_bytep out, size_t size) {
    auto* in = static_cast<Input*>(png_get_io_ptr(from));
    if (qsizetype(size) > in->bytes->size() - in->at) png_error(from, "Read Error");
    std::memcpy(out, in->bytes->constData() + in->at, size);
    in->at += qsizetype(size);
  });
  png_read_info(read, ahead);
  png_read_update_info(read, ahead);
  png_byte row[64];
  png_bytep rows[] = {row};
  if (png_get_image_height(read, ahead) != 1 || png_get_rowbytes(read, ahead) > sizeof row) return false;
  png_read_image(read, rows);
  png_read_end(read, behind);
  return true;
}

ReaderKeeps KeptByReader(QByteArray png) {
  ReaderKeeps keeps;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    keeps.read = !image.isNull();
    for (const QString& key : image.textKeys()) keeps.texts += image.text(key).size();
    keeps.qtProfile = image.colorSpace().iccProfile().size();
  }
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_set_error_fn(read, nullptr, nullptr, [](png_structp, png_const_charp) {});
  png_set_option(read, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
  png_infop ahead = png_create_info_struct(read);
  png_infop behind = png_create_info_struct(read);
  keeps.libraryRead = ReadAsQtDoes(png, read, ahead, behind);
  if (keeps.libraryRead) {
    png_charp name;
    int compression;
    png_bytep bytes;
    png_uint_32 length;
    if (png_get_iCCP(read, ahead, &name, &compression, &bytes, &length)) keeps.profile = length;
    for (png_infop info : {ahead, behind}) {
      if (png_get_eXIf_1(read, info, &length, &bytes)) keeps.exif += length;
      png_sPLT_tp palettes;
      const int count = png_get_sPLT(read, info, &palettes);
      for (int n = 0; n < count; ++n)
        keeps.palettes += qint64(std::strlen(palettes[n].name)) + 1 + palettes[n].nentries * qint64(sizeof(png_sPLT_entry));
    }
  }
  png_destroy_read_struct(&read, &ahead, &behind);
  return keeps;
}

qint64 TextJudged(QByteArray png) {
  QBuffer buffer(&png);
  buffer.open(QIODevice::ReadOnly);
  return JudgePictureDemand(&buffer, "png", qint64(1) << 40).textBytes;
}

// The rule counts what a PNG carries exactly as its reader keeps it. A compressed text
// while it inflates to no more than the reader's library keeps of a chunk less the bytes
// before its stream and a NUL after it, a sound stream only, and no more texts and
// palettes than the library caches. The last sound colour profile of the colour chunks
// ahead of the palette and the picture's data, whatever its CRC, unless a later one
// spoils the colour information. One EXIF block on each side of the picture's data, of a
// known byte order and a sound CRC. Palettes ahead of the picture's data, as the library
// holds them. Each case is checked against what the reader keeps as well.
TEST_F(PictureReadingLimitsTest, WhatAPngCarriesCountsAsItsReaderKeepsIt) {
  // The most a chunk's text inflates to with `prefix` bytes before its stream.
  const auto most = [](int prefix) { return 8'000'000 - prefix - 1; };
  const QByteArray longest(79, 'k');
  // A stream that breaks in its middle: a text that does not repeat, a byte changed.
  QByteArray varied(200'000, '\0');
  for (qsizetype n = 0; n < varied.size(); ++n) varied[n] = char('a' + (n * 7919 + n / 13) % 26);
  QByteArray broken = ZlibStream(varied);
  broken[broken.size() / 2] = char(broken[broken.size() / 2] ^ 0x5A);
  QByteArray badSum = ZlibStream(varied);
  badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 1);
  const QByteArray badCrc = CrcFailing(Ztxt("Comment", 100));
  const QByteArray palette = Palette(1);
  const QByteArray profile = SrgbProfile();
  const qint64 size = profile.size();
  const QByteArray longer = SrgbProfile(2000);
  const QByteArray damaged = ProfileWith(longer, 36, 0);  // no profile's signature
  const QByteArray plte = PngChunk("PLTE", QByteArray(3, '\x01'));

  struct Case {
    const char* name;
    QByteArray before;
    qint64 kept;               // the bytes the reader keeps
    QByteArray after = {};     // behind the picture's data
    bool qtCannotUse = false;  // the profile kept, which Qt's colour space cannot take
  };
  const std::vector<Case> cases = {
      {"a compressed text just under the most kept", Ztxt("a", most(3) - 1), most(3) - 1},
      {"a compressed text at the most kept", Ztxt("a", most(3)), most(3)},
      {"a compressed text just over the most kept", Ztxt("a", most(3) + 1), 0},
      {"a compressed text of the longest keyword, at the most kept", Ztxt(longest, most(81)), most(81)},
      {"a compressed text of the longest keyword, just over", Ztxt(longest, most(81) + 1), 0},
      {"an international text at the most kept", Itxt("a", "", "", most(6)), most(6)},
      {"an international text just over the most kept", Itxt("a", "", "", most(6) + 1), 0},
      {"an international text of a language and a translation, just under",
       Itxt("Comment", "en-GB", "Kommentar", most(26) - 1), most(26) - 1},
      {"an international text of a language and a translation, at the most kept",
       Itxt("Comment", "en-GB", "Kommentar", most(26)), most(26)},
      {"an international text of a language and a translation, just over",
       Itxt("Comment", "en-GB", "Kommentar", most(26) + 1), 0},
      {"an international text stored as it is", Itxt("Comment", "en", "", 1000, 0), 1000},
      {"a compressed text that breaks in its middle", ZtxtOf(broken), 0},
      {"a compressed text cut short", ZtxtOf(ZlibStream(varied).chopped(8)), 0},
      {"a compressed text whose checksum is wrong", ZtxtOf(badSum), 0},
      {"a compressed text with bytes after its stream", ZtxtOf(ZlibStream(varied) + "more"), varied.size()},
      {"a text whose chunk's CRC is wrong", badCrc, 0},
      {"a compressed text of no keyword", Ztxt("", 100), 0},
      {"a compressed text of a keyword of 80 bytes", Ztxt(QByteArray(80, 'k'), 100), 0},
      {"a compressed text of an unknown compression", Ztxt("Comment", 100, 1), 0},
      {"an international text of an unknown compression", Itxt("Comment", "", "", 100, 1, 1), 0},
      {"an international text of an unknown flag", Itxt("Comment", "", "", 100, 2), 0},
      {"998 texts", ManyTexts(998), 998 * 3},
      {"999 texts: the last is dropped", ManyTexts(999), 998 * 3},
      {"999 texts, some behind the picture's data", ManyTexts(500), 998 * 3, ManyTexts(499, 500)},
      {"a broken text and 998 more: it takes its place", ZtxtOf(broken) + ManyTexts(998), 997 * 3},
      {"a palette and 998 texts: it takes its place", palette + ManyTexts(998), 997 * 3 + 8 + 10},
      {"a palette behind the picture's data is dropped, and takes its place", ManyTexts(500), 997 * 3,
       palette + ManyTexts(498, 500)},
      {"a palette of 8-bit samples, 10 bytes an entry as the library holds it", Palette(100), 8 + 1000},
      {"a palette of 16-bit samples", Palette(100, 16), 8 + 1000},
      {"a palette whose chunk's CRC is wrong", CrcFailing(Palette(100)), 0},
      {"a palette its entries do not fill", PngChunk("sPLT", QByteArray("Palette\0\x08", 9) + QByteArray(601, 1)), 0},

      {"a colour profile", Iccp(profile), size},
      {"a colour profile whose chunk's CRC is wrong: the library keeps it", CrcFailing(Iccp(profile)), size},
      {"a colour profile of the most the library keeps", Iccp(SrgbProfile(8'000'000)), 8'000'000},
      {"a colour profile longer than the library keeps", Iccp(SrgbProfile(8'000'004)), 0},
      {"a colour profile whose stream goes on past it", IccpOf(ZlibStream(profile + QByteArray(3000, '\0'))), size},
      {"a colour profile whose stream ends before it does", IccpOf(ZlibStream(longer).left(100)), 0},
      {"a colour profile whose stream breaks after its tags", IccpOf(StreamBrokenAfter(longer, 400)), 0},
      {"a colour profile of no profile's signature", Iccp(damaged), 0},
      {"a colour profile for grey in a colour picture", Iccp(ProfileWith(profile, 16, 0x47524159)), 0},
      {"a colour profile whose tag lies outside it", Iccp(ProfileWith(profile, 132 + 8, 100'000)), 0},
      {"a colour profile of a keyword of 80 bytes", Iccp(profile, QByteArray(80, 'k')), 0},
      {"a colour profile Qt cannot use, which its library holds", Iccp(ProfileWith(profile, 20, 0x4C616220)), size,
       {}, true},
      {"a second colour profile replaces the first", Iccp(profile) + Iccp(longer), 2000},
      {"a damaged colour profile after a sound one: neither is kept", Iccp(profile) + Iccp(damaged), 0},
      {"a sound colour profile after a damaged one: neither is kept", Iccp(damaged) + Iccp(profile), 0},
      {"a chunk too short to be a colour profile after one: that one is kept",
       Iccp(profile) + IccpOf(ZlibStream(QByteArray(500, '\0')), "a"), size},
      {"a colour profile after the palette", plte + Iccp(profile), 0},
      {"a colour profile behind the picture's data", {}, 0, Iccp(profile)},
      {"a colour profile after an sRGB chunk", Srgb(0) + Iccp(profile), 0},
      {"an sRGB chunk after a colour profile: it is kept", Iccp(profile) + Srgb(0), size},
      {"an sRGB chunk of an unknown rendering intent after a colour profile", Iccp(profile) + Srgb(4), 0},
      {"a gamma out of its range after a colour profile", Iccp(profile) + Gamma(0), 0},
      {"a gamma out of its range whose CRC is wrong: it is ignored", Iccp(profile) + CrcFailing(Gamma(0)), size},
      {"a gamma out of its range after the palette: it is ignored", Iccp(profile) + plte + Gamma(0), size},
      {"two gammas after a colour profile", Iccp(profile) + Gamma(45'455) + Gamma(45'455), 0},
      {"two chromaticities after a colour profile", Iccp(profile) + Chromaticities() + Chromaticities(), 0},

      {"an EXIF block", Exif(1000), 1000},
      {"an EXIF block of the other byte order", Exif(1000, "II"), 1000},
      {"an EXIF block of no known byte order", Exif(1000, "MI"), 0},
      {"an EXIF block too short for its byte order", PngChunk("eXIf", "M"), 0},
      {"a second EXIF block is dropped", Exif(1000) + Exif(2000), 1000},
      {"an EXIF block whose chunk's CRC is wrong, then a sound one", CrcFailing(Exif(1000)) + Exif(2000), 2000},
      {"an EXIF block on each side of the picture's data: both are kept", Exif(1000), 3000, Exif(2000)},
      {"two EXIF blocks behind the picture's data", {}, 1000, Exif(1000) + Exif(2000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray png = PngWithChunks(c.before, c.after);
    const ReaderKeeps keeps = KeptByReader(png);
    EXPECT_EQ(keeps.all(), c.kept) << "the case is not what the reader makes of it";
    EXPECT_EQ(keeps.qtProfile, c.qtCannotUse ? 0 : keeps.profile) << "Qt's reader and its library differ";
    EXPECT_EQ(TextJudged(png), c.kept);
  }
}

// What the reader drops takes nothing of the picture's share of text, and what it keeps
// all of it: three texts that each inflate one byte past what the reader keeps are taken
// in, three at that are refused; a large colour profile that a small one replaces is
// taken in beside texts of almost all the share, one that replaces a small one refused.
TEST_F(PictureReadingLimitsTest, WhatTheReaderDropsDoesNotRefuseAPicture) {
  const int most = 8'000'000 - 3 - 1;
  const QByteArray texts = Ztxt("a", most).repeated(2);
  const QByteArray small = Iccp(SrgbProfile());
  const QByteArray large = Iccp(SrgbProfile(8'000'000));
  struct Case {
    const char* name;
    QByteArray dropped;  // chunks of a picture taken in
    QByteArray kept;     // chunks of a picture refused
  };
  const std::vector<Case> cases = {
      {"texts", Ztxt("a", most + 1).repeated(3), Ztxt("a", most).repeated(3)},
      {"colour profiles", large + small + texts, small + large + texts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString dropped = file(QStringLiteral("dropped.png"));
    const QString kept = file(QStringLiteral("kept.png"));
    for (const auto& [path, chunks] : {std::pair{dropped, c.dropped}, std::pair{kept, c.kept}}) {
      QFile out(path);
      const QByteArray png = PngWithChunks(chunks);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(png) == png.size());
    }
    EXPECT_EQ(CheckPictureFile(dropped), QString());
    EXPECT_EQ(CheckPictureFile(kept), QStringLiteral("the picture carries more than the 16 MB of text, colour "
                                                     "profiles and EXIF blocks this program reads with a picture"));
  }
}

}  // namespace
