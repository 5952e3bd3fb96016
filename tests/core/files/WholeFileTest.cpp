#include "core/files/FileNames.h"
#include "core/files/WholeFile.h"
#include "support/ProcessLimits.h"
#include "support/RefusedModes.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString Folder() {
  const QString folder = TestHome() + QStringLiteral("/whole/");
  QDir().mkpath(folder);
  return folder;
}

// The scratch files in the folder (hidden, so a listing of the folder's files skips them).
QStringList ScratchFiles() {
  return QDir(Folder()).entryList({QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void Plant(const QString& path, int mode) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("old");
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

}  // namespace

// Who may read the file is settled from the start: the scratch file already has the
// mode the file ends with, so it is never wider for a moment. One only its owner may
// change is so whatever the umask and whatever it replaces.
TEST(WholeFile, APrivateFileIsTheUsersAloneAndAFileWrittenOverKeepsItsMode) {
  constexpr int kNone = -1;
  constexpr int kLink = -2;  // a symbolic link to a 0600 file: the link is replaced
  const struct {
    const char* what;
    FileAccess access;
    mode_t umask;
    int before;  // the mode of what is at the path, kNone or kLink
    int after;
  } cases[] = {
      {"new, umask 022", FileAccess::Ordinary, 022, kNone, 0644},
      {"new, umask 002", FileAccess::Ordinary, 002, kNone, 0664},
      {"over 0600, umask 022", FileAccess::Ordinary, 022, 0600, 0600},
      {"over 0640, umask 002", FileAccess::Ordinary, 002, 0640, 0640},
      {"over 0664, umask 077", FileAccess::Ordinary, 077, 0664, 0664},
      {"over a set-id 04755, umask 022", FileAccess::Ordinary, 022, 04755, 0755},
      {"over a link, umask 022", FileAccess::Ordinary, 022, kLink, 0644},
      {"private, umask 022", FileAccess::Private, 022, kNone, 0600},
      {"private, umask 002", FileAccess::Private, 002, kNone, 0600},
      {"private, umask 000", FileAccess::Private, 0, kNone, 0600},
      {"private, umask 277", FileAccess::Private, 0277, kNone, 0600},
      {"private over 0644", FileAccess::Private, 022, 0644, 0600},
      {"owner-writable, umask 002", FileAccess::OwnerWritable, 002, kNone, 0644},
      {"owner-writable, umask 077", FileAccess::OwnerWritable, 077, kNone, 0644},
      {"owner-writable over 0666", FileAccess::OwnerWritable, 0, 0666, 0644},
  };
  const QString path = Folder() + QStringLiteral("file.txt");
  const QString target = Folder() + QStringLiteral("target.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    QFile::remove(target);
    if (c.before == kLink) {
      Plant(target, 0600);
      ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    } else if (c.before != kNone) {
      Plant(path, c.before);
    }
    const ScopedUmask mask(c.umask);
    WholeFile file(path, c.access);
    QString error;
    ASSERT_TRUE(file.Open(&error)) << error.toStdString();
    const QStringList scratch = ScratchFiles();
    ASSERT_EQ(scratch.size(), 1);
    EXPECT_EQ(ModeOf(Folder() + scratch[0]), c.after) << "the scratch file";
    file.device().write("new");
    ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
    EXPECT_EQ(ModeOf(path), c.after);
    EXPECT_EQ(ReadBytes(path), "new");
    if (c.before == kLink) {
      EXPECT_EQ(ReadBytes(target), "old");
    }
  }
}

// A new copy reads as its source does, whatever the umask: a private picture does not
// become readable by everyone. A copy written over a file keeps that file's mode. A
// farm's copy takes the mode of the farm's files, whatever its source's or the replaced
// file's.
TEST(WholeFile, ANewCopyTakesItsSourcesModeAndACopyOverAFileKeepsThatFilesMode) {
  constexpr int kNone = -1;
  const struct {
    const char* what;
    FileAccess access;
    int source;
    mode_t umask;
    int before;  // the mode of the file at the target, or kNone
    int after;
  } cases[] = {
      {"new from 0600, umask 022", FileAccess::Ordinary, 0600, 022, kNone, 0600},
      {"new from 0640, umask 002", FileAccess::Ordinary, 0640, 002, kNone, 0640},
      {"new from 0755, umask 077", FileAccess::Ordinary, 0755, 077, kNone, 0755},
      {"new from a set-id 04750, umask 022", FileAccess::Ordinary, 04750, 022, kNone, 0750},
      {"from 0600 over 0644", FileAccess::Ordinary, 0600, 022, 0644, 0644},
      {"farm's, new from 0600, umask 002", FileAccess::FarmFile, 0600, 002, kNone, 0664},
      {"farm's, new from 0600, umask 022", FileAccess::FarmFile, 0600, 022, kNone, 0644},
      {"farm's, new from 0755, umask 027", FileAccess::FarmFile, 0755, 027, kNone, 0640},
      {"farm's, new from 0644, umask 077", FileAccess::FarmFile, 0644, 077, kNone, 0600},
      {"farm's, from 0644 over 0600, umask 002", FileAccess::FarmFile, 0644, 002, 0600, 0664},
  };
  const QString source = Folder() + QStringLiteral("picture.jpg");
  const QString target = Folder() + QStringLiteral("copy.jpg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(target);
    QFile::remove(source);
    Plant(source, c.source);
    if (c.before != kNone) Plant(target, c.before);
    const ScopedUmask mask(c.umask);
    QString error;
    ASSERT_TRUE(CopyWholeFile(source, target, &error, c.access)) << error.toStdString();
    EXPECT_EQ(ModeOf(target), c.after);
    EXPECT_EQ(ReadBytes(target), "old");
  }
}

// Writes are gathered; small and large ones must still reach the file in their order.
TEST(WholeFile, WritesOfEverySizeArriveInTheirOrder) {
  const QString path = Folder() + QStringLiteral("mixed.bin");
  QByteArray expected;
  WholeFile file(path);
  QString error;
  ASSERT_TRUE(file.Open(&error)) << error.toStdString();
  for (const qsizetype size : {1, 700, 64 * 1024 - 1, 3, 64 * 1024, 200 * 1024, 5, 40 * 1024, 40 * 1024}) {
    const QByteArray piece(size, char('a' + expected.size() % 26));
    EXPECT_EQ(file.device().write(piece), size);
    expected += piece;
  }
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_TRUE(ScratchFiles().isEmpty());
}

// A write refused part way (a full disk; here the file size limit) is named with the
// system's reason whether it failed at once or only when the gathered block went out,
// and Commit fails: no file, neither under the name nor under the scratch name.
TEST(WholeFile, AWriteTheSystemRefusesFailsCommitWithTheSystemsReason) {
  const struct {
    const char* what;
    int writes;
    qsizetype size;
  } cases[] = {
      {"small writes, refused when the block goes out", 50, 10},
      {"one write larger than a block", 1, 300 * 1024},
  };
  const QString path = Folder() + QStringLiteral("refused.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    {
      WholeFile file(path);
      ASSERT_TRUE(file.Open(&error)) << error.toStdString();
      const ScopedFileSizeLimit limit(64);
      ASSERT_TRUE(limit.ok());
      for (int i = 0; i < c.writes; ++i) file.device().write(QByteArray(c.size, 'x'));
      EXPECT_FALSE(file.Commit(&error));
    }
    EXPECT_EQ(error, SystemErrorText(EFBIG));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ScratchFiles().isEmpty());
  }
}

