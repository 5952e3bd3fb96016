#include "db/farm/ZipScratchTarget.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/PlainFile.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "core/texts/Texts.h"
#include "db/farm/ZipLibrary.h"


#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

QString TakenArchiveNameText(const QString& path, const struct stat& entry) {
  const QString owner = UserAccountName(entry.st_uid);
  return FillNumbered(
      QStringLiteral("%1 is %2 of the user %3, which the backup does not replace; only %3 or an administrator "
                     "may remove it"),
      {path, EntryKindText(entry), owner});
}

bool IsOwnReplaceableEntry(const struct stat& entry) { return entry.st_uid == ::geteuid() && !S_ISDIR(entry.st_mode); }

ZipScratchTarget::~ZipScratchTarget() { RemoveScratch(); }

zip_source_t* ZipScratchTarget::Source(zip_error_t* error) {
  const ZipLibrary* zip = LoadZipLibrary(nullptr);
  return zip ? zip->source_function_create(&ZipScratchTarget::Call, this, error) : nullptr;
}

void ZipScratchTarget::RemoveScratch() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!scratch_.isEmpty()) ::unlinkat(folder_, NameInFolder(scratch_).constData(), 0);
  scratch_.clear();
}

bool ZipScratchTarget::CreateScratch() {
  const mode_t mode = hasLike_ ? (like_.st_mode & 0666) : 0666;
  fd_ = CreateScratchFileAt(folder_, archive_.left(archive_.lastIndexOf(u'/')), mode, &scratch_);
  if (fd_ >= 0 && ::fstat(fd_, &made_) != 0) {
    const int error = errno;
    RemoveScratch();
    errno = error;
    return false;
  }
  if (fd_ < 0 || !hasLike_ || !(mode & 0060)) return fd_ >= 0;
  // The folder may give new files a group of its own: the group the file's bits let in
  // must be the farm's, or none.
  if (made_.st_gid == like_.st_gid) return true;
  if (::fchown(fd_, uid_t(-1), like_.st_gid) == 0) return true;
  // A file system that keeps no modes shows every file as open as the farm's.
  if (::fchmod(fd_, made_.st_mode & 0606) == 0 || IsModeChangeRefused(errno)) return true;
  const int error = errno;
  RemoveScratch();
  errno = error;
  return false;
}

zip_int64_t ZipScratchTarget::Fail(int zipError, int systemError) {
  zipError_ = zipError;
  systemError_ = systemError;
  return -1;
}

zip_int64_t ZipScratchTarget::Commit() {
  if (::fsync(fd_) != 0) return Fail(ZIP_ER_WRITE, errno);
  ReachScratchStep(scratch_);
  // Whoever may write the folder may have put an entry of its own under the scratch
  // name (a link to a file of this user's): only the file written becomes the archive.
  // It is still open, so no new entry can have been given its inode number.
  const QByteArray scratch = NameInFolder(scratch_);
  const EntryLook look = LookAt(folder_, scratch);
  const bool same = look.there && SameFile(look.info, made_);
  int error = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (!same) {
    failure_ = SubjectWithReason(scratch_, QStringLiteral("another entry has taken the place of the archive being "
                                                          "written; it is left as it is"));
    scratch_.clear();  // what is there now is none of this target's to remove
    return Fail(ZIP_ER_RENAME, look.error ? look.error : EEXIST);
  }
  if (error != 0) return Fail(ZIP_ER_WRITE, error);
  // The archive takes its name only where nothing is, or where an entry of this user's
  // is (its archive of that name, a backup of the same second), which it replaces as an
  // entry, a link never followed. Whoever may write the folder may have put an entry of
  // its own there (a file, a pipe, a link): it is left as it is and named with its owner.
  const QByteArray archive = NameInFolder(archive_);
  error = RenameNoReplaceAt(folder_, scratch, folder_, archive);
  if (error == EEXIST) {
    const EntryLook there = LookAt(folder_, archive);
    if (there.there && IsOwnReplaceableEntry(there.info))
      error = ::renameat(folder_, scratch.constData(), folder_, archive.constData()) == 0 ? 0 : errno;
    else if (there.there)
      failure_ = TakenArchiveNameText(archive_, there.info);
  }
  if (error != 0 && failure_.isEmpty())
    failure_ = FillPlaceholders(Text(kTextArchiveNotNamed), {archive_, SystemErrorText(error)});
  if (error != 0) return Fail(ZIP_ER_RENAME, error);
  scratch_.clear();
  return 0;
}

zip_int64_t ZipScratchTarget::Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& target = *static_cast<ZipScratchTarget*>(state);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
      // Always a new archive: the library takes a read that finds no file for one.
      return target.Fail(ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR: {
      if (length < 2 * sizeof(int)) return -1;
      auto* codes = static_cast<int*>(data);
      codes[0] = target.zipError_;
      codes[1] = target.systemError_;
      return 2 * sizeof(int);
    }
    // Nothing to read; the target outlives the source, so freeing it leaves nothing to do.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE: {
      target.RemoveScratch();
      return target.CreateScratch() ? 0 : target.Fail(ZIP_ER_TMPOPEN, errno);
    }
    case ZIP_SOURCE_WRITE: {
      const int error = WriteAllBytes(target.fd_, static_cast<const char*>(data), size_t(length));
      return error == 0 ? zip_int64_t(length) : target.Fail(ZIP_ER_WRITE, error);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
      if (length < sizeof(zip_source_args_seek_t)) return target.Fail(ZIP_ER_INVAL, 0);
      const auto* seek = static_cast<const zip_source_args_seek_t*>(data);
      return ::lseek(target.fd_, off_t(seek->offset), seek->whence) >= 0 ? 0 : target.Fail(ZIP_ER_SEEK, errno);
    }
    case ZIP_SOURCE_TELL_WRITE: {
      const off_t at = ::lseek(target.fd_, 0, SEEK_CUR);
      return at >= 0 ? zip_int64_t(at) : target.Fail(ZIP_ER_TELL, errno);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
      return target.Commit();
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      target.RemoveScratch();
      return 0;
    default:
      return target.Fail(ZIP_ER_OPNOTSUPP, 0);
  }
}
