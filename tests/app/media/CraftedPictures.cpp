/*
 * Builds GIF, PNG, JPEG and TIFF files byte by byte, some of them whole pictures and some whose
 * headers promise far more than their data hold. The small helpers fix the byte order: GIF and
 * these TIFF files take the low byte first, PNG and JPEG the high one. ZlibStream feeds the PNG
 * chunks, the deflated TIFF strips and the gzip wrapper, and LiteralLzw the GIF frames and LZW
 * strips. For a TIFF of free choice, tags made by the Tiff functions are gathered into pages,
 * which CraftedTiff then lays out. Each function returns its own bytes and keeps no state between
 * calls.
 */
#include "CraftedPictures.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace {

// Low byte first, so 300 becomes 2C 01. Bits above the sixteenth are dropped without notice.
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

// `bytes` as LZW codes of 9 bits that each name one byte, the table cleared before it
// grows past what 9 bits hold: what a reader of any LZW decodes. GIF packs the codes
// from the least significant bit, TIFF from the most.
QByteArray LiteralLzw(const QByteArray& bytes, bool mostSignificantFirst) {
  constexpr int kClear = 256, kEnd = 257, kWidth = 9;
  QByteArray out;
  quint32 pending = 0;
  int bits = 0;
  const auto put = [&](int code) {
    if (mostSignificantFirst) {
      // Fewer than 8 bits wait here between calls, so with a new code at most 16 are held. The
      // clear code 256 gives the byte 80 and leaves one zero bit waiting; in the other order it
      // gives 00 and leaves a one.
      pending = pending << kWidth | quint32(code);
      bits += kWidth;
      for (; bits >= 8; bits -= 8) out.append(char(pending >> (bits - 8)));
      pending &= (1u << bits) - 1;
    } else {
      pending |= quint32(code) << bits;
      bits += kWidth;
      for (; bits >= 8; bits -= 8, pending >>= 8) out.append(char(pending & 0xFF));
    }
  };
  put(kClear);
  int sinceClear = 0;
  for (const char c : bytes) {
    put(uchar(c));
    // After a clear the reader's first free code is 258, and the first literal adds no entry. 250
    // literals therefore fill the table up to 506, before the point at which a reader would go
    // over to codes of 10 bits.
    if (++sinceClear == 250) {
      put(kClear);
      sinceClear = 0;
    }
  }
  put(kEnd);
  // The last byte is filled up with zero bits, at its low end for TIFF and at its high end for
  // GIF.
  if (bits > 0) out.append(char(mostSignificantFirst ? pending << (8 - bits) : pending));
  return out;
}

// The pixels of `image` as 8-bit RGB, row after row.
QByteArray RgbRows(const QImage& image, int from, int rows) {
  // Lines of a QImage are padded to a multiple of 4 bytes, so only 3 bytes a pixel are taken from
  // each. A last strip that reaches past the bottom comes out shorter.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QByteArray out;
  for (int y = from; y < std::min(from + rows, rgb.height()); ++y)
    out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * rgb.width());
  return out;
}

// The CRC-32 that PNG and gzip share, worked out bit by bit. 0 - (crc & 1) is all ones when the
// low bit is set and zero otherwise, which applies the polynomial without a branch.
quint32 CraftedCrc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= uchar(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

// The frame rectangles are written as given and not held against the screen size, so a frame may
// claim any size or place that fits 16 bits while its data stay one pixel long.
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

// The length counts the data alone, whereas the checksum covers the type as well. The type must
// have four characters.
QByteArray PngChunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type, 4) + data;
  return CraftedBigEndian32(quint32(data.size())) + typed + CraftedBigEndian32(CraftedCrc32(typed));
}

// qCompress puts the unpacked length in 4 bytes before the zlib stream. PNG and TIFF readers
// expect the stream without them.
QByteArray ZlibStream(const QByteArray& bytes) { return qCompress(bytes, 9).mid(4); }

// The extra chunks go between the header and the pixel data. Those data are one filter byte and a
// single pixel: 4 bytes at a depth of 8, 7 bytes at 16, whatever width the header states.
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

// A long run of one letter packs to a small fraction of its size, so a small chunk unpacks to
// `inflated` bytes. iTXt has more fields before its text than the other compressed type, hence the
// two prefixes; their lengths are given outright because they contain zero bytes.
QByteArray PngTextBomb(const char* type, int inflated) {
  const QByteArray text = ZlibStream(QByteArray(inflated, 'a'));
  if (QByteArray(type) == "iTXt") return PngChunk(type, QByteArray("Comment\0\x01\x00\0\0", 12) + text);
  return PngChunk(type, QByteArray("Comment\0\0", 9) + text);
}

