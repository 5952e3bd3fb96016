#include "media/PictureDemand.h"

#include <QByteArrayView>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The bytes of a device read in blocks of its own, so that walking the markers of a
// large JPEG costs a search of memory, not a call a byte.
class Source {
 public:
  explicit Source(QIODevice* device) : device_(device) { device_->seek(0); }
  ~Source() { device_->seek(0); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // The next byte, or -1 at the end.
  int next() {
    if (at_ == block_.size() && !fill()) return -1;
    return uchar(block_[at_++]);
  }
  bool take(void* out, qint64 size) {
    auto* to = static_cast<char*>(out);
    while (size > 0) {
      if (at_ == block_.size() && !fill()) return false;
      const qint64 part = std::min(size, qint64(block_.size() - at_));
      std::memcpy(to, block_.constData() + at_, size_t(part));
      at_ += part;
      to += part;
      size -= part;
    }
    return true;
  }
  bool skip(qint64 size) {
    if (size < 0) return false;
    const qint64 buffered = block_.size() - at_;
    if (size <= buffered) {
      at_ += size;
      return true;
    }
    return seek(position() + size);
  }
  bool seek(qint64 position) {
    block_.clear();
    at_ = 0;
    return position >= 0 && position <= device_->size() && device_->seek(position);
  }
  // Moves to the next byte `value`; false when there is none.
  bool skipTo(char value) {
    for (;;) {
      if (at_ < block_.size()) {
        const void* found = std::memchr(block_.constData() + at_, value, size_t(block_.size() - at_));
        if (found) {
          at_ = static_cast<const char*>(found) - block_.constData();
          return true;
        }
        at_ = block_.size();
      }
      if (!fill()) return false;
    }
  }
  // The bytes read ahead from the position on: none only at the end.
  QByteArrayView ahead() {
    if (at_ == block_.size()) fill();
    return QByteArrayView(block_).sliced(at_);
  }
  qint64 position() const { return device_->pos() - (block_.size() - at_); }
  qint64 size() const { return device_->size(); }

 private:
  bool fill() {
    block_ = device_->read(64 * 1024);
    at_ = 0;
    return !block_.isEmpty();
  }

  QIODevice* device_;
  QByteArray block_;
  qint64 at_ = 0;
};

qint64 SaturatedProduct(qint64 a, qint64 b) {
  if (a <= 0 || b <= 0) return 0;
  return a > std::numeric_limits<qint64>::max() / b ? std::numeric_limits<qint64>::max() : a * b;
}

qint64 SaturatedSum(qint64 a, qint64 b) {
  return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

// ---- GIF ----

// Skips the data sub-blocks that follow a GIF block; false at the end of the file.
bool SkipSubBlocks(Source& in) {
  for (;;) {
    const int length = in.next();
    if (length < 0) return false;
    if (length == 0) return true;
    if (!in.skip(length)) return false;
  }
}

// Qt's reader fills a canvas of the logical screen's size (of the first frame's extent
// when the screen says 0) whatever the frames are, and reports the first frame's size;
// the frames drawn into it are clipped to it. The canvas judged is the largest of the
// screen and every frame, and the first frame's area is counted again: a frame that
// restores what it covers has it saved aside.
PictureDemand JudgeGif(Source& in) {
  PictureDemand demand;
  uchar head[13];
  if (!in.take(head, sizeof head)) return demand;
  const int screenWidth = head[6] | head[7] << 8;
  const int screenHeight = head[8] | head[9] << 8;
  if ((head[10] & 0x80) && !in.skip(3 << ((head[10] & 7) + 1))) return demand;
  int width = screenWidth;
  int height = screenHeight;
  bool first = true;
  for (bool going = true; going;) {
    switch (in.next()) {
      case ',': {  // a frame
        uchar frame[9];
        if (!in.take(frame, sizeof frame)) {
          going = false;
          break;
        }
        const int left = frame[0] | frame[1] << 8;
        const int top = frame[2] | frame[3] << 8;
        const int frameWidth = frame[4] | frame[5] << 8;
        const int frameHeight = frame[6] | frame[7] << 8;
        if (first) {
          const int canvasWidth = screenWidth > 0 ? screenWidth : left + frameWidth;
          const int canvasHeight = screenHeight > 0 ? screenHeight : top + frameHeight;
          const qint64 savedWidth = std::clamp(canvasWidth - left, 0, frameWidth);
          const qint64 savedHeight = std::clamp(canvasHeight - top, 0, frameHeight);
          demand.bufferBytes = 4 * savedWidth * savedHeight;
          first = false;
        }
        width = std::max(width, left + frameWidth);
        height = std::max(height, top + frameHeight);
        going = (!(frame[8] & 0x80) || in.skip(3 << ((frame[8] & 7) + 1))) && in.next() >= 0 && SkipSubBlocks(in);
        break;
      }
      case '!':  // an extension: its label, then its sub-blocks
        going = in.next() >= 0 && SkipSubBlocks(in);
        break;
      default:  // the trailer, the end of the file, or a byte where Qt's reader stops
        going = false;
    }
  }
  demand.canvas = QSize(width, height);
  return demand;
}

// ---- PNG ----

quint32 BigEndian32(const uchar* bytes) {
  return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

// What the reader's library keeps of a picture's chunks, as the library of this system
// reads them for Qt's reader:
// - of a compressed chunk, its bytes before the stream, the stream inflated and a NUL
//   after it, no more than this in all: a compressed text that inflates past it is
//   dropped whole (only a warning is logged), and so is a colour profile that says it
//   is longer. Chunks stored as they are, texts included, are kept whatever their
//   length.
constexpr qint64 kPngChunkKept = 8'000'000;
// - the texts and suggested palettes it caches, in the order of the file (after the
//   picture's data too): from the 999th on, each is dropped unread. One it drops for its
//   damage or its place takes its place in that count all the same.
constexpr int kPngChunksCached = 998;

// The data of one chunk, read from its start on: its CRC is reckoned on the way.
class PngChunkData {
 public:
  PngChunkData(Source& in, const uchar* type, qint64 length)
      : in_(in), left_(length), crc_(uLong(crc32(0, type, 4))) {}

  // Up to `size` bytes of the chunk into `out`: the bytes read, fewer at its end (or the
  // file's).
  qint64 read(char* out, qint64 size) {
    const qint64 part = std::min(size, left_);
    if (part <= 0 || !in_.take(out, part)) {
      left_ = 0;
      return 0;
    }
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out), uInt(part));
    left_ -= part;
    return part;
  }
  // The next byte of the chunk, or -1 at its end.
  int next() {
    char byte;
    return read(&byte, 1) == 1 ? uchar(byte) : -1;
  }
  // Reads through the first NUL among the next `most` bytes: the bytes before it, or -1
  // when there is none.
  qint64 throughNul(qint64 most) {
    for (qint64 before = 0; before < most && left_ > 0;) {
      const QByteArrayView ahead = in_.ahead();
      if (ahead.isEmpty()) break;
      const qint64 span = std::min({qint64(ahead.size()), left_, most - before});
      const void* nul = std::memchr(ahead.data(), 0, size_t(span));
      const qint64 taken = nul ? static_cast<const char*>(nul) - ahead.data() + 1 : span;
      crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(ahead.data()), uInt(taken));
      in_.skip(taken);
      left_ -= taken;
      if (nul) return before + taken - 1;
      before += taken;
    }
    return -1;
  }
  // Whether the chunk is whole: the rest of its data read, and the CRC after it matches.
  bool sound() {
    char block[16 * 1024];
    while (left_ > 0)
      if (read(block, sizeof block) == 0) return false;
    uchar stored[4];
    return in_.take(stored, sizeof stored) && BigEndian32(stored) == crc_;
  }

