#include "db/farm/FarmJournal.h"

#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"

#include "Permissions.h"
#include "TWACODBCSideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The groups that may write the database at `database` and that the account files do not
// give `owner`, by name: "staff or farmers".
QString GroupsNotListed(const QString& database, uid_t owner) {
  const QByteArray name = QFile::encodeName(database);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) return {};
  QStringList names;
  for (const gid_t group : permissions::GroupsThatWouldGrant(info, permissions::ReadAccessList(name.constData(), true),
                                                             permissions::AccountCredentials(owner),
                                                             permissions::kWrite))
    names << GroupAccountName(group);
  return names.join(QStringLiteral(" or "));
}

// What to tell of the side file `refused` beside the database at `database`.
QString RefusalText(const DbRefusedFile& refused, const QString& database) {
  const QString path = QString::fromUtf16(refused.path);
  const uid_t owner = uid_t(refused.owner);
  const QString remover = WhoMayRemove(path, owner);
  if (refused.flaw == kSideFileGroupNotListed) {
    // Said only as long as it is so: the database may have changed since the look.
    if (const QString groups = GroupsNotListed(database, owner); !groups.isEmpty())
      return FillPlaceholders(Text(kTextFarmFileOfAUserNotListedInTheGroup),
                              {path, UserAccountName(owner), groups, remover});
  }
  switch (refused.flaw) {
    case kSideFileLink: return FillPlaceholders(Text(kTextFarmFileIsALink), {path, remover});
    case kSideFileNotPlain: return FillPlaceholders(Text(kTextFarmFileIsNotAPlainFile), {path, remover});
    case kSideFileMoreNames: return FillPlaceholders(Text(kTextFarmFileHasOtherNames), {path, remover});
    case kSideFileNamesSuperJournal: return FillPlaceholders(Text(kTextFarmJournalNamesAnotherFile), {path, remover});
    default:
      return FillPlaceholders(Text(kTextFarmFileOfAUserWhoMayNotChangeIt), {path, UserAccountName(owner), remover});
  }
}

// A journal left by another user's program that this user may not write.
QString JournalOnlyItsOwnerCanEnd(const QString& databasePath) {
  const QByteArray journal = QFile::encodeName(databasePath + QStringLiteral("-journal"));
  struct stat info {};
  if (::lstat(journal.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (::faccessat(AT_FDCWD, journal.constData(), W_OK, AT_EACCESS) == 0) return {};
  const QString owner = UserAccountName(info.st_uid);
  return FillPlaceholders(Text(kTextFarmJournalOnlyItsOwnerCanEnd), {owner, owner});
}

}  // namespace

QString SideFileObstacle(const QString& databasePath) {
  const QString refusal = FarmSideFileRefusal(databasePath);
  return refusal.isEmpty() ? JournalOnlyItsOwnerCanEnd(databasePath) : refusal;
}

QString FarmSideFileRefusal(const QString& databasePath, const QString& sideFilesOf) {
  const std::u16string database = databasePath.toStdU16String();
  const std::u16string sides = sideFilesOf.toStdU16String();
  DbRefusedFile refused;
  if (fnODBCFindRefusedSideFile(database.c_str(), sideFilesOf.isEmpty() ? nullptr : sides.c_str(), &refused) != 1)
    return {};
  return RefusalText(refused, databasePath);
}

QString RefusedSideFileOf(DbHandle database) {
  DbRefusedFile refused;
  if (fnODBCGetRefusedSideFile(database, &refused) != 1) return {};
  // A connection refuses the side files of its own database.
  QString path = QString::fromUtf16(refused.path);
  for (const char* suffix : kDatabaseSideSuffixes)
    if (path.endsWith(QLatin1String(suffix))) path.chop(int(std::strlen(suffix)));
  return RefusalText(refused, path);
}

QString WhoMayRemove(const QString& path, uid_t owner) {
  // Judged on the folder as it is, as every entry's remover is (WhoMayRemoveEntry).
  const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (folder < 0) return FillPlaceholders(Text(kTextOnlyUserMayRemoveIt), {UserAccountName(owner)});
  struct stat entry {};
  entry.st_uid = owner;
  const QString remover = WhoMayRemoveEntry(entry, folder);
  ::close(folder);
  return remover;
}
