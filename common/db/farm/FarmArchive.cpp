#include "db/farm/FarmArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/PlainFile.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/ZipLibrary.h"
#include "db/farm/ZipScratchTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    if (error) *error = SubjectWithReason(file.path(), SystemErrorText(why));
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
    if (error) *error = SubjectWithReason(file.path(), ZipErrorText(&openError));
  }
  Zip().error_fini(&openError);
  return ZipArchive(archive);
}

// The name of entry `index` as its bytes. Marked as UTF-8, or plain ASCII, it reads the
// same every way. Unmarked, it is the bytes of a file name of the system that wrote it:
// one like this, which names files by bytes, gives them back as they are; another (an
// archive from the earlier programs' system) gets the library's guess, its old code
// page where the bytes are not UTF-8. Null when the archive names none.
const char* EntryName(zip_t* archive, zip_uint64_t index) {
  const char* raw = Zip().get_name(archive, index, ZIP_FL_ENC_RAW);
  const char* strict = raw ? Zip().get_name(archive, index, ZIP_FL_ENC_STRICT) : nullptr;
  if (!raw || !strict || std::strcmp(raw, strict) == 0) return raw;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (Zip().file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX)
    return raw;
  return Zip().get_name(archive, index, ZIP_FL_ENC_GUESS);
}