// Walks the segments from just after the two-byte start marker to the first frame header and
// overwrites the size there, leaving the picture data as they were. The result is empty when a
// segment does not begin with FF or no such header is found.
QByteArray JpegResized(QByteArray jpeg, int width, int height, bool fullSampling) {
  for (qsizetype at = 2; at + 10 < jpeg.size();) {
    if (uchar(jpeg[at]) != 0xFF) return {};
    const uchar marker = uchar(jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      qToBigEndian(quint16(height), jpeg.data() + at + 5);
      qToBigEndian(quint16(width), jpeg.data() + at + 7);
      // The components follow in groups of three bytes, with the sampling factors in the middle
      // one. 0x11 gives each component one sample per pixel in both directions.
      for (int c = 0; fullSampling && c < uchar(jpeg[at + 9]) && at + 12 + 3 * c < jpeg.size(); ++c)
        jpeg[at + 11 + 3 * c] = 0x11;
      return jpeg;
    }
    // A segment's length counts its own two bytes but not the marker's. One at offset 2 with
    // length 16 is followed by the next at 20.
    at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
  }
  return {};
}

// A length of 65535 is the largest a segment can state and includes its own two bytes, so 65533
// letters follow. Each comment adds 65537 bytes in all, placed ahead of everything but the start
// marker.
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

// The rows per strip equal the height, so a page is one strip, and compression 8 means that the
// caller has to supply it deflated. The strip's offset and length are left to CraftedTiff, which
// adds tags 273 and 279 itself.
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
    // TIFF wants the entries of a directory in ascending order. The stable sort keeps a tag that
    // is given twice in the order of the caller.
    std::stable_sort(tags.begin(), tags.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
    const qsizetype directory = out.size();
    // The directory is a count of 2 bytes, 12 bytes an entry and the 4-byte offset of the next
    // one. With nine tags at offset 8 it ends at 122; if three 16-bit depths are the only values
    // outside, they take 122 to 127 and the strip starts at 128.
    const qsizetype afterDirectory = directory + 2 + 12 * qsizetype(tags.size()) + 4;
    // Where each tag's values go: after the directory when they do not fit the entry.
    QByteArray outside;
    // Filled in a pass of its own, before any entry is written, so that an entry may share the
    // values of a tag that comes after it.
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
        // The entry points at another tag's values in place of its own. That tag must have more
        // than 4 bytes of values and no sameAs itself, as otherwise it has no place in the map.
        CraftedPut32(out, placed[t.sameAs]);
      } else if (t.values.size() > 4) {
        CraftedPut32(out, placed[t.tag]);
      } else {
        out += t.values.leftJustified(4, '\0');
      }
    }
    const bool last = p + 1 == pages.size();
    // The next directory begins after the strip, rounded up to an even offset to match the padding
    // byte added below. Zero ends the chain.
    CraftedPut32(out, last ? 0 : quint32(stripAt + pages[p].strip.size() + (pages[p].strip.size() % 2)));
    out += outside + pages[p].strip;
    if (out.size() % 2) out.append('\0');
  }
  return out;
}

QByteArray Gzipped(const QByteArray& bytes) {
  // gzip carries the bare deflate data, so the 2-byte header and the 4-byte checksum of the zlib
  // stream are cut off. The CRC and the unpacked length take their place at the end.
  const QByteArray deflated = ZlibStream(bytes).mid(2).chopped(4);
  QByteArray trailer(8, '\0');
  qToLittleEndian(CraftedCrc32(bytes), trailer.data());
  qToLittleEndian(quint32(bytes.size()), trailer.data() + 4);
  return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + deflated + trailer;
}

