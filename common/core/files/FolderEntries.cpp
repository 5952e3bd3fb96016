#include "core/files/FolderEntries.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/OtherWriters.h"
#include "core/files/PlainFile.h"
#include "core/files/UserAccounts.h"
#include "core/texts/CaseFold.h"
#include "core/texts/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    return FillNumbered(QStringLiteral("only the user %1 or an administrator may remove it"),
                        {UserAccountName(info.st_uid)});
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
  const auto mayNotChange = [&] {
    return FillNumbered(QStringLiteral("%1 belongs to the user %2, who may not change the farms kept there; %3"),
                        {path, UserAccountName(owner), WhoMayRemoveSubFolder(info, application)});
  };
  if (application.st_mode & S_ISVTX) return mayNotChange();
  constexpr mode_t kChange = permissions::kWrite | permissions::kSearch;
  const permissions::Credentials account = permissions::AccountCredentials(owner);
  if (permissions::Grants(application, list, account, kChange)) return {};
  // A program of the user's may hold a group the account files do not give the user, and
  // have changed the farms through it: whether it may cannot be told from here.
  QStringList groups;
  for (const gid_t group : permissions::GroupsThatWouldGrant(application, list, account, kChange))
    groups << GroupAccountName(group);
  if (groups.isEmpty()) return mayNotChange();
  return FillPlaceholders(Text(kTextSubFolderOfAUserNotListedInTheGroup),
                          {path, UserAccountName(owner), groups.join(QStringLiteral(" or ")),
                           WhoMayRemoveSubFolder(info, application)});
}

namespace {

// The folders where a user may keep what the programs write on another disk, through a
// link of the user's own: the pictures (Media, and a farm's media folder Media/<farm>)
// and the backups. The step `index` of `steps` below the application folder.
bool LinkMayStandFor(const QStringList& steps, qsizetype index) {
  if (index == 0) return steps[0] == QLatin1String("Media") || steps[0] == QLatin1String("Backups");
  return index == 1 && steps[0] == QLatin1String("Media");
}

QString JoinPath(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Who besides this user and the administrator could have put the entry `entry` of the
// open folder `folder` (at `path`) at its name, or put it in place of another: another
// user whose link it is (whoever made a link chose where it leads, wherever it stands
// now), or whom the folder lets write it (OtherWriters.h: its owner, its mode and access
// list for the groups the account files give each account, and every group but this
// user's own, which any user's program may hold), unless it is a sticky folder of this
// user's or the administrator's and the entry is theirs too (none other may then remove
// or rename it; a second name of a file could be made anywhere on its file system).
struct Placement {
  enum Kind { NoOther, OthersLink, OthersEntryInStickyFolder, FolderOthersMayWrite, FolderUnseen };
  Kind kind = NoOther;
  OtherAccounts writers;  // FolderOthersMayWrite
  int error = 0;          // FolderUnseen
};

Placement PlacementOf(int folder, const QString& path, const struct stat& entry) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return {Placement::FolderUnseen, {}, errno};
  const uid_t self = ::geteuid();
  const auto own = [self](uid_t user) { return user == self || user == 0; };
  if (S_ISLNK(entry.st_mode) && !own(entry.st_uid)) return {Placement::OthersLink, {}, 0};
  if ((info.st_mode & S_ISVTX) && own(info.st_uid)) {
    if (own(entry.st_uid) && (S_ISDIR(entry.st_mode) || entry.st_nlink == 1)) return {};
    if (!own(entry.st_uid)) return {Placement::OthersEntryInStickyFolder, {}, 0};
  }
  OtherAccounts writers = OtherWriters().Of(path, info, folder);
  if (writers.None()) return {};
  return {Placement::FolderOthersMayWrite, std::move(writers), 0};
}

// Why the entry `entry` of the open folder `folder` (at `path`), on the way of the link
// `link`, could have been put there, or put in place of another, by a user other than
// this one and the administrator (PlacementOf). Empty when no other user could; else the
// link's refusal, ending with `remover`; for a link of this user's own whose way goes
// through a folder others may write (a folder shared since the link was made), with the
// way to have it followed again instead.
QString PlacementFlaw(int folder, const QString& path, const struct stat& entry, const QString& entryPath,
                      const QString& link, const QString& remover, bool ownLink) {
  const Placement placement = PlacementOf(folder, path, entry);
  switch (placement.kind) {
    case Placement::NoOther: return {};
    case Placement::FolderUnseen: return SubjectWithReason(path, SystemErrorText(placement.error));
    case Placement::OthersLink:
      return FillPlaceholders(Text(kTextLinkNotFollowedOthersLink),
                              {link, entryPath, UserAccountName(entry.st_uid), remover});
    case Placement::OthersEntryInStickyFolder:
      return FillPlaceholders(Text(kTextLinkNotFollowedOthersEntry),
                              {link, entryPath, UserAccountName(entry.st_uid), path, remover});
    case Placement::FolderOthersMayWrite: break;
  }
  if (ownLink)
    return FillPlaceholders(Text(kTextOwnLinkNotFollowedInSharedFolder),
                            {link, path, OtherAccountsText(placement.writers)});
  return FillPlaceholders(Text(kTextLinkNotFollowedInOthersFolder),
                          {link, path, OtherAccountsText(placement.writers), remover});
}

}  // namespace