ArchiveResult EntryNames(const OpenedArchive& file, zip_t* archive, std::vector<QByteArray>* names, QString* error,
                         quint64* unpackedBytes) {
  names->clear();
  if (unpackedBytes) *unpackedBytes = 0;
  const zip_int64_t count = Zip().get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = EntryName(archive, zip_uint64_t(i));
    const QByteArray name(raw);
    const QString flaw = raw ? EntryPathFlaw(name) : QStringLiteral("it has no name");
    if (!flaw.isEmpty()) {
      if (error)
        *error = SubjectWithReason(
            file.path(),
            FillNumbered(QStringLiteral("the archive holds an entry that is not a relative file path: %1 (%2)"),
                         {QFile::decodeName(name), flaw}));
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

// Makes the folders of the relative path `path` below `place.folder` that are missing,
// each opened without following a link and made as `place` says; the folder that holds
// its last name, or -1 with errno.
int MakeFoldersOf(const ExtractedEntryPlace& place) {
  const QList<QByteArray> steps = place.path.split('/');
  const mode_t mode = place.farm ? FarmFolderMode(*place.farm) | S_IRWXU : 0777;
  FolderFd at(::fcntl(place.folder, F_DUPFD_CLOEXEC, 0));
  for (qsizetype i = 0; at.valid() && i + 1 < steps.size(); ++i) {
    const bool made = ::mkdirat(at.get(), steps[i].constData(), mode) == 0;
    if (!made && errno != EEXIST) return -1;
    at = FolderFd(OpenSubFolderAt(at.get(), steps[i]));
    if (made && at.valid() && place.farm && !KeepToFarmGroup(at.get(), *place.farm)) return -1;
  }
  return at.release();
}

// Extracts one entry to the file `name` of `folder`, made new there as `place` says;
// false with the reason, naming `shown`, or `cancelled` set.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t declared, int folder, const QByteArray& name,
                  const ExtractedEntryPlace& place, const QString& shown, std::vector<char>& block,
                  const std::function<void(zip_uint64_t)>& extracted, JobProgress& progress, bool* cancelled,
                  QString* error) {
  zip_file_t* entry = Zip().fopen_index(archive, index, 0);
  if (!entry) {
    *error = SubjectWithReason(shown, ZipErrorText(Zip().get_error(archive)));
    return false;
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entryCloser(entry, Zip().fclose);
  // A later entry of the same name replaces the file, as a later write over it would.
  const mode_t mode = place.farm ? FarmFileMode(*place.farm) | S_IRUSR | S_IWUSR : 0666;
  const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          mode);
  if (fd < 0) {
    *error = SubjectWithReason(shown, SystemErrorText(errno));
    return false;
  }
  const auto closer = qScopeGuard([fd] { ::close(fd); });
  if (place.farm && !KeepToFarmGroup(fd, *place.farm)) {
    *error = SubjectWithReason(shown, SystemErrorText(errno));
    return false;
  }
  zip_uint64_t written = 0;
  for (;;) {
    if (progress.Cancelled()) {
      *cancelled = true;
      return false;
    }
    // A damaged entry (a CRC that does not match, data cut short) fails the read.
    const zip_int64_t n = Zip().fread(entry, block.data(), block.size());
    if (n < 0) {
      *error = SubjectWithReason(shown, ZipErrorText(Zip().file_get_error(entry)));
      return false;
    }
    if (n == 0) return true;
    // The free space was checked against the declared sizes: no entry may hold more.
    written += zip_uint64_t(n);
    if (written > declared) {
      *error = SubjectWithReason(shown, QStringLiteral("the entry holds more than its declared size"));
      return false;
    }
    if (const int why = WriteAllBytes(fd, block.data(), size_t(n))) {
      *error = SubjectWithReason(shown, SystemErrorText(why));
      return false;
    }
    extracted(zip_uint64_t(n));
  }
}

// Who may read an archive made like a farm's database, and which files it may hold.
struct ArchiveGuard {
  const FarmDatabaseLook* like;
  mode_t readers;  // the classes of the archive let read (ReadersLetIn)

  // Whether the file `info` is one of the farm's: it may belong only to a user who may
  // change the farm. Any other user could have written what it holds (its owner always
  // may), which a restore would make the farm's.
  bool OfTheFarm(const struct stat& info) const {
    return permissions::MayChange(like->info, like->accessList, permissions::CredentialsOf(info.st_uid));
  }

  // Why the open file `file` of the open folder `folder` may not be in the archive: it
  // belongs to a user who may not change the farm, or it keeps out readers the archive
  // lets in. Empty when it may.
  QString Flaw(const PlainFile& file, int folder) const {
    const struct stat& info = file.info();
    if (!OfTheFarm(info)) {
      return FillNumbered(QStringLiteral("it belongs to the user %1, who may not change the farm: the backup holds no "
                                         "file of such a user's; %2"),
                          {UserAccountName(info.st_uid), WhoMayRemoveEntry(info, folder)});
    }
    const mode_t letIn = ReadersLetIn(info, permissions::ReadAccessList(file.fd()), like->info.st_gid);
    if ((readers & letIn) != readers)
      return QStringLiteral("it was made more private while the backup read it (mode %1)")
          .arg(QString::number(info.st_mode & 07777, 8));
    return {};
  }
};

// A file of an archive being written, read through the folder that holds it: it is
// opened only when the archive is closed (a farm's thousands of pictures are never open
// at once), and then only as a plain file, never through a link nor waiting on a pipe.
// The first file that cannot be read is named in `failure`, as the library only says
// that something failed.
class FolderFileSource {
 public:
  // With `guard`, the file read must still be one the archive may hold (ArchiveGuard).
  FolderFileSource(const ArchiveFile& file, const struct ArchiveGuard* guard, QString* failure)
      : file_(file), guard_(guard), failure_(failure) {}

  static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<FolderFileSource*>(state);
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
      case ZIP_SOURCE_OPEN:
        source->opened_ = PlainFile::OpenAt(source->file_.folder, source->file_.name);
        if (!source->opened_.valid()) return source->Fail(ZIP_ER_OPEN, source->opened_.why());
        // What was judged before the archive was made may have been replaced or made more
        // private since: the file read is judged again.
        if (source->guard_ && !source->file_.isLike) {
          if (const QString flaw = source->guard_->Flaw(source->opened_, source->file_.folder); !flaw.isEmpty()) {
            source->opened_ = PlainFile();
            return source->Fail(ZIP_ER_OPEN, flaw);
          }
        }
        return 0;
      case ZIP_SOURCE_READ: {
        for (;;) {
          const ssize_t n = ::read(source->opened_.fd(), data, size_t(length));
          if (n >= 0) return zip_int64_t(n);
          if (errno != EINTR) return source->Fail(ZIP_ER_READ, SystemErrorText(errno));
        }
      }
      case ZIP_SOURCE_CLOSE:
        source->opened_ = PlainFile();
        return 0;
      case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) return source->Fail(ZIP_ER_INVAL, {});
        struct stat info = source->opened_.info();
        if (!source->opened_.valid()) {
          const EntryLook look = LookAt(source->file_.folder, source->file_.name);
          if (!look.there) return source->Fail(ZIP_ER_OPEN, SystemErrorText(look.error ? look.error : ENOENT));
          if (!S_ISREG(look.info.st_mode)) {
            return source->Fail(ZIP_ER_OPEN,
                                QStringLiteral("it is %1, not a plain file").arg(EntryKindText(look.info)));
          }
          info = look.info;
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        std::memset(stat, 0, sizeof(zip_stat_t));
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        stat->size = zip_uint64_t(info.st_size);
        stat->mtime = info.st_mtime;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: {
        if (length < 2 * sizeof(int)) return -1;
        auto* codes = static_cast<int*>(data);
        codes[0] = source->zipError_;
        codes[1] = 0;
        return 2 * sizeof(int);
      }
      case ZIP_SOURCE_FREE:
        delete source;
        return 0;
      default:
        return source->Fail(ZIP_ER_OPNOTSUPP, {});
    }
  }

 private:
  zip_int64_t Fail(int zipError, const QString& why) {
    zipError_ = zipError;
    if (!why.isEmpty() && failure_->isEmpty()) *failure_ = SubjectWithReason(file_.shown, why);
    return -1;
  }

  ArchiveFile file_;
  const ArchiveGuard* guard_;
  QString* failure_;
  PlainFile opened_;
  int zipError_ = ZIP_ER_OK;
};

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

