#include "db/farm/FarmLock.h"

#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "core/reference/ContactAddresses.h"
#include "core/texts/CaseFold.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"

#include "Permissions.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kHolderFieldCapacity = 64;
constexpr qsizetype kHolderFileCapacity = 1024;
// Never through a link, and never waiting for something other than a file under the name.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
// How often a take starts again when the lock file changed under it (another program
// made or replaced it meanwhile) before it takes the farm for in use.
constexpr int kTakeAttempts = 8;
// How often a new lock file's scratch name is drawn before the folder counts as full.
constexpr int kScratchNameAttempts = 16;
// Beside the lock file: the name under which one replacement of it at a time is made.
constexpr char kSuccessorSuffix[] = "-next";
constexpr char kAccessListAttribute[] = "system.posix_acl_access";
// The most of the kernel's list of locks that is read.
constexpr qsizetype kLockListCapacity = 16 * 1024 * 1024;
constexpr qsizetype kStatusCapacity = 64 * 1024;
// The most bytes of its name the kernel keeps of a process (its executable file's name).
constexpr qsizetype kProcessNameCapacity = 15;
// Read and write, as the others' bits of a mode spell them (permissions::kRead | kWrite).
constexpr mode_t kOpenRights = permissions::kRead | permissions::kWrite;

// A file descriptor, closed when the object goes (which lets go of a lock held on it).
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

QString UserName() { return UserAccountName(::geteuid()); }