FolderFd OpenApplicationFolderBelow(const QString& application, const QString& relative, bool create,
                                    QString* refusal, QString* reached) {
  if (refusal) refusal->clear();
  FolderFd folder = OpenBase(application);
  struct stat topInfo {};
  if (!folder.valid() || ::fstat(folder.get(), &topInfo) != 0) return {};
  // The folders' own paths, for judging who may reach them; the user's own for messages.
  QString where = QFileInfo(application).canonicalFilePath();
  if (where.isEmpty()) where = QDir::cleanPath(application);
  QString named = QDir::cleanPath(application);
  const QStringList steps = relative.split(u'/', Qt::SkipEmptyParts);
  for (qsizetype index = 0; index < steps.size(); ++index) {
    const QString& step = steps[index];
    if (step == QLatin1String(".") || step == QLatin1String("..")) {
      errno = EXDEV;
      return {};
    }
    const QByteArray name = QFile::encodeName(step);
    const QString path = JoinPath(named, step);
    if (create && ::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST) return {};
    FolderFd next(OpenSubFolderAt(folder.get(), name));
    QString nextWhere = JoinPath(where, step);
    if (next.valid() && index == 0) {
      struct stat info {};
      if (::fstat(next.get(), &info) != 0) return {};
      if (const QString flaw =
              ApplicationSubFolderFlaw(info, topInfo, permissions::ReadAccessList(folder.get()), path);
          !flaw.isEmpty()) {
        if (refusal) *refusal = flaw;
        errno = EPERM;
        return {};
      }
    } else if (!next.valid()) {
      const int error = errno;
      if (error == ELOOP && LinkMayStandFor(steps, index)) {
        LinkedFolder linked = FollowOwnLink(folder.get(), where, name, path);
        if (!linked.folder.valid()) {
          // Whatever stopped it (a disk not mounted is ENOENT), the link is there: read as
          // a missing folder, it would be taken for a farm without pictures.
          if (refusal) *refusal = linked.refusal;
          errno = linked.unreachable ? kOwnLinkUnreachable : ELOOP;
          return {};
        }
        next = std::move(linked.folder);
        nextWhere = linked.path;
      } else {
        const EntryLook look = LookAt(folder.get(), name);
        if (refusal && index == 0 && look.there && (error == ELOOP || error == ENOTDIR)) {
          *refusal = FillNumbered(QStringLiteral("%1 is %2; %3"),
                                  {path,
                                   S_ISLNK(look.info.st_mode) ? QStringLiteral("a symbolic link, not a folder")
                                                              : QStringLiteral("not a folder"),
                                   WhoMayRemoveSubFolder(look.info, topInfo)});
        }
        errno = error;
        return {};
      }
    }
    folder = std::move(next);
    where = nextWhere;
    named = path;
  }
  if (reached) *reached = where;
  return folder;
}

QString WhoMayRemoveEntry(const struct stat& entry, int folder) {
  struct stat info {};
  const uid_t self = ::geteuid();
  if (self == 0 || ::fstat(folder, &info) != 0) return Text(kTextThisUserMayRemoveIt);
  constexpr mode_t kChange = permissions::kWrite | permissions::kSearch;
  const permissions::AccessList list = permissions::ReadAccessList(folder);
  const bool mayWrite = permissions::Grants(info, list, permissions::ProcessCredentials(), kChange);
  if (!(info.st_mode & S_ISVTX)) {
    // Whoever may write the folder: its owner, who may let itself, and its group where
    // that may.
    if (mayWrite) return Text(kTextThisUserMayRemoveIt);
    if ((permissions::OwningGroupRights(info, list) & kChange) == kChange)
      return FillPlaceholders(Text(kTextGroupOrFolderOwnerMayRemoveIt),
                              {GroupAccountName(info.st_gid), UserAccountName(info.st_uid)});
    return FillPlaceholders(Text(kTextOnlyUserMayRemoveIt), {UserAccountName(info.st_uid)});
  }
  // In a sticky folder, of those who may write it, only an entry's owner and the
  // folder's remove the entry: not an owner who may no longer write it (a former member
  // of a group folder).
  if (mayWrite && (entry.st_uid == self || info.st_uid == self)) return Text(kTextThisUserMayRemoveIt);
  const bool ownerMay = permissions::Grants(info, list, permissions::CredentialsOf(entry.st_uid), kChange);
  if (!ownerMay || info.st_uid == entry.st_uid)
    return FillPlaceholders(Text(kTextOnlyUserMayRemoveIt), {UserAccountName(info.st_uid)});
  if (info.st_uid == 0)
    return FillPlaceholders(Text(kTextOnlyUserMayRemoveIt), {UserAccountName(entry.st_uid)});
  return FillPlaceholders(Text(kTextOnlyOwnersMayRemoveIt),
                          {UserAccountName(entry.st_uid), UserAccountName(info.st_uid)});
}