 private:
  Source& in_;
  qint64 left_;
  uLong crc_;
};

// The rest of a chunk's data as a zlib stream, inflated as far as it is read.
class PngStream {
 public:
  explicit PngStream(PngChunkData& chunk) : chunk_(chunk) {
    if (inflateInit(&stream_) != Z_OK) status_ = Z_STREAM_ERROR;
  }
  ~PngStream() { inflateEnd(&stream_); }
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  // Up to `size` inflated bytes into `out`, or read past when it is null: the bytes
  // inflated, fewer where the stream ends or breaks or the chunk ends before it.
  qint64 read(char* out, qint64 size) {
    char past[64 * 1024];
    qint64 done = 0;
    while (done < size && status_ == Z_OK) {
      if (stream_.avail_in == 0) {
        const qint64 part = chunk_.read(input_, sizeof input_);
        if (part == 0) break;
        stream_.next_in = reinterpret_cast<Bytef*>(input_);
        stream_.avail_in = uInt(part);
      }
      const qint64 room = std::min<qint64>(size - done, out ? std::numeric_limits<uInt>::max() : sizeof past);
      stream_.next_out = reinterpret_cast<Bytef*>(out ? out + done : past);
      stream_.avail_out = uInt(room);
      status_ = inflate(&stream_, Z_NO_FLUSH);
      done += room - stream_.avail_out;
      if (status_ == Z_BUF_ERROR) status_ = Z_OK;  // it wants more of the chunk
    }
    return done;
  }
  // Whether the stream ended soundly (bytes after its end earn a warning only).
  bool ended() const { return status_ == Z_STREAM_END; }

