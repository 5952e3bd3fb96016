#include "db/farm/FarmSwap.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/WholeFile.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char kOwnerFile[] = "/.owner";
const char* const kSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

QString TempFolder() { return ApplicationFolderPath() + QStringLiteral("Temp"); }

bool Exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

void RemovePath(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
  else QFile::remove(path);
}

// The hidden name a farm file is moved to before its replacement takes its place.
QString AsidePath(const QString& path) {
  const QFileInfo info(path);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".replaced");
}

// Puts `staged` in the place of `target`, the old one set aside first. Repeatable: when
// the staged copy is already gone it was moved in before.
bool MoveIn(const QString& staged, const QString& target) {
  if (!Exists(staged)) return true;
  if (Exists(target)) {
    RemovePath(AsidePath(target));
    if (!QDir().rename(target, AsidePath(target))) return false;
  }
  return QDir().rename(staged, target);
}

bool SetAside(const QString& target) {
  if (!Exists(target)) return true;
  RemovePath(AsidePath(target));
  return QDir().rename(target, AsidePath(target));
}

QJsonObject PlanObject(const FarmSwapPlan& plan) {
  QJsonObject object;
  object[QStringLiteral("farm")] = plan.farm;
  object[QStringLiteral("stagedDatabase")] = plan.stagedDatabase;
  object[QStringLiteral("stagedMedia")] = plan.stagedMedia;
  object[QStringLiteral("hasMedia")] = plan.hasMedia;
  object[QStringLiteral("scratchFolder")] = plan.scratchFolder;
  return object;
}

// A marker's plan; false for a marker that cannot be read or names paths outside the
// application folder's own places.
bool ReadPlan(const QString& markerPath, FarmSwapPlan* plan) {
  QFile file(markerPath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
  plan->farm = object[QStringLiteral("farm")].toString();
  plan->stagedDatabase = object[QStringLiteral("stagedDatabase")].toString();
  plan->stagedMedia = object[QStringLiteral("stagedMedia")].toString();
  plan->hasMedia = object[QStringLiteral("hasMedia")].toBool();
  plan->scratchFolder = object[QStringLiteral("scratchFolder")].toString();
  const QString temp = TempFolder() + QStringLiteral("/.restore-");
  const auto inScratch = [&](const QString& path) {
    return path.startsWith(plan->scratchFolder + u'/') && !path.contains(QStringLiteral("/../"));
  };
  return CheckFarmName(plan->farm, false) == FarmNameCheck::Valid && plan->scratchFolder.startsWith(temp) &&
         !plan->scratchFolder.mid(temp.size()).contains(u'/') && inScratch(plan->stagedDatabase) &&
         inScratch(plan->stagedMedia);
}

bool WriteMarker(const FarmSwapPlan& plan, QString* error) {
  WholeFile file(RestoreMarkerPath(plan.farm));
  QString reason;
  bool written = file.Open(&reason);
  if (written) {
    file.device().write(QJsonDocument(PlanObject(plan)).toJson());
    written = file.Commit(&reason);  // answers a failed write too
  }
  if (!written) *error = file.path() + QStringLiteral(": ") + reason;
  return written;
}

bool CarryOut(const FarmSwapPlan& plan, QString* error, const RestoreStepHook& atStep) {
  const auto step = [&](RestoreStep reached) {
    if (atStep) atStep(reached);
  };
  const QString database = FarmDatabasePath(plan.farm);
  const QString media = FarmMediaFolder(plan.farm);
  if (Exists(plan.stagedDatabase)) {
    // The old database's journal files must never meet the restored file.
    for (const char* suffix : kSideFileSuffixes) {
      // An empty one holds nothing of the old database: one that only the user whose
      // program left it may move (in a sticky folder) stays.
      const QFileInfo side(database + QLatin1String(suffix));
      if (!SetAside(side.filePath()) && !(side.isFile() && !side.isSymLink() && side.size() == 0)) {
        *error = database + QLatin1String(suffix) + QStringLiteral(": cannot be set aside");
        return false;
      }
    }
    if (!MoveIn(plan.stagedDatabase, database)) {
      *error = database + QStringLiteral(": cannot be replaced");
      return false;
    }
  }
  step(RestoreStep::DatabaseSwapped);
  QDir().mkpath(QFileInfo(media).absolutePath());
  const bool mediaOk = plan.hasMedia ? MoveIn(plan.stagedMedia, media) : SetAside(media);
  if (!mediaOk) {
    *error = media + QStringLiteral(": cannot be replaced");
    return false;
  }
  step(RestoreStep::MediaSwapped);
  RemovePath(AsidePath(database));
  for (const char* suffix : kSideFileSuffixes) RemovePath(AsidePath(database + QLatin1String(suffix)));
  RemovePath(AsidePath(media));
  step(RestoreStep::SetAsideRemoved);
  QFile::remove(RestoreMarkerPath(plan.farm));
  RemovePath(plan.scratchFolder);
  return true;
}

bool TryLockFile(const QString& path, int* fd) {
  *fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (*fd < 0) return false;
  int status;
  do {
    status = ::flock(*fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status == 0) return true;
  ::close(*fd);
  *fd = -1;
  return false;
}

// The names below are checked by hand, not by patterns: the start-up worker runs these
// checks, and a thread's first pattern match takes the program loader's lock, which the
// user-interface thread holds for milliseconds while it loads the picture plug-ins.

// The six letters or digits that make a temporary name unique.
bool IsUniquePart(QStringView text) {
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) {
           return c.unicode() < 128 && c.isLetterOrNumber();
         });
}

