/*
 * Works out where the product is or could be installed and whether a chosen folder can take it.
 * ReadExistingInstall and the version functions describe an earlier installation from its
 * manifest. CheckLocationText drives the checks on a typed folder: it stores the folder and the
 * bytes needed in the context, then turns CheckInstallFolder's number into the name of a message,
 * where an empty name means accepted. File system queries go to the nearest existing folder, since
 * the chosen one may not exist yet.
 */
#include "install/InstallLocation.h"

#include "install/FolderFiles.h"
#include "install/WizardFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The nearest folder at or above `path` that exists.
QString ExistingAncestor(const QString& path) {
  // Climbs one folder at a time: with only /opt present, /opt/a/b leads to /opt/a and then to
  // /opt.
  QString current = QDir::cleanPath(path);
  while (!current.isEmpty()) {
    if (QFileInfo(current).isDir()) return current;
    const QString parent = QFileInfo(current).path();
    // A path that is its own parent, such as "/", cannot be climbed further; without this the loop
    // would not end.
    if (parent == current) break;
    current = parent;
  }
  return QStringLiteral("/");
}

std::optional<struct statvfs> FileSystemOf(const QString& path) {
  struct statvfs info {};
  if (statvfs(QFile::encodeName(ExistingAncestor(path)).constData(), &info) != 0) return std::nullopt;
  return info;
}

}  // namespace

QString InstallManifestPath(const QString& product) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TWK/Uninstall/") +
         product + QStringLiteral(".ini");
}

ExistingInstall ReadExistingInstall(const QString& manifestPath) {
  ExistingInstall existing;
  // A missing manifest keeps the default state; one that exists but does not load is told apart as
  // kUnreadable.
  if (!QFileInfo::exists(manifestPath)) return existing;
  const std::optional<IniFile> manifest = IniFile::Load(manifestPath);
  if (!manifest) {
    existing.state = ExistingInstall::kUnreadable;
    return existing;
  }
  const QString section = QString::fromUtf16(kManifestSection);
  existing.state = ExistingInstall::kFound;
  existing.folder = manifest->Value(section, QStringLiteral("InstallLocation")).trimmed();
  existing.dbVersion = manifest->Value(section, QStringLiteral("DBVersion")).trimmed().left(50);
  return existing;
}

DbVersionNotice DbVersionNoticeFor(const QString& dbVersion) {
  bool isNumber = false;
  const QString digits = dbVersion.trimmed();
  const qulonglong version = digits.toULongLong(&isNumber, 10);
  // The first character must itself be a digit, so "+12" gets the generic notice, as do an empty
  // text and zero.
  const bool plainDigits = isNumber && !digits.isEmpty() && digits.front().isDigit();
  if (!plainDigits || version < 1) return DbVersionNotice::kGeneric;
  const qulonglong ours = QString::fromUtf16(kWizardDatabaseVersion).toULongLong();
  if (version == ours) return DbVersionNotice::kNone;
  // If ours were 12, a recorded 13 would give kInstallOlder and 11 would give kUpgrade.
  return version > ours ? DbVersionNotice::kInstallOlder : DbVersionNotice::kUpgrade;
}

QString DbVersionNoticeText(const WizardContext& context, DbVersionNotice notice, bool devicePageOn) {
  // This hint is appended to the older and generic notices; the upgrade notice instead chooses
  // between two complete messages.
  const QString sync = devicePageOn ? QStringLiteral("  ") + WizardText(context, QStringLiteral("SyncOldDBFirst")) : QString();
  switch (notice) {
    case DbVersionNotice::kNone:
      return {};
    case DbVersionNotice::kInstallOlder:
      return WizardText(context, QStringLiteral("InstallOlder"), {context.product}) + sync;
    case DbVersionNotice::kUpgrade:
      return WizardText(context, devicePageOn ? QStringLiteral("UpgradeDatabase") : QStringLiteral("UpgradeDBNoSync"),
                        {context.product});
    case DbVersionNotice::kGeneric:
      return WizardText(context, QStringLiteral("GenericDBChange"), {context.product, context.product}) + sync;
  }
  return {};
}

QString DefaultInstallFolder() {
  const QString company = QStringLiteral("/Tarnwick Software/Acrefield Manager");
  // The superuser gets a system-wide folder under /opt, other users one in their own data
  // location.
  if (geteuid() == 0) return QStringLiteral("/opt") + company;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + company;
}

