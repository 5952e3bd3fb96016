#include "db/farm/FarmArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/FileNames.h"
#include "core/files/WholeFile.h"
#include "db/farm/ZipLibrary.h"
#include "db/farm/ZipScratchTarget.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The loaded zip library: every path to it opens an archive first, through
// OpenForReading or WriteArchive, which load it or fail.
const ZipLibrary& Zip() { return *LoadZipLibrary(nullptr); }

struct ZipCloser {
  void operator()(zip_t* archive) const {
    if (archive) Zip().discard(archive);
  }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct WriteState {
  JobProgress* progress;
};

QString ZipErrorText(zip_error_t* error) { return QString::fromUtf8(Zip().error_strerror(error)); }

// zip's own default: a third of the time of level 9 for an archive about 1.4% larger.
constexpr zip_uint32_t kDeflateLevel = 6;

bool IsCompressedFormat(const QString& path) {
  return StoredArchiveSuffixes().contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// The archive read through its own copy of the descriptor, which closes with it: each
// reader of one opened archive seeks where it reads, so one after another share it.
ZipArchive OpenForReading(const OpenedArchive& file, QString* error) {
  if (!LoadZipLibrary(error)) return nullptr;
  const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
  FILE* stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!stream) {
    const int why = errno;
    if (fd >= 0) ::close(fd);
    if (error) *error = file.path() + QStringLiteral(": ") + SystemErrorText(why);
    return nullptr;
  }
  zip_error_t openError;
  Zip().error_init_with_code(&openError, ZIP_ER_OK);
  zip_source_t* source = Zip().source_filep_create(stream, 0, -1, &openError);
  zip_t* archive = source ? Zip().open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &openError) : nullptr;
  if (!archive) {
    // The source owns the stream once it was made.
    if (source) Zip().source_free(source);
    else ::fclose(stream);
    if (error) *error = file.path() + QStringLiteral(": ") + ZipErrorText(&openError);
  }
  Zip().error_fini(&openError);
  return ZipArchive(archive);
}

ArchiveResult EntryNames(const OpenedArchive& file, zip_t* archive, std::vector<QString>* names, QString* error,
                         quint64* unpackedBytes) {
  names->clear();
  if (unpackedBytes) *unpackedBytes = 0;
  const zip_int64_t count = Zip().get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = Zip().get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    if (!raw || !IsRelativeEntryPath(name)) {
      if (error)
        *error = file.path() + QStringLiteral(": the archive holds an entry that is not a relative file path: ") + name;
      names->clear();
      return ArchiveResult::Failed;
    }
    names->push_back(name);
    zip_stat_t stat;
    if (unpackedBytes && Zip().stat_index(archive, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
      *unpackedBytes += stat.size;
  }
  return ArchiveResult::Ok;
}

bool EndsWithDb(const QString& name) { return name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive); }

}  // namespace

const QStringList& StoredArchiveSuffixes() {
  static const QStringList kStored = {
      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
      QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("mp3"), QStringLiteral("m4a"),
      QStringLiteral("aac"), QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("opus"),
      QStringLiteral("flac"), QStringLiteral("wma"), QStringLiteral("mp4"), QStringLiteral("m4v"),
      QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("webm"),
      QStringLiteral("wmv"), QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("3gp"),
      QStringLiteral("zip"), QStringLiteral("gz"), QStringLiteral("7z"), QStringLiteral("docx"),
      QStringLiteral("xlsx"), QStringLiteral("pptx"), QStringLiteral("odt"), QStringLiteral("ods"),
      QStringLiteral("pdf")};
  return kStored;
}

bool IsPlainEntryName(const QString& name) {
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  for (QChar c : name) {
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20) return false;
  }
  return true;
}

bool IsRelativeEntryPath(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QString& part : name.split(u'/')) {
    if (!IsPlainEntryName(part)) return false;
  }
  return true;
}

