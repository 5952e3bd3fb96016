#include "db/farm/FarmRename.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/WholeFile.h"
#include "core/ProgressJob.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

namespace {

const QString kRenameSuffix = QStringLiteral(".renaming");

struct MarkedRename {
  QString from;
  QString to;
  bool backups = false;
};

bool EntryThere(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

bool WriteRenameMarker(const MarkedRename& rename, QString* reason) {
  QJsonObject object;
  object[QStringLiteral("from")] = rename.from;
  object[QStringLiteral("to")] = rename.to;
  object[QStringLiteral("backups")] = rename.backups;
  WholeFile file(RenameMarkerPath(rename.to));
  bool written = file.Open(reason);
  if (written) {
    file.device().write(QJsonDocument(object).toJson());
    written = file.Commit(reason);  // answers a failed write too
  }
  return written;
}

bool ReadRenameMarker(const QString& path, MarkedRename* rename) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
  rename->from = object[QStringLiteral("from")].toString();
  rename->to = object[QStringLiteral("to")].toString();
  rename->backups = object[QStringLiteral("backups")].toBool();
  return CheckFarmName(rename->from, false) == FarmNameCheck::Valid &&
         CheckFarmName(rename->to, false) == FarmNameCheck::Valid && rename->from != rename->to;
}

// Gives `from` the name `to` unless that was done before; false when neither or both
// are there.
bool MoveOnce(const QString& from, const QString& to, QString* reason) {
  const bool source = EntryThere(from);
  const bool target = EntryThere(to);
  if (!source && target) return true;
  if (source && target) {
    *reason = to + QStringLiteral(": ") + SystemErrorText(EEXIST);
    return false;
  }
  if (!source) {
    *reason = from + QStringLiteral(": ") + SystemErrorText(ENOENT);
    return false;
  }
  return RenameNoReplace(from, to, reason);
}

// The rest of a marked rename. A missing media folder is a farm without one.
bool Complete(const MarkedRename& rename, QString* reason) {
  if (!MoveOnce(FarmDatabasePath(rename.from), FarmDatabasePath(rename.to), reason)) return false;
  const QString media = FarmMediaFolder(rename.from);
  if (EntryThere(media) && !MoveOnce(media, FarmMediaFolder(rename.to), reason)) return false;
  if (rename.backups) {
    JobProgress progress;
    if (RenameFarmBackups(rename.from, rename.to, progress, reason) != kJobSucceeded) return false;
  }
  return true;
}

}  // namespace

QString RenameMarkerPath(const QString& to) { return DatabasesFolder() + u'.' + to.toLower() + kRenameSuffix; }

bool RenameFarmFiles(const QString& from, const QString& to, bool backups, QString* reason) {
  QString why;
  QString& text = reason ? *reason : why;
  if (CheckFarmName(from, false) != FarmNameCheck::Valid || CheckFarmName(to, false) != FarmNameCheck::Valid) {
    text = SystemErrorText(EINVAL);
    return false;
  }
  const QString marker = RenameMarkerPath(to);
  if (!WriteRenameMarker({from, to, backups}, &text)) return false;
  bool renamed = RenameNoReplace(FarmDatabasePath(from), FarmDatabasePath(to), &text);
  const QString media = FarmMediaFolder(from);
  if (renamed && QFileInfo::exists(media) && !RenameNoReplace(media, FarmMediaFolder(to), &text)) {
    RenameNoReplace(FarmDatabasePath(to), FarmDatabasePath(from));
    renamed = false;
  }
  if (!renamed || !backups) QFile::remove(marker);
  return renamed;
}

void EndFarmRename(const QString& to) { QFile::remove(RenameMarkerPath(to)); }

QStringList FinishInterruptedRenames() {
  QStringList left;
  if (ApplicationFolderPath().isEmpty()) return left;
  for (const QString& name : MarkerNames(kRenameSuffix)) {
    const QString marker = DatabasesFolder() + name;
    if (!IsOwnMarker(marker, &left)) continue;
    MarkedRename rename;
    if (!ReadRenameMarker(marker, &rename)) {
      left << marker + QStringLiteral(": not a rename this program can finish; left as it is");
      continue;
    }
    if (QFileInfo(RenameMarkerPath(rename.to)).fileName() != name) {
      left << marker + QStringLiteral(": names the farm %1, which is not the farm of its name; left as it is")
                           .arg(rename.to);
      continue;
    }
    int fromLock = -1;
    int toLock = -1;
    const bool oneLock = rename.from.toLower() == rename.to.toLower();
    if (TryLockFarm(DatabasesFolder(), rename.from, &fromLock) == FarmLockResult::Taken &&
        (oneLock || TryLockFarm(DatabasesFolder(), rename.to, &toLock) == FarmLockResult::Taken)) {
      QString reason;
      if (Complete(rename, &reason)) QFile::remove(marker);
      else
        left << QStringLiteral("The rename of %1 to %2 could not be completed: %3").arg(rename.from, rename.to, reason);
    }
    ReleaseFarmLock(&toLock);
    ReleaseFarmLock(&fromLock);
  }
  return left;
}
