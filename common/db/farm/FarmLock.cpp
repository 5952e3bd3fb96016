#include "db/farm/FarmLock.h"

#include "core/files/FileLockHolders.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/reference/ContactAddresses.h"
#include "core/texts/CaseFold.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"

#include "Permissions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The byte of the database the lock is on: far beyond every byte the database engine
// locks (around 1 GiB) or a database may hold, within what every file system that keeps
// such locks can show.
constexpr off_t kLockedByte = off_t(1) << 62;
// The bytes the database engine locks: its readers lock the first of them for a moment
// and then the shared ones for as long as they read; its writers lock the reserved one
// first, for writing, and every one of them to write the file. No program of the
// engine's locks the reserved byte for reading.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kLastSharedByte = kPendingByte + 2 + 510 - 1;
// Never through a link, and never waiting for something other than a file under the name.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
// How often a take starts again when a name changed under it (a file put at the farm's
// name, a lock let go meanwhile) before it takes the farm for in use.
constexpr int kTakeAttempts = 8;
constexpr int kHolderFieldCapacity = 64;
constexpr qsizetype kHolderFileCapacity = 1024;
// The most bytes of its name the kernel keeps of a process (its executable file's name).
constexpr qsizetype kProcessNameCapacity = 15;
constexpr char kAccessListAttribute[] = "system.posix_acl_access";

void ReleaseDatabase(int fd);

// A descriptor, closed when the object goes; one of a database lets go of its lock and is
// closed without letting go of the engine's locks of this process on the file.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd, bool database = false) : fd_(fd), database_(database) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)), database_(other.database_) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
      database_ = other.database_;
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ < 0) return;
    if (database_) ReleaseDatabase(fd_);
    else ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool database_ = false;
};

QString UserName() { return UserAccountName(::geteuid()); }

// ---- The database's lock ----

