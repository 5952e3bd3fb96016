// The one interface of the program to the picture library: loading, saving, rescaling,
// resolution and the embedded metadata of picture files. Nothing else includes the
// library's header.
//
// Every file is checked first (size, kind and a complete decode by Qt's readers), so a
// truncated, corrupt or hostile file is refused with a message; pictures are decoded by
// Qt's readers and only their pixels reach the library.
#pragma once

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class DecodeBudget;
struct FIBITMAP;
class QImage;

// For tests: `hook` runs on the thread that decodes a picture file, before each block
// taken from the file (its kind and headers judged, then its pixels decoded), with the
// stop flag of the read (null: none) and what the block is read for.
enum class PictureRead { Headers, Pixels };
using PictureReadHook = std::function<void(const std::atomic<bool>* cancelled, PictureRead read)>;
void SetPictureReadHookForTests(PictureReadHook hook);

// Loads and starts, and stops, the picture library; its own messages go to the log. The
// functions below start it themselves when they first need it (a picture file that
// cannot be checked is refused while it is not installed); starting is idempotent.
void InitFreeImage();
void DoneFreeImage();

// One embedded metadata tag of a picture: model id (the library's metadata models
// 0 comments ... 4 maker note), key, description and value as text.
struct PictureTag {
  int model = 0;
  QString key;
  QString description;
  QString value;
};

// A decoded picture. Move-only; the bitmap is released with the object.
class Picture {
 public:
  Picture() = default;
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool isNull() const { return bitmap_ == nullptr; }
  int width() const;
  int height() const;
  int bitsPerPixel() const;
  unsigned dotsPerMetreX() const;
  unsigned dotsPerMetreY() const;
  void setDotsPerMetre(unsigned x, unsigned y);

  // A copy rescaled to width x height with the Lanczos3 filter; null on failure.
  Picture rescaled(int width, int height) const;
  // A copy brought down to width x height by averaging the pixels each new one covers:
  // every pixel is read about once, where Lanczos3 reads each of a large picture many
  // times. Null on failure.
  Picture averagedDown(int width, int height) const;
  // A 24-bit copy; null on failure.
  Picture converted24() const;
  // The pixels as an image of Qt's (32 bits with the transparency when the picture has
  // it, else 24) with the picture's resolution; null on failure.
  QImage toImage() const;
  // The tags of one metadata model, in the library's order.
  std::vector<PictureTag> tags(int model) const;

 private:
  friend Picture LoadPictureFile(const QString& path, QString* error, const std::atomic<bool>* cancelled);
  friend QImage LoadPictureThumbnail(const QString& path, int boxWidth, int boxHeight, QString* error,
                                     const std::atomic<bool>* cancelled);
  friend bool SavePictureFile(const Picture& picture, const QString& path, QString* error);
  friend bool SavePictureFile(const Picture& picture, int fd, const QString& name, QString* error);
  explicit Picture(FIBITMAP* bitmap) : bitmap_(bitmap) {}
  FIBITMAP* bitmap_ = nullptr;
};

// The largest picture accepted, in pixels and in file bytes. Taking a picture in holds
// it decoded by Qt (4 bytes a pixel) and as the library's bitmap (3 or 4) at once, some
// 700 MB at this size, which a farm's desktop still has to spare; a larger one is
// refused from its headers, before anything is decoded.
constexpr qint64 kMaxPicturePixels = 100'000'000;
constexpr qint64 kMaxPictureFileBytes = 512LL * 1024 * 1024;
// What decoding one picture may take: its pixels at no more than 4 bytes each at the
// largest size (Qt's reader is capped there, counting a pixel as no less than 32 bits as
// Qt does, so that a picture of 16 bits a colour counts twice), and as much again for
// the reader's own buffers.
constexpr qint64 kMaxPictureDecodedBytes = kMaxPicturePixels * 4;
constexpr qint64 kMaxPictureReadBytes = kMaxPictureDecodedBytes * 2;
// The text, colour profile and EXIF blocks a picture may carry, as they are once
// decompressed: Qt keeps them with the picture, several times over. A camera's or an
// editor's take a few megabytes at most.
constexpr qint64 kMaxPictureTextBytes = 16LL * 1024 * 1024;

