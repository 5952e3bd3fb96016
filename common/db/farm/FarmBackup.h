// Backups of a farm: a zip archive "<farm>_YYYYMMDD_HHMMSS.bdb" in the backups folder
// holding a consistent snapshot of the farm's database (first, with the backup's
// description as its comment) and every file below its media folder under its path
// relative to that folder. A restore
// puts such an archive's content back as the farm's database and media folder; the
// listing reads the backups of one farm with their descriptions.
//
// The jobs run on a worker behind progress dialog 1329 (ZipJobParams), or directly.
#pragma once

#include "core/ProgressJob.h"
#include "core/dates/SystemTime.h"
#include "core/files/FolderEntries.h"
#include "db/farm/FarmArchive.h"
#include "db/farm/FarmSwap.h"

#include "TWACODBCDatabaseFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/types.h>

// One backup of the restore list.
struct BackupListRow {
  QString fileName;                // without folder
  SystemTime time{};               // from the file name; day of week and milliseconds 0
  char16_t description[256] = {};  // the database entry's comment
  uid_t owner = 0;                 // the account the archive belongs to
  QString otherOwner;              // that account's login name when it is not this user
};

// Backs up `farm` into a new archive in the backups folder (this user's own backup of
// the same second is replaced; where another user's entry holds the name, the archive
// takes that of the first later second that is free). The database is copied through
// the engine, never as a file that may be being written, and the archive appears only
// when complete, no more open than the farm's database or any picture in it, and holding
// no file of a user who may not change the farm: such a file is left out, and `leftOut`
// (optional) gets a line naming it (WriteArchive). Every picture is read
// through the farm's media folder as proven (FarmMediaFolder.h), and only as a plain
// file: an entry there that is no picture to read (CollectMediaFiles) fails the backup,
// named, rather than being left out of it. `archivePath` (optional) receives the
// archive's path. The database is read only from the file `databaseFile` when given
// (the file the farm's open proved), else from the plain file found at its name as the
// backup begins: never through a link, nor from another file put in its place meanwhile.
ArchiveResult BackupFarm(const QString& farm, const QString& description, JobProgress& progress,
                         QString* archivePath, QString* error, const DbFileIdentity* databaseFile = nullptr,
                         QStringList* leftOut = nullptr);

// The media files of a farm's media folder, open as `fd` and named `shown`, in walk
// order (files of a folder by name, then its sub-folders by name), without files named
// "thumbs.db" in any case: each as the entry of its folder, opened (`folders`), and its
// path below the media folder, as the bytes the system names them by. An entry that is
// neither a plain file nor a folder (a link, a pipe), or a folder that cannot be opened,
// is no picture to read: it is named in `refused`, with whose it is.
struct MediaFiles {
  struct File {
    size_t folder = 0;  // in `folders`
    QByteArray name;
    QByteArray path;
  };
  std::vector<FolderFd> folders;
  std::vector<File> files;
  QStringList refused;
};
MediaFiles CollectMediaFiles(int fd, const QString& shown);

// Restores `farm` from the archive, holding the farm's lock throughout (InUse, with
// nothing touched, while another program holds it). The entries are extracted into a
// scratch folder, once their declared sizes are known to fit on the disk, and the
// database is checked (it opens, passes the engine's integrity check, holds a format
// this program can open and, at the current format, every table) before the farm's
// database and media folder are replaced by them (see FarmSwap.h). The farm keeps the
// spelling of an existing farm of that name. Anything that fails or is cancelled before
// the replacement leaves the farm's files exactly as they were. `atStep` is called at
// each step of the replacement. The archive is read through one descriptor, never
// through a symbolic link, and must belong to `archiveOwner` (by default this user), the
// owner it had when it was chosen: whoever may write the backups folder could put
// another archive under its name, whose records would become the farm's.
ArchiveResult RestoreFarm(const QString& farm, const QString& archivePath, JobProgress& progress, QString* error,
                          const RestoreStepHook& atStep = {}, std::optional<uid_t> archiveOwner = std::nullopt);

// A backup the listing could not read, and why.
struct UnreadBackup {
  QString fileName;  // without folder
  QString why;
};

// The backups of `farm` in the backups folder (file names that parse, of that farm
// without regard to case), with the comment of each archive's database entry and whose
// archive it is. The folder is listed and each archive opened through the folder as it
// was opened (below the application folder, reached without following a link). An
// archive that cannot be read (another user's this user may not read, a damaged one,
// a symbolic link, a pipe or a folder at its name, neither followed nor waited on) is
// left out of `rows` and named in `unread` (and logged); the others are listed.
// Answers Ok (also when there is no backups folder), Cancelled, or Failed with the
// reason in `error` when the folder cannot be listed: a link or another user's folder in
// its place is refused, named, and nothing in it or where it leads is listed.
ArchiveResult ListBackups(const QString& farm, std::vector<BackupListRow>* rows, std::vector<UnreadBackup>* unread,
                          JobProgress& progress, QString* error = nullptr);

// The names of the backups folder's entries that end in ".bdb" (without regard to case),
// hidden ones left out, sorted; the folder is listed as ListBackups lists it. True also
// when there is no backups folder; false with the reason in `error` when it cannot be
// listed (a link or another user's folder in its place is refused, named).
bool ListBackupFileNames(QStringList* names, QString* error);

// Removes the backup `fileName` (a name without folder) from the backups folder, reached
// as ListBackups reaches it; an entry at that name is removed as an entry, a link never
// followed. True when it is gone; false with the reason, naming it, in `error`.
bool RemoveBackup(const QString& fileName, QString* error);

// ---- The job of progress dialog 1329 ----

enum ZipJobKind : int32_t { kZipBackup = 0, kZipRestore = 1, kZipListBackups = 2 };

struct ZipJobParams {
  int32_t kind = kZipBackup;
  QString farmName;
  char16_t description[256] = {};  // backup: the database entry's comment
  std::optional<DbFileIdentity> farmFile;  // backup: the file the farm's database must be (BackupFarm)
  QStringList leftOut;  // backup: the files it was made without, a line each (BackupFarm)
  QString archivePath;  // restore: the archive to restore from
  std::optional<uid_t> archiveOwner;  // restore: whose the archive was when it was chosen (none: this user's)
  std::vector<BackupListRow> rows;  // listing: the rows found, put into the list by its dialog
  std::vector<UnreadBackup> unreadBackups;  // listing: the backups that could not be read
  void (*worker)(ZipJobParams*) = nullptr;
  QObject* progressWindow = nullptr;  // set by the dialog when it opens
  QString errorText;  // the failure's text and below it the file and the system's reason
  int32_t replaced = 0;  // restore: the farm's files were replaced (a late Cancel cannot undo it)
};

// The workers: each does its job, writes the error text on failure (10839 "Backup
// Failed", 10838 "Backup Aborted", 10841 "Restore Failed", 10840 "Restore Aborted"; a
// failure with the file and the system's reason below its text) and
// ends by posting kMsgZipProgress with kJobSucceeded or kJobZipFailed.
void BackupThread(ZipJobParams* job);
void RestoreThread(ZipJobParams* job);
void ListBackupsThread(ZipJobParams* job);