ArchiveResult WriteArchive(const QString& archivePath, const std::vector<ArchiveFile>& files, const QString& firstComment,
                           JobProgress& progress, QString* error, const struct stat* like) {
  if (!LoadZipLibrary(error)) return ArchiveResult::Failed;
  // Written into a scratch file beside the archive, which takes the archive's name only
  // when zip_close succeeds. The target outlives the archive, which frees its source.
  ZipScratchTarget target(archivePath, like);
  zip_error_t openError;
  Zip().error_init_with_code(&openError, ZIP_ER_OK);
  zip_source_t* written = target.Source(&openError);
  ZipArchive archive(written ? Zip().open_from_source(written, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr);
  if (!archive) {
    if (written) Zip().source_free(written);
    if (error) *error = archivePath + QStringLiteral(": ") + ZipErrorText(&openError);
    Zip().error_fini(&openError);
    return ArchiveResult::Failed;
  }
  Zip().error_fini(&openError);
  for (size_t i = 0; i < files.size(); ++i) {
    const QString& path = files[i].path;
    // The archive reads its files only as it closes, and then names itself as what failed:
    // a file this user may not read (another member's private picture) is named here.
    const int readable = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (readable < 0) {
      if (error) *error = path + QStringLiteral(": ") + SystemErrorText(errno);
      return ArchiveResult::Failed;
    }
    ::close(readable);
    zip_source_t* source = Zip().source_file(archive.get(), QFile::encodeName(path).constData(), 0, 0);
    if (!source) {
      if (error) *error = path + QStringLiteral(": ") + ZipErrorText(Zip().get_error(archive.get()));
      return ArchiveResult::Failed;
    }
    const QByteArray name = files[i].entryName.toUtf8();
    const zip_int64_t index =
        Zip().file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      Zip().source_free(source);
      if (error) *error = path + QStringLiteral(": ") + ZipErrorText(Zip().get_error(archive.get()));
      return ArchiveResult::Failed;
    }
    // Files already compressed are stored; the rest deflate at zip's own default level,
    // which takes a third of the time of the highest for an archive a little larger.
    if (IsCompressedFormat(path)) Zip().set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    else Zip().set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    if (i == 0 && !firstComment.isEmpty()) {
      const QByteArray comment = firstComment.toUtf8();
      if (Zip().file_set_comment(archive.get(), zip_uint64_t(index), comment.constData(), zip_uint16_t(comment.size()),
                               ZIP_FL_ENC_UTF_8) != 0) {
        if (error) *error = archivePath + QStringLiteral(": ") + ZipErrorText(Zip().get_error(archive.get()));
        return ArchiveResult::Failed;
      }
    }
  }
  WriteState state{&progress};
  Zip().register_progress_callback_with_state(
      archive.get(), 0.01,
      [](zip_t*, double done, void* context) {
        static_cast<WriteState*>(context)->progress->Percent(int(done * 100.0));
      },
      nullptr, &state);
  Zip().register_cancel_callback_with_state(
      archive.get(), [](zip_t*, void* context) { return static_cast<WriteState*>(context)->progress->Cancelled() ? 1 : 0; },
      nullptr, &state);
  if (Zip().close(archive.get()) != 0) {
    const bool cancelled = Zip().error_code_zip(Zip().get_error(archive.get())) == ZIP_ER_CANCELLED;
    if (error) *error = archivePath + QStringLiteral(": ") + ZipErrorText(Zip().get_error(archive.get()));
    return cancelled ? ArchiveResult::Cancelled : ArchiveResult::Failed;
  }
  archive.release();  // closed and freed by zip_close
  return ArchiveResult::Ok;
}

OpenedArchive::~OpenedArchive() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenedArchive::Open(const QString& path, QString* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = path;
  const QByteArray name = QFile::encodeName(path);
  // Not blocking: a pipe in an archive's place is refused below, never waited on.
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  if (fd < 0) {
    const int why = errno;
    const bool link = why == ELOOP && ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode);
    if (error)
      *error = path + QStringLiteral(": ") +
               (link ? QStringLiteral("a symbolic link, which is never followed") : SystemErrorText(why));
    return false;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int why = errno;
    ::close(fd);
    if (error) *error = path + QStringLiteral(": ") + (why ? SystemErrorText(why) : QStringLiteral("not a plain file"));
    return false;
  }
  fd_ = fd;
  owner_ = info.st_uid;
  return true;
}

