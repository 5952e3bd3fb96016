#include "db/farm/FarmPending.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A media folder of `farm`'s name that a farm made under that name would take for its own
// and sweep: one holding files, or one this user cannot list (it may hold another user's
// pictures just the same).
FarmObstacle MediaFolderInUse(const QString& farm) {
  const QString media = FarmMediaFolder(farm);
  const QFileInfo folder(media);
  if (!folder.exists() && !folder.isSymLink()) return {};
  if (folder.isDir() && !folder.isSymLink() && folder.isReadable() && IsFolderEmpty(media)) return {};
  return {FarmObstacle::MediaInUse,
          QStringLiteral("its media folder %1 is there and not empty, perhaps holding the pictures of a farm that had "
                         "this name")
              .arg(media)};
}

// A farm database this user may not read and write: in a shared folder, another user's
// private farm, which only its owner may rename or delete.
FarmObstacle NotTheUsersFarm(const QString& farm) {
  const QString database = FarmDatabasePath(farm);
  const QByteArray path = QFile::encodeName(database);
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0 || ::access(path.constData(), R_OK | W_OK) == 0) return {};
  return {FarmObstacle::NotOwner,
          QStringLiteral("the farm belongs to the user %1, and this user may not open and change %2; only that user "
                         "may rename or delete it")
              .arg(UserAccountName(info.st_uid), database)};
}

}  // namespace

FarmObstacle PendingFarmWork(const QString& databasesFolder, const QString& farm) {
  if (QString restore = UnfinishedRestoreOf(databasesFolder, farm); !restore.isEmpty())
    return {FarmObstacle::PendingRestore, std::move(restore)};
  if (QString remove = PendingDeleteOf(farm, databasesFolder); !remove.isEmpty())
    return {FarmObstacle::PendingDelete, std::move(remove)};
  if (QString rename = PendingRenameOf(farm, databasesFolder); !rename.isEmpty())
    return {FarmObstacle::PendingRename, std::move(rename)};
  return {};
}

FarmObstacle FarmCommandObstacle(FarmCommand command, const QString& farm, const QString& newName) {
  if (ApplicationFolderPath().isEmpty()) return {};
  const bool settles = command != FarmCommand::New;
  if (settles) {
    QString reason;
    if (!SettlePendingRenames(farm, &reason)) return {FarmObstacle::PendingRename, reason};
  }
  QStringList names{farm};
  if (command == FarmCommand::Rename && !newName.isEmpty() && !SameFarmName(newName, farm)) names << newName;
  for (const QString& name : names)
    if (FarmObstacle pending = PendingFarmWork(DatabasesFolder(), name); pending) return pending;
  if (command == FarmCommand::Rename || command == FarmCommand::Delete)
    if (FarmObstacle owner = NotTheUsersFarm(farm); owner) return owner;
  const bool makesFarm = command == FarmCommand::New ||
                         (command == FarmCommand::Restore && ExistingFarmName(farm).isEmpty());
  if (makesFarm)
    if (FarmObstacle media = MediaFolderInUse(farm); media) return media;
  return {};
}

QStringList FinishInterruptedFarmWork() {
  const QStringList left = FinishInterruptedRenames() + FinishInterruptedDeletes() + FinishInterruptedRestores();
  RemoveAbandonedScratch();
  return left;
}