QByteArray StripedTiff(const QImage& image, int rowsPerStrip, int compression) {
  std::vector<QByteArray> strips;
  for (int y = 0; y < image.height(); y += rowsPerStrip) {
    const QByteArray raw = RgbRows(image, y, rowsPerStrip);
    strips.push_back(compression == 5 ? LiteralLzw(raw, true) : compression == 8 ? ZlibStream(raw) : raw);
  }
  const int count = int(strips.size());
  // Has to equal the number of entry() calls below, since the offsets that follow are reckoned
  // from it.
  constexpr int kTags = 10;
  const quint32 values = 8 + 2 + 12 * kTags + 4;  // where the values outside the entries go
  // The three sample depths take 6 bytes at 134, so the strip offsets start at 140. With three
  // strips the lengths follow at 152 and the first strip at 164.
  const quint32 offsetsAt = values + 6;
  const quint32 countsAt = offsetsAt + 4 * count;
  quint32 stripAt = countsAt + 4 * count;
  QByteArray out("II*\0\x08\0\0\0", 8);
  const auto entry = [&out](int tag, int type, quint32 n, quint32 value) {
    CraftedPut16(out, tag);
    CraftedPut16(out, type);
    CraftedPut32(out, n);
    CraftedPut32(out, value);
  };
  CraftedPut16(out, kTags);
  entry(256, 4, 1, quint32(image.width()));
  entry(257, 4, 1, quint32(image.height()));
  entry(258, 3, 3, values);
  entry(259, 3, 1, quint32(compression));
  entry(262, 3, 1, 2);  // RGB
  // A single offset fits into the entry and must stand there itself; several are reached through
  // the table at offsetsAt. The tables are written in both cases, so the strip positions hold for
  // one strip too.
  entry(273, 4, quint32(count), count == 1 ? stripAt : offsetsAt);
  entry(277, 3, 1, 3);
  entry(278, 4, 1, quint32(rowsPerStrip));
  entry(279, 4, quint32(count), count == 1 ? quint32(strips[0].size()) : countsAt);
  entry(284, 3, 1, 1);  // the samples of a pixel together
  CraftedPut32(out, 0);
  for (int n = 0; n < 3; ++n) CraftedPut16(out, 8);
  QByteArray offsets, counts;
  for (const QByteArray& strip : strips) {
    CraftedPut32(offsets, stripAt);
    CraftedPut32(counts, quint32(strip.size()));
    stripAt += quint32(strip.size());
  }
  out += offsets + counts;
  for (const QByteArray& strip : strips) out += strip;
  return out;
}

QByteArray InterlacedPng(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  struct Pass {
    int x, y, stepX, stepY;
  };
  constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  QByteArray rows;
  for (const Pass& pass : kPasses) {
    // A pass without columns has no rows in the stream, not even their filter bytes. An image 4
    // pixels wide skips the second pass, which starts at column 4.
    if (pass.x >= rgb.width()) continue;
    for (int y = pass.y; y < rgb.height(); y += pass.stepY) {
      rows.append('\0');  // no filter
      for (int x = pass.x; x < rgb.width(); x += pass.stepX)
        rows.append(reinterpret_cast<const char*>(rgb.constScanLine(y)) + 3 * x, 3);
    }
  }
  QByteArray header = CraftedBigEndian32(quint32(rgb.width())) + CraftedBigEndian32(quint32(rgb.height()));
  header.append(QByteArray("\x08\x02\x00\x00\x01", 5));  // 8 bits, RGB, deflate, no filter, Adam7
  QByteArray data;
  const QByteArray stream = ZlibStream(rows);
  // The chunks are slices of one zlib stream, so a reader has to join them before it unpacks.
  for (qsizetype at = 0; at < stream.size(); at += 8192) data += PngChunk("IDAT", stream.mid(at, 8192));
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + data + PngChunk("IEND", {});
}

QByteArray NoiseGif(int width, int height, int frames) {
  QByteArray gif("GIF89a");
  CraftedPut16(gif, width);
  CraftedPut16(gif, height);
  gif.append(QByteArray("\xF7\0\0", 3));  // a table of 256 colours
  for (int n = 0; n < 256; ++n) gif.append(char(n)).append(char(255 - n)).append(char(n * 7));
  // A fixed start makes each call with the same arguments give the same file. The seed runs on
  // from frame to frame and is not set anew for each.
  quint32 seed = 7;
  for (int frame = 0; frame < frames; ++frame) {
    gif.append(QByteArray("!\xF9\x04\0\x0A\0\0\0", 8));  // a tenth of a second
    gif.append(',');
    CraftedPut16(gif, 0);
    CraftedPut16(gif, 0);
    CraftedPut16(gif, width);
    CraftedPut16(gif, height);
    gif.append('\0');
    QByteArray pixels(qsizetype(width) * height, '\0');
    for (char& pixel : pixels) {
      seed = seed * 1103515245u + 12345u;
      // Taken from the upper half, as the low bits of such a generator repeat after short periods.
      pixel = char(seed >> 16);
    }
    const QByteArray codes = LiteralLzw(pixels, false);
    // A code size of 8 puts the clear code at 256 and the end code at 257, with 9-bit codes at
    // first, as LiteralLzw writes them.
    gif.append(char(8));
    // A block's length is a single byte, so it holds at most 255. For 100 by 100 pixels there are
    // 10042 codes in 11298 bytes, which makes 45 blocks before the zero that ends them.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
      const QByteArray block = codes.mid(at, 255);
      gif.append(char(block.size())).append(block);
    }
    gif.append('\0');
  }
  gif.append(';');
  return gif;
}