ArchiveResult ReadArchiveNames(const OpenedArchive& file, std::vector<QString>* names, QString* error,
                               quint64* unpackedBytes) {
  names->clear();
  if (unpackedBytes) *unpackedBytes = 0;
  ZipArchive archive = OpenForReading(file, error);
  if (!archive) return ArchiveResult::Failed;
  return EntryNames(file, archive.get(), names, error, unpackedBytes);
}

ArchiveResult ReadDatabaseEntryComment(const OpenedArchive& file, QString* comment, QString* error) {
  comment->clear();
  ZipArchive archive = OpenForReading(file, error);
  if (!archive) return ArchiveResult::Failed;
  const zip_int64_t count = Zip().get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = Zip().get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    if (!name || !EndsWithDb(QString::fromUtf8(name))) continue;
    zip_uint32_t length = 0;
    const char* text = Zip().file_get_comment(archive.get(), zip_uint64_t(i), &length, ZIP_FL_ENC_GUESS);
    if (text) *comment = QString::fromUtf8(text, qsizetype(length)).left(255);
    break;
  }
  return ArchiveResult::Ok;
}

ArchiveResult ExtractArchive(const OpenedArchive& file,
                             const std::function<QString(int index, const QString& name)>& destination,
                             JobProgress& progress, QString* error) {
  ZipArchive archive = OpenForReading(file, error);
  if (!archive) return ArchiveResult::Failed;
  std::vector<QString> names;
  if (EntryNames(file, archive.get(), &names, error, nullptr) != ArchiveResult::Ok) return ArchiveResult::Failed;
  zip_uint64_t total = 0;
  std::vector<zip_uint64_t> declared(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    zip_stat_t stat;
    if (Zip().stat_index(archive.get(), i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) declared[i] = stat.size;
    total += declared[i];
  }
  zip_uint64_t done = 0;
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < names.size(); ++i) {
    progress.Status(names[i]);
    const QString target = destination(int(i), names[i]);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
      if (error) *error = target + QStringLiteral(": its folder cannot be made");
      return ArchiveResult::Failed;
    }
    zip_file_t* entry = Zip().fopen_index(archive.get(), i, 0);
    if (!entry) {
      if (error) *error = names[i] + QStringLiteral(": ") + ZipErrorText(Zip().get_error(archive.get()));
      return ArchiveResult::Failed;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entryCloser(entry, Zip().fclose);
    zip_uint64_t written = 0;
    // An entry that is not read whole (damaged, cancelled, too long) leaves no file:
    // the scratch file goes when `file` does.
    WholeFile file(target);
    QString reason;
    if (!file.Open(&reason)) {
      if (error) *error = target + QStringLiteral(": ") + reason;
      return ArchiveResult::Failed;
    }
    for (;;) {
      if (progress.Cancelled()) return ArchiveResult::Cancelled;
      // A damaged entry (a CRC that does not match, data cut short) fails the read.
      const zip_int64_t n = Zip().fread(entry, block.data(), block.size());
      if (n < 0) {
        if (error) *error = names[i] + QStringLiteral(": ") + ZipErrorText(Zip().file_get_error(entry));
        return ArchiveResult::Failed;
      }
      if (n == 0) break;
      // The free space was checked against the declared sizes: no entry may hold more.
      written += zip_uint64_t(n);
      if (written > declared[i]) {
        if (error) *error = names[i] + QStringLiteral(": the entry holds more than its declared size");
        return ArchiveResult::Failed;
      }
      if (file.device().write(block.data(), n) != n) {
        if (error) *error = target + QStringLiteral(": ") + file.device().errorString();
        return ArchiveResult::Failed;
      }
      done += zip_uint64_t(n);
      if (total > 0) progress.Percent(int(done * 100 / total));
    }
    if (!file.Commit(&reason)) {
      if (error) *error = target + QStringLiteral(": ") + reason;
      return ArchiveResult::Failed;
    }
  }
  return ArchiveResult::Ok;
}
