// A farm kept on a USB stick, whose file system has no hard links, no rename flags, no
// modes of its own and does not tell case apart: the application folder there, or only
// the backups.
#include "db/AppFolderFarm.h"

#include "core/files/ScratchFolder.h"
#include "core/ProgressJob.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmRename.h"

#include "support/UsbStick.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>

namespace {

struct StickPlace {
  StickKind kind;
  bool applicationFolder;  // else only the backups folder is on the stick
};

std::string StickPlaceName(const testing::TestParamInfo<StickPlace>& info) {
  return std::string(StickKindName(info.param.kind)) + (info.param.applicationFolder ? "Farms" : "Backups");
}

class FarmOnStickTest : public AppFolderFarmTest, public testing::WithParamInterface<StickPlace> {
 protected:
  void SetUp() override {
    const UsbStick& stick = MountedUsbStick(GetParam().kind);
    if (!stick.mounted()) GTEST_SKIP() << stick.why.toStdString();
    onStick_ = std::make_unique<QTemporaryDir>(stick.folder + QStringLiteral("/farms-XXXXXX"));
    ASSERT_TRUE(onStick_->isValid());
    AppFolderFarmTest::SetUp();
    backups_ = app_ + QStringLiteral("Backups/");
    if (!GetParam().applicationFolder) {
      backups_ = onStick_->path() + QStringLiteral("/Backups/");
      ASSERT_TRUE(QDir().mkpath(backups_));
      WriteRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, backups_.toStdU16String().c_str());
    }
  }

  QString Home() const override { return GetParam().applicationFolder ? onStick_->path() : TestHome(); }

  QString Databases() const { return app_ + QStringLiteral("Databases/"); }
  QStringList BackupNames() const { return QDir(backups_).entryList(QDir::Files | QDir::Hidden); }
  // The farms' files, but for their lock files.
  QStringList DatabaseNames() const {
    QStringList names = QDir(Databases()).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".lock")); });
    return names;
  }
  // Every scratch folder a job made is gone with its job.
  void ExpectNoScratchLeft() const {
    EXPECT_EQ(QDir(ScratchTempFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
  }

  std::unique_ptr<QTemporaryDir> onStick_;
  QString backups_;
};

// A user's whole round there: a new farm, a backup of one with pictures, its restore
// over a changed farm, a rename with the backups, a change of case of the name, and the
// delete. Each takes the name it is given, never "already exists" for a name no farm
// has, and leaves no scratch behind.
TEST_P(FarmOnStickTest, NewBackupRestoreRenameAndDeleteWorkThere) {
  {
    const FarmCreation made = CreateFarmDatabase(QStringLiteral("Dale"));
    EXPECT_EQ(made.result, FarmCreateResult::Created) << made.refusal.toStdString();
  }
  EXPECT_EQ(DatabaseNames(), (QStringList{"Dale.db", "Hill.db"}));

  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("before the sale"), progress, &archive, &error),
            ArchiveResult::Ok)
      << error.toStdString();
  EXPECT_EQ(BackupNames(), QStringList{QFileInfo(archive).fileName()});
  ExpectNoScratchLeft();

  const QStringList rows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
  // A backup holds no "Thumbs.db".
  auto pictures = Files(app_ + QStringLiteral("Media/Hill"));
  ASSERT_EQ(pictures.erase(QStringLiteral("Thumbs.db")), 1u);
  ASSERT_TRUE(QFile::remove(app_ + QStringLiteral("Media/Hill/1.jpg")));
  WriteMedia(QStringLiteral("Hill/2.jpg"), 5000, 9);
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill2"), 1));
  ASSERT_TRUE(QFile::remove(FarmDatabasePath(QStringLiteral("Hill"))));
  ASSERT_TRUE(QFile::rename(FarmDatabasePath(QStringLiteral("Hill2")), FarmDatabasePath(QStringLiteral("Hill"))));
  ASSERT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Ok) << error.toStdString();
  EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), rows);
  EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), pictures);
  EXPECT_EQ(DatabaseNames(), (QStringList{"Dale.db", "Hill.db"}));
  ExpectNoScratchLeft();

  const QString stamp = QFileInfo(archive).fileName().mid(QStringLiteral("Hill_").size());
  for (const auto& [from, to] : {std::pair<QString, QString>{"Hill", "Hill Top"}, {"Hill Top", "hill top"}}) {
    SCOPED_TRACE((from + " to " + to).toStdString());
    ASSERT_TRUE(RenameFarmFiles(from, to, true, &error)) << error.toStdString();
    ASSERT_EQ(RenameFarmBackups(from, to, progress, &error), kJobSucceeded) << error.toStdString();
    EndFarmRename(to);
    EXPECT_EQ(DatabaseNames(), (QStringList{"Dale.db", to + ".db"}));
    EXPECT_EQ(Rows(FarmDatabasePath(to)), rows);
    EXPECT_EQ(Files(app_ + QStringLiteral("Media/") + to), pictures);
    EXPECT_EQ(QDir(app_ + QStringLiteral("Media")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{to});
    EXPECT_EQ(BackupNames(), QStringList{to + u'_' + stamp});
  }

  EXPECT_EQ(DeleteAcrefieldFiles(QStringLiteral("hill top"), &error), 1) << error.toStdString();
  EXPECT_EQ(DatabaseNames(), QStringList{"Dale.db"});
  EXPECT_FALSE(QFileInfo::exists(app_ + QStringLiteral("Media/hill top")));
  EXPECT_EQ(BackupNames(), QStringList{"hill top_" + stamp});
}

// The kernel's own file systems, where it has them, apart: a machine without them skips
// those alone.
INSTANTIATE_TEST_SUITE_P(Fuse, FarmOnStickTest,
                         testing::Values(StickPlace{StickKind::FuseExfat, true}, StickPlace{StickKind::FuseExfat, false}),
                         StickPlaceName);
INSTANTIATE_TEST_SUITE_P(Kernel, FarmOnStickTest,
                         testing::Values(StickPlace{StickKind::KernelExfat, true}, StickPlace{StickKind::KernelVfat, true}),
                         StickPlaceName);

}  // namespace
