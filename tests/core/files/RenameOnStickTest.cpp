// A rename that never replaces an entry, on the file systems of USB sticks, which have
// neither the flag that asks for it nor hard links.
#include "core/files/FolderEntries.h"

#include "support/UsbStick.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

class RenameOnStick : public testing::TestWithParam<StickKind> {
 protected:
  void SetUp() override {
    const UsbStick& stick = MountedUsbStick(GetParam());
    if (!stick.mounted()) GTEST_SKIP() << stick.why.toStdString();
    folder_ = std::make_unique<QTemporaryDir>(stick.folder + QStringLiteral("/rename-XXXXXX"));
    ASSERT_TRUE(folder_->isValid());
  }

  // Makes "name" a file holding its name's first letter, "name/" a folder.
  void Make(const QStringList& entries) const {
    for (const QString& entry : entries) {
      const QString path = folder_->filePath(entry);
      if (entry.endsWith(u'/')) {
        ASSERT_TRUE(QDir().mkpath(path)) << entry.toStdString();
        continue;
      }
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << entry.toStdString();
      file.write(entry.section(u'/', -1).left(1).toUtf8());
    }
  }

  // Every entry below the folder as Make takes them, a file with what it holds.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    QDirIterator it(folder_->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = QDir(folder_->path()).relativeFilePath(path);
      if (it.fileInfo().isDir()) {
        entries[(name + u'/').toStdString()] = {};
        continue;
      }
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      entries[name.toStdString()] = file.readAll().toStdString();
    }
    return entries;
  }

  std::unique_ptr<QTemporaryDir> folder_;
};

// Each entry moves where nothing is, into another folder too; whatever is at the new
// name stays as it was, an empty folder (which a plain rename replaces) included; a
// change of case only is a rename where the file system does not tell case apart.
TEST_P(RenameOnStick, AnEntryMovesOnlyWhereNothingIs) {
  const struct {
    const char* what;
    QStringList entries;
    QString from, to;
    int error;
    QStringList after;  // "name:what it holds" or "name/"; empty: as before
  } cases[] = {
      {"a file to a free name", {"a"}, "a", "b", 0, {"b:a"}},
      {"a file into another folder", {"a", "sub/"}, "a", "sub/a", 0, {"sub/", "sub/a:a"}},
      {"a file over a file", {"a", "b"}, "a", "b", EEXIST, {}},
      {"a file over a folder", {"a", "b/"}, "a", "b", EEXIST, {}},
      {"a folder with a file to a free name", {"d/", "d/x"}, "d", "e", 0, {"e/", "e/x:x"}},
      {"a folder over an empty folder", {"d/", "d/x", "e/"}, "d", "e", EEXIST, {}},
      {"a folder over a file", {"d/", "e"}, "d", "e", EEXIST, {}},
      {"a change of case only", {"farm"}, "farm", "Farm", 0, {"Farm:f"}},
      {"nothing to move", {"b"}, "a", "c", ENOENT, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder_ = std::make_unique<QTemporaryDir>(QFileInfo(folder_->path()).absolutePath() + QStringLiteral("/rename-XXXXXX"));
    Make(c.entries);
    const auto before = Entries();
    const FolderFd folder(OpenFolderNoLink(folder_->path()));
    ASSERT_TRUE(folder.valid());
    const QString fromFolder = c.from.contains(u'/') ? c.from.section(u'/', 0, -2) : QString();
    const QString toFolder = c.to.contains(u'/') ? c.to.section(u'/', 0, -2) : QString();
    const FolderFd from(fromFolder.isEmpty() ? ::dup(folder.get()) : OpenSubFolderAt(folder.get(), QFile::encodeName(fromFolder)));
    const FolderFd to(toFolder.isEmpty() ? ::dup(folder.get()) : OpenSubFolderAt(folder.get(), QFile::encodeName(toFolder)));
    ASSERT_TRUE(from.valid() && to.valid());

    EXPECT_EQ(RenameNoReplaceAt(from.get(), QFile::encodeName(c.from.section(u'/', -1)), to.get(),
                                QFile::encodeName(c.to.section(u'/', -1))),
              c.error);
    if (c.after.isEmpty()) {
      EXPECT_EQ(Entries(), before);
      continue;
    }
    std::map<std::string, std::string> expected;
    for (const QString& entry : c.after) expected[entry.section(u':', 0, 0).toStdString()] = entry.section(u':', 1).toStdString();
    EXPECT_EQ(Entries(), expected);
  }
}

// Threads that rename their own files onto one free name at once: one takes it, each of
// the others is told that the name is taken and keeps its file, none replaces another's.
TEST_P(RenameOnStick, OfRenamesOntoOneNameAtOnceOneTakesItAndNoneReplacesIt) {
  constexpr int kRounds = 50;
  constexpr int kThreads = 6;
  const FolderFd folder(OpenFolderNoLink(folder_->path()));
  ASSERT_TRUE(folder.valid());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    QStringList sources;
    for (int i = 0; i < kThreads; ++i) sources << QString::number(i) + QStringLiteral("-") + QString::number(round);
    Make(sources);
    std::atomic<int> ready{0};
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready < kThreads) {
        }
        results[size_t(i)] = RenameNoReplaceAt(folder.get(), QFile::encodeName(sources[i]), folder.get(),
                                               QByteArrayLiteral("taken"));
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::map<std::string, std::string> expected;
    int winners = 0;
    for (int i = 0; i < kThreads; ++i) {
      EXPECT_TRUE(results[size_t(i)] == 0 || results[size_t(i)] == EEXIST) << results[size_t(i)];
      if (results[size_t(i)] == 0) {
        ++winners;
        expected["taken"] = sources[i].left(1).toStdString();
      } else {
        expected[sources[i].toStdString()] = sources[i].left(1).toStdString();
      }
    }
    EXPECT_EQ(winners, 1);
    ASSERT_EQ(Entries(), expected);
    ASSERT_TRUE(QFile::remove(folder_->filePath(QStringLiteral("taken"))));
    for (const auto& [name, content] : expected) {
      if (name != "taken") {
        ASSERT_TRUE(QFile::remove(folder_->filePath(QString::fromStdString(name))));
      }
    }
  }
}

// The kernel's own file systems, where it has them, apart: a machine without them skips
// those alone.
INSTANTIATE_TEST_SUITE_P(Fuse, RenameOnStick, testing::Values(StickKind::FuseExfat), StickKindCaseName);
INSTANTIATE_TEST_SUITE_P(Kernel, RenameOnStick, testing::Values(StickKind::KernelExfat, StickKind::KernelVfat),
                         StickKindCaseName);

}  // namespace
