#include "media/PictureLibrary.h"

#include "TWACMisc.h"
#include "core/files/FileNames.h"
#include "core/files/PlainFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "media/DecodeBudget.h"
#include "media/PictureDemand.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

constexpr double kInchesPerMetre = 39.3700787;

void LogPictureMessage(FREE_IMAGE_FORMAT, const char* message) {
  const QString text = QString::fromUtf8(message ? message : "");
  fnLogMsg(0, ProductKeyPath, kLogDetail, 0, u"[FreeImage] %s", reinterpret_cast<const char16_t*>(text.utf16()));
}

// The picture library brings a dozen image libraries of its own: it is loaded when a
// picture first needs it, not when the program starts.
#define ACRE_FREEIMAGE_FUNCTIONS(X)                                                                       \
  X(Initialise) X(DeInitialise) X(SetOutputMessage) X(GetFileType) X(GetFIFFromFilename) X(Unload)       \
  X(GetWidth) X(GetHeight) X(GetBPP) X(GetDotsPerMeterX) X(GetDotsPerMeterY) X(SetDotsPerMeterX)          \
  X(SetDotsPerMeterY) X(Rescale) X(ConvertTo24Bits) X(FindFirstMetadata) X(GetTagKey) X(GetTagDescription) \
  X(TagToString) X(FindNextMetadata) X(FindCloseMetadata) X(Load) X(FIFSupportsWriting)                  \
  X(FIFSupportsExportBPP) X(Save) X(SaveToHandle) X(ConvertFromRawBits) X(ConvertToRawBits)

struct FreeImageApi {
#define ACRE_FREEIMAGE_MEMBER(name) decltype(&::FreeImage_##name) name = nullptr;
  ACRE_FREEIMAGE_FUNCTIONS(ACRE_FREEIMAGE_MEMBER)
#undef ACRE_FREEIMAGE_MEMBER
};

std::once_flag g_started;
bool g_running = false;
FreeImageApi g_api;

// The library's functions once it is loaded and started (a bitmap exists only then).
const FreeImageApi& Fi() { return g_api; }

