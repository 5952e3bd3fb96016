// Zip archives of farm backups: entries named by their path relative to the folder they
// came from ('/' between folders; older archives hold plain file names), the first
// entry carrying a comment. Writing is all or nothing: the archive appears under its
// name only when it was written whole. Writing and reading follow one rule of names
// (EntryPathFlaw): what is written can be read back to the same name, and no entry read
// can land outside the folder it is extracted into.
#pragma once

#include "core/ProgressJob.h"
#include "core/files/PlainFile.h"
#include "db/farm/FarmMediaFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <vector>

// InUse: the farm is held by another program (only the jobs that need its lock answer it).
enum class ArchiveResult { Ok, Failed, Cancelled, InUse };

// A file to put into an archive: the entry `name` of the open folder `folder`, read only
// when it opens without following a link or waiting as a plain file; `shown` names it in
// messages. The entry's name is as the system spells it: a name that is not UTF-8 is
// stored as its bytes, unmarked, as archives made on this kind of system store names;
// reading gives the same bytes back.
struct ArchiveFile {
  int folder = -1;
  QByteArray name;
  QString shown;
  QByteArray entryName;
  // A copy of the file the archive is made like (WriteArchive's `like`), whose own owner
  // and mode do not count.
  bool isLike = false;
};

// Writes the archive `archivePath` from `files` in order, each under its entry name, as
// the entry of its name in the open folder `folder` (one the caller proved: the archive
// is made, committed and removed there, never through a link, the path used in messages
// only); the first entry gets `firstComment`. A file that is no plain file when it is read, or
// that this user may not read, fails the write, named, and so does an entry name the
// restore could not take back (EntryPathFlaw). Files in already-compressed
// formats are stored, the rest deflated. The bar follows the bytes written; Cancel stops the write.
// An existing entry of that path is replaced only when it is this user's (its archive of
// that name, a backup of the same second); another user's entry there is left as it is
// and named. On failure `error` gets the reason.
//
// With `like` (a farm's database), no user may read the archive who could not read
// every file in it: the archive is no more open than the file it describes
// (ZipScratchTarget), and its group or the others are let in only where every file lets
// them read it (ReadersLetIn). A plain file that belongs to a user who may not change the
// farm (a former member of its group) is no file of the farm's: whoever that user is may
// have written it. It is left out, and `leftOut` (optional) gets a line naming it, its
// owner and who may remove it; the rest is written. One that becomes such a file while
// the archive reads it fails the write, named. `writeError` (optional) receives the
// system's reason where writing the archive into its folder failed (ENOSPC ...), else 0.
ArchiveResult WriteArchive(int folder, const QString& archivePath, const std::vector<ArchiveFile>& files,
                           const QString& firstComment,
                           JobProgress& progress, QString* error, const FarmDatabaseLook* like = nullptr,
                           QStringList* leftOut = nullptr,
                           int* writeError = nullptr);

// Which of the classes S_IRGRP (the members of the group `group`) and S_IROTH (every
// other user) the file `info` with the access list `list` lets read it, each user of
// the class judged as the system would judge its open of the file. A class is counted
// only where every user it holds may read it: a class some of whose users the file's
// owner bits, its group or an entry of its access list keep out is not.
mode_t ReadersLetIn(const struct stat& info, const permissions::AccessList& list, gid_t group);

// Extensions (without the dot) of files that deflate cannot make smaller: an archive
// stores them as they are, which keeps a backup of pictures and videos about as fast as
// copying them.
const QStringList& StoredArchiveSuffixes();

// Why the archive entry name `path` is none the restore takes back, empty when it is:
// the one rule of names by which backups are written and restored. A name is a path
// below the folder it is extracted into: steps joined by '/', each any bytes a file name
// of this system may hold (a backslash, a tab, a line break or another control
// character, bytes that are not UTF-8), but none empty, "." or "..".
QString EntryPathFlaw(const QByteArray& path);

// An archive opened for reading as a plain file only (PlainFile): never through a link in
// its place, never waiting on a pipe. Every read of it goes through this one descriptor,
// so what is read is the file whose owner was looked at, whatever is put under its name
// meanwhile.
class OpenedArchive {
 public:
  // Opens `path`: below the application folder every folder on its way is reached
  // without following a link, and a sub-folder another user may have taken over is
  // refused (ReachEntryAnywhere). False, with the path and why, for a refused folder, a
  // symbolic link, anything but a plain file, or a file this user may not read.
  bool Open(const QString& path, QString* error);
  // The same for the entry `name` of the open folder `folder`, `path` naming it.
  bool OpenAt(int folder, const QByteArray& name, const QString& path, QString* error);
  const QString& path() const { return path_; }
  int fd() const { return file_.fd(); }
  // The account the file belongs to.
  uid_t owner() const { return file_.info().st_uid; }

 private:
  QString path_;
  PlainFile file_;
};

// The names of the archive's entries in order, as a message shows them; Failed for an
// archive that cannot be read whole or holds a name EntryPathFlaw refuses.
// `unpackedBytes` (optional) receives the sum of the sizes the entries declare. A name
// marked as UTF-8, or written on a system like this one, is the bytes the archive
// holds; an unmarked name from another system is read in that system's old code page
// where it is not UTF-8.
ArchiveResult ReadArchiveNames(const OpenedArchive& archive, std::vector<QString>* names, QString* error,
                               quint64* unpackedBytes = nullptr);

// The comment of the first entry whose name ends in ".db" (without regard to case),
// empty when there is none. Failed when the archive cannot be read.
ArchiveResult ReadDatabaseEntryComment(const OpenedArchive& archive, QString* comment, QString* error);

// Where an entry is extracted to: the relative path `path` below the open folder
// `folder` (one only this user can change, `shown` naming it in messages). With `farm`,
// the file and the folders made for it are no more open than that farm (FarmFileMode,
// FarmFolderMode, KeepToFarmGroup), and this user may still write them; without, they
// are made 0666 and 0777 less the umask.
struct ExtractedEntryPlace {
  int folder = -1;
  QString shown;
  QByteArray path;
  const FarmDatabaseLook* farm = nullptr;
};

// Extracts every entry where `destination` places it for (entry index, entry name as its
// bytes), after checking every name; missing folders of a destination are made, never
// through a link. An entry that cannot be read whole, or holds more than it declared,
// fails the call, and what was extracted is left to the folders' owner to remove. The
// files are flushed to the disk once per file system, together, before the call
// succeeds. The bar follows the bytes extracted; Cancel stops between blocks.
ArchiveResult ExtractArchive(const OpenedArchive& archive,
                             const std::function<ExtractedEntryPlace(int index, const QByteArray& name)>& destination,
                             JobProgress& progress, QString* error);
