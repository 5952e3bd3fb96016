// A farm database in a fresh application folder for the media tests, with a helper that
// stores picture items of one owner.
#pragma once

#include "PictureTestUtil.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/KeyCounters.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "media/ACFMMedia.h"
#include "media/ACFMMediaItems.h"
#include "media/ACFMPicture.h"
#include "support/NewFarmFile.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

// A farm database in a fresh application folder, with the settings pointing at it.
class MediaFarmTest : public testing::Test {
 protected:
  void SetUp() override {
    InitFreeImage();
    appFolder_ = TestHome() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(appFolder_ + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, u"ApplicationPath", u"Options\\Locations",
                        reinterpret_cast<const char16_t*>(appFolder_.utf16()));
    const QString path = appFolder_ + QStringLiteral("Databases/Home.db");
    const std::u16string path16(reinterpret_cast<const char16_t*>(path.utf16()), size_t(path.size()));
    ASSERT_TRUE(CopyNewFarmFile(path));
    ASSERT_EQ(fnODBCGetHandle(&database_, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(database_, kDatabaseSqlite, path16.c_str(), 0, u"test", __LINE__), 1);
    LoadKeyCounters(database_);
    owner_.database = database_;
    owner_.farmName = QStringLiteral("Home");
    owner_.ownerKey = 7;
    owner_.ownerKind = kMediaOwnerAnimal;
  }
  void TearDown() override {
    fnODBCCloseDatabase(database_, u"test", __LINE__);
    fnODBCReleaseHandle(database_);
  }

  // A stored picture item of the owner with its copy in the media folder.
  int32_t AddPicture(const QString& name, const QColor& color, bool primary) {
    const QString original = TestHome() + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(WriteTestPicture(original, 640, 480, 96, color));
    auto item = NewMediaItem();
    MediaObjectRecord& row = item->row;
    row.AFID_OBJ = NewRecordId(database_, kTableObjects, 1);
    row.MODIFIED = kNewRow;
    row.AFID_XXX = owner_.ownerKey;
    row.TARGET = owner_.ownerKind;
    row.FLAGS = primary ? kMediaPrimaryFlag : 0;
    CopyToBuffer(QStringLiteral("a20240301"), row.DATE, 256);
    CopyToBuffer(name, row.COMMENT, 256);
    CopyToBuffer(original, row.ORIGINAL, 261);
    QString stamp, date;
    GetFileTimestamps(original, &stamp, &date);
    CopyToBuffer(stamp, row.ORIGTS, 15);
    // Stored as the editor stores it: the rows of the picture's metadata.
    const std::vector<MetadataEntry> tags = ParseMetadataXml(ReadPictureMetadataXml(original));
    std::vector<const MetadataEntry*> rows;
    for (const MetadataEntry& tag : tags) rows.push_back(&tag);
    CopyToBuffer(MetadataEntriesToXml(rows, 65537), row.METADATA, 65537);
    GetNowTimestamp(row.TIMESTAMP);
    EXPECT_EQ(WriteMediaObject(database_, row, false), 1);
    EXPECT_EQ(RenderPictureFile(original, MediaItemCopyPath(owner_.farmName, row), 0, 0, 0), 1);
    return row.AFID_OBJ;
  }

  int32_t StoredFlags(int32_t key) {
    auto record = std::make_unique<MediaObjectRecord>();
    MediaObjectRecord* slot = record.get();
    EXPECT_EQ(ReadMediaObject(database_, key, &slot), 1);
    return record->FLAGS;
  }

  QString appFolder_;
  DbHandle database_ = 0;
  MediaOwner owner_;
};
