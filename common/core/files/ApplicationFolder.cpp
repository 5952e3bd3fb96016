#include "core/files/ApplicationFolder.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/WholeFile.h"
#include "core/settings/SettingsStore.h"

#include "TWACMisc.h"
#include "core/texts/TextBuffer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFile>

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

const char16_t* const ApplicationSubFolders[9] = {u"Logs",      u"Reports", u"Exports", u"Email", u"Databases",
                                                  u"Media",     u"Backups", u"Other",   u"Temp"};

namespace {

// Room for the longest path the system takes: its UTF-16 units never outnumber its bytes.
constexpr int kPathCapacity = PATH_MAX;
constexpr char kFolderName[] = "AcrefieldManager";

QString WithSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

QString ReadLocation(HKEY key, const char16_t* valueName) {
  std::u16string path;
  if (ReadRegistryText(key, ProductKeyPath, valueName, kLocationsSubKey, &path) != 0) return {};
  return QString::fromStdU16String(path);
}

QString ReadStoredPath(HKEY key) { return ReadLocation(key, kApplicationPathValue); }

enum class FolderState { Written, ReadOnly, Unwritable, Refused };

// Whether the sub-folder `sub` of `folder` is one a user may keep elsewhere through a
// link (Media, Backups), and a link stands at its name.
bool IsLinkPart(const QString& folder, const char16_t* sub) {
  const QString name = Str(sub);
  if (name != QLatin1String("Media") && name != QLatin1String("Backups")) return false;
  const FolderFd application = FolderFd(OpenFolderNoLink(folder));
  if (!application.valid()) return false;
  const EntryLook look = LookAt(application.get(), QFile::encodeName(name));
  return look.there && S_ISLNK(look.info.st_mode);
}

// Makes the folder and its sub-folders and writes a file into it: the permission bits
// alone do not tell (an administrator writes anywhere, a read-only mount refuses all).
// A sub-folder is taken only as OpenApplicationFolderBelow takes it: one that is a link
// (but the user's own at Media or Backups, where no other user could have made it) or
// another user's who may not change the farms is refused (named in `refusal`) before
// anything is made in it. A link at Media or Backups that is not followed, or whose disk
// is not there, goes into `missing`: nothing is made where it leads.
// A folder with its farms' folder that the kernel does not let this user write is
// ReadOnly, with the system's reason in `refusal`.
FolderState MakeWritableFolder(const QString& folder, QString* refusal, QStringList* missing) {
  missing->clear();
  if (!QDir().mkpath(folder)) return FolderState::Unwritable;
  bool farms = false;
  bool notMade = false;
  for (const char16_t* sub : ApplicationSubFolders) {
    if (OpenApplicationFolderBelow(folder, Str(sub), true, refusal).valid()) {
      farms = farms || Str(sub) == QLatin1String("Databases");
      continue;
    }
    // A link at Media or Backups that is not followed (the folder that holds it is shared
    // since, or it is another user's) keeps nothing of the farms: what needs it is refused
    // naming it, and the farms open all the same.
    const int error = errno;
    if (error == kOwnLinkUnreachable || (error == ELOOP && IsLinkPart(folder, sub))) {
      missing->append(*refusal);
      refusal->clear();
      continue;
    }
    if (!refusal->isEmpty()) return FolderState::Refused;
    notMade = true;
  }
  // The probe is a scratch file like any other: one a crash left goes at the next probe.
  RemoveAbandonedScratchFiles(folder, IsWholeFileScratchName);
  QString probe;
  const int fd = CreateScratchFile(folder, 0600, &probe);
  if (fd < 0) {
    const int error = errno;
    if (!farms || (error != EACCES && error != EPERM && error != EROFS)) return FolderState::Unwritable;
    *refusal = SystemErrorText(error);
    return FolderState::ReadOnly;
  }
  // Removed only while its name is still the probe's: in a folder others may write, an
  // entry of theirs may have taken the name since.
  struct stat made {};
  struct stat now {};
  const QByteArray name = QFile::encodeName(probe);
  if (::fstat(fd, &made) == 0 && ::lstat(name.constData(), &now) == 0 && made.st_dev == now.st_dev &&
      made.st_ino == now.st_ino)
    ::unlink(name.constData());
  ::close(fd);
  return notMade ? FolderState::Unwritable : FolderState::Written;
}

}  // namespace

