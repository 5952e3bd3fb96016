#include "PictureTestUtil.h"

namespace {

void Put16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

void Put32(QByteArray& out, int value) {
  Put16(out, value & 0xFFFF);
  Put16(out, (value >> 16) & 0xFFFF);
}

}  // namespace

QByteArray JpegWithExifDate(const QByteArray& jpeg, const QByteArray& dateTime) {
  // A little-endian TIFF block: IFD0 points at the EXIF IFD, which holds one ASCII tag.
  QByteArray tiff("II*\0", 4);
  Put32(tiff, 8);
  Put16(tiff, 1);                   // IFD0: one entry
  Put16(tiff, 0x8769);              // EXIF IFD pointer
  Put16(tiff, 4);                   // LONG
  Put32(tiff, 1);
  Put32(tiff, 26);
  Put32(tiff, 0);                   // no next IFD
  Put16(tiff, 1);                   // EXIF IFD at 26: one entry
  Put16(tiff, 0x9003);              // DateTimeOriginal
  Put16(tiff, 2);                   // ASCII
  Put32(tiff, dateTime.size() + 1);
  Put32(tiff, 44);
  Put32(tiff, 0);
  tiff.append(dateTime);
  tiff.append('\0');

  QByteArray segment("Exif\0\0", 6);
  segment.append(tiff);
  QByteArray app1;
  app1.append(char(0xFF));
  app1.append(char(0xE1));
  const int length = segment.size() + 2;
  app1.append(char(length >> 8));
  app1.append(char(length & 0xFF));
  app1.append(segment);
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray JpegClaiming(const QString& small, int width, int height) {
  QFile file(small);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  // The start of frame: marker, length (2), precision (1), height (2), width (2).
  const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
  if (frame < 0 || frame + 9 > bytes.size()) return {};
  bytes[frame + 5] = char(height >> 8);
  bytes[frame + 6] = char(height & 0xFF);
  bytes[frame + 7] = char(width >> 8);
  bytes[frame + 8] = char(width & 0xFF);
  return bytes;
}