QString EntryPlacementFlaw(int folder, const QString& path, const struct stat& entry, const QString& entryPath) {
  const Placement placement = PlacementOf(folder, path, entry);
  switch (placement.kind) {
    case Placement::NoOther: return {};
    case Placement::FolderUnseen: return SubjectWithReason(path, SystemErrorText(placement.error));
    case Placement::OthersLink:
      return FillPlaceholders(Text(kTextEntryIsOthersLink), {entryPath, UserAccountName(entry.st_uid)});
    case Placement::OthersEntryInStickyFolder:
      return FillPlaceholders(Text(kTextEntryOfOthersInStickyFolder), {entryPath, UserAccountName(entry.st_uid), path});
    case Placement::FolderOthersMayWrite: break;
  }
  return FillPlaceholders(Text(kTextEntryInFolderOthersMayWrite),
                          {entryPath, path, OtherAccountsText(placement.writers)});
}

namespace {

// As the system follows links: no more than this many on one way.
constexpr int kLinksOnAWay = 40;

// A folder on a link's way, open.
struct WayFolder {
  FolderFd fd;
  QString path;
};

WayFolder OpenWayFolder(int at, const char* name, const QString& path) {
  return {FolderFd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path};
}

// The link `name` of `folder` read, with its length as the system tells it.
bool ReadLinkAt(int folder, const QByteArray& name, QByteArray* target) {
  for (qsizetype size = 256;; size *= 2) {
    target->resize(size);
    const ssize_t length = ::readlinkat(folder, name.constData(), target->data(), size_t(size));
    if (length < 0) return false;
    if (length < size) {
      target->resize(length);
      return true;
    }
  }
}

}  // namespace

