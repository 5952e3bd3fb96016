// A hold of a file: it stands for that very file, and it never lets go of a lock a
// database engine of the process holds on the file, as the close of any other descriptor
// of the file would.
#include "core/files/HeldFile.h"

#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether another process finds a write lock on the whole of `path` (as a database
// engine takes one).
bool LockedForOthers(const QByteArray& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 ? (probe.l_type == F_UNLCK ? 0 : 1) : 2);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(HeldFile, LettingGoOfAHoldKeepsTheLocksOfTheProcess) {
  const QByteArray path = QFile::encodeName(TestHome() + QStringLiteral("/farm.db"));
  const int engine = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(engine, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(engine, F_SETLK, &lock), 0);
  ASSERT_TRUE(LockedForOthers(path));
  struct stat opened {};
  ASSERT_EQ(::fstat(engine, &opened), 0);
  for (const bool ofDescriptor : {true, false}) {
    SCOPED_TRACE(ofDescriptor ? "held through the engine's descriptor" : "held at its name");
    {
      const HeldFile held = ofDescriptor ? HeldFile::Of(engine) : HeldFile::At(QFile::decodeName(path));
      ASSERT_TRUE(held.valid());
      EXPECT_EQ(held.info().st_dev, opened.st_dev);
      EXPECT_EQ(held.info().st_ino, opened.st_ino);
    }
    EXPECT_TRUE(LockedForOthers(path));
  }
  ::close(engine);
}

// A link at the name is held itself, never the file it leads to.
TEST(HeldFile, ALinkAtTheNameIsNotFollowed) {
  const QString target = TestHome() + QStringLiteral("/own.db");
  const QString link = TestHome() + QStringLiteral("/farm.db");
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(QFile::link(target, link));
  const HeldFile held = HeldFile::At(link);
  ASSERT_TRUE(held.valid());
  EXPECT_TRUE(S_ISLNK(held.info().st_mode));
}

}  // namespace
