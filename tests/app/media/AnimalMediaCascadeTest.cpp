/*
 * Deletes the media of single animals from a new SQLite farm and looks at the disk and the table
 * for what is left. AddMedia stores a row and returns its key, and the test builds the name of the
 * copy from that key, so rows have to be added before Touch can plant their files. The callback
 * handed to DeleteAnimalMediaObjects turns a row into the path of its copy, and the farm name
 * inside it decides which media folder is meant.
 */
#include "media/MediaItems.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "core/settings/SettingsStore.h"
#include "support/NewFarmFile.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

// The copied length takes in the closing zero, at two bytes a character; the original has to fit
// the field, as nothing here checks it.
RecordId AddMedia(DbHandle db, RecordId animal, const char16_t* original) {
  auto item = std::make_unique<MediaObjectRecord>();
  item->AFID_OBJ = NewRecordId(db, kTableObjects, 1);
  item->MODIFIED = kNewRow;
  item->AFID_XXX = animal;
  item->TARGET = 1;
  std::memcpy(item->ORIGINAL, original, (std::char_traits<char16_t>::length(original) + 1) * 2);
  GetNowTimestamp(item->TIMESTAMP);
  EXPECT_EQ(WriteMediaObject(db, *item, false), 1);
  return item->AFID_OBJ;
}

}  // namespace

// Deleting an animal's media removes its rows and the program's copies of their files,
// and nothing outside the farm's media folder, whatever the stored originals say.
TEST(AnimalMediaCascade, DeletesTheCopiesInTheMediaFolderOnly) {
  const QString app = TestHome() + "/App/";
  ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"ApplicationPath", u"Options\\Locations",
                                app.toStdU16String().c_str()),
            0);
  const std::u16string path = (TestHome() + "/Hill.db").toStdU16String();
  ASSERT_TRUE(CopyNewFarmFile(QString::fromStdU16String(path)));
  DbHandle db = 0;
  ASSERT_EQ(fnODBCGetHandle(&db, 0), 1);
  ASSERT_EQ(fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"test", 0), 1);
  LoadKeyCounters(db);

  const RecordId picture = AddMedia(db, 7, u"/photos/ewe.jpg");
  // If all after the first dot were taken as the extension, the copy's path would climb from
  // Media/Hill through three ".." steps to App/victim, the file planted below.
  const RecordId sneaky = AddMedia(db, 7, u"/photos/x.y/../../../victim");
  const RecordId others = AddMedia(db, 8, u"/photos/ram.mp4");
  const QString media = app + "Media/Hill/";
  // The key is padded to eight digits, so key 7 gives 00000007.BMP. The copy of a .jpg original is
  // expected as .BMP, while the .mp4 keeps its ending.
  Touch(media + QString("%1.BMP").arg(picture, 8, 10, QChar('0')));
  Touch(app + "victim");
  Touch(media + QString("%1.mp4").arg(others, 8, 10, QChar('0')));
  ASSERT_NE(sneaky, 0);

  EXPECT_EQ(DeleteAnimalMediaObjects(db, 7, [](const MediaObjectRecord& row) { return MediaItemCopyPath("Hill", row); }),
            1);
  EXPECT_FALSE(QFile::exists(media + QString("%1.BMP").arg(picture, 8, 10, QChar('0'))));
  EXPECT_TRUE(QFile::exists(app + "victim"));
  EXPECT_TRUE(QFile::exists(media + QString("%1.mp4").arg(others, 8, 10, QChar('0'))));

  // A farm's media folder swapped by another user for a link into this user's home:
  // nothing there goes.
  if (CanBeOtherUser()) {
    const RecordId linked = AddMedia(db, 9, u"/photos/lamb.jpg");
    const QString homeCopy = TestHome() + "/home/" + QString("%1.BMP").arg(linked, 8, 10, QChar('0'));
    Touch(homeCopy);
    ASSERT_TRUE(PlantOthersLink(app + "Media/Dale", TestHome() + "/home"));
    // The row goes and the call still reports 1, although the file behind the link is left alone.
    EXPECT_EQ(DeleteAnimalMediaObjects(db, 9, [](const MediaObjectRecord& row) { return MediaItemCopyPath("Dale", row); }),
              1);
    EXPECT_TRUE(QFile::exists(homeCopy));
  }

  int32_t left = 0;
  ColumnBinding count[2] = {};
  count[0].ordinal = 1;
  ASSERT_EQ(fnODBCProcessRecord(db, u"", kTableObjects, kOpCount, TableList, count, nullptr, 0, 0, 0, &left, nullptr), 1);
  // The row of animal 8 remains. Animal 9 does not change the count: its row is either deleted
  // above or was not added at all.
  EXPECT_EQ(left, 1);

  fnODBCCloseDatabase(db, u"test", 0);
  fnODBCReleaseHandle(db);
}
