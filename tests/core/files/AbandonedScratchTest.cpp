// What a crash leaves of a write goes when the program next looks into the folder: only
// the writer's own scratch names, only the user's plain files, only when no write can
// still be using them.
#include "core/files/AbandonedScratch.h"

#include "core/files/WholeFile.h"
#include "support/ScratchLeftovers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void WriteFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write("scratch");
}

TEST(AbandonedScratch, OnlyOldPlainScratchFilesOfTheWritersOwnNameGo) {
  const QString folder = TestHome() + "/folder/";
  ASSERT_TRUE(QDir().mkpath(folder + "sub"));
  const QString killed = LeaveKilledWholeFileWrite(folder + "message.que");
  ASSERT_FALSE(killed.isEmpty());
  EXPECT_TRUE(IsWholeFileScratchName(QFileInfo(killed).fileName())) << killed.toStdString();
  ASSERT_TRUE(MakeAbandoned(killed));
  const QString outside = TestHome() + "/outside.txt";
  WriteFile(outside);
  ASSERT_TRUE(MakeAbandoned(outside));

  enum Kind { kFile, kLink, kFolder, kOtherUsersFile };
  const struct {
    const char* name;
    Kind kind;
    bool old;
    bool removed;
  } cases[] = {
      {".part-0123456789abcdef", kFile, true, true},
      {".part-fedcba9876543210", kFile, false, false},  // a write may still be using it
      {".part-0123456789ABCDEF", kFile, true, false},   // not the writer's spelling
      {".part-0123456789abcde", kFile, true, false},
      {".part-0123456789abcdef0", kFile, true, false},
      {".part-0123456789abcdeg", kFile, true, false},
      {"part-0123456789abcdef", kFile, true, false},
      {"notes.txt", kFile, true, false},
      {".part-1111111111111111", kLink, true, false},
      {".part-2222222222222222", kFolder, true, false},
      {"sub/.part-3333333333333333", kFile, true, false},  // only the folder itself is looked at
      {".part-4444444444444444", kOtherUsersFile, true, false},
  };
  for (const auto& entry : cases) {
    const QString path = folder + entry.name;
    switch (entry.kind) {
      case kFile: WriteFile(path); break;
      case kLink: ASSERT_TRUE(QFile::link(outside, path)); break;
      case kFolder: ASSERT_TRUE(QDir().mkpath(path)); break;
      case kOtherUsersFile:
        // Handing a file to another user ("nobody") needs root.
        if (::geteuid() != 0) continue;
        WriteFile(path);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        break;
    }
    if (entry.old) {
      ASSERT_TRUE(MakeAbandoned(path)) << entry.name;
    }
  }

  EXPECT_EQ(RemoveAbandonedScratchFiles(folder, IsWholeFileScratchName), 2);
  EXPECT_FALSE(QFileInfo::exists(killed));
  for (const auto& entry : cases) {
    if (entry.kind == kOtherUsersFile && ::geteuid() != 0) continue;
    const QFileInfo info(folder + entry.name);
    EXPECT_EQ(!info.exists() && !info.isSymLink(), entry.removed) << entry.name;
  }
  EXPECT_TRUE(QFileInfo(outside).isFile()) << "a link's target is never touched";
  EXPECT_EQ(RemoveAbandonedScratchFiles(TestHome() + "/missing", IsWholeFileScratchName), 0);
}

}  // namespace