QString EntryPathFlaw(const QByteArray& path) {
  if (path.isEmpty()) return QStringLiteral("an empty name");
  if (path.startsWith('/')) return QStringLiteral("a path from the root");
  for (const QByteArray& step : path.split('/')) {
    if (step.isEmpty()) return QStringLiteral("a path with an empty step");
    if (step == "." || step == "..") return QStringLiteral("a path with a step \"%1\"").arg(QString::fromLatin1(step));
  }
  return {};
}

mode_t ReadersLetIn(const struct stat& info, const permissions::AccessList& list, gid_t group) {
  // The owner's bits decide for the owner, who may be of the group or the others.
  if (!(info.st_mode & S_IRUSR)) return 0;
  bool userKeptOut = false;
  bool groupKeptOut = false;
  if (permissions::AccessListApplies(info, list)) {
    mode_t mask = permissions::kRead | permissions::kWrite | permissions::kSearch;
    for (const permissions::Entry& entry : list)
      if (entry.tag == permissions::kMask) mask = entry.bits;
    for (const permissions::Entry& entry : list) {
      const bool reads = (entry.bits & mask & permissions::kRead) != 0;
      if (entry.tag == permissions::kUser && !reads) userKeptOut = true;
      if (entry.tag == permissions::kGroup && !reads) groupKeptOut = true;
    }
  }
  const bool groupReads = (permissions::OwningGroupRights(info, list) & permissions::kRead) != 0;
  // Every other user: by the others' bits, unless it is of the file's group or one an
  // entry names, which those decide for.
  const bool others = (info.st_mode & S_IROTH) && groupReads && !userKeptOut && !groupKeptOut;
  // The members of `group`: as the others, or as the file's group where it is theirs (a
  // member whom a group entry keeps out is let in by the file's group all the same).
  const bool members = others || (info.st_gid == group && groupReads && !userKeptOut);
  return (members ? S_IRGRP : 0) | (others ? S_IROTH : 0);
}

