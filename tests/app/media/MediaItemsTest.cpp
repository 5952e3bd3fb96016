#include "MediaFarmFixture.h"

#include <QFile>

namespace {

using MediaItemsTest = MediaFarmTest;

TEST_F(MediaItemsTest, LoadsTheItemsOfOneOwner) {
  AddPicture(QStringLiteral("daisy"), Qt::yellow, true);
  AddPicture(QStringLiteral("bella"), Qt::red, false);
  owner_.ownerKey = 8;
  AddPicture(QStringLiteral("other"), Qt::blue, true);
  std::vector<std::unique_ptr<MediaItem>> items;
  ASSERT_EQ(FillMediaItems(nullptr, db_, 7, kMediaOwnerAnimal, &items), 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(QString::fromUtf16(items[0]->row.COMMENT), QStringLiteral("daisy"));
  EXPECT_EQ(MediaKindOf(QString::fromUtf16(items[0]->row.ORIGINAL)), MediaKind::Picture);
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
  EXPECT_TRUE(OwnerNeedsPrimary(nullptr, owner_));
}

}  // namespace
