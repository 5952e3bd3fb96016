#include "db/farm/FarmPending.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A media folder of `farm`'s name that a farm made under that name would take for its own
// and sweep: one holding files in it or a folder below, one this user cannot list (it may
// hold another user's pictures just the same), or a link in its place. Empty folders
// alone hold nothing to lose.
FarmObstacle MediaFolderInUse(const QString& farm) {
  const QString media = FarmMediaFolder(farm);
  if (!FolderHoldsFiles(media)) return {};
  return {
      FarmObstacle::MediaInUse,
      FillNumbered(
          QStringLiteral("its media folder %1 is there and not empty, perhaps holding the pictures of a farm that had "
                         "this name"),
          {media})};
}

// Another user's farm, which only its owner (or the administrator) may rename or delete,
// even where the folder lets every user move its files. A user's own farm is this user's
// to rename and delete whatever its mode.
FarmObstacle NotTheUsersFarm(const QString& farm) {
  const QString database = FarmDatabasePath(farm);
  struct stat info {};
  const uid_t user = ::geteuid();
  if (::lstat(QFile::encodeName(database).constData(), &info) != 0 || info.st_uid == user || user == 0) return {};
  return {FarmObstacle::NotOwner,
          FillNumbered(QStringLiteral("the farm belongs to the user %1 (%2); only that user may rename or delete it"),
                       {UserAccountName(info.st_uid), database})};
}

FarmObstacle PendingWork(MarkerScan& scan, const QString& farm) {
  if (QString restore = UnfinishedRestoreOf(scan, farm); !restore.isEmpty())
    return {FarmObstacle::PendingRestore, std::move(restore)};
  if (QString remove = PendingDeleteOf(farm, scan); !remove.isEmpty())
    return {FarmObstacle::PendingDelete, std::move(remove)};
  if (QString rename = PendingRenameOf(farm, scan); !rename.isEmpty())
    return {FarmObstacle::PendingRename, std::move(rename)};
  return {};
}

}  // namespace

FarmObstacle PendingFarmWork(const QString& databasesFolder, const QString& farm) {
  MarkerScan scan(databasesFolder);
  return PendingWork(scan, farm);
}

FarmObstacle FarmCommandObstacle(FarmCommand command, const QString& farm, const QString& newName,
                                 MarkerScan* shared) {
  if (ApplicationFolderPath().isEmpty()) return {};
  MarkerScan own;
  MarkerScan& scan = shared ? *shared : own;
  const bool settles = command != FarmCommand::New && command != FarmCommand::View;
  if (settles) {
    QString reason;
    const bool acting =
        command == FarmCommand::Rename || command == FarmCommand::Delete || command == FarmCommand::Restore;
    if (!SettlePendingRenames(farm, &reason, scan, !acting)) return {FarmObstacle::PendingRename, reason};
  }
  QStringList names{farm};
  if (command == FarmCommand::Rename && !newName.isEmpty() && !SameFarmName(newName, farm)) names << newName;
  for (const QString& name : names)
    if (FarmObstacle pending = PendingWork(scan, name); pending) return pending;
  if (command == FarmCommand::Rename || command == FarmCommand::Delete)
    if (FarmObstacle owner = NotTheUsersFarm(farm); owner) return owner;
  // What these commands move, replace or delete in the media folder must be the farm's.
  if (command != FarmCommand::Open && command != FarmCommand::View)
    for (const QString& name : names)
      if (QString refusal = FarmMediaFolderRefusal(name); !refusal.isEmpty())
        return {FarmObstacle::MediaNotFarms, std::move(refusal)};
  const bool makesFarm = command == FarmCommand::New ||
                         (command == FarmCommand::Restore && ExistingFarmName(farm).isEmpty());
  if (makesFarm)
    if (FarmObstacle media = MediaFolderInUse(farm); media) return media;
  // A rename makes the farm of its new name as New would.
  if (names.size() > 1)
    if (FarmObstacle media = MediaFolderInUse(names.back()); media) return media;
  return {};
}

QStringList FinishInterruptedFarmWork(MarkerScan* shared) {
  MarkerScan own;
  MarkerScan& scan = shared ? *shared : own;
  QStringList left = FinishInterruptedRenames(&scan);
  left += FinishInterruptedDeletes(&scan);
  left += FinishInterruptedRestores(nullptr, &scan);
  left += RemoveAbandonedScratch(&scan);
  return left;
}