// Reads what the open file `fd` holds from its start, at most `capacity` bytes.
QByteArray ReadAtMost(int fd, qsizetype capacity) {
  QByteArray text;
  qsizetype got = 0;
  for (;;) {
    if (text.size() - got < 4096) text.resize(qMin(capacity, qMax<qsizetype>(4096, text.size() * 2)));
    if (got >= text.size()) break;
    const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  text.resize(got);
  return text;
}

// ---- Whom the lock is for ----

// What decides who may change the farm: its database, or while there is none the folder
// (whoever may add a file to it may make the farm).
struct Reference {
  struct stat info {};
  permissions::AccessList list;
  QString path;
  bool database = false;
  bool valid = false;
};

Reference ReferenceOf(int folder, const QString& folderPath, const QString& farm) {
  Reference reference;
  QByteArray name = QFile::encodeName(farm + QStringLiteral(".db"));
  EntryLook look = LookAt(folder, name);
  if (!look.there && !look.error) {
    // A database spelled otherwise: names that differ only in case are one farm.
    for (const QByteArray& entry : EntryNamesAt(folder)) {
      const QString text = QFile::decodeName(entry);
      if (text.endsWith(QLatin1String(".db")) && SameFarmName(text.chopped(3), farm)) {
        name = entry;
        look = LookAt(folder, name);
        break;
      }
    }
  }
  if (look.there && S_ISREG(look.info.st_mode)) {
    reference.info = look.info;
    reference.path = folderPath + QFile::decodeName(name);
    reference.list = permissions::ReadAccessList(QFile::encodeName(reference.path).constData(), false);
    reference.database = true;
    reference.valid = true;
  } else if (::fstat(folder, &reference.info) == 0) {
    reference.path = folderPath;
    reference.list = permissions::ReadAccessList(QFile::encodeName(folderPath).constData(), true);
    reference.valid = true;
  }
  return reference;
}

bool MayChange(const Reference& reference, const permissions::Credentials& who) {
  if (who.user == 0) return true;
  if (!reference.valid) return who.user == ::geteuid();
  const mode_t rights = reference.database ? permissions::kWrite : permissions::kWrite | permissions::kSearch;
  return who.user == reference.info.st_uid || permissions::Grants(reference.info, reference.list, who, rights);
}

bool EveryoneMayChange(const Reference& reference) {
  return reference.valid && permissions::EveryAccountMayChange(reference.info, reference.list);
}

// Whether `user` or `group` is named by the lock file `lock` (with its access list `list`)
// or the reference: its owner or group, or an entry of either list.
bool NamedUser(uid_t user, const struct stat& lock, const permissions::AccessList& list, const Reference& reference) {
  if (user == 0 || user == lock.st_uid || user == reference.info.st_uid) return true;
  for (const auto* entries : {&list, &reference.list})
    for (const permissions::Entry& entry : *entries)
      if (entry.tag == permissions::kUser && entry.id == user) return true;
  return false;
}
bool NamedGroup(gid_t group, const struct stat& lock, const permissions::AccessList& list, const Reference& reference) {
  if (group == 0 || group == lock.st_gid || group == reference.info.st_gid) return true;
  for (const auto* entries : {&list, &reference.list})
    for (const permissions::Entry& entry : *entries)
      if (entry.tag == permissions::kGroup && entry.id == group) return true;
  return false;
}

// Someone whom neither file names and who holds `group` alone (or, for -1, no group
// either file names): how the kernel judges a member of that group, or anyone else.
permissions::Credentials MemberOnlyOf(gid_t group, const struct stat& lock, const permissions::AccessList& list,
                                      const Reference& reference) {
  permissions::Credentials who;
  who.user = 0x7ffffff0;
  while (NamedUser(who.user, lock, list, reference)) --who.user;
  who.group = group;
  if (group == gid_t(-1))
    for (who.group = 0x7ffffff0; NamedGroup(who.group, lock, list, reference);) --who.group;
  return who;
}

// The rights of read and write `who` has on the farm: to read its database (or list its
// folder) and to change it.
mode_t RightsOn(const Reference& reference, const permissions::Credentials& who) {
  mode_t rights = MayChange(reference, who) ? mode_t(permissions::kWrite) : mode_t(0);
  if (who.user == 0 || !reference.valid ||
      permissions::Grants(reference.info, reference.list, who, permissions::kRead))
    rights |= permissions::kRead;
  return rights;
}

// Whether `who` gets no right of `rights` (read, write) on the lock file that it lacks on
// the farm.
bool NoMoreThanOnTheFarm(mode_t rights, const Reference& reference, const permissions::Credentials& who) {
  return (rights & kOpenRights & ~RightsOn(reference, who)) == 0;
}

// What is wrong with a lock file (as opened, never through a link), that the program
// does not use it.
enum class LockFileFlaw {
  None,
  NotPlain,      // a pipe, a device, a socket or a folder
  MoreNames,     // a second name of a file
  OtherUser,     // the file of a user who may not change the farm
  OpenToOthers,  // a file more open than the farm: a user may open it who may not so use the database
};

// A lock file is used when it is a plain file of one name, of a user who may change the
// farm, and no more open than the farm: whoever may open it for reading may read the
// database, whoever may open it for writing may change the farm.
LockFileFlaw JudgeLockFile(const struct stat& info, const permissions::AccessList& list, const Reference& reference) {
  if (!S_ISREG(info.st_mode)) return LockFileFlaw::NotPlain;
  if (info.st_nlink != 1) return LockFileFlaw::MoreNames;
  // Its owner may give itself any right on it at any time.
  if (!MayChange(reference, permissions::CredentialsOf(info.st_uid))) return LockFileFlaw::OtherUser;
  const bool applies = permissions::AccessListApplies(info, list);
  mode_t mask = kOpenRights | permissions::kSearch;
  if (applies)
    for (const permissions::Entry& entry : list)
      if (entry.tag == permissions::kMask) mask = entry.bits;
  // The members of its group, and those its access list names.
  if (!NoMoreThanOnTheFarm(permissions::OwningGroupRights(info, list), reference,
                           MemberOnlyOf(info.st_gid, info, list, reference)))
    return LockFileFlaw::OpenToOthers;
  if (applies) {
    for (const permissions::Entry& entry : list) {
      const mode_t rights = entry.bits & mask;
      if (entry.tag == permissions::kUser && entry.id != info.st_uid &&
          !NoMoreThanOnTheFarm(rights, reference, permissions::CredentialsOf(entry.id)))
        return LockFileFlaw::OpenToOthers;
      if (entry.tag == permissions::kGroup &&
          !NoMoreThanOnTheFarm(rights, reference, MemberOnlyOf(entry.id, info, list, reference)))
        return LockFileFlaw::OpenToOthers;
    }
  }
  // The others: anyone, and those the farm names that the lock file does not.
  const mode_t others = info.st_mode & kOpenRights;
  if (!others) return LockFileFlaw::None;
  const auto namedByLock = [&](uint16_t tag, uint32_t id) {
    if (tag == permissions::kUser && id == info.st_uid) return true;
    if (tag == permissions::kGroup && id == info.st_gid) return true;
    if (!applies) return false;
    for (const permissions::Entry& entry : list)
      if (entry.tag == tag && entry.id == id) return true;
    return false;
  };
  std::vector<permissions::Credentials> strangers{MemberOnlyOf(gid_t(-1), info, list, reference)};
  if (reference.valid && !namedByLock(permissions::kGroup, reference.info.st_gid))
    strangers.push_back(MemberOnlyOf(reference.info.st_gid, info, list, reference));
  for (const permissions::Entry& entry : reference.list) {
    if (entry.tag == permissions::kUser && !namedByLock(permissions::kUser, entry.id))
      strangers.push_back(permissions::CredentialsOf(entry.id));
    if (entry.tag == permissions::kGroup && !namedByLock(permissions::kGroup, entry.id))
      strangers.push_back(MemberOnlyOf(entry.id, info, list, reference));
  }
  for (const permissions::Credentials& who : strangers)
    if (!NoMoreThanOnTheFarm(others, reference, who)) return LockFileFlaw::OpenToOthers;
  return LockFileFlaw::None;
}

// The mode of a new lock file of this user's with the group of `lock`: read and write for
// its owner, and for its group and the others where they may change the farm; nothing
// for anyone else, not even read, so that no one else can open it at all. Only its owner
// while there is no database.
mode_t LockFileMode(const Reference& reference, const struct stat& lock) {
  mode_t mode = S_IRUSR | S_IWUSR;
  if (!reference.database) return mode;
  if (MayChange(reference, MemberOnlyOf(lock.st_gid, lock, {}, reference))) mode |= S_IRGRP | S_IWGRP;
  if (EveryoneMayChange(reference)) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// ---- Who holds a lock, as the kernel lists it ----

struct KernelHolder {
  qint64 process = 0;
  bool described = false;  // its status was read: its name and credentials are known
  QString program;
  permissions::Credentials credentials;
};

// The ids of a line of a process's status ("Uid:\treal\teffective\tsaved\tfile system").
std::vector<uint32_t> Numbers(const QByteArray& line) {
  std::vector<uint32_t> numbers;
  const QList<QByteArray> words = line.mid(line.indexOf(':') + 1).simplified().split(' ');
  for (const QByteArray& word : words) {
    bool ok = false;
    const uint32_t number = word.toUInt(&ok);
    if (ok) numbers.push_back(number);
  }
  return numbers;
}

// The process `process` as its status tells: its name, and the user and groups its
// accesses to files are judged by.
void Describe(KernelHolder* holder) {
  const QByteArray path = "/proc/" + QByteArray::number(holder->process) + "/status";
  const Descriptor status(::open(path.constData(), O_RDONLY | O_CLOEXEC));
  if (!status.valid()) return;
  bool user = false;
  bool group = false;
  for (const QByteArray& line : ReadAtMost(status.get(), kStatusCapacity).split('\n')) {
    if (line.startsWith("Name:")) holder->program = QString::fromUtf8(line.mid(5).trimmed());
    // The fourth id is the one the kernel judges accesses to files by.
    if (const std::vector<uint32_t> ids = Numbers(line); line.startsWith("Uid:") && ids.size() >= 4) {
      holder->credentials.user = ids[3];
      user = true;
    } else if (line.startsWith("Gid:") && ids.size() >= 4) {
      holder->credentials.group = ids[3];
      group = true;
    } else if (line.startsWith("Groups:")) {
      holder->credentials.groups.assign(ids.begin(), ids.end());
    }
  }
  holder->described = user && group;
}

// The processes the kernel lists as holding a lock (flock) on the file `file`, waiting
// ones left out; nothing when its list cannot be read. A file system whose files' device
// is not the one the list shows (btrfs) is matched by the inode alone, which may name
// the holders of other files too, never fewer.
std::optional<std::vector<KernelHolder>> KernelHolders(const struct stat& file) {
  const Descriptor list(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
  if (!list.valid()) return std::nullopt;
  const QByteArray text = ReadAtMost(list.get(), kLockListCapacity);
  const QByteArray inode = ':' + QByteArray::number(qulonglong(file.st_ino));
  const QByteArray device =
      QString::asprintf("%02x:%02x", unsigned(major(file.st_dev)), unsigned(minor(file.st_dev))).toLatin1() + inode;
  std::vector<qint64> exact;
  std::vector<qint64> sameInode;
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952929 0 EOF"; a lock waited for: "1: -> FLOCK ...".
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 6 || words[1] != "FLOCK") continue;
    const qint64 process = words[4].toLongLong();
    if (words[5] == device) exact.push_back(process);
    else if (words[5].endsWith(inode) && words[5].count(':') == 2) sameInode.push_back(process);
  }
  std::vector<KernelHolder> holders;
  for (const qint64 process : exact.empty() ? sameInode : exact) {
    KernelHolder holder;
    holder.process = process;
    // A process of another name space of processes is listed without its number.
    if (process > 0) Describe(&holder);
    holders.push_back(holder);
  }
  return holders;
}

// Whether any of `holders` may change the farm, or cannot be told from one that may.
bool AnyMayChange(const std::vector<KernelHolder>& holders, const Reference& reference) {
  for (const KernelHolder& holder : holders)
    if (!holder.described || MayChange(reference, holder.credentials)) return true;
  return false;
}

// ---- The lock file ----

// A field of what a holder wrote, as it is shown. A message box takes a text with markup
// as rich text: the field is shown as plain words.
QString HolderField(const QString& value) {
  QString field = WithoutControlCharacters(value);
  field.remove(QRegularExpression(QStringLiteral("[<>&]")));
  return field.trimmed().left(kHolderFieldCapacity);
}

// Replaces what the held lock's file says with who holds it now. A failure only leaves
// the holder to be named by the kernel.
void WriteHolder(int fd) {
  const QByteArray text = (QStringLiteral("program=") + QCoreApplication::applicationName() +
                           QStringLiteral("\nuser=") + UserName() + QStringLiteral("\nhost=") +
                           QSysInfo::machineHostName() + QStringLiteral("\npid=") + QString::number(::getpid()) + u'\n')
                              .toUtf8();
  if (::ftruncate(fd, 0) != 0) return;
  qsizetype written = 0;
  while (written < text.size()) {
    const ssize_t n = ::pwrite(fd, text.constData() + written, size_t(text.size() - written), off_t(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += n;
  }
}

// Takes the exclusive lock of `fd` without waiting: 0, or the errno (EWOULDBLOCK: held).
int Flock(int fd) {
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  return status == 0 ? 0 : errno;
}

// Whether the file open as `fd` is the one under `name` in `folder` now.
bool StillAt(int folder, const QByteArray& name, int fd) {
  struct stat held {};
  const EntryLook look = LookAt(folder, name);
  return ::fstat(fd, &held) == 0 && look.there && SameFile(look.info, held);
}

// The lock file's folder, its names there and whom it is for.
struct Place {
  int folder = -1;
  QString folderPath;
  QByteArray name;       // the lock file's
  QByteArray successor;  // the name a replacement is made under
  Reference reference;

  QString PathOf(const QByteArray& entry) const { return folderPath + QFile::decodeName(entry); }
};

// What one try to take the lock came to.
struct Step {
  enum Kind { Taken, InUse, Failed, Again } kind = Again;
  Descriptor lock;  // with Taken
  int error = 0;
  QString refusal;
};
Step Taken(Descriptor lock) {
  Step step;
  step.kind = Step::Taken;
  step.lock = std::move(lock);
  return step;
}
Step InUse() {
  Step step;
  step.kind = Step::InUse;
  return step;
}
Step Again() { return {}; }
Step Failed(int error, const QString& refusal = {}) {
  Step step;
  step.kind = Step::Failed;
  step.error = error ? error : EIO;
  step.refusal = refusal;
  return step;
}

// Why the entry `info` at `path` is not used as the lock file, with who may remove it.
QString RefusalOf(LockFileFlaw flaw, const struct stat& info, const QString& path) {
  const QString remover = WhoMayRemove(path, info.st_uid);
  switch (flaw) {
    case LockFileFlaw::NotPlain:
      return FillPlaceholders(Text(S_ISLNK(info.st_mode) ? kTextFarmFileIsALink : kTextFarmFileIsNotAPlainFile),
                              {path, remover});
    case LockFileFlaw::MoreNames: return FillPlaceholders(Text(kTextFarmFileHasOtherNames), {path, remover});
    case LockFileFlaw::OtherUser:
      return FillPlaceholders(Text(kTextFarmFileOfAUserWhoMayNotChangeIt), {path, UserAccountName(info.st_uid), remover});
    case LockFileFlaw::OpenToOthers: return FillPlaceholders(Text(kTextFarmLockFileOpenToOthers), {path, remover});
    case LockFileFlaw::None: break;
  }
  // A lock file the program would use, had this user the right to write it.
  return FillPlaceholders(Text(kTextFarmLockFileNotWritable), {path, UserAccountName(info.st_uid), remover});
}

// A new lock file of this user's under a scratch name of its own in the place's folder
// (".part-" and random digits, made exclusively: no one else's file, link or pipe), of
// the database's group where this user may give it that, as open as LockFileMode says
// and with no access list, proved to be that, and held. The next start removes one
// that a crash left behind.
struct NewLock {
  Descriptor fd;
  QByteArray name;
};
std::optional<NewLock> MakeLockFile(const Place& place, int* error) {
  NewLock made;
  for (int attempt = 0; attempt < kScratchNameAttempts && !made.fd.valid(); ++attempt) {
    made.name = QFile::encodeName(NewScratchFilePath(QString()));
    made.fd = Descriptor(::openat(place.folder, made.name.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600));
    if (!made.fd.valid() && errno != EEXIST) break;
  }
  if (!made.fd.valid()) {
    *error = errno;
    return std::nullopt;
  }
  const auto fail = [&](int reason) -> std::optional<NewLock> {
    ::unlinkat(place.folder, made.name.constData(), 0);
    *error = reason;
    return std::nullopt;
  };
  struct stat info {};
  if (::fstat(made.fd.get(), &info) != 0) return fail(errno);
  const Reference& reference = place.reference;
  if (reference.database && info.st_gid != reference.info.st_gid &&
      ::fchown(made.fd.get(), uid_t(-1), reference.info.st_gid) == 0 && ::fstat(made.fd.get(), &info) != 0)
    return fail(errno);
  // One a default access list of the folder gave entries is judged by its mode alone.
  if (::fremovexattr(made.fd.get(), kAccessListAttribute) != 0 && errno != ENODATA && errno != ENOTSUP) return fail(errno);
  // A file system that keeps no modes (a share) refuses the change, or answers it done and
  // shows the file as it shows every file: as open as the database.
  if (::fchmod(made.fd.get(), LockFileMode(reference, info)) != 0 && !IsModeChangeRefused(errno)) return fail(errno);
  if (::fstat(made.fd.get(), &info) != 0) return fail(errno);
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      JudgeLockFile(info, permissions::ReadAccessList(made.fd.get()), reference) != LockFileFlaw::None)
    return fail(EPERM);
  if (const int locked = Flock(made.fd.get())) return fail(locked);
  return made;
}

// Makes the lock file where there is none: a new one takes the name only where it is
// still free.
Step Create(const Place& place) {
  int error = 0;
  std::optional<NewLock> made = MakeLockFile(place, &error);
  if (!made) return Failed(error);
  if (const int moved = RenameNoReplaceAt(place.folder, made->name, place.folder, place.name)) {
    ::unlinkat(place.folder, made->name.constData(), 0);
    return moved == EEXIST ? Again() : Failed(moved);
  }
  if (!StillAt(place.folder, place.name, made->fd.get())) return Again();
  return Taken(std::move(made->fd));
}

// Unlinks the entry `name` of the place's folder while it is the file `file`.
void UnlinkIfStill(const Place& place, const QByteArray& name, const struct stat& file) {
  const EntryLook look = LookAt(place.folder, name);
  if (look.there && SameFile(look.info, file)) ::unlinkat(place.folder, name.constData(), 0);
}

// Claims the successor name for a replacement, as *claim: a new lock file of this
// program's made there and held; or one a replacement that ended before its swap left
// there, which nothing holds, taken over. Another replacement under way holds the file
// there (or, once swapped, the file it replaced, which a program that counted it may
// hold): InUse. Anything else there (what a replacement that ended part way left, held
// by nothing or only by users who may not change the farm) is removed.
Step ClaimSuccessor(const Place& place, Descriptor* claim) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Descriptor fd(::openat(place.folder, place.successor.constData(), O_RDWR | kOpenFlags));
    if (!fd.valid()) {
      const int error = errno;
      if (error == ENOENT) {
        int reason = 0;
        std::optional<NewLock> made = MakeLockFile(place, &reason);
        if (!made) return Failed(reason);
        const int moved = RenameNoReplaceAt(place.folder, made->name, place.folder, place.successor);
        if (moved == 0) {
          if (!StillAt(place.folder, place.successor, made->fd.get())) return Again();
          *claim = std::move(made->fd);
          return Taken(Descriptor());
        }
        ::unlinkat(place.folder, made->name.constData(), 0);
        if (moved == EEXIST) continue;
        return Failed(moved);
      }
      if (error != EACCES && error != EPERM && error != ELOOP && error != ENXIO && error != EISDIR) return Failed(error);
    }
    const EntryLook look = LookAt(place.folder, place.successor);
    if (!look.there) continue;
    struct stat info = look.info;
    if (fd.valid() && (::fstat(fd.get(), &info) != 0 || !SameFile(info, look.info))) return Again();
    const LockFileFlaw flaw =
        fd.valid() ? JudgeLockFile(info, permissions::ReadAccessList(fd.get()), place.reference) : LockFileFlaw::None;
    if (fd.valid() && flaw == LockFileFlaw::None) {
      const int locked = Flock(fd.get());
      if (locked == 0) {
        if (!StillAt(place.folder, place.successor, fd.get())) return Again();
        *claim = std::move(fd);
        return Taken(Descriptor());
      }
      if (locked != EWOULDBLOCK) return Failed(locked);
    }
    if (S_ISDIR(info.st_mode)) return Failed(EISDIR, RefusalOf(LockFileFlaw::NotPlain, info, place.PathOf(place.successor)));
    if (S_ISREG(info.st_mode)) {
      const std::optional<std::vector<KernelHolder>> holders = KernelHolders(info);
      if (!holders || AnyMayChange(*holders, place.reference)) return InUse();
    }
    // Left over, or never a lock file: nothing that counts holds it.
    if (::unlinkat(place.folder, place.successor.constData(), 0) != 0 && errno != ENOENT) {
      const int error = errno;
      if (error != EPERM && error != EACCES) return Failed(error);
      return Failed(error, RefusalOf(flaw == LockFileFlaw::None ? JudgeLockFile(info, {}, place.reference) : flaw, info,
                                     place.PathOf(place.successor)));
    }
  }
  return Again();
}

