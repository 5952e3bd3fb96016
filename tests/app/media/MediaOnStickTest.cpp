// Pictures of a farm kept on a USB stick, whose file system has no hard links and no
// rename flags: a picture's copy is staged beside the farm's and put in place with its row.
#include "MediaFarmFixture.h"

#include "media/StagedMediaCopy.h"
#include "support/UsbStick.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

class MediaOnStickTest : public MediaFarmTest, public testing::WithParamInterface<StickKind> {
 protected:
  void SetUp() override {
    const UsbStick& stick = MountedUsbStick(GetParam());
    if (!stick.mounted()) GTEST_SKIP() << stick.why.toStdString();
    onStick_ = std::make_unique<QTemporaryDir>(stick.folder + QStringLiteral("/media-XXXXXX"));
    ASSERT_TRUE(onStick_->isValid());
    MediaFarmTest::SetUp();
  }
  QString Home() const override { return onStick_->path(); }

  static QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }

  std::unique_ptr<QTemporaryDir> onStick_;
};

// A picture given to an animal, then another file chosen for it: each time the row is
// saved and its copy takes its name there, the copy before replaced, and nothing staged
// is left in the media folder.
TEST_P(MediaOnStickTest, APicturesCopyTakesItsPlaceWithItsRow) {
  auto item = NewRowOfOwner(true);
  MediaObjectRecord& row = item->row;
  CopyToField(row.DATE, QStringLiteral("a20240301"));
  for (const char* picture : {"ewe.png", "ewe-shorn.png"}) {
    SCOPED_TRACE(picture);
    const QString original = TestHome() + u'/' + QLatin1String(picture);
    ASSERT_TRUE(WriteTestPicture(original, 64, 48, 96, QColor(picture[4] == 's' ? Qt::gray : Qt::white)));
    CopyToField(row.ORIGINAL, original);
    QString stamp, date;
    GetFileTimestamps(original, &stamp, &date);
    CopyToField(row.ORIGTS, stamp);
    GetNowTimestamp(row.TIMESTAMP);
    const QString copy = MediaItemCopyPath(farm_, row);
    const std::atomic<bool> cancelled{false};
    QString why;
    std::unique_ptr<StagedMediaCopy> staged = StagedMediaCopy::Write(farm_, original, copy, row, cancelled, &why);
    ASSERT_TRUE(staged) << why.toStdString();
    const MediaItemSave saved = SaveMediaItemWithCopy(db_, row, staged.get(), QString());
    EXPECT_FALSE(saved.row.failed);
    EXPECT_EQ(saved.copyNotPlaced, QString());
    staged.reset();
    row.MODIFIED = 0;
    EXPECT_EQ(Content(copy), Content(original));
    EXPECT_EQ(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(copy).fileName()});
  }
}

// The kernel's own file systems, where it has them, apart: a machine without them skips
// those alone.
INSTANTIATE_TEST_SUITE_P(Fuse, MediaOnStickTest, testing::Values(StickKind::FuseExfat), StickKindCaseName);
INSTANTIATE_TEST_SUITE_P(Kernel, MediaOnStickTest, testing::Values(StickKind::KernelExfat, StickKind::KernelVfat),
                         StickKindCaseName);

}  // namespace