LinkedFolder FollowOwnLink(int folder, const QString& path, const QByteArray& name, const QString& link) {
  LinkedFolder linked;
  const auto refuse = [&linked](int error, const QString& why) {
    linked.error = error;
    linked.refusal = why;
  };
  const EntryLook own = LookAt(folder, name);
  const QString remover = own.there ? WhoMayRemoveEntry(own.info, folder) : QString();
  const bool ownLink = own.there && S_ISLNK(own.info.st_mode) && own.info.st_uid == ::geteuid();
  // Where the link leads is said as the link says it, whole: the step found missing on its
  // way (the folder a disk is mounted on, say) is no name the user gave.
  QByteArray ownTarget;
  const bool ownTargetRead = ReadLinkAt(folder, name, &ownTarget);
  // Nothing on the way stood against following it: it cannot be opened now.
  const auto leadsNowhere = [&](int error, const QString& stepPath) {
    refuse(error, FillPlaceholders(Text(kTextLinkLeadsNowhere),
                                   {link, ownTargetRead ? QFile::decodeName(ownTarget) : stepPath, SystemErrorText(error)}));
    linked.unreachable = true;
  };
  std::vector<WayFolder> way;
  way.push_back(OpenWayFolder(folder, ".", path));
  std::deque<QByteArray> steps{name};
  int links = 0;
  while (way.back().fd.valid() && !steps.empty()) {
    const QByteArray step = steps.front();
    steps.pop_front();
    if (step.isEmpty() || step == ".") continue;
    if (step == "..") {
      // Back along the way; from where it began, up to the folder that holds it.
      if (way.size() > 1) way.pop_back();
      else way.back() = OpenWayFolder(way.back().fd.get(), "..", QFileInfo(way.back().path).path());
      continue;
    }
    const int here = way.back().fd.get();
    const QString stepPath = JoinPath(way.back().path, QFile::decodeName(step));
    const EntryLook look = LookAt(here, step);
    if (!look.there) {
      leadsNowhere(look.error ? look.error : ENOENT, stepPath);
      return linked;
    }
    if (QString flaw = PlacementFlaw(here, way.back().path, look.info, stepPath, link, remover, ownLink);
        !flaw.isEmpty()) {
      refuse(ELOOP, flaw);
      return linked;
    }
    if (S_ISLNK(look.info.st_mode)) {
      QByteArray target;
      if (++links > kLinksOnAWay || !ReadLinkAt(here, step, &target)) {
        leadsNowhere(links > kLinksOnAWay ? ELOOP : errno, stepPath);
        return linked;
      }
      const QList<QByteArray> parts = target.split('/');
      for (auto part = parts.rbegin(); part != parts.rend(); ++part) steps.push_front(*part);
      if (target.startsWith('/')) {
        way.clear();
        way.push_back(OpenWayFolder(AT_FDCWD, "/", QStringLiteral("/")));
      }
      continue;
    }
    if (!S_ISDIR(look.info.st_mode)) {
      refuse(ENOTDIR, FillPlaceholders(Text(kTextLinkLeadsToNoFolder), {link, stepPath, EntryKindText(look.info)}));
      return linked;
    }
    WayFolder next{FolderFd(OpenSubFolderAt(here, step)), stepPath};
    struct stat opened {};
    // What was judged is what is followed: a folder put in its place since is not.
    if (next.fd.valid() && (::fstat(next.fd.get(), &opened) != 0 || !SameFile(opened, look.info))) {
      next.fd = FolderFd();
      errno = ESTALE;
    }
    if (!next.fd.valid()) {
      leadsNowhere(errno, stepPath);
      return linked;
    }
    way.push_back(std::move(next));
  }
  WayFolder& end = way.back();
  struct stat info {};
  if (!end.fd.valid() || ::fstat(end.fd.get(), &info) != 0) {
    leadsNowhere(errno, end.path);
    return linked;
  }
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    refuse(EPERM, FillPlaceholders(Text(kTextLinkLeadsToAnotherUsersFolder),
                                   {link, end.path, UserAccountName(info.st_uid)}));
    return linked;
  }
  if (const OtherAccounts writers = OtherWriters().Of(end.path, info, end.fd.get()); !writers.None()) {
    refuse(EPERM,
           FillPlaceholders(Text(kTextLinkLeadsToAFolderOthersMayWrite), {link, end.path, OtherAccountsText(writers)}));
    return linked;
  }
  linked.folder = std::move(end.fd);
  linked.path = end.path;
  return linked;
}

FolderFd OpenApplicationSubFolder(const QString& relative, bool create, QString* refusal, QString* reached) {
  if (refusal) refusal->clear();
  const QString application = ApplicationFolderPath();
  if (application.isEmpty()) {
    errno = ENOENT;
    return {};
  }
  return OpenApplicationFolderBelow(application, relative, create, refusal, reached);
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
  if (S_ISLNK(info.st_mode)) return FillNumbered(QStringLiteral("%1 is a symbolic link, not a %2"), {what, kindName});
  if ((info.st_mode & S_IFMT) != kind) return FillNumbered(QStringLiteral("%1 is not a %2"), {what, kindName});
  if (info.st_uid != ::geteuid())
    return FillNumbered(QStringLiteral("%1 belongs to the user %2; only that user or an administrator may remove it"),
                        {what, UserAccountName(info.st_uid)});
  if (kind != S_IFDIR && info.st_nlink != 1)
    return FillNumbered(QStringLiteral("%1 is one of %2 names of one file"),
                        {what, QString::number(quint64(info.st_nlink))});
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

namespace {

// Whether a rename flag or a hard link is beyond the file system (rather than refused for
// the entry at hand).
bool FlagUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }
bool LinksUnsupported(int error) { return error == EPERM || error == ENOSYS || error == ENOTSUP; }

// Whether `to`, found as an entry of `folder` that is not `from` by its number, is `from`
// all the same: the same folder, a spelling of its name in another case, and no entry
// spelled `to` in the folder, as a file system that does not tell case apart finds it
// (one that numbers its files by the names they are looked up by gives it a number of
// its own).
bool IsOtherCaseOf(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to) {
  const QString fromName = QFile::decodeName(from), toName = QFile::decodeName(to);
  if (from == to || !EqualsIgnoringCase({reinterpret_cast<const char16_t*>(fromName.utf16()), size_t(fromName.size())},
                                        {reinterpret_cast<const char16_t*>(toName.utf16()), size_t(toName.size())}))
    return false;
  struct stat a {}, b {};
  if (::fstat(fromFolder, &a) != 0 || ::fstat(toFolder, &b) != 0 || !SameFile(a, b)) return false;
  int error = 0;
  const std::vector<QByteArray> names = EntryNamesAt(toFolder, &error);
  return error == 0 && std::find(names.begin(), names.end(), to) == names.end() &&
         std::find(names.begin(), names.end(), from) != names.end();
}

// The lock that the checked renames into a folder hold: flock on an open file description
// of the folder's own (threads of one process are kept apart too), which FAT and exFAT,
// through FUSE too, keep for the machine. Taken within two seconds or not at all: a
// process of this program holds it for the instant of a rename, so one that keeps it is
// none of them, and is not waited for longer.
class FolderRenameLock {
 public:
  explicit FolderRenameLock(int folder) : fd_(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    constexpr int kTries = 200;
    constexpr timespec kPause{0, 10'000'000};
    for (int attempt = 0; fd_ >= 0 && attempt < kTries; ++attempt) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) return;
      ::nanosleep(&kPause, nullptr);
    }
  }
  ~FolderRenameLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderRenameLock(const FolderRenameLock&) = delete;
  FolderRenameLock& operator=(const FolderRenameLock&) = delete;

 private:
  int fd_;
};