 private:
  PngChunkData& chunk_;
  z_stream stream_{};
  int status_ = Z_OK;
  char input_[16 * 1024];
};

// What the reader's library keeps of a compressed text whose stream follows `prefix`
// bytes of its chunk: its inflated bytes when the stream ends soundly within what the
// library keeps, else -1 (the text is dropped).
qint64 KeptOfCompressedText(PngChunkData& chunk, qint64 prefix) {
  const qint64 most = kPngChunkKept - prefix - 1;
  PngStream stream(chunk);
  const qint64 inflated = stream.read(nullptr, most + 1);
  return stream.ended() && inflated <= most ? inflated : -1;
}

// The text bytes the reader's library keeps of a text chunk, -1 when it drops it. A
// compressed text (and an international one, which may be compressed) needs a keyword
// of 1 to 79 bytes, a known way of compression and a stream that ends soundly within
// what the library keeps, and every text a sound CRC.
qint64 KeptOfText(PngChunkData& chunk, const QByteArray& type, qint64 length) {
  constexpr qint64 kLongestKeyword = 79;
  qint64 kept = -1;
  if (type == "tEXt") {
    kept = length;
  } else if (const qint64 keyword = chunk.throughNul(kLongestKeyword + 1); keyword < 1) {
    return -1;
  } else if (type == "zTXt") {
    if (keyword + 3 > length || chunk.next() != 0) return -1;
    kept = KeptOfCompressedText(chunk, keyword + 2);
  } else {
    if (keyword + 5 > length) return -1;
    const int compressed = chunk.next();
    const int method = chunk.next();
    if (compressed != 0 && (compressed != 1 || method != 0)) return -1;
    const qint64 language = chunk.throughNul(length);
    const qint64 translated = language >= 0 ? chunk.throughNul(length) : -1;
    if (translated < 0) return -1;
    const qint64 prefix = keyword + 3 + language + 1 + translated + 1;
    if (compressed == 0) {
      kept = length - prefix;
    } else {
      if (prefix >= length) return -1;
      kept = KeptOfCompressedText(chunk, prefix);
    }
  }
  return kept >= 0 && chunk.sound() ? kept : -1;
}