// Replaces the lock file `old` (as found under the lock file's name, `flaw` what is wrong
// with it; `opened` it opened for writing, when this user may) by a new one, which it
// answers held. The old file is held meanwhile (flock) where this user can open it and
// nothing else holds it; otherwise it is replaced only where no holder the kernel lists
// may change the farm, and given back when one that may holds it once it is swapped out
// (a program that counted it just before). Every step is checked on the files as they
// are: a file put under a name meanwhile is never taken for another.
Step Replace(const Place& place, const struct stat& old, LockFileFlaw flaw, Descriptor opened) {
  Descriptor guard = std::move(opened);
  if (!guard.valid()) {
    guard = Descriptor(::openat(place.folder, place.name.constData(), O_RDONLY | kOpenFlags));
    struct stat info {};
    if (guard.valid() && (::fstat(guard.get(), &info) != 0 || !SameFile(info, old))) return Again();
  }
  const bool guarded = guard.valid() && Flock(guard.get()) == 0;
  if (guarded && !StillAt(place.folder, place.name, guard.get())) return Again();
  if (!guarded) {
    const std::optional<std::vector<KernelHolder>> holders = KernelHolders(old);
    if (!holders || AnyMayChange(*holders, place.reference)) return InUse();
    // Let go meanwhile.
    if (holders->empty() && guard.valid()) return Again();
  }

  // In a folder where only owners remove their files, only this user's own file can be
  // swapped out (or any, in this user's own folder): nothing is claimed for a
  // replacement that could never be swapped in, as a claim left by a program that ended
  // part way would stand in the way of every user who may replace the file.
  struct stat folder {};
  if (::fstat(place.folder, &folder) != 0) return Failed(errno);
  const uid_t self = ::geteuid();
  if ((folder.st_mode & S_ISVTX) && self != 0 && old.st_uid != self && folder.st_uid != self)
    return Failed(EPERM, RefusalOf(flaw, old, place.PathOf(place.name)));

  Descriptor successor;
  Step claimed = ClaimSuccessor(place, &successor);
  if (claimed.kind != Step::Taken) return claimed;
  struct stat made {};
  if (::fstat(successor.get(), &made) != 0) return Failed(errno);
  const auto giveUpSuccessor = [&] { UnlinkIfStill(place, place.successor, made); };

  const char* from = place.successor.constData();
  const char* to = place.name.constData();
  if (::renameat2(place.folder, from, place.folder, to, RENAME_EXCHANGE) != 0) {
    const int error = errno;
    if (guarded && (error == EINVAL || error == ENOSYS || error == ENOTSUP)) {
      // A file system without the swap: moved over the old file, which nothing else can
      // count while this program holds it.
      if (::renameat(place.folder, from, place.folder, to) != 0) {
        const int reason = errno;
        giveUpSuccessor();
        return Failed(reason);
      }
    } else {
      giveUpSuccessor();
      if (error == ENOENT) return Again();
      if (error == EPERM || error == EACCES) return Failed(error, RefusalOf(flaw, old, place.PathOf(place.name)));
      if (error == EINVAL || error == ENOSYS || error == ENOTSUP) return InUse();
      return Failed(error);
    }
  } else {
    const auto swapBack = [&] {
      if (::renameat2(place.folder, from, place.folder, to, RENAME_EXCHANGE) == 0) giveUpSuccessor();
    };
    // The successor name now holds what was under the lock file's name.
    const EntryLook displaced = LookAt(place.folder, place.successor);
    if (!displaced.there || !SameFile(displaced.info, old)) {
      swapBack();
      return Again();
    }
    if (!guarded) {
      const std::optional<std::vector<KernelHolder>> holders = KernelHolders(old);
      if (!holders || AnyMayChange(*holders, place.reference)) {
        swapBack();
        return InUse();
      }
    }
    UnlinkIfStill(place, place.successor, old);
  }
  if (!StillAt(place.folder, place.name, successor.get())) return Again();
  return Taken(std::move(successor));
}