// Sets the lock of `type` (F_WRLCK, F_UNLCK) on the locked byte of the database open as
// `fd`, without waiting: 0, or the errno (EAGAIN: another description holds it).
int SetLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockedByte;
  lock.l_len = 1;
  int status;
  do {
    status = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (status != 0 && errno == EINTR);
  if (status == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
}

// The type of a lock on `byte` (the locked one) that keeps the database open as `fd` from
// being locked for writing: F_WRLCK, F_RDLCK, or F_UNLCK when none does (any more).
short ConflictingLock(int fd, off_t byte = kLockedByte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return F_UNLCK;
  return lock.l_type;
}

// Lets go of the lock held through `fd` at once, whenever the descriptor's close comes
// (fnODBCCloseBesideDatabases: not before the engine's connections to the file in this
// process are closed, as its close would let go of their locks).
void ReleaseDatabase(int fd) {
  if (fd < 0) return;
  (void)SetLock(fd, F_UNLCK);
  fnODBCCloseBesideDatabases(fd);
}

// ---- Whom the farm is for ----

// What decides who may change the farm: its database, or while there is none the folder
// (whoever may add a file to it may make the farm).
struct Reference {
  struct stat info {};
  permissions::AccessList list;
  bool database = false;
  bool valid = false;
};

Reference ReferenceOf(int fd, bool database) {
  Reference reference;
  reference.database = database;
  reference.valid = ::fstat(fd, &reference.info) == 0;
  if (reference.valid) reference.list = permissions::ReadAccessList(fd);
  return reference;
}

bool MayChange(const Reference& reference, const permissions::Credentials& who) {
  if (who.user == 0) return true;
  if (!reference.valid) return false;
  if (reference.database) return permissions::MayChange(reference.info, reference.list, who);
  return who.user == reference.info.st_uid ||
         permissions::Grants(reference.info, reference.list, who, permissions::kWrite | permissions::kSearch);
}

// What the holds the kernel lists on the older versions' lock file come to: its holders
// that may change the farm, and whether a hold is listed whose holder is not shown or
// cannot be described, which may be one too.
struct OlderHolds {
  std::vector<FileLockHolder> counting;
  std::vector<qint64> processes;  // every holder shown
  bool unseen = false;
  bool listed = false;
  bool count() const { return !counting.empty() || unseen; }
};

// The holds on the older versions' lock file `name` of `folder`.
OlderHolds HoldsOnOlderFile(int folder, const QByteArray& name, const Reference& reference) {
  FileLockQuestion question;
  question.kinds = {FileLockKind::Flock};
  const FileLocks locks = FindFileLocks(folder, name, question);
  OlderHolds holds;
  holds.listed = locks.listed > 0;
  holds.unseen = locks.unseen;
  for (const FileLockHolder& holder : locks.holders) {
    holds.processes.push_back(holder.process);
    if (!holder.described) holds.unseen = true;
    else if (MayChange(reference, holder.credentials)) holds.counting.push_back(holder);
  }
  return holds;
}

// ---- The older versions' lock file ----

// A field of what a holder wrote, as it is shown. A message box takes a text with markup
// as rich text: the field is shown as plain words.
QString HolderField(const QString& value) {
  QString field = WithoutControlCharacters(value);
  field.remove(QRegularExpression(QStringLiteral("[<>&]")));
  return field.trimmed().left(kHolderFieldCapacity);
}

// Replaces what the held file says with who holds it now. A failure only leaves the
// holder to be named by the kernel.
bool WriteHolder(int fd) {
  const QByteArray text = (QStringLiteral("program=") + QCoreApplication::applicationName() +
                           QStringLiteral("\nuser=") + UserName() + QStringLiteral("\nhost=") +
                           QSysInfo::machineHostName() + QStringLiteral("\npid=") + QString::number(::getpid()) + u'\n')
                              .toUtf8();
  if (::ftruncate(fd, 0) != 0) return false;
  qsizetype written = 0;
  while (written < text.size()) {
    const ssize_t n = ::pwrite(fd, text.constData() + written, size_t(text.size() - written), off_t(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += n;
  }
  return true;
}

// The mode of the older versions' lock file: read and write for its owner, and for its
// group and the others where the database lets them write it; nothing for anyone else.
// Only its owner while there is no database.
mode_t OlderFileMode(const Reference& reference) {
  mode_t mode = S_IRUSR | S_IWUSR;
  if (!reference.database || !reference.valid) return mode;
  if (permissions::OwningGroupRights(reference.info, reference.list) & permissions::kWrite) mode |= S_IRGRP | S_IWGRP;
  if (reference.info.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// Gives this user's own older versions' lock file the database's group and mode as they
// are now, with no access list. Left as it is where that cannot be: the hold works all
// the same.
void Shape(int fd, const struct stat& info, const Reference& reference) {
  if (info.st_uid != ::geteuid()) return;
  if (reference.database && reference.valid && info.st_gid != reference.info.st_gid)
    (void)::fchown(fd, uid_t(-1), reference.info.st_gid);
  (void)::fremovexattr(fd, kAccessListAttribute);
  const mode_t wanted = OlderFileMode(reference);
  if ((info.st_mode & 07777) != wanted) (void)::fchmod(fd, wanted);
}

// Whether the file open as `fd` is the one under `name` in `folder` now.
bool StillAt(int folder, const QByteArray& name, int fd) {
  struct stat held {};
  const EntryLook look = LookAt(folder, name);
  return ::fstat(fd, &held) == 0 && look.there && SameFile(look.info, held);
}

// What taking the older versions' lock file came to.
struct OlderHold {
  enum Kind { Held, PassedBy, InUse, Again } kind = PassedBy;
  Descriptor fd;
  bool writable = false;
};

// Takes the flock of the older versions' lock file `name` of `folder`: made where there
// is none; otherwise only a plain file, opened never through a link, for writing where
// it has one name and this user may (to write its words), else for reading, which flock
// needs no more than. A hold counts (InUse) unless the kernel shows every hold of it held
// by processes that may not change the farm; a file that cannot be held is passed by.
OlderHold HoldOlderFile(int folder, const QByteArray& name, const Reference& reference) {
  OlderHold hold;
  const EntryLook look = LookAt(folder, name);
  struct stat info {};
  if (!look.there) {
    if (look.error) return hold;
    hold.fd = Descriptor(::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600));
    if (!hold.fd.valid()) {
      if (errno == EEXIST) hold.kind = OlderHold::Again;
      // A folder no file can be made in (a read-only disc) holds nothing for older programs either.
      return hold;
    }
    hold.writable = true;
    if (::fstat(hold.fd.get(), &info) != 0) return {};
    Shape(hold.fd.get(), info, reference);
  } else {
    // Something else (a folder, a link, a pipe) is no lock file of theirs, and is left as
    // it is. A file of several names is held, as an older program opening the name would
    // hold it, but neither written nor reshaped: it may be another user's file elsewhere.
    if (!S_ISREG(look.info.st_mode)) return hold;
    const bool ownName = look.info.st_nlink == 1;
    if (ownName) hold.fd = Descriptor(::openat(folder, name.constData(), O_RDWR | kOpenFlags));
    hold.writable = hold.fd.valid();
    if (!hold.fd.valid() && (!ownName || errno == EACCES || errno == EPERM || errno == EROFS))
      hold.fd = Descriptor(::openat(folder, name.constData(), O_RDONLY | kOpenFlags));
    if (!hold.fd.valid()) {
      if (errno == ENOENT || errno == ELOOP) hold.kind = OlderHold::Again;
      // Where this user cannot open it, its holds are judged all the same.
      else if (HoldsOnOlderFile(folder, name, reference).count()) hold.kind = OlderHold::InUse;
      return hold;
    }
    if (::fstat(hold.fd.get(), &info) != 0 || !SameFile(info, look.info)) return {OlderHold::Again, {}, false};
    if (!S_ISREG(info.st_mode)) return {};
    if (info.st_nlink != 1) hold.writable = false;
  }
  const auto lockOlder = [&] {
    int status;
    do {
      status = ::flock(hold.fd.get(), LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    return status == 0 ? 0 : errno;
  };
  if (const int locked = lockOlder()) {
    if (locked != EWOULDBLOCK) return {};
    const OlderHolds holds = HoldsOnOlderFile(folder, name, reference);
    if (holds.count()) return {OlderHold::InUse, {}, false};
    // The kernel's list leaves out a holder of another name space of processes: a hold
    // it does not list that is still there is such a one.
    if (!holds.listed && lockOlder() != 0) return {OlderHold::InUse, {}, false};
    // Every hold shown, each by a process that may not change the farm.
    if (holds.listed) return {};
  }
  if (!StillAt(folder, name, hold.fd.get())) return {OlderHold::Again, {}, false};
  if (look.there && hold.writable) Shape(hold.fd.get(), info, reference);
  hold.kind = OlderHold::Held;
  return hold;
}

// ---- The farm's files ----

// The farm's database's name in its folder (spelled as its file is: names that differ
// only in case are one farm) and what is at it.
struct Found {
  QByteArray name;
  EntryLook look;
};

Found FindDatabase(int folder, const QString& farm) {
  Found found;
  found.name = QFile::encodeName(farm + QStringLiteral(".db"));
  found.look = LookAt(folder, found.name);
  if (found.look.there || found.look.error) return found;
  for (const QByteArray& entry : EntryNamesAt(folder)) {
    const QString text = QFile::decodeName(entry);
    if (text.endsWith(QLatin1String(".db")) && SameFarmName(text.chopped(3), farm)) {
      found.name = entry;
      found.look = LookAt(folder, entry);
      break;
    }
  }
  return found;
}

// Why the entry `info` at `path` is not opened as the farm's database, with who may remove it.
QString RefusalOf(const struct stat& info, const QString& path) {
  const QString remover = WhoMayRemove(path, info.st_uid);
  if (S_ISLNK(info.st_mode)) return FillPlaceholders(Text(kTextFarmFileIsALink), {path, remover});
  if (!S_ISREG(info.st_mode)) return FillPlaceholders(Text(kTextFarmFileIsNotAPlainFile), {path, remover});
  return FillPlaceholders(Text(kTextFarmFileHasOtherNames), {path, remover});
}

// The read locks of programs other than this one on the bytes [first, last] of the
// database open as `fd`, and their holders.
FileLocks ReadLocksOn(int fd, off_t first, off_t last) {
  FileLockQuestion question;
  question.kinds = {FileLockKind::OwnDescription, FileLockKind::Record};
  question.first = first;
  question.last = last;
  question.type = FileLockQuestion::Type::Read;
  question.othersOnly = true;
  return FindFileLocks(fd, {}, question);
}

// Who holds a read lock of `locks`, as a sentence names it.
QString ReadHolderOf(const FileLocks& locks) {
  for (const FileLockHolder& holder : locks.holders) {
    if (!holder.described) continue;
    return FillPlaceholders(Text(kTextKeptBackByProgramOfUser),
                            {HolderField(holder.name), QString::number(holder.process),
                             HolderField(UserAccountName(holder.credentials.user))});
  }
  return Text(kTextKeptBackByUnseenProgram);
}

// Whether a read lock no program that changes the farm takes keeps every program from
// changing the database open as `fd`, and who holds it.
ChangesKeptBack KeptBackOn(int fd) {
  ChangesKeptBack kept;
  for (const off_t byte : {kLockedByte, kReservedByte}) {
    if (ConflictingLock(fd, byte) != F_RDLCK) continue;
    kept.kept = true;
    kept.holder = ReadHolderOf(ReadLocksOn(fd, byte, byte));
    break;
  }
  return kept;
}

// The refusal of a change of the farm `farm` whose database `path` `kept` keeps back.
QString KeptBackRefusal(const QString& farm, const ChangesKeptBack& kept, const QString& path) {
  return FillPlaceholders(Text(kTextFarmChangesKeptBack), {farm, kept.holder, path});
}

// What one try to take the farm came to.
struct Step {
  enum Kind { Taken, InUse, ReadOnly, KeptBack, Failed, Again } kind = Again;
  int error = 0;
  QString refusal;
};
Step Failed(int error, const QString& refusal = {}) { return {Step::Failed, error ? error : EIO, refusal}; }

}  // namespace

// ---- FarmLock ----

FarmLock::FarmLock(FarmLock&& other) noexcept
    : database_(std::exchange(other.database_, -1)),
      older_(std::exchange(other.older_, -1)),
      written_(std::exchange(other.written_, false)),
      held_(std::exchange(other.held_, false)) {}

FarmLock& FarmLock::operator=(FarmLock&& other) noexcept {
  if (this != &other) {
    Release();
    database_ = std::exchange(other.database_, -1);
    older_ = std::exchange(other.older_, -1);
    written_ = std::exchange(other.written_, false);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

bool FarmLock::Holds(const struct stat& file) const {
  struct stat info {};
  return database_ >= 0 && ::fstat(database_, &info) == 0 && SameFile(info, file);
}

void FarmLock::Release() {
  ReleaseDatabase(std::exchange(database_, -1));
  if (older_ >= 0) {
    // Names nobody once let go, so that a later holder that writes nothing is not taken
    // for this one.
    if (written_) (void)::ftruncate(older_, 0);
    ::close(older_);
    older_ = -1;
  }
  written_ = false;
  held_ = false;
}

void FarmLock::TakeDatabaseOf(FarmLock&& other) {
  if (other.database_ < 0) return;
  ReleaseDatabase(std::exchange(database_, std::exchange(other.database_, -1)));
  held_ = true;
  other.held_ = other.older_ >= 0;
}

void FarmLockSlot::Hold(FarmLock lock) {
  FarmLock before;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    before = std::exchange(lock_, std::move(lock));
  }
}

FarmLock FarmLockSlot::Take() {
  std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(lock_, FarmLock());
}

bool FarmLockSlot::held() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return lock_.held();
}

QString FarmLockPath(const QString& databasesFolder, const QString& farmName) {
  // Folded to upper case first, so every spelling of a name that compares equal without
  // regard to case gives the same file.
  const QString folded = QString::fromStdU16String(FoldCase(farmName.toStdU16String())).toLower();
  return databasesFolder + u'.' + folded + QStringLiteral(".lock");
}

FarmLockResult LockDatabaseFile(int fd, FarmLock* lock, int* error) {
  lock->Release();
  int ignored = 0;
  int& reason = error ? *error : ignored;
  reason = 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = errno;
    return FarmLockResult::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = EINVAL;
    return FarmLockResult::Failed;
  }
  Descriptor own(::fcntl(fd, F_DUPFD_CLOEXEC, 0), true);
  if (!own.valid()) {
    reason = errno;
    return FarmLockResult::Failed;
  }
  if (const int locked = SetLock(own.get(), F_WRLCK)) {
    reason = locked;
    return locked == EAGAIN && ConflictingLock(own.get()) == F_WRLCK ? FarmLockResult::InUse : FarmLockResult::Failed;
  }
  lock->database_ = own.release();
  lock->held_ = true;
  return FarmLockResult::Taken;
}

FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, FarmLock* lock, int* error,
                           QString* refusal, const DbFileIdentity* file) {
  // A database already held is kept while it is the farm's.
  FarmLock kept;
  kept.database_ = std::exchange(lock->database_, -1);
  kept.held_ = kept.database_ >= 0;
  lock->Release();
  int ignored = 0;
  int& reason = error ? *error : ignored;
  reason = 0;
  if (refusal) refusal->clear();
  const auto end = [&](const Step& step) {
    reason = step.error;
    if (refusal) *refusal = step.refusal;
    switch (step.kind) {
      case Step::Taken: return FarmLockResult::Taken;
      case Step::ReadOnly: return FarmLockResult::ReadOnly;
      case Step::KeptBack: return FarmLockResult::KeptBack;
      case Step::Failed: return FarmLockResult::Failed;
      case Step::InUse:
      case Step::Again: break;
    }
    return FarmLockResult::InUse;
  };
  if (farmName.isEmpty() || farmName.contains(u'/')) return end(Failed(EINVAL));
  const ReachedEntry entry = ReachEntryAnywhere(FarmLockPath(databasesFolder, farmName));
  if (!entry.valid()) return end(Failed(entry.error ? entry.error : ENOENT, entry.refusal));
  const int folder = entry.folder.get();

  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    const Found found = FindDatabase(folder, farmName);
    const QString path = databasesFolder + QFile::decodeName(found.name);
    if (found.look.error) return end(Failed(found.look.error));
    Descriptor database;
    if (found.look.there) {
      if (!S_ISREG(found.look.info.st_mode)) {
        const int why = S_ISLNK(found.look.info.st_mode) ? ELOOP : S_ISDIR(found.look.info.st_mode) ? EISDIR : ENXIO;
        return end(Failed(why, RefusalOf(found.look.info, path)));
      }
      if (kept.Holds(found.look.info)) {
        database = Descriptor(std::exchange(kept.database_, -1), true);
      } else {
        database = Descriptor(::openat(folder, found.name.constData(), O_RDWR | kOpenFlags), true);
        if (!database.valid()) {
          const int why = errno;
          if (why == ENOENT || why == ELOOP) continue;
          if (why == EACCES || why == EPERM || why == EROFS)
            return end({Step::ReadOnly, why,
                        FillPlaceholders(Text(kTextFarmDatabaseNotWritable), {path, SystemErrorText(why)})});
          return end(Failed(why));
        }
      }
      struct stat info {};
      if (::fstat(database.get(), &info) != 0) return end(Failed(errno));
      if (!SameFile(info, found.look.info)) continue;
      if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return end(Failed(EMLINK, RefusalOf(info, path)));
      if (file && !IsRequiredDbFile(WithBirthTime(DbFileIdentityOf(info), database.get(), "", AT_EMPTY_PATH), *file))
        return end(Failed(ESTALE, FillPlaceholders(Text(kTextFarmDatabaseReplacedMeanwhile), {path})));
      if (const int locked = SetLock(database.get(), F_WRLCK)) {
        if (locked != EAGAIN) return end(Failed(locked));
        switch (ConflictingLock(database.get())) {
          case F_WRLCK: return end({Step::InUse, 0, {}});
          case F_RDLCK:
            if (const ChangesKeptBack keptBack = KeptBackOn(database.get()); keptBack.kept)
              return end({Step::KeptBack, 0, KeptBackRefusal(farmName, keptBack, path)});
            continue;  // let go meanwhile
          default: continue;  // let go meanwhile
        }
      }
      // A reader's lock on the bytes the engine's writers lock first keeps every write
      // back as well: the farm's users may view it.
      if (const ChangesKeptBack keptBack = KeptBackOn(database.get()); keptBack.kept)
        return end({Step::KeptBack, 0, KeptBackRefusal(farmName, keptBack, path)});
      if (!StillAt(folder, found.name, database.get())) continue;
    } else if (file) {
      return end(Failed(ESTALE, FillPlaceholders(Text(kTextFarmDatabaseReplacedMeanwhile), {path})));
    }

    const Reference reference = database.valid() ? ReferenceOf(database.get(), true) : ReferenceOf(folder, false);
    OlderHold older = HoldOlderFile(folder, entry.name, reference);
    if (older.kind == OlderHold::Again) continue;
    if (older.kind == OlderHold::InUse) return end({Step::InUse, 0, {}});
    lock->database_ = database.release();
    lock->older_ = older.fd.release();
    lock->written_ = older.writable && lock->older_ >= 0 && WriteHolder(lock->older_);
    lock->held_ = true;
    return end({Step::Taken, 0, {}});
  }
  // Changed under every try: other programs are taking it.
  return end({Step::InUse, 0, {}});
}

QString FarmLockFailedText(const QString& farmName, int error, const QString& refusal) {
  // KeptBack's: a whole sentence.
  if (error == 0 && !refusal.isEmpty()) return refusal;
  if (!refusal.isEmpty()) return FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {farmName, refusal});
  return FillPlaceholders(Text(kTextFarmLockCannotBeTakenBecause), {farmName, SystemErrorText(error)});
}

namespace {

// What a holder wrote into the older versions' lock file `name` of `folder`; nothing of
// a file of several names, which whoever owns it may have written anything into.
FarmLockHolder WrittenHolder(int folder, const QByteArray& name) {
  FarmLockHolder written;
  const EntryLook look = LookAt(folder, name);
  if (!look.there || !S_ISREG(look.info.st_mode) || look.info.st_nlink != 1) return written;
  // Not blocking: whatever sits under the name must not stop the program.
  const Descriptor fd(::openat(folder, name.constData(), O_RDONLY | kOpenFlags));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !SameFile(info, look.info))
    return written;
  QByteArray text(kHolderFileCapacity, '\0');
  ssize_t n;
  do {
    n = ::pread(fd.get(), text.data(), size_t(text.size()), 0);
  } while (n < 0 && errno == EINTR);
  text.resize(n > 0 ? qsizetype(n) : 0);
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
  return written;
}

// The holder the kernel shows, its words believed where they are that very process's of
// that user on this computer, as found holding `file`.
FarmLockHolder ShownHolder(const std::vector<FileLockHolder>& holders, const FarmLockHolder& written,
                           const QString& file) {
  const QString here = HolderField(QSysInfo::machineHostName());
  const FileLockHolder* shown = &holders.front();
  for (const FileLockHolder& holder : holders)
    if (written.process > 0 && holder.process == written.process) shown = &holder;
  FarmLockHolder named;
  named.fromKernel = true;
  named.process = shown->process;
  named.host = here;
  named.file = file;
  named.processName = HolderField(shown->name);
  named.program = named.processName;
  named.user = HolderField(UserAccountName(shown->credentials.user));
  if (written.process == shown->process && written.host == here && written.user == named.user &&
      !written.program.isEmpty())
    named.program = written.program;
  return named;
}

}  // namespace

