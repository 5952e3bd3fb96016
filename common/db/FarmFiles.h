// The files of a farm: its database "Databases/<farm>.db", its media folder
// "Media/<farm>" and its backups "<farm>_YYYYMMDD_HHMMSS.bdb" in the backups folder, all
// below the application folder. Also the rules a farm name follows, whether typed by the
// user or read from a file name, so that a name can never reach outside these folders.
//
// Farm names are compared without regard to case: "hill" and "Hill" are one farm.
#pragma once

#include <QDateTime>
#include <QString>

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
// 35 characters, none of kFarmNameForbidden nor a control character. With
// `checkExisting` a farm database of that name (without regard to case) counts as taken.
// `badCharacter` receives the first refused character.
FarmNameCheck CheckFarmName(const QString& name, bool checkExisting, QChar* badCharacter = nullptr);

// The name of the farm database that matches `name` without regard to case, spelled as
// its file is; empty when there is none. Hidden files do not count.
QString ExistingFarmName(const QString& name);

// "<application folder>Databases/<farm>.db"
QString FarmDatabasePath(const QString& farm);
// "<application folder>Media/<farm>" (no trailing '/')
QString FarmMediaFolder(const QString& farm);

// The backups folder: the `Backups` setting under Options\Locations when it is not
// empty, else the application folder's "Backups" (no trailing separator in that case).
void GetBackupsFolder(char16_t* path, int capacity);
// GetBackupsFolder ending in '/'.
QString BackupsFolder();

// "<farm>_YYYYMMDD_HHMMSS.bdb" of a local date and time.
QString BackupFileName(const QString& farm, const QDateTime& when);

// Reads a backup file name "<farm>_YYYYMMDD_HHMMSS.bdb" (no folder): the farm name into
// `name` (when given, bounded by `capacity`) and the date and time into the numbers
// that are given (each may be null). The outputs are cleared first. 1 when the name is
// longer than the suffix, the date and time are digits and the farm name passes the
// farm-name rules; else 0.
int ParseBackupFileName(const char16_t* fileName, char16_t* name, int capacity, int* year, int* month, int* day,
                        int* hour, int* minute, int* second);