// Removes, once this program holds the lock, what a replacement that ended part way
// left under the successor name (the old lock file it swapped out, or its new one never
// swapped in), where nothing that counts holds it: no later replacement is needed that
// would remove it, and an old file open to every user is not left lying about. What a
// replacement under way holds there is left to it.
void RemoveLeftSuccessor(const Place& place) {
  const EntryLook look = LookAt(place.folder, place.successor);
  if (!look.there || !S_ISREG(look.info.st_mode)) return;
  const Descriptor fd(::openat(place.folder, place.successor.constData(), O_RDONLY | kOpenFlags));
  struct stat info {};
  if (fd.valid() && (::fstat(fd.get(), &info) != 0 || !SameFile(info, look.info))) return;
  if (!fd.valid() || Flock(fd.get()) != 0) {
    const std::optional<std::vector<KernelHolder>> holders = KernelHolders(look.info);
    if (!holders || AnyMayChange(*holders, place.reference)) return;
  }
  UnlinkIfStill(place, place.successor, look.info);
}

// One try at the lock.
Step TakeOnce(const Place& place) {
  Descriptor fd(::openat(place.folder, place.name.constData(), O_RDWR | kOpenFlags));
  if (!fd.valid()) {
    const int error = errno;
    if (error == ENOENT) return Create(place);
    const EntryLook look = LookAt(place.folder, place.name);
    if (!look.there) return look.error ? Failed(look.error) : Again();
    if (!S_ISREG(look.info.st_mode))
      return Failed(error, RefusalOf(LockFileFlaw::NotPlain, look.info, place.PathOf(place.name)));
    if (error != EACCES && error != EPERM) return Failed(error);
    // A lock file this user may not write: taken over where nothing that counts holds it.
    return Replace(place, look.info, JudgeLockFile(look.info, {}, place.reference), Descriptor());
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Failed(errno);
  if (!S_ISREG(info.st_mode))
    return Failed(S_ISDIR(info.st_mode) ? EISDIR : ENXIO, RefusalOf(LockFileFlaw::NotPlain, info, place.PathOf(place.name)));
  const permissions::AccessList list = permissions::ReadAccessList(fd.get());
  const LockFileFlaw flaw = JudgeLockFile(info, list, place.reference);
  if (flaw != LockFileFlaw::None) return Replace(place, info, flaw, std::move(fd));
  const int locked = Flock(fd.get());
  if (locked == EWOULDBLOCK) {
    // A lock only those who may change the farm could take, unless the kernel says
    // otherwise: then it is not counted.
    const std::optional<std::vector<KernelHolder>> holders = KernelHolders(info);
    if (!holders || AnyMayChange(*holders, place.reference)) return InUse();
    // Let go meanwhile.
    if (holders->empty()) return Again();
    return Replace(place, info, flaw, Descriptor());
  }
  if (locked) return Failed(locked);
  if (!StillAt(place.folder, place.name, fd.get())) return Again();
  // A lock file of this user's that is less open than the farm's users need (made before
  // its database, or under a narrower mode of the database) is opened up to them.
  if (info.st_uid == ::geteuid() && !permissions::AccessListApplies(info, list)) {
    const mode_t wanted = LockFileMode(place.reference, info);
    const mode_t now = info.st_mode & 0777;
    if (now != wanted && (now & ~wanted) == 0 && ::fchmod(fd.get(), wanted) != 0) {
      // Left as it is: the lock works all the same.
    }
  }
  return Taken(std::move(fd));
}

}  // namespace