// The bytes the reader's library holds of a suggested palette, -1 when it drops it: its
// name and its entries of 10 bytes each (of 6 in the file at 8 bits a sample), when its
// CRC is sound and its entries fill it.
qint64 KeptOfPalette(PngChunkData& chunk, qint64 length) {
  const qint64 name = chunk.throughNul(length);
  const int depth = chunk.next();
  if (name < 0 || depth < 0 || name + 2 >= length || !chunk.sound()) return -1;
  const qint64 entries = length - name - 2;
  const int entrySize = depth == 8 ? 6 : 10;
  return entries % entrySize == 0 ? name + 1 + entries / entrySize * 10 : -1;
}

// The bytes the reader's library holds of an EXIF block, -1 when it drops it: a block
// needs two bytes of byte order, "II" or "MM", and a sound CRC.
qint64 KeptOfExif(PngChunkData& chunk, qint64 length) {
  const int first = chunk.next();
  const int second = chunk.next();
  const bool order = first == second && (first == 'I' || first == 'M');
  return order && chunk.sound() ? length : -1;
}

// The colour profile the reader's library keeps, from the colour chunks ahead of the
// palette and the picture's data (it ignores later ones). Qt's reader takes the profile
// from it after them, as the colour space when Qt can use it, and the library holds it
// to the end of the read either way. The library keeps the last sound profile, each one
// replacing the one before, until a chunk spoils the colour information, which drops
// the profile and every later one: a damaged profile, a profile or an sRGB chunk after
// an sRGB chunk, a second gamma or chromaticities, a gamma out of its range, an sRGB
// chunk of an unknown rendering intent. Chunks too short to say anything, or whose CRC
// fails (but a profile's), are ignored.
//
// Two things the library does are not judged here, so that the profile still counts:
// chromaticities it cannot turn into colours spoil the information too, and a profile
// it recognises as one of the published sRGB profiles counts as an sRGB chunk.
class PngColourSpace {
 public:
  explicit PngColourSpace(int colourType) : colour_((colourType & 2) != 0) {}

