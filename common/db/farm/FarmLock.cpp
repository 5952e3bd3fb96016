#include "db/farm/FarmLock.h"

#include "core/files/FolderEntries.h"

#include "core/texts/CaseFold.h"
#include "core/reference/ContactAddresses.h"
#include "core/texts/Texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHolderFieldCapacity = 64;
constexpr qsizetype kHolderFileCapacity = 1024;
// Readable and writable by every user of a shared application folder.
constexpr mode_t kLockFileMode = 0666;

QString UserName() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::fromLocal8Bit(qgetenv("USER"));
}

// Replaces what the held lock's file says with who holds it now. A failure only leaves
// the holder unknown.
void WriteHolder(int fd) {
  const QByteArray text = (QStringLiteral("program=") + QCoreApplication::applicationName() +
                           QStringLiteral("\nuser=") + UserName() + QStringLiteral("\nhost=") +
                           QSysInfo::machineHostName() + u'\n')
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

// Opens the lock file, making it when there is none. Every user of a shared folder must
// be able to take the lock, so a new file gets its mode set here rather than by the
// umask of whoever happens to open a farm first. Only the file's owner can set its
// mode; for the others a file they cannot write opens for reading, which is all flock
// needs. Without O_CREAT an existing file opens even where the kernel refuses creating
// opens of other users' files in a shared sticky folder. Not blocking: something other
// than a file under the name must not hold up the program. *writable tells whether the
// holder's name can be written into it. The folder is reached as every folder of the
// farms is: below the application folder a step at a time, never through a link.
int OpenLockFile(const QString& path, bool* writable) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (!entry.valid()) {
    errno = entry.error ? entry.error : ENOENT;
    return -1;
  }
  const int folder = entry.folder.get();
  const char* name = entry.name.constData();
  for (;;) {
    *writable = true;
    int fd = ::openat(folder, name, O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) {
      *writable = false;
      fd = ::openat(folder, name, O_RDONLY | kFlags);
    }
    if (fd >= 0) {
      // A file this user made while its mode still came from the umask is opened up.
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
          (info.st_mode & 07777) != kLockFileMode && ::fchmod(fd, kLockFileMode) != 0) {
        // Left as it was: the lock still works for this user.
      }
      return fd;
    }
    if (errno != ENOENT) return -1;
    fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | kFlags, kLockFileMode);
    if (fd >= 0) {
      if (::fchmod(fd, kLockFileMode) != 0) {
        // Left as the umask made it: the lock still works for this user.
      }
      return fd;
    }
    // Made by another program in the meantime: open that one.
    if (errno != EEXIST) return -1;
  }
}

// A message box takes a text with markup as rich text: the field is shown as plain words.
QString HolderField(const QString& value) {
  QString field = WithoutControlCharacters(value);
  field.remove(QRegularExpression(QStringLiteral("[<>&]")));
  return field.trimmed().left(kHolderFieldCapacity);
}

}  // namespace

QString FarmLockPath(const QString& databasesFolder, const QString& farmName) {
  // Folded to upper case first, so every spelling of a name that compares equal without
  // regard to case gives the same file.
  const QString folded = QString::fromStdU16String(FoldCase(farmName.toStdU16String())).toLower();
  return databasesFolder + u'.' + folded + QStringLiteral(".lock");
}

FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, int* lock, int* error) {
  *lock = -1;
  int ignored = 0;
  int& reason = error ? *error : ignored;
  reason = 0;
  if (farmName.isEmpty() || farmName.contains(u'/')) {
    reason = EINVAL;
    return FarmLockResult::Failed;
  }
  bool writable = true;
  const int fd = OpenLockFile(FarmLockPath(databasesFolder, farmName), &writable);
  if (fd < 0) {
    reason = errno;
    return FarmLockResult::Failed;
  }
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    const bool inUse = errno == EWOULDBLOCK;
    reason = inUse ? 0 : errno;
    ::close(fd);
    return inUse ? FarmLockResult::InUse : FarmLockResult::Failed;
  }
  *lock = fd;
  // A lock file another user made before its mode was set can only be read: the lock
  // holds all the same, only its holder stays unnamed.
  if (writable) WriteHolder(fd);
  return FarmLockResult::Taken;
}

QString FarmLockFailedText(const QString& farmName, int error) {
  return FillPlaceholders(Text(kTextFarmLockCannotBeTaken), {farmName, qt_error_string(error)});
}

void ReleaseFarmLock(int* lock) {
  if (*lock < 0) return;
  // Names nobody once released, so a later holder that writes nothing is not mistaken
  // for this one.
  if (::ftruncate(*lock, 0) != 0) {
    // The name stays; it is only ever shown.
  }
  ::flock(*lock, LOCK_UN);
  ::close(*lock);
  *lock = -1;
}

FarmLockHolder ReadFarmLockHolder(const QString& databasesFolder, const QString& farmName) {
  FarmLockHolder holder;
  if (farmName.isEmpty() || farmName.contains(u'/')) return holder;
  const ReachedEntry entry = ReachEntryAnywhere(FarmLockPath(databasesFolder, farmName));
  if (!entry.valid()) return holder;
  // Not blocking: whatever sits under the lock file's name must not stop the program.
  const int fd = ::openat(entry.folder.get(), entry.name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return holder;
  struct stat info {};
  QByteArray text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(kHolderFileCapacity);
    ssize_t n;
    do {
      n = ::pread(fd, text.data(), size_t(text.size()), 0);
    } while (n < 0 && errno == EINTR);
    text.resize(n > 0 ? qsizetype(n) : 0);
  }
  ::close(fd);
  for (const QString& line : QString::fromUtf8(text).split(u'\n')) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = HolderField(line.mid(equals + 1));
    if (key == QLatin1String("program")) holder.program = value;
    if (key == QLatin1String("user")) holder.user = value;
    if (key == QLatin1String("host")) holder.host = value;
  }
  return holder;
}

QString FarmInUseText(const QString& farmName, const FarmLockHolder& holder) {
  if (!holder.known())
    return FillPlaceholders(Text(kTextCannotOpenWhileYouAreUpdating), {farmName});
  const QString user = holder.user.isEmpty() ? Text(kTextUnknown) : holder.user;
  const QString who = holder.host.isEmpty() ? user : QStringLiteral("%1 (%2)").arg(user, holder.host);
  return FillPlaceholders(Text(kTextCannotOpenHasItOpenIn),
                          {farmName, who, holder.program.isEmpty() ? Text(kTextUnknown) : holder.program});
}

bool SwitchingCanFree(const FarmLockHolder& holder, const QString& program) {
  if (!holder.known()) return true;
  // Compared as the lock file's words are read.
  return holder.program == HolderField(program) && holder.user == HolderField(UserName()) &&
         holder.host == HolderField(QSysInfo::machineHostName());
}
