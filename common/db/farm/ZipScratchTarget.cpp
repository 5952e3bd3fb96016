#include "db/farm/ZipScratchTarget.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/WholeFile.h"
#include "db/farm/ZipLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

ZipScratchTarget::~ZipScratchTarget() { RemoveScratch(); }

zip_source_t* ZipScratchTarget::Source(zip_error_t* error) {
  const ZipLibrary* zip = LoadZipLibrary(nullptr);
  return zip ? zip->source_function_create(&ZipScratchTarget::Call, this, error) : nullptr;
}

void ZipScratchTarget::RemoveScratch() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!scratch_.isEmpty()) ::unlink(QFile::encodeName(scratch_).constData());
  scratch_.clear();
}

bool ZipScratchTarget::CreateScratch() {
  const mode_t mode = hasLike_ ? (like_.st_mode & 0666) : 0666;
  fd_ = CreateScratchFile(QFileInfo(archive_).absolutePath(), mode, &scratch_);
  if (fd_ < 0 || !hasLike_ || !(mode & 0060)) return fd_ >= 0;
  // The folder may give new files a group of its own: the group the file's bits let in
  // must be the farm's, or none.
  struct stat made {};
  if (::fstat(fd_, &made) == 0 && made.st_gid == like_.st_gid) return true;
  if (::fchown(fd_, uid_t(-1), like_.st_gid) == 0) return true;
  // A file system that keeps no modes shows every file as open as the farm's.
  if (::fchmod(fd_, made.st_mode & 0606) == 0 || IsModeChangeRefused(errno)) return true;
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
    case ZIP_SOURCE_COMMIT_WRITE: {
      int error = ::fsync(target.fd_) == 0 ? 0 : errno;
      if (::close(target.fd_) != 0 && error == 0) error = errno;
      target.fd_ = -1;
      if (error != 0) return target.Fail(ZIP_ER_WRITE, error);
      ReachScratchStep(target.scratch_);
      if (::rename(QFile::encodeName(target.scratch_).constData(), QFile::encodeName(target.archive_).constData()) != 0)
        return target.Fail(ZIP_ER_RENAME, errno);
      target.scratch_.clear();
      return 0;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      target.RemoveScratch();
      return 0;
    default:
      return target.Fail(ZIP_ER_OPNOTSUPP, 0);
  }
}
