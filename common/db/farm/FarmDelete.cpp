#include "db/farm/FarmDelete.h"

#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kDeleteSuffix = QStringLiteral(".deleting");

struct MarkedDelete {
  QString farm;
  // The database when the delete began (MarkedFileIdentity): a database of the name
  // that is another file is not the deleted farm's.
  QString database;
};

bool WriteDeleteMarker(const MarkedDelete& marked, QString* reason) {
  QJsonObject object;
  object[QStringLiteral("farm")] = marked.farm;
  object[QStringLiteral("database")] = marked.database;
  return WriteMarkerFile(DeleteMarkerPath(marked.farm), QJsonDocument(object).toJson(), reason);
}

// A delete marker as this user finds it: what it names and whether it holds it
// (JudgeMarker). Only one that is readable, names the farm of its name and that a program
// of its user could have written stands for a delete (`marked`).
MarkerStanding JudgeDelete(const MarkerFile& file, const FarmDatabaseFiles& farms, MarkedDelete* marked) {
  QString formatFlaw;
  if (file.readable) {
    const QJsonObject object = QJsonDocument::fromJson(file.content).object();
    marked->farm = object[QStringLiteral("farm")].toString();
    marked->database = object[QStringLiteral("database")].toString();
    if (CheckFarmName(marked->farm, false) != FarmNameCheck::Valid || marked->database.isEmpty())
      formatFlaw = QStringLiteral("not a delete this program can finish");
    else if (u'.' + marked->farm.toLower() + kDeleteSuffix != QFileInfo(file.path).fileName())
      formatFlaw = QStringLiteral("names the farm %1, which is not the farm of its name").arg(marked->farm);
  }
  // Judged against the very file the delete acts on, the farm as the marker spells it.
  const QString farm = file.readable && formatFlaw.isEmpty() ? marked->farm : MarkerFarm(file.path, kDeleteSuffix);
  return JudgeMarker(file, {farm}, formatFlaw, farms, FarmChange::RenameOrDelete);
}

// What goes once the database is gone: the engine's side files, then the media folder,
// its share deleted reported to `progress` when there is one.
void DeleteAfterDatabase(const QString& farm, JobProgress* progress = nullptr) {
  const QString database = FarmDatabasePath(farm);
  for (const char* suffix : kDatabaseSideSuffixes) QFile::remove(database + QLatin1String(suffix));
  FolderDeleteProgress report;
  if (progress) report = [progress](qint64 removed, qint64 total) { progress->Percent(int(removed * 100 / total)); };
  // Only a folder that may hold the farm's pictures, through the descriptor it was proven
  // on: a link or another user's folder put in its place keeps all it holds.
  const FarmMediaFolderAccess media = OpenFarmMediaFolder(farm, false);
  if (!media.folder.valid()) return;
  if (DeleteFolderFilesAt(media.folder.get(), QString(), report) != 0) return;
  const FolderFd mediaFolders = OpenApplicationSubFolder(QStringLiteral("Media"));
  if (mediaFolders.valid()) ::unlinkat(mediaFolders.get(), QFile::encodeName(farm).constData(), AT_REMOVEDIR);
}

}  // namespace

QString DeleteMarkerPath(const QString& farm) { return DatabasesFolder() + u'.' + farm.toLower() + kDeleteSuffix; }

int DeleteAcrefieldFiles(const QString& farm, QString* reason, JobProgress* progress) {
  QString why;
  QString& text = reason ? *reason : why;
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) return 1;
  if (const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::Delete, farm); obstacle) {
    text = obstacle.reason;
    return 0;
  }
  const QString database = FarmDatabasePath(farm);
  // A file beside the farm that the engine may not use would stay behind for the next
  // farm of the name to meet: the farm stays whole until it is removed.
  if (const QString sideFile = FarmSideFileRefusal(database); !sideFile.isEmpty()) {
    text = sideFile;
    return 0;
  }
  const QString marker = DeleteMarkerPath(farm);
  if (!WriteDeleteMarker({farm, MarkedFileIdentity(database)}, &text)) return 0;
  // The database first: a farm whose file stays (another user's in a sticky folder, a
  // folder this user may not write) stays whole, media and all.
  if (::unlink(QFile::encodeName(database).constData()) != 0 && errno != ENOENT) {
    text = SystemErrorText(errno);
    QFile::remove(marker);
    return 0;
  }
  DeleteAfterDatabase(farm, progress);
  QFile::remove(marker);
  return 1;
}

QString PendingDeleteOf(const QString& farm, const QString& databasesFolder) {
  if (databasesFolder.isEmpty() && ApplicationFolderPath().isEmpty()) return {};
  const QString folder = databasesFolder.isEmpty() ? DatabasesFolder() : databasesFolder;
  const MarkerFile file = ReadMarkerFile(folder + QFileInfo(DeleteMarkerPath(farm)).fileName());
  MarkedDelete marked;
  if (!file.there || !JudgeDelete(file, FarmDatabaseFiles(folder), &marked).flaw.isEmpty()) return {};
  return QStringLiteral("a delete of it by the user %1 is not finished (%2); the next start of the program by that "
                        "user finishes it")
      .arg(UserAccountName(file.owner), file.path);
}

QStringList FinishInterruptedDeletes() {
  QStringList left;
  if (ApplicationFolderPath().isEmpty()) return left;
  const FarmDatabaseFiles farms(DatabasesFolder());
  MarkersLeft others(DatabasesFolder(), QStringLiteral("delete"));
  const QString databases = DatabasesFolder();
  for (const QString& name : MarkerNames(kDeleteSuffix, databases)) {
    const QString marker = databases + name;
    const MarkerFile file = ReadMarkerFile(marker);
    if (!file.there) continue;
    MarkedDelete marked;
    if (!others.ToFinish(file, JudgeDelete(file, farms, &marked), farms, &left)) continue;
    int lock = -1;
    int error = 0;
    switch (TryLockFarm(DatabasesFolder(), marked.farm, &lock, &error)) {
      case FarmLockResult::Taken:
        break;
      case FarmLockResult::InUse:
        left << QStringLiteral("The delete of %1 is left for a later start: %2")
                    .arg(marked.farm, FarmInUseText(marked.farm, ReadFarmLockHolder(DatabasesFolder(), marked.farm)));
        continue;
      case FarmLockResult::Failed:
        left << QStringLiteral("The delete of %1 is left for a later start: %2")
                    .arg(marked.farm, FarmLockFailedText(marked.farm, error));
        continue;
    }
    const QString database = FarmDatabasePath(marked.farm);
    if (!EntryThere(database)) {
      DeleteAfterDatabase(marked.farm);
    } else if (IsMarkedFile(database, marked.database)) {
      left << QStringLiteral("The delete of %1 was not finished when the program ended, before anything of the farm "
                             "was deleted: the farm is kept whole. Delete it again if it is to go.")
                  .arg(marked.farm);
    } else {
      left << QStringLiteral("The delete of %1 was not finished when the program ended, and %2 is another farm's "
                             "database, made since: it and the media folder %3 are left as they are.")
                  .arg(marked.farm, database, FarmMediaFolder(marked.farm));
    }
    QFile::remove(marker);
    ReleaseFarmLock(&lock);
  }
  return left + others.Lines();
}
