#include "db/farm/FarmLock.h"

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

FarmLockResult TryLockFarm(const QString& databasesFolder, const QString& farmName, int* lock) {
  *lock = -1;
  if (farmName.isEmpty() || farmName.contains(u'/')) return FarmLockResult::Failed;
  const QByteArray path = FarmLockPath(databasesFolder, farmName).toLocal8Bit();
  // Readable and writable by the other users of a shared application folder.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return FarmLockResult::Failed;
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    const bool inUse = errno == EWOULDBLOCK;
    ::close(fd);
    return inUse ? FarmLockResult::InUse : FarmLockResult::Failed;
  }
  *lock = fd;
  WriteHolder(fd);
  return FarmLockResult::Taken;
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
  const QByteArray path = FarmLockPath(databasesFolder, farmName).toLocal8Bit();
  // Not blocking: whatever sits under the lock file's name must not stop the program.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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