// A device that failed refuses every later write, and what it took before is not written.
TEST(WholeFile, AfterAFailedWriteTheDeviceRefusesMore) {
  const QString path = Folder() + QStringLiteral("stopped.txt");
  WholeFile file(path);
  QString error;
  ASSERT_TRUE(file.Open(&error)) << error.toStdString();
  {
    const ScopedFileSizeLimit limit(16);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(file.device().write(QByteArray(100 * 1024, 'x')), -1);
  }
  EXPECT_EQ(file.device().errorString(), SystemErrorText(EFBIG));
  EXPECT_EQ(file.device().write("more"), -1);
  EXPECT_FALSE(file.Commit(&error));
  EXPECT_EQ(error, SystemErrorText(EFBIG));
  EXPECT_FALSE(QFile::exists(path));
}

// On a file system that does not change modes (a network share) every file is written
// all the same, with the mode it was made with: a file written over is made with the
// mode it replaces, as far as the umask lets, and one only its writer is to change shows
// as the share shows it (its readers judge who else could change it). Only a private
// file that the share would show to others is refused, with the reason, and nothing of
// it is left.
TEST(WholeFile, WhereModesCannotBeChangedAFileKeepsTheModeItWasMadeWith) {
  const QString share = RefusedModesFolder();
  if (share.isEmpty()) return RunCaseWithModesRefused(Folder() + QStringLiteral("share"));
  constexpr int kNone = -1;
  const struct {
    const char* what;
    FileAccess access;
    mode_t umask;
    int before;  // the mode of the file at the path, or kNone
    int shown;   // the mode the share gives every new file, or kNone: as asked
    int after;   // or kNone: refused
  } cases[] = {
      {"new, umask 022", FileAccess::Ordinary, 022, kNone, kNone, 0644},
      {"over 0640, umask 022", FileAccess::Ordinary, 022, 0640, kNone, 0640},
      {"over 0666, umask 022", FileAccess::Ordinary, 022, 0666, kNone, 0644},
      {"over a set-id 04755, umask 022", FileAccess::Ordinary, 022, 04755, kNone, 0755},
      {"over 0600, the share shows 0644", FileAccess::Ordinary, 022, 0600, 0644, 0644},
      {"private, umask 022", FileAccess::Private, 022, kNone, kNone, 0600},
      {"private, umask 000", FileAccess::Private, 0, kNone, kNone, 0600},
      {"private, umask 277", FileAccess::Private, 0277, kNone, kNone, 0400},
      {"private over 0644, umask 022", FileAccess::Private, 022, 0644, kNone, 0600},
      {"private, the share shows 0640", FileAccess::Private, 022, kNone, 0640, kNone},
      {"private over 0600, the share shows 0644", FileAccess::Private, 022, 0600, 0644, kNone},
      {"owner-writable, umask 022", FileAccess::OwnerWritable, 022, kNone, kNone, 0644},
      {"owner-writable, the share shows 0777", FileAccess::OwnerWritable, 0, kNone, 0777, 0777},
  };
  const QString path = share + QStringLiteral("/file.txt");
  const auto scratchFiles = [&share] {
    return QDir(share).entryList({QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden | QDir::System);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    if (c.before != kNone) {
      // Made with its mode, as no change of mode is taken here.
      const ScopedUmask none(0);
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c.before);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "old", 3), 3);
      ::close(fd);
    }
    const ScopedUmask mask(c.umask);
    std::optional<ScopedModeOfNewFiles> shown;
    if (c.shown != kNone) shown.emplace(mode_t(c.shown));
    WholeFile file(path, c.access);
    QString error;
    if (c.after == kNone) {
      EXPECT_FALSE(file.Open(&error));
      EXPECT_TRUE(error.contains(SystemErrorText(EOPNOTSUPP))) << error.toStdString();
      EXPECT_TRUE(error.contains(QStringLiteral("other users"))) << error.toStdString();
      EXPECT_EQ(ReadBytes(path), c.before == kNone ? "<none>" : "old");
    } else {
      ASSERT_TRUE(file.Open(&error)) << error.toStdString();
      file.device().write("new");
      ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
      EXPECT_EQ(ReadBytes(path), "new");
      EXPECT_EQ(ModeOf(path), c.after);
    }
    EXPECT_TRUE(scratchFiles().isEmpty());
  }
}
