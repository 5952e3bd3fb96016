#include "CraftedPictures.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace {

void CraftedPut16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

void CraftedPut32(QByteArray& out, quint32 value) {
  CraftedPut16(out, int(value & 0xFFFF));
  CraftedPut16(out, int(value >> 16));
}

QByteArray CraftedBigEndian32(quint32 value) {
  QByteArray out(4, '\0');
  qToBigEndian(value, out.data());
  return out;
}

quint32 CraftedCrc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= uchar(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

QByteArray CraftedGif(int screenWidth, int screenHeight, const std::vector<QRect>& frames) {
  QByteArray gif("GIF89a");
  CraftedPut16(gif, screenWidth);
  CraftedPut16(gif, screenHeight);
  gif.append(3, '\0');
  for (const QRect& frame : frames) {
    gif.append(',');
    CraftedPut16(gif, frame.x());
    CraftedPut16(gif, frame.y());
    CraftedPut16(gif, frame.width());
    CraftedPut16(gif, frame.height());
    // No local colour table; one pixel of colour 0 and the end of its data.
    gif.append(QByteArray("\x00\x02\x02\x44\x01\x00", 6));
  }
  gif.append(';');
  return gif;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type, 4) + data;
  return CraftedBigEndian32(quint32(data.size())) + typed + CraftedBigEndian32(CraftedCrc32(typed));
}

QByteArray ZlibStream(const QByteArray& bytes) { return qCompress(bytes, 9).mid(4); }

QByteArray CraftedPng(int width, int height, int bitDepth, const QByteArray& chunks) {
  QByteArray header = CraftedBigEndian32(quint32(width)) + CraftedBigEndian32(quint32(height));
  header.append(char(bitDepth));
  header.append(QByteArray("\x02\x00\x00\x00", 4));  // RGB, deflate, no filter, not interlaced
  // The data of a first row only: a reader that allocates for the header's size learns
  // only after it did that the data ends.
  const QByteArray row = QByteArray(1 + 3 * (bitDepth / 8), '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + chunks +
         PngChunk("IDAT", ZlibStream(row)) + PngChunk("IEND", {});
}

QByteArray PngTextBomb(const char* type, int inflated) {
  const QByteArray text = ZlibStream(QByteArray(inflated, 'a'));
  if (QByteArray(type) == "iTXt") return PngChunk(type, QByteArray("Comment\0\x01\x00\0\0", 12) + text);
  return PngChunk(type, QByteArray("Comment\0\0", 9) + text);
}

QByteArray JpegResized(QByteArray jpeg, int width, int height, bool fullSampling) {
  for (qsizetype at = 2; at + 10 < jpeg.size();) {
    if (uchar(jpeg[at]) != 0xFF) return {};
    const uchar marker = uchar(jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      qToBigEndian(quint16(height), jpeg.data() + at + 5);
      qToBigEndian(quint16(width), jpeg.data() + at + 7);
      for (int c = 0; fullSampling && c < uchar(jpeg[at + 9]) && at + 12 + 3 * c < jpeg.size(); ++c)
        jpeg[at + 11 + 3 * c] = 0x11;
      return jpeg;
    }
    at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
  }
  return {};
}

QByteArray JpegWithComments(const QByteArray& jpeg, int count) {
  QByteArray comment("\xFF\xFE\xFF\xFF", 4);
  comment.append(0xFFFF - 2, 'c');
  return jpeg.left(2) + comment.repeated(count) + jpeg.mid(2);
}

TiffTag TiffShort(int tag, std::vector<int> values) {
  TiffTag t{tag, 3, quint32(values.size()), {}, 0};
  for (const int v : values) CraftedPut16(t.values, v);
  return t;
}

TiffTag TiffLong(int tag, quint32 value) {
  TiffTag t{tag, 4, 1, {}, 0};
  CraftedPut32(t.values, value);
  return t;
}

std::vector<TiffTag> TiffPageTags(int width, int height, int samples, int bits, int photometric) {
  std::vector<TiffTag> tags = {TiffLong(256, quint32(width)), TiffLong(257, quint32(height)),
                               TiffShort(258, std::vector<int>(size_t(samples), bits)), TiffShort(259, {8}),
                               TiffShort(262, {photometric}), TiffShort(277, {samples}),
                               TiffLong(278, quint32(height))};
  // The samples past the colours are extra ones, of no stated meaning.
  const int colours = photometric == 2 ? 3 : 1;
  if (samples > colours) tags.push_back(TiffShort(338, std::vector<int>(size_t(samples - colours), 0)));
  return tags;
}

QByteArray CraftedTiff(const std::vector<TiffPage>& pages) {
  QByteArray out("II*\0\x08\0\0\0", 8);
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<TiffTag> tags = pages[p].tags;
    tags.push_back(TiffLong(273, 0));  // the strip's offset, set below
    tags.push_back(TiffLong(279, quint32(pages[p].strip.size())));
    std::stable_sort(tags.begin(), tags.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
    const qsizetype directory = out.size();
    const qsizetype afterDirectory = directory + 2 + 12 * qsizetype(tags.size()) + 4;
    // Where each tag's values go: after the directory when they do not fit the entry.
    QByteArray outside;
    std::map<int, quint32> placed;
    for (const TiffTag& t : tags) {
      if (t.sameAs == 0 && t.values.size() > 4) {
        placed[t.tag] = quint32(afterDirectory + outside.size());
        outside += t.values;
        if (outside.size() % 2) outside.append('\0');
      }
    }
    const quint32 stripAt = quint32(afterDirectory + outside.size());
    CraftedPut16(out, int(tags.size()));
    for (const TiffTag& t : tags) {
      CraftedPut16(out, t.tag);
      CraftedPut16(out, t.type);
      CraftedPut32(out, t.count);
      if (t.tag == 273) {
        CraftedPut32(out, stripAt);
      } else if (t.sameAs != 0) {
        CraftedPut32(out, placed[t.sameAs]);
      } else if (t.values.size() > 4) {
        CraftedPut32(out, placed[t.tag]);
      } else {
        out += t.values.leftJustified(4, '\0');
      }
    }
    const bool last = p + 1 == pages.size();
    CraftedPut32(out, last ? 0 : quint32(stripAt + pages[p].strip.size() + (pages[p].strip.size() % 2)));
    out += outside + pages[p].strip;
    if (out.size() % 2) out.append('\0');
  }
  return out;
}

QByteArray Gzipped(const QByteArray& bytes) {
  const QByteArray deflated = ZlibStream(bytes).mid(2).chopped(4);
  QByteArray trailer(8, '\0');
  qToLittleEndian(CraftedCrc32(bytes), trailer.data());
  qToLittleEndian(quint32(bytes.size()), trailer.data() + 4);
  return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + deflated + trailer;
}
