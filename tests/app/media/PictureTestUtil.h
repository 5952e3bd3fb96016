// Pictures made on the fly for the picture and media tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A width x height picture saved as `path` (format by its extension) with the given
// resolution in dots per inch; a gradient so that rescaling has something to do.
// Qt cannot write GIF: a ".gif" path gets a fixed one-pixel GIF instead.
inline bool WriteTestPicture(const QString& path, int width, int height, int dotsPerInch = 96,
                             const QColor& color = QColor(40, 120, 60)) {
  if (path.endsWith(QLatin1String(".gif"))) {
    // One white pixel.
    static const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF,
                                         0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    QFile out(path);
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char*>(kGif), sizeof kGif) == qint64(sizeof kGif);
  }
  // A small landscape: sky in `color`, a hill and a sun.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, color.lighter(150));
  sky.setColorAt(1, color);
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(70, 140, 60));
  painter.drawEllipse(QRectF(-width * 0.2, height * 0.6, width * 1.4, height * 0.9));
  painter.setBrush(QColor(255, 240, 160));
  painter.drawEllipse(QRectF(width * 0.7, height * 0.1, width * 0.15, width * 0.15));
  painter.end();
  image.setText(QStringLiteral("Title"), QFileInfo(path).completeBaseName());
  const int dotsPerMetre = int(dotsPerInch * 39.3700787 + 0.5);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image.save(path);
}

// A 1000 x 800 picture of noise saved as `path` (format by its extension): its file is
// many of the blocks a decoder takes at a time.
inline bool WriteNoisyPicture(const QString& path) {
  QImage image(1000, 800, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
  }
  return image.save(path, nullptr, 95);
}

// The colour a picture of WriteTestPicture shown as `shown` was given, by the channel
// that stands out in its sky: 'r', 'g' or 'b'; 0 for none (no picture, an icon).
inline char SkyOf(const QPixmap& shown) {
  const QImage image = shown.toImage();
  if (image.isNull()) return 0;
  const QColor sky = image.pixelColor(image.width() / 2, image.height() / 4);
  const auto above = [](int channel, int other1, int other2) { return channel > other1 + 80 && channel > other2 + 80; };
  if (above(sky.red(), sky.green(), sky.blue())) return 'r';
  if (above(sky.green(), sky.red(), sky.blue())) return 'g';
  if (above(sky.blue(), sky.red(), sky.green())) return 'b';
  return 0;
}

// Whether `widget` has the busy cursor of its own (a picture box while its thumbnail is
// rendered), not the window's.
inline bool BusyCursorOver(const QWidget& widget) {
  return widget.testAttribute(Qt::WA_SetCursor) && widget.cursor().shape() == Qt::WaitCursor;
}

// A JPEG of `jpeg` bytes with an EXIF block holding DateTimeOriginal = `dateTime`
// ("YYYY:MM:DD hh:mm:ss") put in front of its other segments.
QByteArray JpegWithExifDate(const QByteArray& jpeg, const QByteArray& dateTime);

// The JPEG file `small` with its header claiming `width` x `height` pixels; empty when it
// cannot be read or is no baseline JPEG.
QByteArray JpegClaiming(const QString& small, int width, int height);
