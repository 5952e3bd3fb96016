#include "db/farm/FarmMediaFolder.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/EntryRemoval.h"
#include "core/files/FileNames.h"
#include "core/files/OtherWriters.h"
#include "core/files/PlainFile.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"

#include <QFile>

#include <cerrno>
#include <map>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the account `user` may change the farm whose database is `database`.
bool MayChangeFarm(uid_t user, const FarmDatabaseLook& database) {
  return permissions::MayChange(database.info, database.accessList, permissions::CredentialsOf(user));
}

bool IsDatabaseAt(const QString& path, FarmDatabaseLook* database) {
  const QByteArray name = QFile::encodeName(path);
  if (::lstat(name.constData(), &database->info) != 0 || !S_ISREG(database->info.st_mode)) return false;
  database->accessList = permissions::ReadAccessList(name.constData(), false);
  return true;
}

// The farm's database as spelled, else as the folder spells it in other letters: the
// listing only where the name does not find it.
bool DatabaseOf(const QString& farm, FarmDatabaseLook* database) {
  if (IsDatabaseAt(FarmDatabasePath(farm), database)) return true;
  const QString existing = ExistingFarmName(farm);
  return !existing.isEmpty() && existing != farm && IsDatabaseAt(FarmDatabasePath(existing), database);
}

}  // namespace

bool LookAtFarmDatabase(const QString& farm, FarmDatabaseLook* database) { return DatabaseOf(farm, database); }

mode_t FarmFileMode(const FarmDatabaseLook& database) {
  const mode_t group = permissions::OwningGroupRights(database.info, database.accessList);
  return (database.info.st_mode & 0606) | ((group & 06) << 3);
}

mode_t FarmFolderMode(const FarmDatabaseLook& database) {
  const mode_t bits = FarmFileMode(database);
  // Read lets a folder be listed; search comes with it.
  return bits | ((bits & 0444) >> 2);
}

bool KeepToFarmGroup(int fd, const FarmDatabaseLook& database) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if (!(made.st_mode & S_IRWXG) || made.st_gid == database.info.st_gid) return true;
  if (::fchown(fd, uid_t(-1), database.info.st_gid) == 0) return true;
  // A file system that keeps no modes shows every file as open as the farm's.
  return ::fchmod(fd, made.st_mode & 07707) == 0 || IsModeChangeRefused(errno);
}

QString MediaFolderFlaw(const struct stat& folder, const FarmDatabaseLook* database, const QString& path, int fd) {
  if (S_ISLNK(folder.st_mode)) return FillNumbered(QStringLiteral("%1 is a symbolic link, not a folder"), {path});
  if (!S_ISDIR(folder.st_mode)) return FillNumbered(QStringLiteral("%1 is not a folder"), {path});
  const uid_t owner = folder.st_uid;
  if (database ? !MayChangeFarm(owner, *database) : owner != ::geteuid() && owner != 0)
    return FillNumbered(QStringLiteral("%1 was made by the user %2, who may not change the farm; only that user or an "
                                       "administrator may remove it"),
                        {path, UserAccountName(owner)});
  if (!(folder.st_mode & (S_IWGRP | S_IWOTH))) return {};
  // Bits that let others write it matter where another user could (OtherWriters.h): a
  // file system that shows every folder as writable by all may be this user's alone.
  const OtherAccounts writers = OtherWriters().Of(path, folder, fd);
  if (writers.every && !(database && permissions::EveryAccountMayChange(database->info, database->accessList)))
    return FillNumbered(QStringLiteral("%1 may be written by every user, also those who may not change the farm"),
                        {path});
  const permissions::AccessList list = AccessListOf(path, fd);
  for (const uid_t user : writers.some) {
    if (database && MayChangeFarm(user, *database)) continue;
    // Named by the entry that lets the user write the folder.
    const permissions::Decision by =
        permissions::Decide(folder, list, permissions::AccountCredentials(user), permissions::kWrite);
    if (by.by == permissions::DecidedBy::Group)
      return FillNumbered(
          QStringLiteral("%1 may be written by the members of the group %2, also those who may not change the farm"),
          {path, GroupAccountName(gid_t(by.id))});
    return FillNumbered(QStringLiteral("%1 may be written by the user %2, who may not change the farm"),
                        {path, UserAccountName(user)});
  }
  // A group's program may be any user's, the account files listing it or not.
  for (const gid_t group : writers.groups) {
    if (database && permissions::EveryHolderMayChange(database->info, database->accessList, group)) continue;
    return QStringLiteral("%1 may be written by every user whose program holds the group %2, also those who may not "
                          "change the farm")
        .arg(path, GroupAccountName(group));
  }
  return {};
}

