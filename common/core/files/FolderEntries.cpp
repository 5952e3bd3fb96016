#include "core/files/FolderEntries.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

FolderFd::~FolderFd() {
  if (fd_ >= 0) ::close(fd_);
}

FolderFd& FolderFd::operator=(FolderFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

int FolderFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int OpenFolderNoLink(const QString& folder) {
  if (folder.isEmpty()) {
    errno = ENOENT;
    return -1;
  }
  QByteArray name = QFile::encodeName(folder);
  while (name.size() > 1 && name.endsWith('/')) name.chop(1);
  return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenSubFolderAt(int folder, const QByteArray& name) {
  const int fd = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A link's own error differs between systems (ELOOP, or ENOTDIR with O_DIRECTORY).
  if (fd < 0 && errno == ENOTDIR) {
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) errno = ELOOP;
    else errno = ENOTDIR;
  }
  return fd;
}

namespace {

// Walks the steps of `relative` down from the open folder `folder`, never through a link.
FolderFd WalkDown(FolderFd folder, const QString& relative, bool create) {
  for (const QString& step : relative.split(u'/', Qt::SkipEmptyParts)) {
    if (step == QLatin1String(".") || step == QLatin1String("..")) {
      errno = EXDEV;
      return {};
    }
    const QByteArray name = QFile::encodeName(step);
    if (create && ::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST) return {};
    FolderFd next(OpenSubFolderAt(folder.get(), name));
    if (!next.valid()) return next;
    folder = std::move(next);
  }
  return folder;
}

FolderFd OpenBase(const QString& base) {
  return FolderFd(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Who may remove the entry `info` of the application folder `application`, as a message ends.
QString WhoMayRemoveSubFolder(const struct stat& info, const struct stat& application) {
  const uid_t self = ::geteuid();
  // In a sticky folder only an entry's owner and the folder's remove the entry.
  if ((application.st_mode & S_ISVTX) && self != 0 && info.st_uid != self && application.st_uid != self)
    return QStringLiteral("only the user %1 or an administrator may remove it").arg(UserAccountName(info.st_uid));
  return QStringLiteral("remove it, and the folder is made again at the next start");
}

}  // namespace

FolderFd OpenFolderBelow(const QString& base, const QString& relative, bool create) {
  FolderFd folder = OpenBase(base);
  if (!folder.valid()) return folder;
  return WalkDown(std::move(folder), relative, create);
}

QString ApplicationSubFolderFlaw(const struct stat& info, const struct stat& application,
                                 const permissions::AccessList& list, const QString& path) {
  const uid_t owner = info.st_uid;
  if (owner == ::geteuid() || owner == 0 || owner == application.st_uid) return {};
  if (!(application.st_mode & S_ISVTX) &&
      permissions::Grants(application, list, permissions::AccountCredentials(owner),
                          permissions::kWrite | permissions::kSearch))
    return {};
  return QStringLiteral("%1 belongs to the user %2, who may not change the farms kept there; %3")
      .arg(path, UserAccountName(owner), WhoMayRemoveSubFolder(info, application));
}

FolderFd OpenApplicationFolderBelow(const QString& application, const QString& relative, bool create,
                                    QString* refusal) {
  if (refusal) refusal->clear();
  FolderFd top = OpenBase(application);
  struct stat topInfo {};
  if (!top.valid() || ::fstat(top.get(), &topInfo) != 0) return {};
  const QStringList steps = relative.split(u'/', Qt::SkipEmptyParts);
  if (steps.isEmpty()) return top;
  const QString first = steps.front();
  if (first == QLatin1String(".") || first == QLatin1String("..")) {
    errno = EXDEV;
    return {};
  }
  const QByteArray name = QFile::encodeName(first);
  const QString path = QDir(application).filePath(first);
  if (create && ::mkdirat(top.get(), name.constData(), 0777) != 0 && errno != EEXIST) return {};
  FolderFd sub(OpenSubFolderAt(top.get(), name));
  if (!sub.valid()) {
    const int error = errno;
    const EntryLook look = LookAt(top.get(), name);
    if (refusal && look.there && (error == ELOOP || error == ENOTDIR)) {
      *refusal = QStringLiteral("%1 is %2; %3")
                     .arg(path,
                          S_ISLNK(look.info.st_mode) ? QStringLiteral("a symbolic link, not a folder")
                                                     : QStringLiteral("not a folder"),
                          WhoMayRemoveSubFolder(look.info, topInfo));
    }
    errno = error;
    return {};
  }
  struct stat info {};
  if (::fstat(sub.get(), &info) != 0) return {};
  if (const QString flaw = ApplicationSubFolderFlaw(info, topInfo, permissions::ReadAccessList(top.get()), path);
      !flaw.isEmpty()) {
    if (refusal) *refusal = flaw;
    errno = EPERM;
    return {};
  }
  return WalkDown(std::move(sub), QStringList(steps.mid(1)).join(u'/'), create);
}

FolderFd OpenApplicationSubFolder(const QString& relative, bool create, QString* refusal) {
  if (refusal) refusal->clear();
  const QString application = ApplicationFolderPath();
  if (application.isEmpty()) {
    errno = ENOENT;
    return {};
  }
  return OpenApplicationFolderBelow(application, relative, create, refusal);
}

EntryLook LookAt(int folder, const QByteArray& name) {
  EntryLook look;
  if (::fstatat(folder, name.constData(), &look.info, AT_SYMLINK_NOFOLLOW) == 0) look.there = true;
  else if (errno != ENOENT) look.error = errno;
  return look;
}

ReachedEntry ReachEntry(const QString& path, bool create) {
  ReachedEntry entry;
  entry.path = path;
  const QString application = QDir::cleanPath(ApplicationFolderPath());
  const QString clean = QDir::cleanPath(path);
  if (application.isEmpty() || !clean.startsWith(application + u'/')) {
    entry.error = EXDEV;
    return entry;
  }
  const QString relative = clean.mid(application.size() + 1);
  const qsizetype slash = relative.lastIndexOf(u'/');
  entry.name = QFile::encodeName(relative.mid(slash + 1));
  entry.folder =
      OpenApplicationFolderBelow(application, slash < 0 ? QString() : relative.left(slash), create, &entry.refusal);
  if (!entry.folder.valid()) entry.error = errno;
  return entry;
}

bool IsBelowApplicationFolder(const QString& path) {
  const QString application = QDir::cleanPath(ApplicationFolderPath());
  return !application.isEmpty() && QDir::cleanPath(path).startsWith(application + u'/');
}

FolderFd OpenFolderAnywhere(const QString& folder, bool create, QString* refusal, OutsideFolder outside) {
  if (refusal) refusal->clear();
  const QString application = QDir::cleanPath(ApplicationFolderPath());
  const QString clean = QDir::cleanPath(folder);
  if (!application.isEmpty() && clean.startsWith(application + u'/'))
    return OpenApplicationFolderBelow(application, clean.mid(application.size() + 1), create, refusal);
  if (create) QDir().mkpath(clean);
  return outside == OutsideFolder::AsPathLeads ? OpenBase(clean) : FolderFd(OpenFolderNoLink(folder));
}

ReachedEntry ReachEntryAnywhere(const QString& path, bool create) {
  ReachedEntry entry = ReachEntry(path, create);
  if (entry.valid() || entry.error != EXDEV) return entry;
  const QString clean = QDir::cleanPath(path);
  const qsizetype slash = clean.lastIndexOf(u'/');
  entry.error = 0;
  entry.name = QFile::encodeName(clean.mid(slash + 1));
  entry.folder = OpenFolderBelow(slash <= 0 ? QStringLiteral("/") : clean.left(slash), QString());
  if (!entry.folder.valid()) entry.error = errno;
  return entry;
}

QByteArray NameInFolder(const QString& path) { return QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1)); }

EntryLook LookAtPath(const QString& path) {
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (entry.valid()) return LookAt(entry.folder.get(), entry.name);
  EntryLook look;
  if (entry.error != ENOENT) look.error = entry.error;
  return look;
}

int UnlinkAtPath(const QString& path) {
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (!entry.valid()) return entry.error == ENOENT ? 0 : entry.error;
  return ::unlinkat(entry.folder.get(), entry.name.constData(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

QString OwnEntryFlaw(const struct stat& info, mode_t kind, const QString& what) {
  const QString kindName = kind == S_IFDIR ? QStringLiteral("folder") : QStringLiteral("plain file");
  if (S_ISLNK(info.st_mode)) return QStringLiteral("%1 is a symbolic link, not a %2").arg(what, kindName);
  if ((info.st_mode & S_IFMT) != kind) return QStringLiteral("%1 is not a %2").arg(what, kindName);
  if (info.st_uid != ::geteuid())
    return QStringLiteral("%1 belongs to the user %2; only that user or an administrator may remove it")
        .arg(what, UserAccountName(info.st_uid));
  if (kind != S_IFDIR && info.st_nlink != 1)
    return QStringLiteral("%1 is one of %2 names of one file").arg(what).arg(quint64(info.st_nlink));
  return {};
}

namespace {

// The names of the open folder `fd`, read through a descriptor of its own, so that `fd`
// stays open (and at its place) for what is done with them.
int ListNames(int fd, std::vector<QByteArray>* names) {
  const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return errno;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    const int error = errno;
    ::close(listing);
    return error;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names->emplace_back(entry->d_name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  return error;
}

}  // namespace

std::vector<QByteArray> EntryNamesAt(int fd, int* error) {
  std::vector<QByteArray> names;
  const int failure = ListNames(fd, &names);
  if (error) *error = failure;
  return names;
}

int EmptyFolderAt(int fd, const QByteArray& last) {
  std::vector<QByteArray> names;
  if (const int error = ListNames(fd, &names)) return error;
  int failure = 0;
  bool lastThere = false;
  for (const QByteArray& name : names) {
    if (!last.isEmpty() && name == last) {
      lastThere = true;
      continue;
    }
    const int error = RemoveEntryAt(fd, name);
    if (error && !failure) failure = error;
  }
  if (lastThere && !failure) failure = RemoveEntryAt(fd, last);
  return failure;
}

int RemoveEntryAt(int folder, const QByteArray& name) {
  if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT) return 0;
  if (errno != EISDIR && errno != EPERM) return errno;
  const int refusal = errno;
  const int fd = OpenSubFolderAt(folder, name);
  if (fd < 0) return errno == ENOTDIR || errno == ELOOP ? refusal : errno;
  const int emptied = EmptyFolderAt(fd);
  ::close(fd);
  if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
  return emptied ? emptied : errno;
}

int RemoveEntryBelow(const QString& path) {
  const ReachedEntry entry = ReachEntry(path);
  if (!entry.valid()) return entry.error == ENOENT ? 0 : entry.error;
  return RemoveEntryAt(entry.folder.get(), entry.name);
}

bool RemoveOwnFolderAt(int folder, const QByteArray& name, const QString& path, QString* why, const QByteArray& last) {
  const int fd = OpenSubFolderAt(folder, name);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    const EntryLook look = LookAt(folder, name);
    *why = look.there ? OwnEntryFlaw(look.info, S_IFDIR, path) : QString();
    if (why->isEmpty()) *why = path + QStringLiteral(": ") + SystemErrorText(errno);
    return false;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    *why = path + QStringLiteral(": ") + SystemErrorText(errno);
    ::close(fd);
    return false;
  }
  if (QString flaw = OwnEntryFlaw(opened, S_IFDIR, path); !flaw.isEmpty()) {
    *why = flaw;
    ::close(fd);
    return false;
  }
  int error = EmptyFolderAt(fd, last);
  ::close(fd);
  // The entry removed is the folder emptied: one swapped in since stays.
  const EntryLook now = LookAt(folder, name);
  if (!now.there) return true;
  if (!SameFile(now.info, opened)) {
    *why = path + QStringLiteral(": another folder took its place while it was emptied; that one is left as it is");
    return false;
  }
  if (!error && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) error = errno;
  if (error) *why = path + QStringLiteral(": ") + SystemErrorText(error);
  return error == 0;
}

int RenameNoReplaceAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to) {
  if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  const EntryLook look = LookAt(fromFolder, from);
  if (!look.there) return look.error ? look.error : ENOENT;
  if (S_ISDIR(look.info.st_mode)) {
    // A folder cannot be linked: it moves only where nothing is, as far as can be seen.
    const EntryLook target = LookAt(toFolder, to);
    if (target.there || target.error) return target.there ? EEXIST : target.error;
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
  }
  if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0) return errno;
  ::unlinkat(fromFolder, from.constData(), 0);
  return 0;
}
