// Deletes of records with media killed after their rows were committed and before their
// copies went (SIGKILL at each copy's deletion), then the next open's sweep: the copies
// no row names go, every copy a row names and the user's own files stay.
#include "MediaFarmFixture.h"

#include "db/animals/AnimalWrites.h"
#include "media/MediaCopySweep.h"
#include "support/StopAtFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <vector>

namespace {

class MediaCopySweepTest : public MediaFarmTest {
 protected:
  void SetUp() override {
    if (!IsStoppedCopy()) return MediaFarmTest::SetUp();
    // The copy works on the farm of the test that started it.
    path_ = (WorkingHome() + QStringLiteral("/Acrefield Manager/Databases/Home.db")).toStdU16String();
    ASSERT_EQ(fnODBCGetHandle(&db_, 0), 1);
    Open();
  }

  QString MediaFolder() const { return app_ + QStringLiteral("Media/") + farm_; }
  QStringList MediaFiles() const {
    QStringList files;
    QDirIterator it(MediaFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(MediaFolder()).relativeFilePath(it.next());
    files.sort();
    return files;
  }
  QString CopyOf(int32_t key) {
    auto row = std::make_unique<MediaObjectRecord>();
    MediaObjectRecord* slot = row.get();
    EXPECT_EQ(ReadMediaObject(db_, key, &slot), 1);
    return MediaItemCopyPath(farm_, *row);
  }
};

TEST_F(MediaCopySweepTest, CopiesADeleteKilledAfterItsCommitLeftGoAtTheNextOpen) {
  const QString farm = QStringLiteral("Home");
  if (IsStoppedCopy()) {
    if (ChildRole() == QStringLiteral("animal")) {
      (void)DeleteAnimalCascade(db_, 7, [&](const MediaObjectRecord& item) { return MediaItemCopyPath(farm, item); });
    } else {
      auto row = std::make_unique<MediaObjectRecord>();
      MediaObjectRecord* slot = row.get();
      if (ReadMediaObject(db_, ChildRole().toInt(), &slot) == 1) DeleteMediaItem(db_, farm, *row);
    }
    return;
  }
  const auto user = [&](const QString& name) {
    QDir().mkpath(QFileInfo(MediaFolder() + u'/' + name).absolutePath());
    QFile file(MediaFolder() + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own");
  };
  for (int kill = 0; kill < 4; ++kill) {
    SCOPED_TRACE(kill);
    QDir(MediaFolder()).removeRecursively();
    Exec("DELETE FROM dbObjects");
    owner_.ownerKey = 7;
    const int32_t first = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
    const int32_t second = AddPicture(QStringLiteral("bella"), Qt::red, false);
    const int32_t third = AddPicture(QStringLiteral("clover"), Qt::green, false);
    owner_.ownerKey = 8;
    const int32_t kept = AddPicture(QStringLiteral("ram"), Qt::blue, true);
    const int32_t single = AddPicture(QStringLiteral("lamb"), Qt::white, false);
    // Files of the user's that only look like copies, or lie where copies never do.
    for (const char* name : {"notes.pdf", "0000001.BMP", "00000001.BMP.txt", "old/00000099.BMP", "a00000099.BMP"})
      user(QString::fromLatin1(name));
    const QString keptCopy = QFileInfo(CopyOf(kept)).fileName();
    const QStringList gone = kill < 3 ? QStringList{CopyOf(first), CopyOf(second), CopyOf(third)}
                                      : QStringList{CopyOf(single)};
    // Killed before the deletion of the first, second or third copy of the animal's, or
    // of the one item's.
    const QString at = QFileInfo(gone[kill < 3 ? kill : 0]).canonicalFilePath();
    ASSERT_TRUE(KillCopyAt(at, kill < 3 ? QStringLiteral("animal") : QString::number(single)));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM dbObjects"), QStringList{kill < 3 ? "2" : "4"});

    EXPECT_EQ(RemoveUnnamedMediaCopies(db_, farm_), kill < 3 ? 3 - kill : 1);
    for (const QString& copy : gone) EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    QStringList expected{keptCopy, QStringLiteral("notes.pdf"), QStringLiteral("0000001.BMP"),
                         QStringLiteral("00000001.BMP.txt"), QStringLiteral("old/00000099.BMP"),
                         QStringLiteral("a00000099.BMP")};
    // The copies of the rows that were not deleted.
    for (const int32_t key : kill < 3 ? std::vector<int32_t>{single} : std::vector<int32_t>{first, second, third})
      expected << QFileInfo(CopyOf(key)).fileName();
    expected.sort();
    EXPECT_EQ(MediaFiles(), expected);
  }
}

}  // namespace