  void gamma(quint32 value) {
    // (A value past 31 bits is out of range as well.)
    if (value < 16 || value > 625'000'000 || gamma_) return spoil();
    if (spoilt_) return;
    // A gamma the library compares with sRGB's (after an sRGB chunk, or a profile it may
    // recognise) and finds far from it is not taken, and so leaves a second gamma alone:
    // one is judged taken there only well within the library's tolerance of 5%.
    const qint64 againstSrgb = qint64(45'455) * 100'000 / value;
    gamma_ = !srgbMaybe_ || (againstSrgb >= 96'000 && againstSrgb <= 104'000);
  }
  void chromaticities(const uchar* values) {
    for (int n = 0; n < 8; ++n)
      if (BigEndian32(values + 4 * n) > 0x7FFFFFFF) return;  // not a value: ignored
    if (spoilt_) return;
    if (chromaticities_) return spoil();
    chromaticities_ = true;
  }
  void srgb(int intent) {
    if (spoilt_) return;
    if (intent_ || intent > 3) return spoil();
    intent_ = srgbMaybe_ = true;
  }
  void profile(PngChunkData& chunk, qint64 length) {
    // A chunk too short for a keyword and a stream, or (once the rest is judged) for the
    // 81 bytes the library reads first and a stream after them.
    if (length < 14 || spoilt_) return;
    if (intent_) return spoil();
    if (length < 92) return;
    const qint64 kept = KeptOfProfile(chunk);
    if (kept < 0) return spoil();
    profile_ = kept;
    srgbMaybe_ = true;
  }
  // The bytes of the profile kept.
  qint64 kept() const { return spoilt_ ? 0 : profile_; }

 private:
  void spoil() { spoilt_ = true; }

  // The profile's bytes when the library takes it, else -1. It needs a keyword of 1 to
  // 79 bytes, deflate, and a stream that inflates to at least the length its header
  // says (more is ignored), no more than the library keeps; a header of a profile for
  // the picture's colours (RGB or grey), of a class and a connection space that may be
  // embedded; and tags within the profile.
  qint64 KeptOfProfile(PngChunkData& chunk) const {
    const qint64 keyword = chunk.throughNul(80);
    if (keyword < 1 || chunk.next() != 0) return -1;
    PngStream stream(chunk);
    uchar header[132];
    if (stream.read(reinterpret_cast<char*>(header), sizeof header) != qint64(sizeof header)) return -1;
    const qint64 length = BigEndian32(header);
    const qint64 tags = BigEndian32(header + 128);
    const quint32 space = BigEndian32(header + 16);
    const quint32 kind = BigEndian32(header + 12);
    const quint32 connection = BigEndian32(header + 20);
    if (length < 132 || length > kPngChunkKept || (header[8] > 3 && length % 4 != 0) ||
        length < 132 + 12 * tags || BigEndian32(header + 64) >= 0xFFFF || BigEndian32(header + 36) != 0x61637370 ||
        !(space == 0x52474220 ? colour_ : space == 0x47524159 && !colour_) ||  // 'RGB ', 'GRAY'
        kind == 0x61627374 || kind == 0x6C696E6B ||                         // 'abst', 'link'
        (connection != 0x58595A20 && connection != 0x4C616220))              // 'XYZ ', 'Lab '
      return -1;
    for (qint64 n = 0; n < tags; ++n) {
      uchar tag[12];
      if (stream.read(reinterpret_cast<char*>(tag), sizeof tag) != qint64(sizeof tag)) return -1;
      const qint64 start = BigEndian32(tag + 4);
      if (start > length || BigEndian32(tag + 8) > length - start) return -1;
    }
    const qint64 rest = length - 132 - 12 * tags;
    return stream.read(nullptr, rest) == rest ? length : -1;
  }

  bool colour_;
  bool spoilt_ = false;
  bool intent_ = false;     // an sRGB chunk taken
  bool srgbMaybe_ = false;  // an sRGB chunk, or a profile the library may recognise
  bool gamma_ = false;
  bool chromaticities_ = false;
  qint64 profile_ = 0;
};

// Qt's reader keeps every text chunk the reader's library keeps as the picture's text,
// and the colour profile; the library keeps suggested palettes and EXIF blocks (one
// ahead of the picture's data, one behind it). Compressed ones count as they inflate, as
// far as the library keeps them. Only the first frame is decoded, whatever an
// animation's chunks say.
PictureDemand JudgePng(Source& in, qint64 textLimit) {
  PictureDemand demand;
  if (!in.skip(8)) return demand;
  int cached = 0;
  std::optional<PngColourSpace> colours;
  bool paletteRead = false;
  bool dataRead = false;
  bool exifKept[2] = {false, false};  // ahead of the picture's data, behind it
  qint64 metadata = 0;  // texts, palettes and EXIF blocks
  const auto counted = [&] { return metadata + (colours ? colours->kept() : 0); };
  for (;;) {
    uchar head[8];
    if (!in.take(head, sizeof head)) break;
    const qint64 length = BigEndian32(head);
    const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
    if (length > 0x7FFFFFFF) break;
    const qint64 end = in.position() + length + 4;  // the CRC
    const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
    const bool dropped = (text || type == "sPLT") && ++cached > kPngChunksCached;
    // Colour chunks the library reads: after the header, ahead of the palette and data.
    const bool colourRead = colours && !paletteRead && !dataRead;
    PngChunkData chunk(in, head + 4, length);
    if (type == "IHDR" && length >= 8) {
      uchar header[10];
      const qint64 size = std::min<qint64>(length, sizeof header);
      if (chunk.read(reinterpret_cast<char*>(header), size) != size) break;
      demand.canvas = QSize(int(std::min<quint32>(BigEndian32(header), 0x7FFFFFFF)),
                            int(std::min<quint32>(BigEndian32(header + 4), 0x7FFFFFFF)));
      if (!colours && size == sizeof header) colours.emplace(header[9]);  // its colour type
    } else if (text && !dropped) {
      metadata += std::max<qint64>(KeptOfText(chunk, type, length), 0);
    } else if (type == "sPLT" && !dropped && !dataRead) {
      metadata += std::max<qint64>(KeptOfPalette(chunk, length), 0);
    } else if (type == "eXIf" && length >= 2 && !exifKept[dataRead]) {
      const qint64 kept = KeptOfExif(chunk, length);
      exifKept[dataRead] = kept >= 0;
      metadata += std::max<qint64>(kept, 0);
    } else if (type == "iCCP" && colourRead) {
      colours->profile(chunk, length);
    } else if ((type == "gAMA" || type == "cHRM" || type == "sRGB") && colourRead) {
      uchar values[32];
      const qint64 size = type == "gAMA" ? 4 : type == "cHRM" ? 32 : 1;
      if (length == size && chunk.read(reinterpret_cast<char*>(values), size) == size && chunk.sound()) {
        if (type == "gAMA")
          colours->gamma(BigEndian32(values));
        else if (type == "sRGB")
          colours->srgb(values[0]);
        else
          colours->chromaticities(values);
      }
    } else if (type == "PLTE") {
      paletteRead = true;
    } else if (type == "IDAT") {
      dataRead = true;
    } else if (type == "IEND") {
      break;
    }
    // A profile may yet be dropped while colour chunks are read.
    if (metadata > textLimit || (!colourRead && counted() > textLimit)) break;
    // Most chunks are read through already, or lie in the block read.
    const qint64 ahead = end - in.position();
    if (!(ahead >= 0 ? in.skip(ahead) : in.seek(end))) break;
  }
  demand.textBytes = counted();
  return demand;
}

// ---- JPEG ----

// The next marker: the byte after a 0xFF that is neither padding, a stuffed zero of the
// entropy-coded data nor a restart marker, as the reader's library finds it (skipping
// what lies between). -1 at the end of the file.
int NextJpegMarker(Source& in) {
  for (;;) {
    if (!in.skipTo(char(0xFF))) return -1;
    in.next();
    int marker = in.next();
    while (marker == 0xFF) marker = in.next();
    if (marker < 0) return -1;
    if (marker != 0x00 && !(marker >= 0xD0 && marker <= 0xD7) && marker != 0x01) return marker;
  }
}

struct JpegComponent {
  int horizontal = 1;
  int vertical = 1;
};

// The reader's library keeps every comment, EXIF and profile block it meets, to the end
// of the file, and Qt turns them into the picture's text and colour space. A picture of several scans (progressive, or one component a scan) is decoded
// into the coefficients of its whole frame first: two bytes a sample of every component
// at its own sampling, rounded up to whole blocks of its sampling.
PictureDemand JudgeJpeg(Source& in, qint64 textLimit) {
  PictureDemand demand;
  if (!in.skip(2)) return demand;
  bool framed = false;
  bool scanned = false;
  bool progressive = false;
  bool severalScans = false;
  int width = 0;
  int height = 0;
  std::vector<JpegComponent> components;
  for (int marker; (marker = NextJpegMarker(in)) >= 0 && marker != 0xD9 && demand.textBytes <= textLimit;) {
    if (marker == 0xD8) continue;
    uchar size[2];
    if (!in.take(size, 2)) break;
    const qint64 length = (size[0] << 8 | size[1]) - 2;
    if (length < 0) break;
    const qint64 end = in.position() + length;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && !framed && length >= 6) {
      uchar header[6];
      if (!in.take(header, sizeof header)) break;
      height = header[1] << 8 | header[2];
      width = header[3] << 8 | header[4];
      for (int n = 0; n < header[5] && 6 + 3 * (n + 1) <= length; ++n) {
        uchar component[3];
        if (!in.take(component, sizeof component)) break;
        components.push_back({std::max(1, component[1] >> 4), std::max(1, component[1] & 0x0F)});
      }
      progressive = (marker & 0x03) == 0x02;
      framed = true;
    } else if (marker == 0xDA && !scanned && length >= 1) {
      const int inScan = in.next();
      severalScans = progressive || inScan < int(components.size());
      scanned = true;
    } else if (marker == 0xE1 || marker == 0xE2 || marker == 0xFE) {
      demand.textBytes += length;
    }
    if (!in.seek(end)) break;
  }
  if (!framed) return demand;
  demand.canvas = QSize(width, height);
  if (severalScans && !components.empty()) {
    int most = 1;
    int mostVertical = 1;
    for (const JpegComponent& c : components) {
      most = std::max(most, c.horizontal);
      mostVertical = std::max(mostVertical, c.vertical);
    }
    for (const JpegComponent& c : components) {
      const auto blocks = [](qint64 pixels, int sampling, int most) {
        const qint64 wide = (pixels * sampling + most * 8 - 1) / (most * 8);
        return (wide + sampling - 1) / sampling * sampling;
      };
      demand.bufferBytes = SaturatedSum(
          demand.bufferBytes,
          128 * blocks(width, c.horizontal, most) * blocks(height, c.vertical, mostVertical));
    }
  }
  return demand;
}