QString FarmLockPath(const QString& databasesFolder, const QString& farmName) {
  // Folded to upper case first, so every spelling of a name that compares equal without
  // regard to case gives the same file.
  const QString folded = QString::fromStdU16String(FoldCase(farmName.toStdU16String())).toLower();
  return databasesFolder + u'.' + folded + QStringLiteral(".lock");
}

FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, int* lock, int* error,
                           QString* refusal) {
  *lock = -1;
  int ignored = 0;
  int& reason = error ? *error : ignored;
  reason = 0;
  if (refusal) refusal->clear();
  const auto fail = [&](int why, const QString& said) {
    reason = why;
    if (refusal) *refusal = said;
    return FarmLockResult::Failed;
  };
  if (farmName.isEmpty() || farmName.contains(u'/')) return fail(EINVAL, {});
  const ReachedEntry entry = ReachEntryAnywhere(FarmLockPath(databasesFolder, farmName));
  if (!entry.valid()) return fail(entry.error ? entry.error : ENOENT, entry.refusal);
  Place place;
  place.folder = entry.folder.get();
  place.folderPath = databasesFolder;
  place.name = entry.name;
  place.successor = entry.name + kSuccessorSuffix;
  place.reference = ReferenceOf(place.folder, databasesFolder, farmName);
  if (!MayChange(place.reference, permissions::ProcessCredentials()))
    return fail(EACCES, FillPlaceholders(Text(kTextFarmLockOnlyForThoseWhoMayChangeIt),
                                         {place.reference.path, UserAccountName(place.reference.info.st_uid)}));
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    Step step = TakeOnce(place);
    switch (step.kind) {
      case Step::Taken:
        *lock = step.lock.release();
        WriteHolder(*lock);
        RemoveLeftSuccessor(place);
        return FarmLockResult::Taken;
      case Step::InUse: return FarmLockResult::InUse;
      case Step::Failed: return fail(step.error, step.refusal);
      case Step::Again: break;
    }
  }
  // Changed under every try: other programs are taking it.
  return FarmLockResult::InUse;
}