// ".backup-XXXXXX" and ".restore-XXXXXX": the scratch folders of backups and restores.
bool IsScratchFolderName(QStringView name) {
  for (QLatin1StringView prefix : {QLatin1StringView(".backup-"), QLatin1StringView(".restore-")})
    if (name.startsWith(prefix)) return IsUniquePart(name.sliced(prefix.size()));
  return false;
}

// The scratch files of the folder of farms: restore markers' and new farms' databases,
// with the journal the engine keeps beside a database while it writes one.
bool IsDatabasesScratchName(const QString& name) {
  constexpr QLatin1StringView kJournal("-journal");
  return IsWholeFileScratchName(name) ||
         (name.endsWith(kJournal) && IsWholeFileScratchName(name.chopped(kJournal.size())));
}

// ".<farm>.restoring", the suffix in any case as folder listings match it.
QStringList Markers() {
  constexpr QLatin1StringView kSuffix(".restoring");
  QStringList markers = QDir(DatabasesFolder()).entryList(QDir::Files | QDir::Hidden);
  markers.removeIf([&](const QString& name) {
    return name.size() <= kSuffix.size() || !name.startsWith(QLatin1Char('.')) ||
           !name.endsWith(kSuffix, Qt::CaseInsensitive);
  });
  return markers;
}

}  // namespace

QString RestoreMarkerPath(const QString& farm) {
  return DatabasesFolder() + u'.' + farm.toLower() + QStringLiteral(".restoring");
}

QString ReplacedFilePath(const QString& path) { return AsidePath(path); }

bool SwapInRestoredFiles(const FarmSwapPlan& plan, QString* error, const RestoreStepHook& atStep) {
  if (!WriteMarker(plan, error)) return false;
  if (atStep) atStep(RestoreStep::Marked);
  return CarryOut(plan, error, atStep);
}

int FinishInterruptedRestores() {
  if (ApplicationFolderPath().isEmpty()) return 0;
  int finished = 0;
  for (const QString& name : Markers()) {
    const QString marker = DatabasesFolder() + name;
    FarmSwapPlan plan;
    if (!ReadPlan(marker, &plan)) continue;
    int lock = -1;
    if (TryLockFarm(DatabasesFolder(), plan.farm, &lock) != FarmLockResult::Taken) continue;
    QString error;
    if (CarryOut(plan, &error, {})) ++finished;
    ReleaseFarmLock(&lock);
  }
  return finished;
}

void RemoveAbandonedScratch() {
  if (ApplicationFolderPath().isEmpty()) return;
  // Scratch folders that a marker still needs stay until the swap is finished.
  QSet<QString> needed;
  for (const QString& name : Markers()) {
    FarmSwapPlan plan;
    if (ReadPlan(DatabasesFolder() + name, &plan)) needed.insert(QFileInfo(plan.scratchFolder).fileName());
  }
  const QDir temp(TempFolder());
  for (const QString& name : temp.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!IsScratchFolderName(name)) continue;
    int lock = -1;
    if (!TryLockFile(temp.filePath(name) + QLatin1String(kOwnerFile), &lock)) continue;
    if (!needed.contains(name)) QDir(temp.filePath(name)).removeRecursively();
    ::close(lock);
  }
  // The scratch files of restore markers, new farms and archives whose writes never ended.
  RemoveAbandonedScratchFiles(DatabasesFolder(), IsDatabasesScratchName);
  RemoveAbandonedScratchFiles(BackupsFolder(), IsWholeFileScratchName);
}

ScratchFolder::ScratchFolder(const QString& purpose) {
  const QString temp = TempFolder();
  if (ApplicationFolderPath().isEmpty() || !QDir().mkpath(temp)) return;
  QTemporaryDir folder(temp + QStringLiteral("/.") + purpose + QStringLiteral("-XXXXXX"));
  if (!folder.isValid()) return;
  if (!TryLockFile(folder.path() + QLatin1String(kOwnerFile), &lock_)) return;
  folder.setAutoRemove(false);
  path_ = folder.path();
}

ScratchFolder::~ScratchFolder() {
  if (!path_.isEmpty() && !keep_) QDir(path_).removeRecursively();
  if (lock_ >= 0) ::close(lock_);
}
