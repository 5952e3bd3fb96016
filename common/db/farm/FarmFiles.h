// The files of a farm: its database "Databases/<farm>.db", its media folder
// "Media/<farm>" and its backups "<farm>_YYYYMMDD_HHMMSS.bdb" in the backups folder, all
// below the application folder. Also the rules a farm name follows, whether typed by the
// user or read from a file name, so that a name can never reach outside these folders.
//
// Farm names are compared without regard to case: "hill" and "Hill" are one farm.
#pragma once

#include "core/ProgressJob.h"
#include "core/files/FolderEntries.h"
#include "core/files/HeldFile.h"
#include "db/DbError.h"
#include "db/farm/FarmLock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>


constexpr int kFarmNameMaxLength = 35;
// "_YYYYMMDD_HHMMSS.bdb"
constexpr int kBackupSuffixLength = 20;

enum class FarmNameCheck {
  Valid,
  Empty,          // text 10594
  TooLong,        // more than 35 characters
  BadCharacter,   // text 10597 with the character
  Taken,          // text 10511
};
// Characters a farm name never holds.
inline constexpr char16_t kFarmNameForbidden[] = u"\\/:*?\"<>|.~{},";

// Checks a name that the caller has trimmed of blanks at both ends: not empty, at most
// 35 characters, none of kFarmNameForbidden, a control character nor half of a surrogate
// pair without the other, and not beginning with U+FEFF or U+FFFE. With
// `checkExisting` a farm database of that name (without regard to case) counts as taken.
// `badCharacter` receives the first refused character.
FarmNameCheck CheckFarmName(const QString& name, bool checkExisting, QChar* badCharacter = nullptr);

// Whether two farm names name one farm: equal without regard to case.
bool SameFarmName(const QString& a, const QString& b);

// The name of the farm database that matches `name` without regard to case, spelled as
// its file is; empty when there is none. Hidden files do not count.
QString ExistingFarmName(const QString& name);

// The side files the engine keeps beside a farm's database ("<farm>.db-journal" ...):
// they belong to the database, and a leftover one would be taken for part of another
// database of the same name.
inline constexpr const char* kDatabaseSideSuffixes[] = {"-journal", "-wal", "-shm"};

// "<application folder>Databases/": the farm databases and their locks.
QString DatabasesFolder();
// "<application folder>Databases/<farm>.db"
QString FarmDatabasePath(const QString& farm);
// "<application folder>Media/<farm>" (no trailing '/')
QString FarmMediaFolder(const QString& farm);

// The backups folder, ending in '/': the `Backups` setting under Options\Locations when
// it is not empty, else the application folder's "Backups"; empty when neither is set.
QString BackupsFolder();

// Opens the folder `folder` that farm files are kept in (the backups folder, Databases,
// Media), made when `create` and missing. Below the application folder it is reached
// without following a link and taken only as a folder the farms' files may be kept in:
// a link or another user's folder there is refused, named in `why` (the refusal
// OpenApplicationSubFolder gives), and nothing is made through it. A backups folder the
// user chose elsewhere is made and opened as its path leads. Invalid, with `why` and
// errno set, on failure.
FolderFd OpenFarmFilesFolder(const QString& folder, bool create, QString* why);

// "<farm>_YYYYMMDD_HHMMSS.bdb" of a local date and time.
QString BackupFileName(const QString& farm, const QDateTime& when);

// Reads a backup file name "<farm>_YYYYMMDD_HHMMSS.bdb" (no folder): the farm name into
// `name` (when given, bounded by `capacity`) and the date and time into the numbers
// that are given (each may be null). The outputs are cleared first. 1 when the name is
// longer than the suffix, the date and time are digits and the farm name passes the
// farm-name rules; else 0.
int ParseBackupFileName(const char16_t* fileName, char16_t* name, int capacity, int* year, int* month, int* day,
                        int* hour, int* minute, int* second);

// ---- The farms of the Databases folder ----

// The farms whose databases "<farm>.db" the Databases folder holds, in listing order;
// hidden files (lock and scratch files) are not farms, and neither are files whose
// names break the farm-name rules (too long, or with a forbidden character): no farm
// command could name them.
QStringList ListFarmNames();

// ---- New, rename and delete ----

enum class FarmCreateResult {
  Created,
  Failed,  // the name was refused, the database layer failed (then `failure` says how), or
           // the file could not be made or named (then `refusal` says why and what to do)
  Exists,  // a farm of that name appeared meanwhile; nothing was touched
  Refused,  // the name would take another farm's files (NewFarmObstacle); nothing was touched
};

struct [[nodiscard]] FarmCreation {
  FarmCreateResult result = FarmCreateResult::Failed;
  DbResult failure;  // the database failure, logged, for the caller to show
  QString refusal;   // with Refused, or Failed of the file: what went wrong and what to do, for the caller to show
  // With Created: the file made, held, for its first open to open that file and no other.
  HeldFile made;
  // With Created: the farm's lock, taken on the file before it took the farm's name, so
  // that no other program could open the farm before its first open; not held where it
  // could not be had (the first open then takes it).
  FarmLock lock;
};

// What stands in the way of a new farm `farm` besides a farm of that name, and what to do:
// work pending on the name (FarmPending.h: a rename that names it would give the new
// farm the files that rename is to move or has moved), or a media folder of that name
// holding files (the new farm's first open would delete every one that none of its rows
// names). Empty when nothing does.
QString NewFarmObstacle(const QString& farm);

// Creates the database of a new farm from the schema and writes its format version.
// Refused while NewFarmObstacle names something.
// The file is made under a hidden scratch name and takes the farm's name only when
// whole, and never over an existing farm: a failure deletes nothing but the scratch
// file. Logs 10510 "Creating Acrefield Manager database...".
FarmCreation CreateFarmDatabase(const QString& farm);

// What the rename dialog hands to the command and to the worker of its backups.
struct RenameAcrefieldParams {
  char16_t currentName[kFarmNameMaxLength + 1] = {};
  char16_t newName[kFarmNameMaxLength + 1] = {};
  int32_t renameBackups = 0;          // 1: also rename the backups
  QObject* progressWindow = nullptr;  // set by the progress dialog
  QString errorText;                  // written by the worker
};

// Renames the backups of `from` (the files "<from>_*.bdb" of the backups folder whose
// farm name is `from` without regard to case) to `to`, each keeping its date and time,
// never over an existing file. One already named exactly `to` is done (a change of case
// killed part way). A name that does not parse is skipped with the error
// text 10683 kept; a failed rename ends the work with it. Answers kJobSucceeded or
// kJobFailed.
int RenameFarmBackups(const QString& from, const QString& to, JobProgress& progress, QString* errorText);
// The path of the first name that renaming the backups of `from` to `to` would take and
// that is already there; empty when none is.
QString TakenBackupName(const QString& from, const QString& to);
// Why the backups folder cannot be read now (refused, or the user's own link to a disk
// that is not there), naming it; empty when it can or is not made yet.
QString BackupsFolderRefusal();
// The worker of progress dialog 1329: RenameFarmBackups on the record, ending with
// kMsgWorkEnd.
void RenameBackupsThread(RenameAcrefieldParams* params);