FarmLockHolder ReadFarmLockHolder(const QString& databasesFolder, const QString& farmName) {
  if (farmName.isEmpty() || farmName.contains(u'/')) return {};
  const ReachedEntry entry = ReachEntryAnywhere(FarmLockPath(databasesFolder, farmName));
  if (!entry.valid()) return {};
  const int folder = entry.folder.get();
  const FarmLockHolder written = WrittenHolder(folder, entry.name);
  const QString olderPath = databasesFolder + QFile::decodeName(entry.name);

  Reference reference = ReferenceOf(folder, false);
  Descriptor database;
  QString path;
  const Found found = FindDatabase(folder, farmName);
  if (found.look.there && S_ISREG(found.look.info.st_mode)) {
    database = Descriptor(::openat(folder, found.name.constData(), O_RDONLY | kOpenFlags), true);
    struct stat info {};
    if (database.valid() && (::fstat(database.get(), &info) != 0 || !SameFile(info, found.look.info))) database.reset();
    if (database.valid()) {
      reference = ReferenceOf(database.get(), true);
      path = databasesFolder + QFile::decodeName(found.name);
    }
  }
  // This version's programs hold the older versions' lock file beside the database's
  // lock: the processes the kernel names there are looked into first.
  const EntryLook older = LookAt(folder, entry.name);
  const OlderHolds holds =
      older.there && S_ISREG(older.info.st_mode) ? HoldsOnOlderFile(folder, entry.name, reference) : OlderHolds();
  const auto unseenHolder = [&](const QString& file) {
    FarmLockHolder unseen;
    unseen.unseen = true;
    unseen.file = file;
    // A holder across a network share, which no list of this computer shows, is named
    // by its words where they name another computer.
    if (!written.host.isEmpty() && written.host != HolderField(QSysInfo::machineHostName())) {
      unseen.program = written.program;
      unseen.user = written.user;
      unseen.host = written.host;
    }
    return unseen;
  };

  // The database's lock, held for writing.
  if (database.valid() && ConflictingLock(database.get()) == F_WRLCK) {
    FileLockQuestion question;
    question.kinds = {FileLockKind::OwnDescription, FileLockKind::Record};
    question.first = kLockedByte;
    question.last = kLockedByte;
    question.type = FileLockQuestion::Type::Write;
    question.lookFirst = holds.processes;
    question.lookFirst.insert(question.lookFirst.begin(), written.process);
    std::vector<FileLockHolder> holders = FindFileLocks(database.get(), {}, question).holders;
    std::erase_if(holders, [](const FileLockHolder& holder) { return !holder.described; });
    if (!holders.empty()) return ShownHolder(holders, written, path);
    // One this user cannot look into (another user's) is named where the kernel shows
    // it holding the older versions' lock file, as this version's programs hold it too.
    if (!holds.counting.empty()) return ShownHolder(holds.counting, written, olderPath);
    return unseenHolder(path);
  }

  // The older versions' lock file, held by a process that may change the farm, or by one
  // the kernel does not let this user see.
  if (!holds.counting.empty()) return ShownHolder(holds.counting, written, olderPath);
  if (holds.unseen) return unseenHolder(olderPath);
  return {};
}