// Loads and starts the library once; false when it is not installed.
bool EnsureStarted() {
  std::call_once(g_started, [] {
    void* library = dlopen("libfreeimage.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      LogPictureMessage(FIF_UNKNOWN, dlerror());
      return;
    }
    bool complete = true;
#define ACRE_FREEIMAGE_BIND(name)                                                               \
  g_api.name = reinterpret_cast<decltype(g_api.name)>(dlsym(library, "FreeImage_" #name));     \
  complete = complete && g_api.name != nullptr;
    ACRE_FREEIMAGE_FUNCTIONS(ACRE_FREEIMAGE_BIND)
#undef ACRE_FREEIMAGE_BIND
    if (!complete) {
      g_api = FreeImageApi{};
      return;
    }
    g_api.Initialise(FALSE);
    g_api.SetOutputMessage(LogPictureMessage);
    g_running = true;
  });
  return g_running;
}

QByteArray LocalPath(const QString& path) { return QFile::encodeName(path); }

// The kinds of picture kept, with the name Qt's readers give each.
struct KeptFormat {
  FREE_IMAGE_FORMAT library;
  const char* qtName;
};
constexpr KeptFormat kKeptFormats[] = {
    {FIF_JPEG, "jpeg"}, {FIF_BMP, "bmp"}, {FIF_PNG, "png"}, {FIF_GIF, "gif"}, {FIF_TIFF, "tiff"},
};

// The kind of picture a file holds, as Qt's readers judge its content (its name is not
// trusted: a picture with a lying extension is read for what it is).
const KeptFormat* DetectFormat(QIODevice* device) {
  const QByteArray name = QImageReader::imageFormat(device);
  device->seek(0);
  for (const auto& kept : kKeptFormats)
    if (name == kept.qtName) return &kept;
  return nullptr;
}

std::mutex g_readHookMutex;
PictureReadHook g_readHook;

// A picture file as Qt's reader reads it: once `cancelled` (when given) is raised it
// answers no more of the file, as a file cut short, so that a reader in the middle of a
// picture ends at its next block instead of decoding the rest. A stopped read is the end
// of the file, never a failed read: a reader may count a failure's -1 as bytes read (the
// TIFF reader's library then clears its buffer from one byte before it).
class StoppableFile : public QFile {
 public:
  explicit StoppableFile(const std::atomic<bool>* cancelled) : cancelled_(cancelled) {
    std::lock_guard lock(g_readHookMutex);
    hook_ = g_readHook;
  }
  // From here on the reader decodes the picture's pixels.
  void decoding() { read_ = PictureRead::Pixels; }

 protected:
  qint64 readData(char* data, qint64 size) override {
    if (hook_) hook_(cancelled_, read_);
    if (cancelled_ && *cancelled_) return 0;
    return QFile::readData(data, size);
  }

 private:
  const std::atomic<bool>* cancelled_;
  PictureReadHook hook_;
  PictureRead read_ = PictureRead::Headers;
};

// The picture file at `path` for the image reader: opened as PlainFile opens it (below
// the application folder, where a farm's copies lie, never through a link; nowhere
// waiting on a pipe), and read through that descriptor, which `opened` keeps. False
// with the reason in `why` when no plain file could be opened.
bool OpenPictureFile(const QString& path, PlainFile* opened, QFile* file, QString* why) {
  *opened = PlainFile::Open(path);
  if (!opened->valid()) {
    *why = opened->missing() ? QStringLiteral("the file does not exist") : opened->why();
    return false;
  }
  if (!file->open(opened->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    *why = QStringLiteral("the file cannot be read");
    return false;
  }
  return true;
}

// A reader of a file whose size and kind were checked. Qt's cap on what a reader
// allocates for a picture is one for the whole process: it is set once, to the largest
// picture accepted, so that a file whose headers were judged wrongly still cannot make
// a reader allocate more.
void LimitReader(QImageReader& reader) {
  static const bool capped = [] {
    QImageReader::setAllocationLimit(int((kMaxPictureDecodedBytes + (1 << 20) - 1) >> 20));
    return true;
  }();
  (void)capped;
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
}

QString Megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

QString TooLargeReason(QSize size) {
  return QStringLiteral("the picture is %1 x %2 pixels, more than the %3 million pixels this program can hold in memory")
      .arg(size.width())
      .arg(size.height())
      .arg(kMaxPicturePixels / 1'000'000);
}

// The larger of two sizes in each direction; either alone when the other is invalid.
QSize Largest(QSize a, QSize b) {
  if (!b.isValid()) return a;
  if (!a.isValid()) return b;
  return a.expandedTo(b);
}

// The bits a pixel of Qt's `format` takes as Qt's reader counts it (invalid when the
// reader does not say, or has not been asked).
int DecodedBits(QImage::Format format) {
  return format == QImage::Format_Invalid ? 32 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
}

qint64 DecodedBytes(QSize size, QImage::Format format) {
  return size.isValid() ? qint64(size.width()) * size.height() * (DecodedBits(format) / 8) : 0;
}

// Why decoding a picture of `size` pixels into Qt's `format` with the reader's own
// buffers would pass the limits; empty when it would not.
QString ReadingRefusal(QSize size, QImage::Format format, const PictureDemand& demand) {
  if (PictureTooLarge(size)) return TooLargeReason(size);
  const int bits = DecodedBits(format);
  const qint64 decoded = DecodedBytes(size, format);
  if (decoded > kMaxPictureDecodedBytes)
    return QStringLiteral("the picture is %1 x %2 pixels of %3 bits, %4 MB in memory, more than the %5 MB this program "
                          "holds a picture in")
        .arg(size.width())
        .arg(size.height())
        .arg(bits)
        .arg(Megabytes(decoded), Megabytes(kMaxPictureDecodedBytes));
  if (decoded + demand.bufferBytes > kMaxPictureReadBytes)
    return QStringLiteral("the picture is %1 x %2 pixels, and reading it would take %3 MB of memory, more than the %4 MB "
                          "this program reads a picture with")
        .arg(size.width())
        .arg(size.height())
        .arg(Megabytes(decoded + demand.bufferBytes), Megabytes(kMaxPictureReadBytes));
  return {};
}

// Why reading a picture of this demand would pass the limits, as its headers alone
// tell it: known before Qt's reader reads them, which would keep their text and, of a
// TIFF, the data of every tag. Empty when nothing there passes them.
QString DemandRefusal(const PictureDemand& demand) {
  if (demand.textBytes > kMaxPictureTextBytes)
    return QStringLiteral("the picture carries more than the %1 MB of text, colour profiles and EXIF blocks this program "
                          "reads with a picture")
        .arg(Megabytes(kMaxPictureTextBytes));
  if (!demand.damage.isEmpty()) return QStringLiteral("the picture is damaged (%1)").arg(demand.damage);
  return ReadingRefusal(demand.canvas, QImage::Format_Invalid, demand);
}

// The library's pixel order in memory is blue, green, red (and alpha): these formats.
// A thumbnail is rendered with Lanczos3 from this many times its size: over the whole of
// a 40-megapixel picture the filter costs seconds, and from here its result looks the same.
constexpr int kAveragedTimes = 4;

QImage::Format ImageFormatOfDepth(bool alpha) { return alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888; }

// The library's bitmap of pixels that Qt decoded: 24 bits, or 32 when the picture has
// transparency, with the picture's resolution. The library never sees the file. The
// decoded image is converted where it lies, so that a large picture is not held twice
// in Qt's formats besides the bitmap.
FIBITMAP* BitmapOfImage(QImage decoded) {
  const bool alpha = decoded.hasAlphaChannel();
  decoded.convertTo(ImageFormatOfDepth(alpha));
  if (decoded.isNull()) return nullptr;
  FIBITMAP* bitmap = Fi().ConvertFromRawBits(const_cast<BYTE*>(decoded.constBits()), decoded.width(),
                                             decoded.height(), int(decoded.bytesPerLine()), alpha ? 32 : 24,
                                             FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
  if (!bitmap) return nullptr;
  Fi().SetDotsPerMeterX(bitmap, unsigned(std::max(0, decoded.dotsPerMeterX())));
  Fi().SetDotsPerMeterY(bitmap, unsigned(std::max(0, decoded.dotsPerMeterY())));
  return bitmap;
}

void LogRefusal(const QString& path, const QString& reason) {
  const QString line = FillNumbered(QStringLiteral("Picture not loaded (%1): %2"), {path, reason});
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
}

}  // namespace

void InitFreeImage() { EnsureStarted(); }

void SetPictureReadHookForTests(PictureReadHook hook) {
  std::lock_guard lock(g_readHookMutex);
  g_readHook = std::move(hook);
}

void DoneFreeImage() {
  if (!g_running) return;
  Fi().DeInitialise();
  g_running = false;
}

// ---- Picture ----

Picture::~Picture() {
  if (bitmap_) Fi().Unload(bitmap_);
}

Picture::Picture(Picture&& other) noexcept : bitmap_(std::exchange(other.bitmap_, nullptr)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    if (bitmap_) Fi().Unload(bitmap_);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
  }
  return *this;
}

int Picture::width() const { return bitmap_ ? int(Fi().GetWidth(bitmap_)) : 0; }
int Picture::height() const { return bitmap_ ? int(Fi().GetHeight(bitmap_)) : 0; }
int Picture::bitsPerPixel() const { return bitmap_ ? int(Fi().GetBPP(bitmap_)) : 0; }
unsigned Picture::dotsPerMetreX() const { return bitmap_ ? Fi().GetDotsPerMeterX(bitmap_) : 0; }
unsigned Picture::dotsPerMetreY() const { return bitmap_ ? Fi().GetDotsPerMeterY(bitmap_) : 0; }

void Picture::setDotsPerMetre(unsigned x, unsigned y) {
  if (!bitmap_) return;
  Fi().SetDotsPerMeterX(bitmap_, x);
  Fi().SetDotsPerMeterY(bitmap_, y);
}

Picture Picture::rescaled(int width, int height) const {
  if (!bitmap_ || width <= 0 || height <= 0) return {};
  return Picture(Fi().Rescale(bitmap_, width, height, FILTER_LANCZOS3));
}

Picture Picture::averagedDown(int width, int height) const {
  if (!bitmap_ || width <= 0 || height <= 0) return {};
  return Picture(Fi().Rescale(bitmap_, width, height, FILTER_BOX));
}

Picture Picture::converted24() const {
  if (!bitmap_) return {};
  return Picture(Fi().ConvertTo24Bits(bitmap_));
}

QImage Picture::toImage() const {
  if (!bitmap_) return {};
  const int depth = bitsPerPixel();
  if (depth != 24 && depth != 32) {
    const Picture colour24 = converted24();
    return colour24.bitsPerPixel() == 24 ? colour24.toImage() : QImage();
  }
  QImage image(width(), height(), ImageFormatOfDepth(depth == 32));
  if (image.isNull()) return {};
  Fi().ConvertToRawBits(image.bits(), bitmap_, int(image.bytesPerLine()), unsigned(depth), FI_RGBA_RED_MASK,
                        FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
  image.setDotsPerMeterX(int(dotsPerMetreX()));
  image.setDotsPerMeterY(int(dotsPerMetreY()));
  return image;
}

std::vector<PictureTag> Picture::tags(int model) const {
  std::vector<PictureTag> result;
  if (!bitmap_) return result;
  FITAG* tag = nullptr;
  FIMETADATA* search = Fi().FindFirstMetadata(FREE_IMAGE_MDMODEL(model), bitmap_, &tag);
  if (!search) return result;
  do {
    PictureTag entry;
    entry.model = model;
    const char* key = Fi().GetTagKey(tag);
    const char* description = Fi().GetTagDescription(tag);
    // The library's text of a value lives in one static buffer: copy it at once.
    const char* value = Fi().TagToString(FREE_IMAGE_MDMODEL(model), tag, nullptr);
    if (key) entry.key = QString::fromUtf8(key);
    if (description) entry.description = QString::fromUtf8(description);
    if (value) entry.value = QString::fromUtf8(value);
    result.push_back(std::move(entry));
  } while (Fi().FindNextMetadata(search, &tag));
  Fi().FindCloseMetadata(search);
  return result;
}

// ---- Files ----

namespace {

bool Stopped(const std::atomic<bool>* cancelled) { return cancelled && *cancelled; }

// What the thumbnail of a picture of `size` fitted into `box` is rendered from: a picture
// many times the thumbnail is brought down to kAveragedTimes its size first, any other
// is taken as it is (its own size; so too without a box).
QSize ThumbnailSource(QSize size, QSize box) {
  if (!box.isValid()) return size;
  const PictureSize fitted = FitPictureSize(size.width(), size.height(), box.width(), box.height());
  if (size.width() > 2 * kAveragedTimes * fitted.width && size.height() > 2 * kAveragedTimes * fitted.height)
    return QSize(kAveragedTimes * fitted.width, kAveragedTimes * fitted.height);
  return size;
}

// The size Qt's JPEG reader decodes a picture of `size` to when it is asked for the
// smaller `scaled` (which it then scales to): its decoder scales by M/8, M the least
// that still covers the size asked.
QSize JpegDecodedSize(QSize size, QSize scaled) {
  const double times =
      std::min(double(size.width()) / scaled.width(), double(size.height()) / scaled.height());
  const int eighths = std::clamp(int(std::ceil(8 / times)), 1, 8);
  return QSize(int((qint64(size.width()) * eighths + 7) / 8), int((qint64(size.height()) * eighths + 7) / 8));
}

// The checks of CheckPictureFile, with the one complete decode they end in: the image
// when the file is sound (null with *reason otherwise), so that a picture the program
// goes on to use is decoded once. The decode takes its share of the program's budget
// into `share`, to be held while its pixels are. Once `cancelled` (when given) is raised
// the decode ends at its next step with a null image: it waits for no share then, its
// read ends at its next block, and a picture read meanwhile is dropped. With a box (a
// thumbnail's), a JPEG many times the thumbnail is decoded by its reader at the size its
// thumbnail is rendered from (ThumbnailSource), which decodes a fraction of its pixels;
// `pictureSize` (when given) gets the picture's own size.
QImage DecodeCheckedPicture(const QString& path, QString* reason, const std::atomic<bool>* cancelled,
                            DecodeBudget::Share* share, QSize box = {}, QSize* pictureSize = nullptr) {
  // A file whose reading was stopped reads as cut short: no fault of the file's.
  const auto refuse = [reason, cancelled](QString why) {
    *reason = Stopped(cancelled) ? QStringLiteral("the picture is no longer wanted") : std::move(why);
    return QImage();
  };
  if (!EnsureStarted()) return refuse(QStringLiteral("the picture library is not installed"));
  PlainFile opened;
  StoppableFile file(cancelled);
  QString why;
  if (!OpenPictureFile(path, &opened, &file, &why)) return refuse(why);
  if (opened.info().st_size == 0) return refuse(QStringLiteral("the file is empty"));
  if (opened.info().st_size > kMaxPictureFileBytes) return refuse(QStringLiteral("the file is too large"));

  const KeptFormat* kept = DetectFormat(&file);
  if (!kept) return refuse(QStringLiteral("not a picture of a known kind"));
  const PictureDemand demand = JudgePictureDemand(&file, kept->qtName, kMaxPictureTextBytes);
  if (QString why = DemandRefusal(demand); !why.isEmpty()) return refuse(std::move(why));

  QImageReader reader(&file);
  LimitReader(reader);
  if (!reader.canRead()) return refuse(QStringLiteral("the picture cannot be read"));
  if (reader.format() != QByteArray(kept->qtName))
    return refuse(QStringLiteral("the content does not match a picture of one kind"));
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return refuse(QStringLiteral("the picture has no valid size"));
  const QSize largest = Largest(size, demand.canvas);
  if (QString why = ReadingRefusal(largest, reader.imageFormat(), demand); !why.isEmpty())
    return refuse(std::move(why));
  const auto stopped = [&] { return refuse({}); };
  if (Stopped(cancelled)) return stopped();
  qint64 decodedBytes = DecodedBytes(largest, reader.imageFormat());
  const QSize source = ThumbnailSource(size, box);
  const bool scaled = kept->library == FIF_JPEG && source != size;
  if (scaled) {
    reader.setScaledSize(source);
    decodedBytes = DecodedBytes(JpegDecodedSize(size, source), reader.imageFormat()) +
                   DecodedBytes(source, reader.imageFormat());
  }
  *share = PictureDecodeBudget().take(decodedBytes + demand.bufferBytes, cancelled);
  if (!share->taken()) return stopped();
  file.decoding();
  QImage decoded = reader.read();
  if (Stopped(cancelled)) return stopped();
  if (decoded.isNull()) return refuse(QStringLiteral("the picture is damaged (%1)").arg(reader.errorString()));
  if (pictureSize) *pictureSize = scaled ? size : decoded.size();
  reason->clear();
  return decoded;
}

}  // namespace

DecodeBudget& PictureDecodeBudget() {
  static DecodeBudget budget(kMaxPictureReadBytes);
  return budget;
}

bool PictureTooLarge(QSize size) {
  return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() > kMaxPicturePixels;
}

QSize PictureHeaderSize(const QString& path) {
  PlainFile opened;
  QFile file;
  QString why;
  if (!OpenPictureFile(path, &opened, &file, &why)) return {};
  const KeptFormat* kept = DetectFormat(&file);
  if (!kept) return {};
  const PictureDemand demand = JudgePictureDemand(&file, kept->qtName, kMaxPictureTextBytes);
  if (!DemandRefusal(demand).isEmpty()) return demand.canvas;
  QImageReader reader(&file);
  LimitReader(reader);
  return Largest(reader.size(), demand.canvas);
}

QString CheckPictureFile(const QString& path) {
  QString reason;
  DecodeBudget::Share share;
  DecodeCheckedPicture(path, &reason, nullptr, &share);
  return reason;
}

Picture LoadPictureFile(const QString& path, QString* error, const std::atomic<bool>* cancelled) {
  QString reason;
  Picture picture;
  DecodeBudget::Share share;
  if (QImage decoded = DecodeCheckedPicture(path, &reason, cancelled, &share); !decoded.isNull()) {
    picture = Picture(BitmapOfImage(std::move(decoded)));
    if (picture.isNull()) reason = QStringLiteral("the picture cannot be converted");
  }
  // A load the user moved on from is no refusal.
  if (!reason.isEmpty() && !Stopped(cancelled)) LogRefusal(path, reason);
  if (error) *error = reason;
  return picture;
}

namespace {

// The tags of one metadata model of a bitmap, written to `fd` as records of the model
// and three texts (each its UTF-8 length, then its bytes).
void WriteTags(int fd, FIBITMAP* bitmap, int model) {
  FITAG* tag = nullptr;
  FIMETADATA* search = Fi().FindFirstMetadata(FREE_IMAGE_MDMODEL(model), bitmap, &tag);
  if (!search) return;
  const auto put = [fd](const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd, p, size);
      if (n <= 0) return;
      p += n;
      size -= size_t(n);
    }
  };
  const auto text = [&](const char* value) {
    const uint32_t length = value ? uint32_t(std::strlen(value)) : 0;
    put(&length, sizeof length);
    put(value, length);
  };
  do {
    const int32_t number = model;
    put(&number, sizeof number);
    text(Fi().GetTagKey(tag));
    text(Fi().GetTagDescription(tag));
    text(Fi().TagToString(FREE_IMAGE_MDMODEL(model), tag, nullptr));
  } while (Fi().FindNextMetadata(search, &tag));
  Fi().FindCloseMetadata(search);
}

std::vector<PictureTag> ParseTags(const QByteArray& bytes) {
  std::vector<PictureTag> tags;
  qsizetype at = 0;
  const auto take = [&](void* out, qsizetype size) {
    if (size < 0 || at + size > bytes.size()) return false;
    std::memcpy(out, bytes.constData() + at, size_t(size));
    at += size;
    return true;
  };
  const auto text = [&](QString* out) {
    uint32_t length = 0;
    if (!take(&length, sizeof length) || qsizetype(length) > bytes.size() - at) return false;
    *out = QString::fromUtf8(bytes.constData() + at, qsizetype(length));
    at += qsizetype(length);
    return true;
  };
  for (;;) {
    PictureTag tag;
    int32_t model = 0;
    if (!take(&model, sizeof model) || !text(&tag.key) || !text(&tag.description) || !text(&tag.value)) break;
    tag.model = model;
    tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace

std::vector<PictureTag> ReadPictureTags(const QString& path) {
  EnsureStarted();
  // The library reads the metadata in a child process of its own: a file that makes
  // it fail ends the child, never this program.
  // The file is opened here as every picture is (no link followed, no wait on a pipe);
  // the child reads that very file through its descriptor, never the name again.
  const PlainFile opened = PlainFile::Open(path);
  if (!opened.valid()) {
    LogRefusal(path, opened.missing() ? QStringLiteral("the file does not exist") : opened.why());
    return {};
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const QByteArray local = "/proc/self/fd/" + QByteArray::number(opened.fd());
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    FIBITMAP* bitmap = Fi().Load(Fi().GetFileType(local.constData(), 0), local.constData(), FIF_LOAD_NOPIXELS);
    if (bitmap) {
      for (int model = 0; model <= 4; ++model) WriteTags(pipeFds[1], bitmap, model);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  if (child < 0) {
    ::close(pipeFds[0]);
    return {};
  }
  // Bounded in size and time: a child that hangs or floods is ended.
  QByteArray bytes;
  QElapsedTimer clock;
  clock.start();
  bool killed = false;
  for (;;) {
    pollfd ready{pipeFds[0], POLLIN, 0};
    const int left = int(10000 - clock.elapsed());
    if (left <= 0 || ::poll(&ready, 1, left) <= 0 || bytes.size() > 4 * 1024 * 1024) {
      ::kill(child, SIGKILL);
      killed = true;
      break;
    }
    char block[65536];
    const ssize_t n = ::read(pipeFds[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(block, n);
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (killed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    LogRefusal(path, QStringLiteral("its metadata cannot be read"));
    return {};
  }
  return ParseTags(bytes);
}

namespace {

// The format the name `name` names, when it can be written and can hold the picture's
// bit depth; FIF_UNKNOWN with the reason otherwise.
FREE_IMAGE_FORMAT FormatToSave(const Picture& picture, const QString& name, QString* reason) {
  // A picture exists only once the library was started.
  if (picture.isNull()) {
    *reason = QStringLiteral("no picture");
    return FIF_UNKNOWN;
  }
  const FREE_IMAGE_FORMAT format = Fi().GetFIFFromFilename(LocalPath(name).constData());
  if (format == FIF_UNKNOWN || !Fi().FIFSupportsWriting(format)) {
    *reason = QStringLiteral("pictures cannot be written in this format");
    return FIF_UNKNOWN;
  }
  if (!Fi().FIFSupportsExportBPP(format, picture.bitsPerPixel())) {
    *reason = QStringLiteral("this format cannot hold the picture's colour depth");
    return FIF_UNKNOWN;
  }
  return format;
}

// The library's writer of an open file: a buffered stream of the caller's descriptor,
// which keeps the system's reason of the first write that failed.
struct SaveStream {
  FILE* file = nullptr;
  int error = 0;
};

unsigned DLL_CALLCONV StreamRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return unsigned(std::fread(buffer, size, count, static_cast<SaveStream*>(handle)->file));
}

unsigned DLL_CALLCONV StreamWrite(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* stream = static_cast<SaveStream*>(handle);
  errno = 0;
  const size_t written = std::fwrite(buffer, size, count, stream->file);
  if (written != count && stream->error == 0) stream->error = errno != 0 ? errno : EIO;
  return unsigned(written);
}

int DLL_CALLCONV StreamSeek(fi_handle handle, long offset, int origin) {
  return std::fseek(static_cast<SaveStream*>(handle)->file, offset, origin);
}

long DLL_CALLCONV StreamTell(fi_handle handle) { return std::ftell(static_cast<SaveStream*>(handle)->file); }

}  // namespace

bool SavePictureFile(const Picture& picture, const QString& path, QString* error) {
  QString reason;
  const FREE_IMAGE_FORMAT format = FormatToSave(picture, path, &reason);
  if (format != FIF_UNKNOWN && !Fi().Save(format, picture.bitmap_, LocalPath(path).constData(), 0))
    reason = QStringLiteral("the picture could not be written");
  if (error) *error = reason;
  return reason.isEmpty();
}

bool SavePictureFile(const Picture& picture, int fd, const QString& name, QString* error) {
  QString reason;
  const FREE_IMAGE_FORMAT format = FormatToSave(picture, name, &reason);
  if (format != FIF_UNKNOWN) {
    SaveStream stream;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    stream.file = own >= 0 ? ::fdopen(own, "wb") : nullptr;
    if (!stream.file) {
      stream.error = errno;
      if (own >= 0) ::close(own);
    } else {
      FreeImageIO io{StreamRead, StreamWrite, StreamSeek, StreamTell};
      const bool saved = Fi().SaveToHandle(format, picture.bitmap_, &io, &stream, 0);
      if (std::fflush(stream.file) != 0 && stream.error == 0) stream.error = errno;
      std::fclose(stream.file);
      if (!saved && stream.error == 0) reason = QStringLiteral("the picture could not be written");
    }
    if (stream.error != 0) reason = SystemErrorText(stream.error);
  }
  if (error) *error = reason;
  return reason.isEmpty();
}

// ---- Rendering ----

unsigned DotsPerMetreFromInch(int dotsPerInch) { return unsigned(std::lround(dotsPerInch * kInchesPerMetre)); }

int DotsPerInchFromMetre(unsigned dotsPerMetre) { return int(std::lround(dotsPerMetre / kInchesPerMetre)); }

PictureSize FitPictureSize(int width, int height, int boxWidth, int boxHeight) {
  const PictureSize same{width, height};
  if (boxWidth <= 0 || boxHeight <= 0 || width <= 0 || height <= 0) return same;
  // A landscape picture goes into the box turned.
  const bool landscape = width > height;
  const double widthSide = landscape ? boxHeight : boxWidth;
  const double heightSide = landscape ? boxWidth : boxHeight;
  const double scale = std::max(height / heightSide, width / widthSide);
  const PictureSize fitted{int(width / scale), int(height / scale)};
  if (fitted.width > width || fitted.height > height || fitted.width <= 0 || fitted.height <= 0) return same;
  return fitted;
}

Picture RenderPicture(Picture picture, int boxWidth, int boxHeight, int dotsPerInch) {
  if (picture.isNull()) return {};
  unsigned resolutionX = picture.dotsPerMetreX();
  unsigned resolutionY = picture.dotsPerMetreY();
  if (dotsPerInch > 0 && DotsPerInchFromMetre(resolutionX) > dotsPerInch &&
      DotsPerInchFromMetre(resolutionY) > dotsPerInch) {
    resolutionX = resolutionY = DotsPerMetreFromInch(dotsPerInch);
  }

  const PictureSize size = FitPictureSize(picture.width(), picture.height(), boxWidth, boxHeight);
  if (size != PictureSize{picture.width(), picture.height()}) picture = picture.rescaled(size.width, size.height);
  if (picture.isNull()) return {};
  picture.setDotsPerMetre(resolutionX, resolutionY);
  if (picture.bitsPerPixel() == 32 && !Fi().FIFSupportsExportBPP(FIF_BMP, 32)) {
    picture = picture.converted24();
    if (picture.isNull()) return {};
    picture.setDotsPerMetre(resolutionX, resolutionY);
  }
  return picture;
}

QImage PictureThumbnail(const Picture& picture, int boxWidth, int boxHeight) {
  const PictureSize size = FitPictureSize(picture.width(), picture.height(), boxWidth, boxHeight);
  if (size == PictureSize{picture.width(), picture.height()}) return picture.toImage();
  if (picture.width() > 2 * kAveragedTimes * size.width && picture.height() > 2 * kAveragedTimes * size.height) {
    const Picture averaged = picture.averagedDown(kAveragedTimes * size.width, kAveragedTimes * size.height);
    if (averaged.isNull()) return {};
    return averaged.rescaled(size.width, size.height).toImage();
  }
  return picture.rescaled(size.width, size.height).toImage();
}

QImage LoadPictureThumbnail(const QString& path, int boxWidth, int boxHeight, QString* error,
                            const std::atomic<bool>* cancelled) {
  QString reason;
  QImage thumbnail;
  DecodeBudget::Share share;
  QSize pictureSize;
  if (QImage decoded = DecodeCheckedPicture(path, &reason, cancelled, &share, QSize(boxWidth, boxHeight), &pictureSize);
      !decoded.isNull()) {
    const PictureSize size = FitPictureSize(pictureSize.width(), pictureSize.height(), boxWidth, boxHeight);
    const QSize source = ThumbnailSource(pictureSize, QSize(boxWidth, boxHeight));
    // Qt averages a large picture down far faster than the library would, with no
    // library bitmap of the whole picture on the way (a JPEG comes from its reader so).
    const bool large = source != pictureSize;
    if (large && decoded.size() != source)
      decoded = decoded.scaled(source, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!Stopped(cancelled)) {
      const Picture picture(BitmapOfImage(std::move(decoded)));
      if (!Stopped(cancelled))
        thumbnail = large ? picture.rescaled(size.width, size.height).toImage()
                          : PictureThumbnail(picture, boxWidth, boxHeight);
    }
    if (thumbnail.isNull()) reason = QStringLiteral("the picture cannot be converted");
  }
  // A render the user moved on from is no refusal: nothing is said of it.
  if (Stopped(cancelled)) {
    thumbnail = QImage();
    reason = QStringLiteral("the picture is no longer wanted");
  } else if (!reason.isEmpty()) {
    LogRefusal(path, reason);
  }
  if (error) *error = reason;
  return thumbnail;
}

int RenderPictureFile(const QString& source, const QString& target, int boxWidth, int boxHeight,
                      int dotsPerInch) {
  const Picture result = RenderPicture(LoadPictureFile(source), boxWidth, boxHeight, dotsPerInch);
  return SavePictureFile(result, target) ? 1 : 0;
}