QString FarmLockFailedText(const QString& farmName, int error, const QString& refusal) {
  if (!refusal.isEmpty()) return FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {farmName, refusal});
  return FillPlaceholders(Text(kTextFarmLockCannotBeTaken), {farmName, qt_error_string(error)});
}

void ReleaseFarmLock(int* lock) {
  if (*lock < 0) return;
  // Names nobody once released, so a later holder that writes nothing is not mistaken
  // for this one.
  if (::ftruncate(*lock, 0) != 0) {
    // The name stays; the kernel names the next holder.
  }
  ::flock(*lock, LOCK_UN);
  ::close(*lock);
  *lock = -1;
}

FarmLockHolder ReadFarmLockHolder(const QString& databasesFolder, const QString& farmName) {
  if (farmName.isEmpty() || farmName.contains(u'/')) return {};
  const ReachedEntry entry = ReachEntryAnywhere(FarmLockPath(databasesFolder, farmName));
  if (!entry.valid()) return {};
  const EntryLook look = LookAt(entry.folder.get(), entry.name);
  if (!look.there || !S_ISREG(look.info.st_mode)) return {};

  // What its holder wrote, where this user may read it.
  FarmLockHolder written;
  QByteArray text;
  // Not blocking: whatever sits under the lock file's name must not stop the program.
  const Descriptor fd(::openat(entry.folder.get(), entry.name.constData(), O_RDONLY | kOpenFlags));
  struct stat info {};
  if (fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && SameFile(info, look.info)) {
    text.resize(kHolderFileCapacity);
    ssize_t n;
    do {
      n = ::pread(fd.get(), text.data(), size_t(text.size()), 0);
    } while (n < 0 && errno == EINTR);
    text.resize(n > 0 ? qsizetype(n) : 0);
  }
  for (const QString& line : QString::fromUtf8(text).split(u'\n')) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = HolderField(line.mid(equals + 1));
    if (key == QLatin1String("program")) written.program = value;
    if (key == QLatin1String("user")) written.user = value;
    if (key == QLatin1String("host")) written.host = value;
    if (key == QLatin1String("pid")) written.process = qMax<qint64>(0, value.toLongLong());
  }

  const std::optional<std::vector<KernelHolder>> holders = KernelHolders(look.info);
  if (!holders) return written;
  const QString here = HolderField(QSysInfo::machineHostName());
  if (holders->empty()) {
    // A holder on another computer, across a network share, is in no list of this one.
    if (!written.host.isEmpty() && written.host != here) return written;
    return {};
  }
  const KernelHolder* named = &holders->front();
  for (const KernelHolder& holder : *holders)
    if (written.process > 0 && holder.process == written.process) named = &holder;
  // The words are believed only from that very process of that user.
  if (written.process > 0 && named->process == written.process && written.host == here &&
      (!named->described || written.user == HolderField(UserAccountName(named->credentials.user))))
    return written;
  FarmLockHolder holder;
  holder.fromKernel = true;
  holder.process = qMax<qint64>(0, named->process);
  holder.host = here;
  if (named->described) {
    holder.program = HolderField(named->program);
    holder.user = HolderField(UserAccountName(named->credentials.user));
  }
  return holder;
}