namespace {

// The database at `path`, opened to look at its locks: only a plain file, its folder
// reached as the farm's lock reaches it, never through a link at its name.
Descriptor DatabaseToLookAt(const QString& path) {
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (!entry.valid()) return {};
  const EntryLook look = LookAt(entry.folder.get(), entry.name);
  if (!look.there || !S_ISREG(look.info.st_mode)) return {};
  Descriptor database(::openat(entry.folder.get(), entry.name.constData(), O_RDONLY | kOpenFlags), true);
  struct stat info {};
  if (!database.valid() || ::fstat(database.get(), &info) != 0 || !SameFile(info, look.info)) return {};
  return database;
}

}  // namespace

ChangesKeptBack ChangesKeptBackAt(const QString& databasePath) {
  const Descriptor database = DatabaseToLookAt(databasePath);
  return database.valid() ? KeptBackOn(database.get()) : ChangesKeptBack();
}

QString ChangeBusyText(const QString& databasePath) {
  const QString farm = QFileInfo(databasePath).completeBaseName();
  if (const Descriptor database = DatabaseToLookAt(databasePath); database.valid()) {
    // Another program's read locks where the engine's writers need every byte, or one
    // that keeps every write back; this program's own (its engine's) are no obstacle.
    ChangesKeptBack kept = KeptBackOn(database.get());
    if (!kept.kept) {
      const FileLocks readers = ReadLocksOn(database.get(), kPendingByte, kLastSharedByte);
      kept.kept = readers.listed > 0;
      kept.holder = ReadHolderOf(readers);
    }
    if (kept.kept) return KeptBackRefusal(farm, kept, databasePath);
  }
  return FillPlaceholders(Text(kTextFarmChangeWaitedTooLong), {farm});
}

