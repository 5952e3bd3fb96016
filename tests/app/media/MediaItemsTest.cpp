/*
 * Checks the stored media rows of an owner against a real farm database: loading them by owner,
 * moving the primary flag, deleting a row with its copy, and the file mode a copy ends with. The
 * fixture's AddPicture stores a row and renders its copy for whatever owner_ names at that moment,
 * and the tests then load the rows back. The last test needs no stored row: it runs both copy
 * writers over the same table of modes.
 */
#include "MediaFarmFixture.h"

#include "media/StagedMediaCopy.h"
#include "support/ProcessLimits.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>

#include <sys/stat.h>

namespace {

using MediaItemsTest = MediaFarmTest;

TEST_F(MediaItemsTest, LoadsTheItemsOfOneOwner) {
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  AddPicture(QStringLiteral("bella"), Qt::red, false);
  // AddPicture takes the key from owner_ at the call, so the third picture belongs to owner 8 and
  // the load for owner 7 must give two items.
  owner_.ownerKey = 8;
  AddPicture(QStringLiteral("other"), Qt::blue, true);
  std::vector<std::unique_ptr<MediaItem>> items;
  ASSERT_EQ(FillMediaItems(nullptr, db_, 7, kMediaOwnerAnimal, &items), 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(QString::fromUtf16(items[0]->row.COMMENT), QStringLiteral("daisy"));
  EXPECT_EQ(MediaKindOf(QString::fromUtf16(items[0]->row.ORIGINAL)), MediaKind::Picture);
  // The same key under another owner kind matches no row. That still counts as success, and the
  // two items of the earlier load must be gone from the vector.
  EXPECT_EQ(FillMediaItems(nullptr, db_, 7, 2, &items), 1);
  EXPECT_TRUE(items.empty());
}

TEST_F(MediaItemsTest, KeepsOnePrimaryItem) {
  const int32_t first = AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  const int32_t second = AddPicture(QStringLiteral("bella"), Qt::red, false);
  std::vector<std::unique_ptr<MediaItem>> items;
  ASSERT_EQ(FillMediaItems(nullptr, db_, 7, kMediaOwnerAnimal, &items), 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(OwnerNeedsPrimary(nullptr, owner_));

  // The row that was primary is passed too: its flag is cleared in the database and in this loaded
  // row, so the list stays right without a reload.
  ASSERT_TRUE(MakePrimaryMediaItem(db_, items[1]->row, &items[0]->row));
  EXPECT_EQ(StoredFlags(second), kMediaPrimaryFlag);
  EXPECT_EQ(StoredFlags(first), 0);
  EXPECT_EQ(items[0]->row.FLAGS, 0);

  const QString copy = MediaItemCopyPath(owner_.farmName, items[1]->row);
  ASSERT_TRUE(QFile::exists(copy));
  ASSERT_EQ(DeleteMediaItem(db_, owner_.farmName, items[1]->row), 1);
  EXPECT_FALSE(QFile::exists(copy));
  ASSERT_EQ(FillMediaItems(nullptr, db_, 7, kMediaOwnerAnimal, &items), 1);
  ASSERT_EQ(items.size(), 1u);
  // Deleting the primary item promotes no other: the row left had its flag cleared above.
  EXPECT_TRUE(OwnerNeedsPrimary(nullptr, owner_));
}

// A copy belongs to the farm: it reads as the farm's own files do (the farm's read and
// write bits less the umask), not as the user's file it was copied from, nor as the copy
// it replaces; whichever writer makes it, the one of a save or the one of the editor.
TEST_F(MediaItemsTest, ACopyTakesTheModeOfTheFarmsFilesWhateverItsSource) {
  // The expected mode is the farm's mode without the umask's bits: 0666 less 022 gives 0644, and
  // 0660 less 002 stays 0660. The source's mode never enters into it.
  const struct {
    const char* what;
    mode_t farm;
    mode_t source;
    mode_t umask;
    int replaced;  // the mode of the copy replaced, or 0 for none
    int after;
  } cases[] = {
      {"a private file, umask 002", 0666, 0600, 002, 0, 0664},
      {"a private file, umask 022", 0666, 0600, 022, 0, 0644},
      {"a file for all, umask 077", 0666, 0644, 077, 0, 0600},
      {"over a private copy, umask 002", 0666, 0644, 002, 0600, 0664},
      {"a file for all into a farm kept from the others, umask 002", 0660, 0644, 002, 0, 0660},
      {"a file for all into a farm of its owner's, umask 022", 0600, 0666, 022, 0664, 0600},
  };
  const QString source = TestHome() + QStringLiteral("/ewe.jpg");
  const QString copy = GetMediaCopyPath(farm_, 5, QStringLiteral("jpg"));
  // Both writers answer with an empty text on success and the reason on failure, so one loop can
  // check them alike.
  const std::function<QString()> writers[] = {
      [&] { return WriteMediaCopy(farm_, source, copy); },
      [&] {
        const std::atomic<bool> cancelled = false;
        QString why;
        const std::unique_ptr<StagedMediaCopy> staged =
            StagedMediaCopy::Write(farm_, source, copy, NewRowOfOwner(false)->row, cancelled, &why);
        return staged ? staged->putInPlace() : why;
      },
  };
  for (const auto& c : cases) {
    for (size_t writer = 0; writer < std::size(writers); ++writer) {
      SCOPED_TRACE(std::string(c.what) + (writer ? ", staged by the editor" : ", written by a save"));
      // The farm's mode is taken from its database file, so each case sets it there.
      ASSERT_EQ(::chmod(QFile::encodeName(FarmDatabasePath(farm_)).constData(), c.farm), 0);
      // The pass before left its copy here; a case that replaces nothing must start without one.
      QFile::remove(copy);
      QFile file(source);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("picture");
      file.close();
      ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.source), 0);
      if (c.replaced) {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        ASSERT_TRUE(QFile::copy(source, copy));
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), mode_t(c.replaced)), 0);
      }
      // Set after the preparation, so that the case's umask bears on the writer and not on the
      // files made above.
      const ScopedUmask mask(c.umask);
      ASSERT_EQ(writers[writer](), QString());
      EXPECT_EQ(ModeOf(copy), c.after);
    }
  }
}

}  // namespace
