#include "core/files/NewestFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

void WriteFile(const QString& path, const QDateTime& modified) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  ASSERT_TRUE(file.flush());
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

TEST(FindNewestFile, TheFileModifiedLastWinsAndFoldersDoNotCount) {
  const QString folder = TestHome() + "/Reports";
  ASSERT_TRUE(QDir().mkpath(folder + "/Old reports"));
  const QDateTime base(QDate(2024, 3, 5), QTime(7, 8, 9));
  WriteFile(folder + "/b.html", base.addDays(-2));
  WriteFile(folder + "/c.html", base);
  WriteFile(folder + "/a.html", base.addDays(-1));
  WriteFile(folder + "/Old reports/newer.html", base.addDays(1));

  std::u16string path = (folder + "/").toStdU16String();
  path.resize(512);
  EXPECT_EQ(FindNewestFile(path.data(), 512), 3);
  EXPECT_EQ(QString::fromUtf16(path.c_str()), folder + "/c.html");

  // Without a capacity the path stays; a short buffer gets the path cut.
  std::u16string unchanged = folder.toStdU16String();
  EXPECT_EQ(FindNewestFile(unchanged.data(), 0), 3);
  EXPECT_EQ(QString::fromStdU16String(unchanged), folder);
  std::u16string shortBuffer = folder.toStdU16String();
  EXPECT_EQ(FindNewestFile(shortBuffer.data(), 5), 3);
  EXPECT_EQ(QString::fromUtf16(shortBuffer.c_str()), folder.left(4));
}

TEST(FindNewestFile, AnEmptyFolderEmptiesThePathAndAnEmptyPathCountsNothing) {
  const QString folder = TestHome() + "/Empty";
  ASSERT_TRUE(QDir().mkpath(folder));
  std::u16string path = folder.toStdU16String();
  path.resize(256);
  EXPECT_EQ(FindNewestFile(path.data(), 256), 0);
  EXPECT_EQ(path[0], u'\0');

  char16_t empty[8] = {};
  EXPECT_EQ(FindNewestFile(empty, 8), 0);
  EXPECT_EQ(empty[0], u'\0');
}