QString FarmInUseText(const QString& farmName, const FarmLockHolder& holder) {
  const QString unknown = Text(kTextUnknown);
  if (holder.fromKernel)
    return FillPlaceholders(Text(kTextFarmLockHeldByProgramOfUser),
                            {farmName, holder.program.isEmpty() ? unknown : holder.program,
                             QString::number(holder.process), holder.user.isEmpty() ? unknown : holder.user,
                             holder.file});
  if (!holder.host.isEmpty())
    return FillPlaceholders(Text(kTextFarmLockHeldOnAnotherComputer),
                            {farmName, holder.file, holder.program.isEmpty() ? unknown : holder.program,
                             holder.user.isEmpty() ? unknown : holder.user, holder.host});
  if (holder.unseen) return FillPlaceholders(Text(kTextFarmLockHeldUnseen), {farmName, holder.file});
  return FillPlaceholders(Text(kTextFarmHeldByAnotherProgram), {farmName});
}

bool SwitchingCanFree(const FarmLockHolder& holder, const QString& executable) {
  if (!holder.fromKernel || holder.processName.isEmpty()) return false;
  if (holder.user != HolderField(UserName()) || holder.host != HolderField(QSysInfo::machineHostName())) return false;
  // The kernel names a process by its executable file's name, cut to its first 15 bytes.
  const QByteArray name =
      QFile::encodeName(executable.mid(executable.lastIndexOf(u'/') + 1)).left(kProcessNameCapacity);
  return !name.isEmpty() && holder.processName == HolderField(QString::fromUtf8(name));
}