FarmMediaFolderAccess OpenFarmMediaFolder(const QString& farm, bool create, bool judgeRemoval) {
  FarmMediaFolderAccess access;
  const QString path = FarmMediaFolder(farm);
  QString mediaPath;
  QString refused;
  const FolderFd media = OpenApplicationSubFolder(QStringLiteral("Media"), create, &refused, &mediaPath);
  if (!media.valid()) {
    const int error = errno;
    access.unreachable = error == kOwnLinkUnreachable;
    access.notFollowed = error == ELOOP && !refused.isEmpty();
    if (!refused.isEmpty())
      access.refusal = refused;
    else if (error != ENOENT || create)
      access.refusal = ApplicationFolderPath() + QStringLiteral("Media: ") + SystemErrorText(error);
    return access;
  }
  FarmDatabaseLook database;
  const bool hasDatabase = DatabaseOf(farm, &database);
  if (hasDatabase) access.fileMode = FarmFileMode(database);
  const QByteArray name = QFile::encodeName(farm);
  if (create) {
    const mode_t mode = hasDatabase ? FarmFolderMode(database) : mode_t(0777);
    if (::mkdirat(media.get(), name.constData(), mode) != 0 && errno != EEXIST) {
      access.refusal = SubjectWithReason(path, SystemErrorText(errno));
      return access;
    }
  }
  FolderFd folder(OpenSubFolderAt(media.get(), name));
  // Where the folder is, for who may reach it, and how the user is told of it.
  QString where = mediaPath + u'/' + farm;
  bool linked = false;
  struct stat info {};
  if (!folder.valid()) {
    const int error = errno;
    const EntryLook look = LookAt(media.get(), name);
    if (!look.there && !look.error) return access;
    access.there = true;
    if (look.there && S_ISLNK(look.info.st_mode)) {
      // The user's own link, as the folders below the application folder follow it.
      LinkedFolder followed = FollowOwnLink(media.get(), mediaPath, name, path);
      if (!followed.folder.valid()) {
        access.refusal = followed.refusal;
        access.unreachable = followed.unreachable;
        access.notFollowed = !followed.unreachable;
        return access;
      }
      folder = std::move(followed.folder);
      where = followed.path;
      linked = true;
    } else if (look.there && !S_ISDIR(look.info.st_mode)) {
      // In a sticky folder of the pictures only a few may take it away: they are named.
      access.refusal = FillPlaceholders(Text(kTextEntryOfAUserIsNotAFolder),
                                        {path, EntryKindText(look.info), UserAccountName(look.info.st_uid),
                                         WhoMayRemoveEntry(look.info, media.get())});
      return access;
    } else {
      access.refusal = look.there ? MediaFolderFlaw(look.info, hasDatabase ? &database : nullptr, path) : QString();
      if (access.refusal.isEmpty()) {
        access.refusal =
            look.there && look.info.st_uid != ::geteuid()
                ? SubjectWithReason(path, FillNumbered(QStringLiteral("%1 (it belongs to the user %2)"),
                                                       {SystemErrorText(error), UserAccountName(look.info.st_uid)}))
                : SubjectWithReason(path, SystemErrorText(error));
      }
      return access;
    }
  }
  access.there = true;
  if (::fstat(folder.get(), &info) != 0) {
    access.refusal = SubjectWithReason(path, SystemErrorText(errno));
    return access;
  }
  access.refusal = MediaFolderFlaw(info, hasDatabase ? &database : nullptr, linked ? where : path, folder.get());
  if (linked && !access.refusal.isEmpty()) {
    access.refusal = FillPlaceholders(Text(kTextLinkLeadsToAFolderThatMayNotHoldPictures), {path, access.refusal});
    access.notFollowed = true;
  }
  if (!access.refusal.isEmpty()) return access;
  // Judged on the folder opened, in the folder it was opened from.
  if (judgeRemoval && !linked) access.removal = RemovalFlaw(media.get(), mediaPath, folder.get(), info, {path, S_IFDIR, false, {}, true});
  access.folder = std::move(folder);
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
