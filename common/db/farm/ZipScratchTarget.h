// Where a new archive is written: the zip library writes it through this target into a
// scratch file beside the archive, which carries the mark of every scratch file the
// programs make (NewScratchFilePath), and the commit renames it onto the archive's name.
// The library's own way would leave a scratch file of a name of its own after a crash.
// The scratch file is made, renamed and removed by name in the archive's folder as it
// was opened, never through a link: the folder's path may lead elsewhere by then.
#pragma once

#include <QString>

#include <utility>

#include <zip.h>

#include <sys/stat.h>

// Whether an archive replaces the entry `entry` at its name: one of this user's that is
// no folder (its own archive of that name, a backup of the same second).
bool IsOwnReplaceableEntry(const struct stat& entry);

// Why the archive `path` cannot take its name: the entry `entry` there is not this
// user's own archive (another user's file, a pipe, a link), named with its owner.
QString TakenArchiveNameText(const QString& path, const struct stat& entry);

class ZipScratchTarget {
 public:
  // With `like`, the archive is made no more open than the file it describes (a farm's
  // database, whose records the archive holds): its permission bits, less the umask, and
  // its group where those let a group in; a group that cannot be given is let in to
  // nothing. Without, 0666 less the umask. The archive is the entry of its name in the
  // open folder `folder`, which must outlive the target; its path names it in messages.
  // The commit replaces only an entry of this user's at the archive's name
  // (IsOwnReplaceableEntry); another user's entry there fails it (failure() names the
  // entry and its owner).
  ZipScratchTarget(int folder, QString archivePath, const struct stat* like = nullptr)
      : folder_(folder), archive_(std::move(archivePath)) {
    if (like) like_ = *like;
    hasLike_ = like != nullptr;
  }
  ~ZipScratchTarget();  // removes a scratch file left uncommitted
  ZipScratchTarget(const ZipScratchTarget&) = delete;
  ZipScratchTarget& operator=(const ZipScratchTarget&) = delete;

  // A zip source for zip_open_from_source that writes the archive through this target,
  // which must outlive it; null with `error` set when the library cannot make one.
  zip_source_t* Source(zip_error_t* error);
  // Why the commit failed where the library's error would not say (empty otherwise).
  const QString& failure() const { return failure_; }
  // The system's reason of the last of its own writes that failed (making, writing,
  // syncing or naming the scratch file), 0 when none did.
  int systemError() const { return systemError_; }

 private:
  static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command);
  zip_int64_t Fail(int zipError, int systemError);
  void RemoveScratch();

  bool CreateScratch();
  zip_int64_t Commit();

  int folder_;
  QString archive_;
  struct stat like_ {};
  bool hasLike_ = false;
  QString scratch_;
  struct stat made_ {};  // the scratch file as it was made
  int fd_ = -1;
  QString failure_;
  int zipError_ = ZIP_ER_OK;
  int systemError_ = 0;
};
