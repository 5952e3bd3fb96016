#include "db/FarmLock.h"

#include "core/CaseFold.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
  return FarmLockResult::Taken;
}

void ReleaseFarmLock(int* lock) {
  if (*lock < 0) return;
  ::flock(*lock, LOCK_UN);
  ::close(*lock);
  *lock = -1;
}