// A plain rename of `from` to `to`, for a file system that can neither rename without
// replacing nor link (FAT and exFAT, as on a USB stick, and some shares): under the lock
// of `to`'s folder, `to` is looked at, the entry moves only where nothing is seen there
// (or where `to` names the moved entry itself, as a change of case names it where case is
// not told apart), and `to` is looked at again after the move.
// What it guarantees: nothing that was at `to` when it was looked at is replaced; no
// process of this program on this machine puts an entry at `to` meanwhile, as each holds
// the folder's lock for its own checked renames there; and 0 means that the entry that
// was at `from` held `to` after the move.
// What it cannot: an entry that another program, or another machine sharing the disk,
// puts at `to` between the look and the rename is replaced (a folder only when it is an
// empty folder), and one moved over `to` after the last look goes unseen. The caller's
// name makes that harmless: a farm's files, which only holders of the farm's lock write;
// a scratch name of random digits no one else takes; in a folder whose other writers could
// remove what is at `to` as well.
int CheckedRenameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to) {
  // Held, so that the moved entry is known by its number after the move (a file system
  // that numbers its files as they are used keeps the number while the file is open).
  const int fd = ::openat(fromFolder, from.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat moved {};
  int error = ::fstat(fd, &moved) == 0 ? 0 : errno;
  const FolderRenameLock lock(toFolder);
  if (!error) {
    const EntryLook target = LookAt(toFolder, to);
    if (target.error) error = target.error;
    else if (target.there && !SameFile(target.info, moved) && !IsOtherCaseOf(fromFolder, from, toFolder, to))
      error = EEXIST;
  }
  if (!error && ::renameat(fromFolder, from.constData(), toFolder, to.constData()) != 0) error = errno;
  if (!error) {
    const EntryLook after = LookAt(toFolder, to);
    if (!after.there) error = after.error ? after.error : ENOENT;
    else if (!SameFile(after.info, moved)) error = EEXIST;
  }
  ::close(fd);
  return error;
}

}  // namespace

int RenameNoReplaceAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to) {
  if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  // A change of case where case is not told apart finds the entry itself at `to`.
  if (errno == EEXIST)
    return IsOtherCaseOf(fromFolder, from, toFolder, to) ? CheckedRenameAt(fromFolder, from, toFolder, to) : EEXIST;
  if (!FlagUnsupported(errno)) return errno;
  const EntryLook look = LookAt(fromFolder, from);
  if (!look.there) return look.error ? look.error : ENOENT;
  // A folder cannot be linked.
  if (S_ISDIR(look.info.st_mode)) return CheckedRenameAt(fromFolder, from, toFolder, to);
  if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) == 0) {
    ::unlinkat(fromFolder, from.constData(), 0);
    return 0;
  }
  const int error = errno;
  const bool moves = LinksUnsupported(error) || (error == EEXIST && IsOtherCaseOf(fromFolder, from, toFolder, to));
  return moves ? CheckedRenameAt(fromFolder, from, toFolder, to) : error;
}

bool IsSameEntryInOtherCase(const QString& path, const QString& other) {
  const ReachedEntry entry = ReachEntryAnywhere(path);
  const ReachedEntry found = entry.valid() ? ReachEntryAnywhere(other) : ReachedEntry{};
  return found.valid() && LookAt(entry.folder.get(), entry.name).there &&
         IsOtherCaseOf(entry.folder.get(), entry.name, found.folder.get(), found.name);
}