QString FarmInUseText(const QString& farmName, const FarmLockHolder& holder) {
  if (!holder.known()) return FillPlaceholders(Text(kTextFarmHeldByAnotherProgram), {farmName});
  if (holder.fromKernel) {
    const QString process = QString::number(holder.process);
    if (holder.user.isEmpty()) return FillPlaceholders(Text(kTextFarmHeldByProcess), {farmName, process});
    return FillPlaceholders(Text(kTextFarmHeldByProgramOfUser),
                            {farmName, holder.program.isEmpty() ? Text(kTextUnknown) : holder.program, process,
                             holder.user});
  }
  const QString user = holder.user.isEmpty() ? Text(kTextUnknown) : holder.user;
  const QString who = holder.host.isEmpty() ? user : QStringLiteral("%1 (%2)").arg(user, holder.host);
  return FillPlaceholders(Text(kTextCannotOpenHasItOpenIn),
                          {farmName, who, holder.program.isEmpty() ? Text(kTextUnknown) : holder.program});
}

bool SwitchingCanFree(const FarmLockHolder& holder, const QString& program, const QString& executable) {
  if (!holder.known()) return true;
  if (holder.user != HolderField(UserName()) || holder.host != HolderField(QSysInfo::machineHostName())) return false;
  if (!holder.fromKernel) return holder.program == HolderField(program);
  // The kernel names a process by its executable file's name, cut to its first 15 bytes.
  const QByteArray file =
      QFile::encodeName(executable.mid(executable.lastIndexOf(u'/') + 1)).left(kProcessNameCapacity);
  return !file.isEmpty() && holder.program == HolderField(QString::fromUtf8(file));
}
