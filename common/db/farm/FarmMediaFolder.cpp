#include "db/farm/FarmMediaFolder.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/OtherWriters.h"
#include "core/files/PrivateFolder.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmFiles.h"

#include <QFile>

#include <cerrno>
#include <map>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the account `user` may change the farm whose database is `database`: its owner,
// a user its group or everyone's bits let write it, the administrator.
bool MayChangeFarm(uid_t user, const struct stat& database) {
  if (user == 0 || user == database.st_uid) return true;
  if ((database.st_mode & S_IWGRP) && UserInGroup(user, database.st_gid)) return true;
  return database.st_mode & S_IWOTH;
}

// Whether every member of the group `group` may change the farm.
bool GroupMayChangeFarm(gid_t group, uid_t folderOwner, const struct stat& database) {
  if (database.st_mode & S_IWOTH) return true;
  if ((database.st_mode & S_IWGRP) && group == database.st_gid) return true;
  // A group of the folder's owner alone (a user's private group) lets in none but it.
  return GroupIsUsersAlone(group, folderOwner) && MayChangeFarm(folderOwner, database);
}

bool IsDatabaseAt(const QString& path, struct stat* info) {
  return ::lstat(QFile::encodeName(path).constData(), info) == 0 && S_ISREG(info->st_mode);
}

// The farm's database as spelled, else as the folder spells it in other letters: the
// listing only where the name does not find it.
bool DatabaseOf(const QString& farm, struct stat* info) {
  if (IsDatabaseAt(FarmDatabasePath(farm), info)) return true;
  const QString existing = ExistingFarmName(farm);
  return !existing.isEmpty() && existing != farm && IsDatabaseAt(FarmDatabasePath(existing), info);
}

}  // namespace

mode_t FarmFolderMode(const struct stat& database) {
  const mode_t bits = database.st_mode & 0666;
  // Read lets a folder be listed; search comes with it.
  return bits | ((bits & 0444) >> 2);
}

QString MediaFolderFlaw(const struct stat& folder, const struct stat* database, const QString& path) {
  if (S_ISLNK(folder.st_mode)) return QStringLiteral("%1 is a symbolic link, not a folder").arg(path);
  if (!S_ISDIR(folder.st_mode)) return QStringLiteral("%1 is not a folder").arg(path);
  const uid_t owner = folder.st_uid;
  if (database ? !MayChangeFarm(owner, *database) : owner != ::geteuid() && owner != 0)
    return QStringLiteral("%1 was made by the user %2, who may not change the farm; only that user or an "
                          "administrator may remove it")
        .arg(path, UserAccountName(owner));
  // Bits that let others write it matter where another user could (OtherWriters.h): a
  // file system that shows every folder as writable by all may be this user's alone.
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) && OtherWriters().Of(path, folder).None()) return {};
  const bool othersWrite = folder.st_mode & S_IWOTH;
  const bool groupWrites = folder.st_mode & S_IWGRP;
  if (othersWrite && !(database && (database->st_mode & S_IWOTH)))
    return QStringLiteral("%1 may be written by every user, also those who may not change the farm").arg(path);
  if (groupWrites && !(database ? GroupMayChangeFarm(folder.st_gid, owner, *database)
                                : GroupIsUsersAlone(folder.st_gid, owner)))
    return QStringLiteral("%1 may be written by the members of the group %2, also those who may not change the farm")
        .arg(path, GroupAccountName(folder.st_gid));
  return {};
}

FarmMediaFolderAccess OpenFarmMediaFolder(const QString& farm, bool create) {
  FarmMediaFolderAccess access;
  const QString path = FarmMediaFolder(farm);
  const FolderFd media = OpenApplicationSubFolder(QStringLiteral("Media"), create);
  if (!media.valid()) {
    if (errno != ENOENT || create)
      access.refusal = ApplicationFolderPath() + QStringLiteral("Media: ") + SystemErrorText(errno);
    return access;
  }
  struct stat database {};
  const bool hasDatabase = DatabaseOf(farm, &database);
  const QByteArray name = QFile::encodeName(farm);
  if (create) {
    const mode_t mode = hasDatabase ? FarmFolderMode(database) : mode_t(0777);
    if (::mkdirat(media.get(), name.constData(), mode) != 0 && errno != EEXIST) {
      access.refusal = path + QStringLiteral(": ") + SystemErrorText(errno);
      return access;
    }
  }
  FolderFd folder(OpenSubFolderAt(media.get(), name));
  struct stat info {};
  if (!folder.valid()) {
    const int error = errno;
    const EntryLook look = LookAt(media.get(), name);
    if (!look.there && !look.error) return access;
    access.there = true;
    access.refusal = look.there ? MediaFolderFlaw(look.info, hasDatabase ? &database : nullptr, path) : QString();
    if (access.refusal.isEmpty()) {
      access.refusal = path + QStringLiteral(": ") + SystemErrorText(error);
      if (look.there && look.info.st_uid != ::geteuid())
        access.refusal += QStringLiteral(" (it belongs to the user %1)").arg(UserAccountName(look.info.st_uid));
    }
    return access;
  }
  access.there = true;
  if (::fstat(folder.get(), &info) != 0) {
    access.refusal = path + QStringLiteral(": ") + SystemErrorText(errno);
    return access;
  }
  access.refusal = MediaFolderFlaw(info, hasDatabase ? &database : nullptr, path);
  if (access.refusal.isEmpty()) access.folder = std::move(folder);
  return access;
}

QString FarmMediaFolderRefusal(const QString& farm) { return OpenFarmMediaFolder(farm, false).refusal; }

void RemoveFarmMediaFiles(const std::vector<QString>& paths) {
  std::map<QString, FolderFd> folders;  // by farm; invalid where the folder may not be used
  for (const QString& path : paths) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString farm = QStringView(path).left(slash).mid(path.lastIndexOf(u'/', slash - 1) + 1).toString();
    if (slash < 0 || farm.isEmpty() || path.left(slash) != FarmMediaFolder(farm)) continue;
    auto folder = folders.find(farm);
    if (folder == folders.end()) folder = folders.emplace(farm, OpenFarmMediaFolder(farm, false).folder).first;
    if (!folder->second.valid()) continue;
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    const EntryLook look = LookAt(folder->second.get(), name);
    if (look.there && S_ISREG(look.info.st_mode)) ::unlinkat(folder->second.get(), name.constData(), 0);
  }
}