QString ApplicationFolderIn(const QString& base) {
  const QString clean = QDir::cleanPath(base);
  if (QFileInfo(clean).fileName() == QLatin1String(kFolderName)) return WithSlash(clean);
  return WithSlash(WithSlash(clean) + QLatin1String(kFolderName));
}

QString LocationSetting(const char16_t* valueName) { return ReadLocation(nullptr, valueName); }

QString ApplicationFolderPath() {
  // Every user appends a sub-folder's name: a setting without its final '/' must not
  // put the files beside the folder.
  const QString folder = ReadStoredPath(0);
  return folder.isEmpty() ? folder : WithSlash(folder);
}

QString ProgramFolderPath() {
  char16_t folder[kPathCapacity] = {};
  fnGetExePath(folder, kPathCapacity);
  return Str(folder);
}

QString SharedDocumentsFolder() {
  const std::u16string subKey = std::u16string(ProductKeyPath) + u"\\" + kLocationsSubKey;
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_LOCAL_MACHINE, subKey.c_str(), &key) != ERROR_SUCCESS) return {};
  char16_t path[kPathCapacity] = {};
  uint32_t type = 0;
  uint32_t size = sizeof(path) - sizeof(char16_t);
  const int32_t status = RegQueryValue(key, kSharedDocumentsValue, &type, path, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return Str(path).trimmed();
}

ApplicationFolderResult PrepareApplicationFolder(const ShareQuestion& askShare, const FolderChoice& chooseAnother,
                                                 QString* refusal, QStringList* missing) {
  QString refused;
  if (!refusal) refusal = &refused;
  refusal->clear();
  QStringList unreached;
  if (!missing) missing = &unreached;
  missing->clear();
  HKEY key = nullptr;
  if (OpenProductKey(&key, ProductKeyPath) != 0 || !key) return ApplicationFolderResult::SettingsUnavailable;

  QString folder = ReadStoredPath(key);
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) folder.clear();

  bool cancelled = false;
  if (folder.isEmpty()) {
    const QString user = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).trimmed();
    const QString shared = SharedDocumentsFolder();
    QString base;
    if (!user.isEmpty() && !shared.isEmpty() && QDir::cleanPath(user) != QDir::cleanPath(shared)) {
      switch (askShare ? askShare() : 1) {
        case 1: base = user; break;
        case 2: base = shared; break;
        default: cancelled = true; break;
      }
    } else if (!user.isEmpty()) {
      base = user;
    } else if (!shared.isEmpty()) {
      base = shared;
    } else {
      base = ProgramFolderPath();
    }
    if (!cancelled) {
      if (base.isEmpty()) base = QDir::rootPath();
      folder = ApplicationFolderIn(base);
      WriteRegistryString(key, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                          reinterpret_cast<const char16_t*>(folder.utf16()));
    }
  }
  if (cancelled) {
    CloseProductKey(&key);
    return ApplicationFolderResult::Cancelled;
  }

  for (FolderState state; (state = MakeWritableFolder(folder, refusal, missing)) != FolderState::Written;) {
    if (state == FolderState::Refused || state == FolderState::ReadOnly) {
      CloseProductKey(&key);
      return state == FolderState::Refused ? ApplicationFolderResult::Refused : ApplicationFolderResult::ReadOnly;
    }
    const QString base = chooseAnother ? chooseAnother(folder) : QString();
    if (base.trimmed().isEmpty()) {
      CloseProductKey(&key);
      return ApplicationFolderResult::Unwritable;
    }
    folder = ApplicationFolderIn(base.trimmed());
    WriteRegistryString(key, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                        reinterpret_cast<const char16_t*>(folder.utf16()));
  }
  CloseProductKey(&key);
  return ApplicationFolderResult::Ready;
}