// ---- TIFF ----

class TiffOrder {
 public:
  explicit TiffOrder(bool big) : big_(big) {}
  quint64 at(const uchar* bytes, int size) const {
    quint64 value = 0;
    for (int n = 0; n < size; ++n) value |= quint64(bytes[big_ ? size - 1 - n : n]) << (8 * n);
    return value;
  }

 private:
  bool big_;
};

int TiffTypeSize(int type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // bytes, text, undefined
    case 3: case 8: return 2;                   // shorts
    case 4: case 9: case 11: case 13: return 4; // longs, floats, directories
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;                          // a type the library ignores
  }
}

// Qt's reader reads the first page only, so only the first directory is read. Its
// library holds the data of every tag of it while it reads, each read at its own
// offset, so that many tags may all name one block: more than the file holds is no
// picture's. The offsets and byte counts of strips and tiles become 8-byte arrays. A
// page is decoded a strip (or a tile) at a time: the strip's compressed bytes and its
// samples, every sample of a pixel at its bits.
PictureDemand JudgeTiff(Source& in) {
  PictureDemand demand;
  uchar head[16];
  if (!in.take(head, 8)) return demand;
  const TiffOrder order(head[0] == 'M');
  const bool bigTiff = order.at(head + 2, 2) == 43;
  const int offsetSize = bigTiff ? 8 : 4;
  quint64 directory = order.at(head + 4, 4);
  if (bigTiff) {
    if (!in.take(head + 8, 8)) return demand;
    directory = order.at(head + 8, 8);
  }
  if (directory > quint64(in.size()) || !in.seek(qint64(directory))) return demand;
  uchar countBytes[8];
  if (!in.take(countBytes, bigTiff ? 8 : 2)) return demand;
  const quint64 count = std::min<quint64>(order.at(countBytes, bigTiff ? 8 : 2), 0xFFFF);
  const int entrySize = bigTiff ? 20 : 12;
  QByteArray entries(qsizetype(count * entrySize), Qt::Uninitialized);
  if (!in.take(entries.data(), entries.size())) return demand;

  quint64 width = 0, height = 0, samples = 1, bits = 1, rows = 0xFFFFFFFF, tileWidth = 0, tileHeight = 0;
  qint64 largestCount = 0;
  const auto values = [&](const uchar* entry, int type, quint64 n, auto&& each) {
    const int size = TiffTypeSize(type);
    if (size != 2 && size != 4 && size != 8) return;
    const uchar* inline_ = entry + 4 + offsetSize;
    if (n <= quint64(offsetSize / size)) {
      for (quint64 k = 0; k < n; ++k) each(order.at(inline_ + k * size, size));
      return;
    }
    const qint64 back = in.position();
    if (in.seek(qint64(std::min<quint64>(order.at(inline_, offsetSize), quint64(in.size()))))) {
      uchar value[8];
      for (quint64 k = 0; k < n && in.take(value, size); ++k) each(order.at(value, size));
    }
    in.seek(back);
  };
  // The data of every tag, as the library holds it.
  qint64 tagBytes = 0;
  for (quint64 e = 0; e < count; ++e) {
    const auto* entry = reinterpret_cast<const uchar*>(entries.constData()) + e * entrySize;
    const quint64 n = order.at(entry + 4, offsetSize);
    const int tag = int(order.at(entry, 2));
    const bool stripArray = tag == 273 || tag == 279 || tag == 324 || tag == 325;
    const qint64 bytes = SaturatedProduct(qint64(std::min<quint64>(n, quint64(1) << 40)),
                                          stripArray ? 8 : TiffTypeSize(int(order.at(entry + 2, 2))));
    if (bytes > offsetSize || stripArray) tagBytes = SaturatedSum(tagBytes, bytes);
  }
  // What no file holds: the strips' arrays of 8 bytes and the other tags' data fit in
  // the file they were read from (the arrays take at least 2 bytes an entry there).
  if (tagBytes > 4 * in.size()) {
    demand.damage = QStringLiteral("its tags name %1 MB of data in a file of %2 MB")
                        .arg((tagBytes + (1 << 20) - 1) >> 20)
                        .arg((in.size() + (1 << 20) - 1) >> 20);
    return demand;
  }
  for (quint64 e = 0; e < count; ++e) {
    const auto* entry = reinterpret_cast<const uchar*>(entries.constData()) + e * entrySize;
    const int tag = int(order.at(entry, 2));
    const int type = int(order.at(entry + 2, 2));
    const quint64 n = order.at(entry + 4, offsetSize);
    const auto first = [&](quint64* into) {
      bool taken = false;
      values(entry, type, std::min<quint64>(n, 1), [&](quint64 v) {
        if (!taken) *into = v;
        taken = true;
      });
    };
    switch (tag) {
      case 256: first(&width); break;
      case 257: first(&height); break;
      case 277: first(&samples); break;
      case 278: first(&rows); break;
      case 322: first(&tileWidth); break;
      case 323: first(&tileHeight); break;
      case 258:  // bits of each sample: the deepest counts
        bits = 0;
        values(entry, type, std::min<quint64>(n, 0xFFFF), [&](quint64 v) { bits = std::max(bits, v); });
        break;
      case 279:
      case 325:
        values(entry, type, n, [&](quint64 v) { largestCount = std::max(largestCount, qint64(std::min(v, quint64(in.size())))); });
        break;
      default: break;
    }
  }
  demand.canvas = QSize(int(std::min<quint64>(width, 0x7FFFFFFF)), int(std::min<quint64>(height, 0x7FFFFFFF)));
  // Four samples of 32 bits (floating point red, green, blue and alpha) are the most a
  // picture holds; more are no picture's, only a way to make a strip of any size.
  const quint64 pixelBits = samples * bits;
  if (samples > 0xFFFF || bits > 64 || pixelBits > 128) {
    demand.damage = QStringLiteral("its pixels have %1 samples of %2 bits, more than any picture holds")
                        .arg(samples)
                        .arg(bits);
    return demand;
  }
  const bool tiled = tileWidth > 0 && tileHeight > 0;
  const quint64 across = std::min(tiled ? tileWidth : width, quint64(1) << 31);
  const quint64 down = std::min(tiled ? tileHeight : std::min(rows, height), quint64(1) << 31);
  const qint64 line = qint64((across * pixelBits + 7) / 8);
  demand.bufferBytes = SaturatedSum(SaturatedSum(SaturatedProduct(line, qint64(down)), largestCount), tagBytes);
  return demand;
}

}  // namespace

PictureDemand JudgePictureDemand(QIODevice* device, const QByteArray& format, qint64 textLimit) {
  Source in(device);
  if (format == "gif") return JudgeGif(in);
  if (format == "png") return JudgePng(in, textLimit);
  if (format == "jpeg") return JudgeJpeg(in, textLimit);
  if (format == "tiff") return JudgeTiff(in);
  return {};
}