// What the pictures decoded at once take together, in the whole program: as much as
// reading the largest one accepted takes. Every decode below holds its share of it (its
// pixels and the reader's buffers) while it runs and while its pixels are used.
DecodeBudget& PictureDecodeBudget();

// Whether a picture of `size` pixels is more than the program takes in.
bool PictureTooLarge(QSize size);
// The size of the largest canvas or frame the picture file `path` may be decoded to
// (every frame and the screen of an animation), read from its headers without decoding
// the picture; invalid when the file is no picture of a kept kind or its headers cannot
// be read.
QSize PictureHeaderSize(const QString& path);

// Checks that `path` is a readable picture of a kind we keep (JPEG, BMP, PNG, GIF,
// TIFF) within the size limits, decoding it once with Qt's readers. Empty when the
// file is sound, else the reason in words; a picture whose reading would pass the limits
// is refused from its headers, with its size.
QString CheckPictureFile(const QString& path);

// Loads a checked picture: Qt's readers decode it and the library gets the pixels
// alone, so no part of the file (its metadata included) reaches the library's
// decoders. On failure the result is null and *error (when given) says why; the
// refusal is also logged. The result carries no metadata tags. Once `cancelled` is set
// (also while it waits for its share of the memory decoding may take, or in the middle
// of its read, at its next block), it ends with a null result.
Picture LoadPictureFile(const QString& path, QString* error = nullptr, const std::atomic<bool>* cancelled = nullptr);
// The metadata tags of a picture that passed CheckPictureFile (every model, each in
// the library's order), read by the library in a child process, so that a hostile file
// cannot take this program down; none when the child fails.
std::vector<PictureTag> ReadPictureTags(const QString& path);

// Saves in the format the file name names, when that format can be written and can
// hold the picture's bit depth. Returns false (with *error) otherwise.
bool SavePictureFile(const Picture& picture, const QString& path, QString* error = nullptr);
// The same into the open file `fd` (at its offset), in the format the file name `name`
// names; a failed write answers the system's reason. The descriptor stays open.
bool SavePictureFile(const Picture& picture, int fd, const QString& name, QString* error = nullptr);

// Dots per metre of a dots-per-inch value, and back, rounded.
unsigned DotsPerMetreFromInch(int dotsPerInch);
int DotsPerInchFromMetre(unsigned dotsPerMetre);

// The size a width x height picture gets in a box: portrait and square pictures fit
// boxWidth x boxHeight, landscape ones the box turned; a picture is never enlarged,
// and a zero box side keeps the size.
struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};
PictureSize FitPictureSize(int width, int height, int boxWidth, int boxHeight);

// `picture` fitted into the box (FitPictureSize) and, when dotsPerInch is above 0 and
// the picture's resolution is above it on both axes, brought down to that resolution,
// in a bit depth a BMP file holds. A picture that keeps its size is handed back, not
// copied. Null on failure.
Picture RenderPicture(Picture picture, int boxWidth, int boxHeight, int dotsPerInch);
// `picture` fitted into the box (FitPictureSize) as an image of Qt's, for the screen;
// null on failure. A picture many times the thumbnail's size is first averaged down to
// a few times it, so that a picture of tens of megapixels takes a fraction of a second.
QImage PictureThumbnail(const Picture& picture, int boxWidth, int boxHeight);
// The thumbnail of the picture file `path` fitted into the box (FitPictureSize), as
// PictureThumbnail renders it from the file's picture; a picture many times the
// thumbnail's size is averaged down to a few times it as decoded, before the library
// gets its pixels. Null on failure (*error, when given, says why; the refusal is logged).
// Once `cancelled` (when given) is raised the render ends at its next step (the wait for
// its share of the decoding budget, the next block of its read, the averaging, the
// rendering) with a null image, and nothing is logged. A JPEG many times the thumbnail is
// decoded by its reader at a fraction of its size (down to an eighth a side).
QImage LoadPictureThumbnail(const QString& path, int boxWidth, int boxHeight, QString* error = nullptr,
                            const std::atomic<bool>* cancelled = nullptr);
// Renders the picture file `source` into `target` (format by the target's extension) as
// RenderPicture renders it. Returns 1 or 0.
int RenderPictureFile(const QString& source, const QString& target, int boxWidth, int boxHeight,
                      int dotsPerInch);
