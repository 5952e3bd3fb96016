// Picture files made byte by byte, claiming what no writer of pictures would: a canvas
// far larger than its frames, a size their data does not fill, samples of any number,
// metadata that inflates a thousandfold. For the tests of what reading a picture takes.
// And sound pictures laid out as Qt's writers never lay them: in strips, interlaced, of
// several frames.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <vector>

// A GIF of a `screenWidth` x `screenHeight` logical screen (no colour table) and one
// frame of a single pixel's data for each of `frames` (their place and size as given).
QByteArray CraftedGif(int screenWidth, int screenHeight, const std::vector<QRect>& frames);

// One PNG chunk of `type` (4 letters) and `data`, with its length and CRC.
QByteArray PngChunk(const char* type, const QByteArray& data);
// A PNG whose header claims `width` x `height` pixels of `bitDepth` bits a colour (RGB),
// with `chunks` before its one small data chunk.
QByteArray CraftedPng(int width, int height, int bitDepth = 8, const QByteArray& chunks = {});
// A compressed text chunk of `inflated` bytes of text, ten bytes or so on disk.
QByteArray PngTextBomb(const char* type, int inflated);

// `jpeg` with its frame header claiming `width` x `height` pixels, and with every
// component sampled at the full size when `fullSampling`.
QByteArray JpegResized(QByteArray jpeg, int width, int height, bool fullSampling = false);
// `jpeg` with `count` comment markers of the largest size put in front of its segments.
QByteArray JpegWithComments(const QByteArray& jpeg, int count);

// One tag of a TIFF directory: its values as little-endian bytes (placed after the
// directory when they do not fit the entry), or pointing at the values of the tag
// `sameAs` of the same page.
struct TiffTag {
  int tag = 0;
  int type = 0;
  quint32 count = 0;
  QByteArray values;
  int sameAs = 0;
};
TiffTag TiffShort(int tag, std::vector<int> values);
TiffTag TiffLong(int tag, quint32 value);
// One page: its tags (the strip's offset and byte count are added) and its one strip.
struct TiffPage {
  std::vector<TiffTag> tags;
  QByteArray strip;
};
// A little-endian TIFF of `pages`, each directory leading to the next.
QByteArray CraftedTiff(const std::vector<TiffPage>& pages);
// The tags of a page of `width` x `height` pixels of `samples` samples of `bits` each,
// photometric interpretation `photometric`, one strip compressed with deflate.
std::vector<TiffTag> TiffPageTags(int width, int height, int samples, int bits, int photometric);
// `bytes` compressed as the data of a zlib stream (deflate of TIFF, PNG's data).
QByteArray ZlibStream(const QByteArray& bytes);
// A gzip member of `bytes` (a compressed SVG).
QByteArray Gzipped(const QByteArray& bytes);

// `image` as a TIFF of 8-bit RGB in strips of `rowsPerStrip` rows, each compressed as
// `compression` says (1 none, 5 LZW, 8 deflate).
QByteArray StripedTiff(const QImage& image, int rowsPerStrip, int compression);
// `image` as an 8-bit RGB PNG interlaced in seven passes.
QByteArray InterlacedPng(const QImage& image);
// A GIF of `frames` frames of `width` x `height` pixels of noise, in colours of a table
// of 256, every frame's pixels compressed.
QByteArray NoiseGif(int width, int height, int frames);
