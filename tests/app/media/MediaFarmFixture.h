// A farm database in a fresh application folder for the media tests, with a helper that
// stores picture items of one owner.
#pragma once

#include "PictureTestUtil.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/FarmFixture.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "media/EditMediaDlg.h"
#include "media/MediaFiles.h"
#include "media/MediaItems.h"
#include "media/MediaWorker.h"
#include "media/PictureLibrary.h"
#include "support/TestEnv.h"
#include "db/records/MediaRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

class MediaFarmTest : public AppFolderFarmDbTest {
 protected:
  MediaFarmTest() : AppFolderFarmDbTest(QStringLiteral("Home")) {}

  void SetUp() override {
    InitFreeImage();
    AppFolderFarmDbTest::SetUp();
    owner_.database = db_;
    owner_.farmName = farm_;
    owner_.ownerKey = 7;
    owner_.ownerKind = kMediaOwnerAnimal;
  }
  void TearDown() override {
    // A render a closed list left behind still reads from the farm's folder.
    MediaWorker::JoinAbandoned();
    AppFolderFarmDbTest::TearDown();
  }

  // An item of the owner whose row is new, with its key taken, as a save makes it.
  std::unique_ptr<MediaItem> NewRowOfOwner(bool primary) {
    auto item = NewMediaItem();
    MediaObjectRecord& row = item->row;
    row.AFID_OBJ = NewRecordId(db_, kTableObjects, 1);
    row.MODIFIED = kNewRow;
    row.AFID_XXX = owner_.ownerKey;
    row.TARGET = owner_.ownerKind;
    row.FLAGS = primary ? kMediaPrimaryFlag : 0;
    return item;
  }

  // A stored picture item of the owner with its copy in the media folder.
  int32_t AddPicture(const QString& name, const QColor& color, bool primary, QSize size = QSize(640, 480)) {
    const QString original = TestHome() + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(WriteTestPicture(original, size.width(), size.height(), 96, color));
    auto item = NewRowOfOwner(primary);
    MediaObjectRecord& row = item->row;
    CopyToField(row.DATE, QStringLiteral("a20240301"));
    CopyToField(row.COMMENT, name);
    CopyToField(row.ORIGINAL, original);
    QString stamp, date;
    GetFileTimestamps(original, &stamp, &date);
    CopyToField(row.ORIGTS, stamp);
    // Stored as the editor stores it: the rows of the picture's metadata.
    const std::vector<MetadataEntry> tags = ParseMetadataXml(ReadPictureMetadataXml(original));
    std::vector<const MetadataEntry*> rows;
    for (const MetadataEntry& tag : tags) rows.push_back(&tag);
    CopyToField(row.METADATA, MetadataEntriesToXml(rows, 65537));
    GetNowTimestamp(row.TIMESTAMP);
    EXPECT_EQ(WriteMediaObject(db_, row, false), 1);
    const QString copy = MediaItemCopyPath(owner_.farmName, row);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    EXPECT_EQ(RenderPictureFile(original, copy, 0, 0, 0), 1);
    return row.AFID_OBJ;
  }

  // A new item of the owner, as the list's Add makes it.
  std::unique_ptr<MediaItem> NewOwnedItem(bool primary) {
    auto item = NewMediaItem();
    item->ownerKey = owner_.ownerKey;
    item->ownerKind = owner_.ownerKind;
    item->makePrimary = primary ? 1 : 0;
    return item;
  }

  // OK in the editor, then the wait for the copy of its file into the farm that OK may
  // have started (the editor closes when the item is written).
  static void AcceptAndWait(EditMultimediaDlg& editor) {
    editor.accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.busy(); }));
  }
  // The wait for the file loaded in the editor to be taken in (or refused).
  static void WaitUntilTaken(EditMultimediaDlg& editor) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.busy(); }));
  }

  int32_t StoredFlags(int32_t key) {
    auto record = std::make_unique<MediaObjectRecord>();
    MediaObjectRecord* slot = record.get();
    EXPECT_EQ(ReadMediaObject(db_, key, &slot), 1);
    return record->FLAGS;
  }

  MediaOwner owner_;
};