bool IsValidPathText(const QString& path) {
  for (const QChar c : path) {
    if (c == u'<' || c == u'>' || c == u'"' || c == u'|') return false;
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return true;
}

std::optional<uint64_t> FreeBytesFor(const QString& path) {
  const std::optional<struct statvfs> info = FileSystemOf(path);
  if (!info) return std::nullopt;
  // f_bavail counts the blocks open to ordinary users in units of f_frsize: 1,000 blocks of 4,096
  // bytes give 4,096,000. Both are widened first so that the product is computed in 64 bits.
  return uint64_t(info->f_bavail) * uint64_t(info->f_frsize);
}

bool IsReadOnlyFileSystem(const QString& path) {
  const std::optional<struct statvfs> info = FileSystemOf(path);
  return info && (info->f_flag & ST_RDONLY) != 0;
}

// Answers 0 or a reason number. The path's form, a read-only file system and unknown free space
// are settled before anything is written. Lack of space (5) comes last, so a folder that cannot be
// written (6) is reported ahead of it.
int CheckInstallFolder(const QString& path, uint64_t requiredBytes, const FreeSpaceProbe& freeSpace) {
  if (!path.startsWith(u'/')) return 1;
  if (IsReadOnlyFileSystem(path)) return 3;
  const std::optional<uint64_t> freeBytes = freeSpace(path);
  if (!freeBytes) return 4;

  QString folder;
  bool allExist = true;
  for (const QStringView step : QStringView(path).split(u'/', Qt::SkipEmptyParts)) {
    folder += u'/' + step.toString();
    const QFileInfo info(folder);
    // A link that leads nowhere does not count as existing but still occupies the name, so it is
    // tested for separately and refused with 7.
    if (info.exists() || info.isSymLink()) {
      if (!info.isDir()) return 7;
      continue;
    }
    // The first folder missing: making it shows the rest can be made too.
    if (!QDir().mkdir(folder)) return 6;
    // Only this one folder was made, so only it is removed: for /opt/a/b with /opt present, that
    // is /opt/a.
    QDir().rmdir(folder);
    allExist = false;
    break;
  }
  if (allExist) {
    // With every folder present, no mkdir has shown write access, so a temporary file does; its
    // destructor deletes it. folder is empty when the path is "/" alone.
    QTemporaryFile probe((folder.isEmpty() ? QStringLiteral("/") : folder + u'/') + QStringLiteral("TWIXXXXXX"));
    if (!probe.open()) return 6;
  }
  // An exact fit passes: 500 bytes needed and 500 free is enough. When the need is 0, only a file
  // system with nothing free is refused.
  if ((requiredBytes > 0 && *freeBytes < requiredBytes) || (requiredBytes == 0 && *freeBytes == 0)) return 5;
  return 0;
}

uint64_t AddSectionFileSizes(const WizardContext& context, const QString& section) {
  uint64_t total = 0;
  // The files the install will copy: plain files reached without a link.
  for (const QString& line : ControlSectionLines(context, section)) {
    struct stat status {};
    // Names that are missing, refused or not plain files add nothing and do not stop the count.
    if (StatInFolder(context.wizardFolder, line, status) == 0 && S_ISREG(status.st_mode)) total += uint64_t(status.st_size);
  }
  return total;
}

QString CheckLocationText(WizardContext& context, const QString& folderText, const FreeSpaceProbe& freeSpace) {
  // Stored before the checks, so a refused folder stays in the context too.
  context.installFolder = folderText.trimmed();
  const QString& folder = context.installFolder;
  if (folder.isEmpty()) return QStringLiteral("MissingValue");
  // "/" and "/a" are refused here, while "/ab" goes on to the next check.
  if (folder.size() < 3) return QStringLiteral("InvInstPathErr1");
  if (!IsValidPathText(folder)) return QStringLiteral("InvInstPathErr2");
  context.requiredBytes =
      AddSectionFileSizes(context, QStringLiteral("Desktop_Files")) + AddSectionFileSizes(context, QStringLiteral("Device_Files"));
  switch (CheckInstallFolder(folder, context.requiredBytes, freeSpace)) {
    case 0:
      return {};
    case 1:
      return QStringLiteral("InvInstPathErr3");
    case 2:
      return QStringLiteral("InvInstPathErr4");
    case 3:
      return QStringLiteral("InvInstPathErr5");
    case 4:
      return QStringLiteral("InvInstPathErr6");
    case 5:
      return QStringLiteral("InvInstPathErr7");
    case 6:
      return QStringLiteral("InvInstPathErr8");
    case 7:
      return QStringLiteral("InvInstPathErr9");
    default:
      return QStringLiteral("InvInstPathErr1");
  }
}

bool SameFolder(const QString& a, const QString& b) {
  const auto resolved = [](const QString& path) {
    // The canonical path resolves links but is empty for a path that does not exist. Such a path
    // is compared by its cleaned absolute form, in which "/opt/x/../y" equals "/opt/y".
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
  };
  return resolved(a) == resolved(b);
}