ArchiveResult WriteArchive(int folder, const QString& archivePath, const std::vector<ArchiveFile>& files,
                           const QString& firstComment, JobProgress& progress, QString* error,
                           const FarmDatabaseLook* like, QStringList* leftOut, int* writeError) {
  if (writeError) *writeError = 0;
  if (!LoadZipLibrary(error)) return ArchiveResult::Failed;
  if (leftOut) leftOut->clear();
  // Every file is judged before the archive is made: its name, with `like` whose it is
  // (one of a user who may not change the farm is left out, said), whether this user may
  // read it (the archive reads its files only as it closes, and then names itself as what
  // failed: another member's private picture, or an entry that is no plain file, is named
  // here), and with `like` whom it lets read it.
  ArchiveGuard guard{like, 0};
  mode_t letIn = S_IRGRP | S_IROTH;
  std::vector<const ArchiveFile*> taken;
  for (const ArchiveFile& file : files) {
    if (const QString flaw = EntryPathFlaw(file.entryName); !flaw.isEmpty()) {
      if (error)
        *error = SubjectWithReason(file.shown, QStringLiteral("a backup cannot be restored under this name: ") + flaw);
      return ArchiveResult::Failed;
    }
    if (like && !file.isLike) {
      const EntryLook look = LookAt(file.folder, file.name);
      if (look.there && S_ISREG(look.info.st_mode) && !guard.OfTheFarm(look.info)) {
        if (leftOut)
          *leftOut << FillPlaceholders(Text(kTextFileOfAnotherUserLeftOutOfTheBackup),
                                       {file.shown, UserAccountName(look.info.st_uid),
                                        WhoMayRemoveEntry(look.info, file.folder)});
        continue;
      }
    }
    const PlainFile readable = PlainFile::OpenAt(file.folder, file.name);
    if (!readable.valid()) {
      if (error) *error = SubjectWithReason(file.shown, readable.why());
      return ArchiveResult::Failed;
    }
    taken.push_back(&file);
    if (!like || file.isLike) continue;
    guard.readers = 0;  // judged alone: the classes already withheld may not keep this one out
    if (const QString flaw = guard.Flaw(readable, file.folder); !flaw.isEmpty()) {
      if (error) *error = SubjectWithReason(file.shown, flaw);
      return ArchiveResult::Failed;
    }
    letIn &= ReadersLetIn(readable.info(), permissions::ReadAccessList(readable.fd()), like->info.st_gid);
  }
  guard.readers = letIn;
  // No more open than the farm, and no more than its most private file: a class kept out
  // of one file may neither read nor write the archive.
  struct stat archiveLike {};
  if (like) {
    archiveLike = like->info;
    if (!(letIn & S_IRGRP)) archiveLike.st_mode &= ~mode_t(S_IRWXG);
    if (!(letIn & S_IROTH)) archiveLike.st_mode &= ~mode_t(S_IRWXO);
  }
  // Written into a scratch file beside the archive, which takes the archive's name only
  // when zip_close succeeds. The target outlives the archive, which frees its source.
  ZipScratchTarget target(folder, archivePath, like ? &archiveLike : nullptr);
  // Why the first file that failed as the archive closed could not be read; the files'
  // sources name it there, and the archive frees them only as it goes.
  QString failure;
  zip_error_t openError;
  Zip().error_init_with_code(&openError, ZIP_ER_OK);
  zip_source_t* written = target.Source(&openError);
  ZipArchive archive(written ? Zip().open_from_source(written, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr);
  if (!archive) {
    if (written) Zip().source_free(written);
    if (error) *error = SubjectWithReason(archivePath, ZipErrorText(&openError));
    Zip().error_fini(&openError);
    return ArchiveResult::Failed;
  }
  Zip().error_fini(&openError);
  for (size_t i = 0; i < taken.size(); ++i) {
    const ArchiveFile& file = *taken[i];
    zip_error_t sourceError;
    Zip().error_init_with_code(&sourceError, ZIP_ER_OK);
    auto* reader = new FolderFileSource(file, like ? &guard : nullptr, &failure);
    zip_source_t* source = Zip().source_function_create(&FolderFileSource::Call, reader, &sourceError);
    if (!source) {
      delete reader;
      if (error) *error = SubjectWithReason(file.shown, ZipErrorText(&sourceError));
      Zip().error_fini(&sourceError);
      return ArchiveResult::Failed;
    }
    Zip().error_fini(&sourceError);
    // A name that is UTF-8 is marked so; another is stored as its bytes, unmarked, and so
    // is one with a control character, which the library takes for no UTF-8 name.
    const QByteArray& name = file.entryName;
    const bool control = std::any_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x20; });
    const zip_flags_t encoding = name.isValidUtf8() && !control ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
    const zip_int64_t index = Zip().file_add(archive.get(), name.constData(), source, encoding | ZIP_FL_OVERWRITE);
    if (index < 0) {
      Zip().source_free(source);
      if (error) *error = SubjectWithReason(file.shown, ZipErrorText(Zip().get_error(archive.get())));
      return ArchiveResult::Failed;
    }
    // Files already compressed are stored; the rest deflate at zip's own default level,
    // which takes a third of the time of the highest for an archive a little larger.
    if (IsCompressedFormat(file.shown)) Zip().set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    else Zip().set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    if (i == 0 && !firstComment.isEmpty()) {
      const QByteArray comment = firstComment.toUtf8();
      if (Zip().file_set_comment(archive.get(), zip_uint64_t(index), comment.constData(), zip_uint16_t(comment.size()),
                               ZIP_FL_ENC_UTF_8) != 0) {
        if (error) *error = SubjectWithReason(archivePath, ZipErrorText(Zip().get_error(archive.get())));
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
    const int code = Zip().error_code_zip(Zip().get_error(archive.get()));
    if (writeError && failure.isEmpty() && target.failure().isEmpty() &&
        (code == ZIP_ER_WRITE || code == ZIP_ER_TMPOPEN || code == ZIP_ER_RENAME))
      *writeError = target.systemError();
    if (error && !cancelled && !failure.isEmpty()) *error = failure;
    else if (error && !cancelled && !target.failure().isEmpty()) *error = target.failure();
    else if (error)
      *error = SubjectWithReason(archivePath, ZipErrorText(Zip().get_error(archive.get())));
    return cancelled ? ArchiveResult::Cancelled : ArchiveResult::Failed;
  }
  archive.release();  // closed and freed by zip_close
  return ArchiveResult::Ok;
}

bool OpenedArchive::Open(const QString& path, QString* error) {
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (!entry.valid()) {
    path_ = path;
    file_ = PlainFile();
    if (error) *error = entry.refusal.isEmpty() ? SubjectWithReason(path, SystemErrorText(entry.error)) : entry.refusal;
    return false;
  }
  return OpenAt(entry.folder.get(), entry.name, path, error);
}

bool OpenedArchive::OpenAt(int folder, const QByteArray& name, const QString& path, QString* error) {
  path_ = path;
  file_ = PlainFile::OpenAt(folder, name);
  if (!file_.valid() && error) *error = SubjectWithReason(path, file_.why());
  return file_.valid();
}

ArchiveResult ReadArchiveNames(const OpenedArchive& file, std::vector<QString>* names, QString* error,
                               quint64* unpackedBytes) {
  names->clear();
  if (unpackedBytes) *unpackedBytes = 0;
  ZipArchive archive = OpenForReading(file, error);
  if (!archive) return ArchiveResult::Failed;
  std::vector<QByteArray> raw;
  const ArchiveResult result = EntryNames(file, archive.get(), &raw, error, unpackedBytes);
  for (const QByteArray& name : raw) names->push_back(QFile::decodeName(name));
  return result;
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
                             const std::function<ExtractedEntryPlace(int index, const QByteArray& name)>& destination,
                             JobProgress& progress, QString* error) {
  QString reason;
  QString& why = error ? *error : reason;
  ZipArchive archive = OpenForReading(file, &why);
  if (!archive) return ArchiveResult::Failed;
  std::vector<QByteArray> names;
  if (EntryNames(file, archive.get(), &names, &why, nullptr) != ArchiveResult::Ok) return ArchiveResult::Failed;
  zip_uint64_t total = 0;
  std::vector<zip_uint64_t> declared(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    zip_stat_t stat;
    if (Zip().stat_index(archive.get(), i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) declared[i] = stat.size;
    total += declared[i];
  }
  zip_uint64_t done = 0;
  const auto extracted = [&](zip_uint64_t bytes) {
    done += bytes;
    if (total > 0) progress.Percent(int(done * 100 / total));
  };
  std::vector<char> block(1 << 20);
  std::vector<ExtractedEntryPlace> folders;  // one of each folder, to flush
  for (size_t i = 0; i < names.size(); ++i) {
    progress.Status(QFile::decodeName(names[i]));
    const ExtractedEntryPlace place = destination(int(i), names[i]);
    const QByteArray& target = place.path;
    const QString shownTarget = place.shown + u'/' + QFile::decodeName(target);
    const auto same = [&](const ExtractedEntryPlace& each) { return each.folder == place.folder; };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(place);
    const FolderFd holder(MakeFoldersOf(place));
    if (!holder.valid()) {
      why =
          SubjectWithReason(shownTarget, QStringLiteral("its folder cannot be made (") + SystemErrorText(errno) + u')');
      return ArchiveResult::Failed;
    }
    bool cancelled = false;
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    if (!ExtractEntry(archive.get(), i, declared[i], holder.get(), name, place, shownTarget, block, extracted,
                      progress, &cancelled, &why))
      return cancelled ? ArchiveResult::Cancelled : ArchiveResult::Failed;
  }
  // One flush of each file system for all the files, rather than one each: they are on
  // the disk before anything takes them for the farm's.
  for (const ExtractedEntryPlace& place : folders) {
    if (::syncfs(place.folder) != 0) {
      why = SubjectWithReason(place.shown, SystemErrorText(errno));
      return ArchiveResult::Failed;
    }
  }
  return ArchiveResult::Ok;
}
