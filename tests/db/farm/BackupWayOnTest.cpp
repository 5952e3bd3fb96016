// A backup that fails says what to put right, as well as what went wrong: the disk of
// the pictures or of the backups to connect (a real link to a disk that is not there),
// room to free on a real full disk or another backups folder to choose, and in a copy
// from a disc every folder the backup writes that the user may not, at once, with that
// the user owns them; once that is done, the backup is made.
#include "db/AppFolderFarm.h"

#include "core/files/FileNames.h"
#include "core/settings/GeneralOptions.h"
#include "db/farm/FarmBackup.h"
#include "support/ActingUser.h"
#include "support/OtherUser.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class BackupWayOnTest : public AppFolderFarmTest {
 protected:
  void TearDown() override { EXPECT_TRUE(SaveBackupsFolder(QString())); }

  // The backup of Hill, which fails: what it says.
  static QString FailedBackup() {
    JobProgress progress;
    QString error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, nullptr, &error), ArchiveResult::Failed);
    return error;
  }
  static bool BackedUp() {
    JobProgress progress;
    QString error;
    return BackupFarm(QStringLiteral("Hill"), QString(), progress, nullptr, &error) == ArchiveResult::Ok;
  }
};

}  // namespace

TEST_F(BackupWayOnTest, APartOnADiskThatIsNotThereIsNamedWithTheDiskToConnect) {
  const QString gone = TestHome() + QStringLiteral("/disk/not-mounted");
  const struct {
    const char* link;
    QString way;
  } cases[] = {
      {"Media/Hill", QStringLiteral("Connect the disk the pictures are kept on, then make the backup again.")},
      {"Backups", QStringLiteral("Connect the disk the backups folder %1 is on, or choose another backups folder in "
                                 "the general options, then make the backup again.")
                      .arg(app_ + QStringLiteral("Backups"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const QString link = app_ + QLatin1String(c.link);
    ASSERT_TRUE(QDir().rename(link, link + QStringLiteral("-kept")));
    ASSERT_TRUE(QFile::link(gone, link));
    const QString said = FailedBackup();
    EXPECT_TRUE(said.contains(link + QStringLiteral(" is a symbolic link to ") + gone)) << said.toStdString();
    EXPECT_TRUE(said.endsWith(c.way)) << said.toStdString();
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QDir().rename(link + QStringLiteral("-kept"), link));
  }
}

TEST_F(BackupWayOnTest, AFullBackupsDiskSaysToFreeRoomThereOrChooseAnotherBackupsFolder) {
  const QString stick = TestHome() + QStringLiteral("/stick");
  ASSERT_TRUE(QDir().mkpath(stick));
  // Less than the farm's pictures alone.
  const SmallDisk disk(stick, 16 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.error();
  const QString backups = stick + QStringLiteral("/Backups");
  ASSERT_TRUE(SaveBackupsFolder(backups));
  const QString said = FailedBackup();
  EXPECT_TRUE(said.contains(SystemErrorText(ENOSPC))) << said.toStdString();
  EXPECT_TRUE(said.endsWith(QStringLiteral("Free room on the disk of the backups folder %1, or choose another backups "
                                           "folder in the general options, then make the backup again.")
                                .arg(backups)))
      << said.toStdString();
  EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  ASSERT_TRUE(SaveBackupsFolder(QString()));
  EXPECT_TRUE(BackedUp());
}

TEST_F(BackupWayOnTest, ACopyFromADiscNamesEveryFolderTheBackupWritesAndThatTheUserOwnsThem) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a folder this user may not write needs a test run as root";
  ASSERT_TRUE(GiveFolderTo(TestHome(), kFarmUser));
  ActingUser acting(kFarmUser);
  ASSERT_TRUE(acting.ok());
  const QString temp = app_ + QStringLiteral("Temp");
  const QString backups = app_ + QStringLiteral("Backups");
  for (const QString& folder : {temp, backups}) ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  const QString said = FailedBackup();
  for (const QString& way : QStringList{
           QStringLiteral("%1: %2. The backups folder %1 is yours: make it writable, or choose another backups folder in "
                       "the general options, then make the backup again.")
            .arg(backups, SystemErrorText(EACCES)),
        QStringLiteral("%1: %2. The backup is put together in %1 first, which is yours: make it writable, then make "
                       "the backup again.")
            .arg(temp, SystemErrorText(EACCES))})
    EXPECT_TRUE(said.contains(way)) << said.toStdString();
  // One trip puts it right.
  for (const QString& folder : {temp, backups}) ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
  EXPECT_TRUE(BackedUp());
}
