#include "core/files/NewestFile.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>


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

  QString newest;
  EXPECT_EQ(FindNewestFile(folder + "/", &newest), 3);
  EXPECT_EQ(newest, folder + "/c.html");
  EXPECT_EQ(FindNewestFile(folder), 3) << "without the path asked for";
}

// The path is given whole, however deep the folder: a report's path passes any fixed width.
TEST(FindNewestFile, AFolderDeeperThanAnyFixedWidthGivesTheWholePath) {
  QString folder = TestHome();
  while (folder.size() < 600) folder += u'/' + QString(200, u'r');
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteFile(folder + "/Animal Inventory.html", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
  QString newest;
  EXPECT_EQ(FindNewestFile(folder, &newest), 1);
  EXPECT_EQ(newest, folder + "/Animal Inventory.html");
}

TEST(FindNewestFile, AnEmptyFolderEmptiesThePathAndAnEmptyPathCountsNothing) {
  const QString folder = TestHome() + "/Empty";
  ASSERT_TRUE(QDir().mkpath(folder));
  QString newest = QStringLiteral("left over");
  EXPECT_EQ(FindNewestFile(folder, &newest), 0);
  EXPECT_TRUE(newest.isEmpty());

  newest = QStringLiteral("left over");
  EXPECT_EQ(FindNewestFile(QString(), &newest), 0);
  EXPECT_TRUE(newest.isEmpty());
}

// Below the application folder a Reports folder swapped for a link into the user's home
// offers nothing of the home; a folder the user chose elsewhere is reached as its path
// leads, and a link in it counts as itself, never as what it leads to.
TEST(FindNewestFile, BelowTheApplicationFolderNothingIsFoundThroughALink) {
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  const QString home = TestHome() + QStringLiteral("/Documents/reports");
  ASSERT_TRUE(QDir().mkpath(app) && QDir().mkpath(home));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  const QDateTime base(QDate(2024, 3, 5), QTime(7, 8, 9));
  WriteFile(home + "/private.html", base);
  ASSERT_TRUE(QFile::link(home, app + "Reports"));
  QString newest = QStringLiteral("left over");
  EXPECT_EQ(FindNewestFile(app + "Reports", &newest), 0);
  EXPECT_TRUE(newest.isEmpty());

  const QString chosen = TestHome() + QStringLiteral("/chosen");
  ASSERT_TRUE(QFile::link(home, chosen));
  WriteFile(home + "/older.html", base.addDays(-1));
  ASSERT_TRUE(QFile::link(home + "/private.html", home + "/a-link.html"));
  const timespec old[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home + "/a-link.html").constData(), old, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_EQ(FindNewestFile(chosen, &newest), 3);
  EXPECT_EQ(newest, chosen + "/private.html");
}
