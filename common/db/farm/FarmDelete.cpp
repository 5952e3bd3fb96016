#include "db/farm/FarmDelete.h"

#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kDeleteSuffix = QStringLiteral(".deleting");

struct MarkedDelete {
  QString farm;
  // The database when the delete began: its entry (MarkedFileIdentity), and in the
  // markers of the program before also what it held.
  MarkedDatabase database;
  // Whether the delete had removed the database when its marker was last written; the
  // markers of earlier programs do not say, and their database decides.
  std::optional<bool> databaseRemoved;
};

const QString kDatabaseRemovedField = QStringLiteral("databaseRemoved");

// The marker is written before the database goes, and written again, replacing it whole,
// once it is gone: nothing but the delete's own unlink lies between the two, so a
// database at the farm's name is the one the delete began with as long as the first says
// so (moved or copied with the folder perhaps, whatever its inode and times), and another
// once the second does. Neither reads the database, however large.
bool WriteDeleteMarker(const MarkedDelete& marked, QString* reason) {
  QJsonObject object;
  object[QStringLiteral("farm")] = marked.farm;
  object[QStringLiteral("database")] = marked.database.entry;
  object[kDatabaseRemovedField] = marked.databaseRemoved.value_or(false);
  return WriteMarkerFile(DeleteMarkerPath(marked.farm), QJsonDocument(object).toJson(), reason);
}

// Whether the database at `path` is the one a delete whose marker says it had not removed
// it began with: a database of the size recorded, the very entry or a copy of it (a new
// inode and new times). Another size is another database, or one changed since, even
// under the same inode number (a number freed by a removed file is given to the next).
DatabaseMatch MatchDatabaseNotYetRemoved(const QString& path, const QString& entry) {
  const QString now = MarkedFileIdentity(path);
  if (now.isEmpty()) return {};
  return {now.section(u' ', 1, 1) == entry.section(u' ', 1, 1), {}};
}

// Whether the database at `path`, the name of the farm `marked` records the delete of, is
// the one the delete began with: by where the delete stood, or for a marker of an
// earlier program, by what it recorded of the database.
DatabaseMatch MatchedDatabase(const QString& path, const MarkedDelete& marked) {
  if (!marked.databaseRemoved) return MatchMarkedDatabase(path, marked.database);
  if (*marked.databaseRemoved) return {};
  return MatchDatabaseNotYetRemoved(path, marked.database.entry);
}

// A delete marker as this user finds it: what it names and whether it holds it
// (JudgeMarker). Only one that is readable, names the farm of its name and that a program
// of its user could have written stands for a delete (`marked`).
MarkerStanding JudgeDelete(const MarkerFile& file, const FarmDatabaseFiles& farms, MarkedDelete* marked) {
  QString formatFlaw;
  if (file.readable) {
    const QJsonObject object = MarkerObjectOf(file.content);
    marked->farm = object[QStringLiteral("farm")].toString();
    marked->database = MarkedDatabase::ReadFrom(object);
    const QJsonValue removed = object[kDatabaseRemovedField];
    if (removed.isBool()) marked->databaseRemoved = removed.toBool();
    if (CheckFarmName(marked->farm, false) != FarmNameCheck::Valid || marked->database.entry.isEmpty() ||
        !(removed.isBool() || removed.isUndefined()))
      formatFlaw = QStringLiteral("not a delete this program can finish");
    else if (u'.' + marked->farm.toLower() + kDeleteSuffix != QFileInfo(file.path).fileName())
      formatFlaw = FillNumbered(QStringLiteral("names the farm %1, which is not the farm of its name"), {marked->farm});
  }
  // Judged against the very file the delete acts on, the farm as the marker spells it.
  const QString farm = file.readable && formatFlaw.isEmpty() ? marked->farm : MarkerFarm(file.path, kDeleteSuffix);
  return JudgeMarker(file, {farm}, formatFlaw, farms, FarmChange::RenameOrDelete);
}

// What goes once the database is gone: the engine's side files, then the media folder,
// its share deleted reported to `progress` when there is one.
void DeleteAfterDatabase(const QString& farm, JobProgress* progress = nullptr) {
  const QString database = FarmDatabasePath(farm);
  for (const char* suffix : kDatabaseSideSuffixes) UnlinkAtPath(database + QLatin1String(suffix));
  FolderDeleteProgress report;
  if (progress) report = [progress](qint64 removed, qint64 total) { progress->Percent(int(removed * 100 / total)); };
  // Only a folder that may hold the farm's pictures, through the descriptor it was proven
  // on: a link or another user's folder put in its place keeps all it holds. So does one
  // this program may not remove (RemovalFlaw: another user who may write Media can
  // rename there another farm's folder, whose pictures that user may not remove): it
  // stays, and the log says why.
  const FarmMediaFolderAccess media = OpenFarmMediaFolder(farm, false, true);
  if (!media.folder.valid()) return;
  if (!media.removal.isEmpty()) {
    const QString line = FillPlaceholders(Text(kTextDeletedFarmsMediaFolderLeft), {farm, media.removal});
    fnLogMsg(0, ProductKeyPath, kLogNotice, kTextDeletedFarmsMediaFolderLeft.number, u"%s", Utf16Chars(line));
    return;
  }
  if (DeleteFolderFilesAt(media.folder.get(), QString(), report) != 0) return;
  const FolderFd mediaFolders = OpenApplicationSubFolder(QStringLiteral("Media"));
  if (mediaFolders.valid()) ::unlinkat(mediaFolders.get(), QFile::encodeName(farm).constData(), AT_REMOVEDIR);
}

const QString kDeleteBusySummary =
    QStringLiteral("%1 deletes are left for a later start, as their farms are in use (%2); the program's log says by "
                   "whom.");
const QString kKeptSummary = QStringLiteral(
    "%1 deletes were not finished when the program ended, before anything of their farms was deleted: those farms are "
    "kept whole (%2). Delete them again if they are to go.");
const QString kOtherFarmSummary = QStringLiteral(
    "%1 deletes were not finished when the program ended, and the databases now under their farms' names are not, or "
    "cannot be told for, the ones the deletes began with: each is left as it is with its media folder (%2). The "
    "program's log says why of each.");

}  // namespace

QString DeleteMarkerPath(const QString& farm) { return DatabasesFolder() + u'.' + farm.toLower() + kDeleteSuffix; }

int DeleteAcrefieldFiles(const QString& farm, QString* reason, JobProgress* progress) {
  QString why;
  QString& text = reason ? *reason : why;
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) return 1;
  MarkerScan scan;
  if (const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::Delete, farm, {}, &scan); obstacle) {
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
  MarkedDelete marked{farm, {MarkedFileIdentity(database), {}}, false};
  if (!WriteDeleteMarker(marked, &text)) return 0;
  // The database first: a farm whose file stays (another user's in a sticky folder, a
  // folder this user may not write) stays whole, media and all.
  if (const int error = UnlinkAtPath(database)) {
    text = SystemErrorText(error);
    UnlinkAtPath(marker);
    return 0;
  }
  // Where the marker cannot say so, it still records the delete, which the next start
  // finishes all the same: only a database put at the name by hand meanwhile would be
  // told for the one deleted.
  marked.databaseRemoved = true;
  QString unsaid;
  (void)WriteDeleteMarker(marked, &unsaid);
  DeleteAfterDatabase(farm, progress);
  UnlinkAtPath(marker);
  return 1;
}

QString PendingDeleteOf(const QString& farm, MarkerScan& scan) {
  if (scan.folder().isEmpty()) return {};
  const MarkerFile& file = scan.Read(u'.' + farm.toLower() + kDeleteSuffix);
  MarkedDelete marked;
  if (!file.there || !JudgeDelete(file, scan.Farms(), &marked).flaw.isEmpty()) return {};
  return PendingWorkText(file, QStringLiteral("a delete of it"));
}

QString PendingDeleteOf(const QString& farm, const QString& databasesFolder) {
  MarkerScan scan(databasesFolder);
  return PendingDeleteOf(farm, scan);
}

QStringList FinishInterruptedDeletes(MarkerScan* shared) {
  MarkerScan own;
  MarkerScan& scan = shared ? *shared : own;
  if (scan.folder().isEmpty()) return {};
  scan.FarmsMoved();
  MarkersLeft left(scan.folder(), QStringLiteral("delete"));
  for (const QString& name : scan.Names(kDeleteSuffix)) {
    const MarkerFile& file = scan.Read(name);
    if (!file.there) continue;
    MarkedDelete marked;
    const MarkerStanding standing = JudgeDelete(file, scan.Farms(), &marked);
    if (!left.ToFinish(file, standing, scan.Farms(), FillNumbered(QStringLiteral("the delete of %1"), {marked.farm})))
      continue;
    const QString marker = file.path;
    FarmLock lock;
    int error = 0;
    QString refusal;
    switch (TryLockFarm(scan.folder(), marked.farm, &lock, &error, &refusal)) {
      case FarmLockResult::Taken:
        break;
      case FarmLockResult::InUse:
        left.Said(
            marked.farm,
            FillNumbered(QStringLiteral("The delete of %1 is left for a later start: %2"),
                         {marked.farm, FarmInUseText(marked.farm, ReadFarmLockHolder(scan.folder(), marked.farm))}),
            kDeleteBusySummary);
        continue;
      case FarmLockResult::ReadOnly:
      case FarmLockResult::Failed:
        left.Said(marked.farm,
                  FillNumbered(QStringLiteral("The delete of %1 is left for a later start: %2"),
                               {marked.farm, FarmLockFailedText(marked.farm, error, refusal)}),
                  kDeleteBusySummary);
        continue;
    }
    const QString database = FarmDatabasePath(marked.farm);
    DatabaseMatch match;
    if (!EntryThere(database)) {
      DeleteAfterDatabase(marked.farm);
    } else if (match = MatchedDatabase(database, marked); match.same) {
      left.Said(
          marked.farm,
          FillNumbered(
              QStringLiteral("The delete of %1 was not finished when the program ended, before anything of the farm "
                             "was deleted: the farm is kept whole. Delete it again if it is to go."),
              {marked.farm}),
          kKeptSummary);
    } else {
      left.Said(marked.farm,
                FillNumbered(
                    QStringLiteral("The delete of %1 was not finished when the program ended, and %2: it and the media "
                                   "folder %3 are left as they are."),
                    {marked.farm,
                     marked.databaseRemoved.value_or(false)
                         ? FillPlaceholders(Text(kTextDatabaseAfterTheDeleteRemovedIt), {database})
                         : NotMarkedDatabaseText(database, match, QStringLiteral("the delete")),
                     FarmMediaFolder(marked.farm)}),
                kOtherFarmSummary);
    }
    UnlinkAtPath(marker);
    scan.Removed(name);
    lock.Release();
  }
  return left.Lines();
}
