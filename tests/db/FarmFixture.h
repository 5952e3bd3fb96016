// A new farm database file of the current schema in the test's home (or in an
// application folder of its own), open on a handle of its own, and a way to look into
// the file with SQLite itself.
#pragma once

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"
#include "db/SqliteFile.h"

#include "support/NewFarmFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Stores a new row of `tableId` in `database`: key, MODIFIED and TIMESTAMP set, the rest
// by `fill`. `storeCounter` 1 writes the table's key counter back at once.
template <class Record, class Fill>
RecordId StoreNewRow(DbHandle database, int tableId, Fill fill, int storeCounter = 0) {
  auto record = std::make_unique<Record>();
  const TableDescriptor& table = FarmTable(tableId);
  SetRecordKey(table, *record, NewRecordId(database, tableId, storeCounter));
  record->MODIFIED = kNewRow;
  GetNowTimestamp(record->TIMESTAMP);
  fill(*record);
  EXPECT_EQ(WriteRowRecord(database, TableList, tableId, record.get()), 1) << tableId;
  return RecordKey(table, *record);  // `fill` may have given the row a key of its own
}

class FarmDbTest : public testing::Test {
 protected:
  void SetUp() override { CreateFarm(TestHome() + "/Farm.db"); }

  // A copy of the new farm file at `path`, open on db_.
  void CreateFarm(const QString& path) {
    path_ = path.toStdU16String();
    ASSERT_TRUE(CopyNewFarmFile(path));
    ASSERT_EQ(fnODBCGetHandle(&db_, 0), 1);
    Open();
  }

  void TearDown() override {
    Close();
    fnODBCReleaseHandle(db_);
  }

  void Open() {
    ASSERT_EQ(fnODBCOpenDatabase(db_, kDatabaseSqlite, path_.c_str(), 0, u"FarmFixture", __LINE__), 1);
    open_ = true;
    LoadKeyCounters(db_);
  }
  void Close() {
    if (open_) fnODBCCloseDatabase(db_, u"FarmFixture", __LINE__);
    open_ = false;
  }

  // Stores a new row of `tableId` in the test's farm (see StoreNewRow).
  template <class Record, class Fill>
  RecordId Add(int tableId, Fill fill, int storeCounter = 0) {
    return StoreNewRow<Record>(db_, tableId, fill, storeCounter);
  }

  QString farmPath() const { return QString::fromStdU16String(path_); }

  // The rows of `sql` run on the file by SQLite itself, each as its columns' texts
  // joined by '|' (NULL as "<null>").
  std::vector<QString> Query(const char* sql) const {
    const SqliteResult result = SqliteRows(QString::fromStdU16String(path_), sql);
    if (!result.error.isEmpty()) ADD_FAILURE() << result.error.toStdString() << " in " << sql;
    return {result.rows.begin(), result.rows.end()};
  }
  // The same rows as a list of texts.
  QStringList Stored(const char* sql) const {
    const std::vector<QString> rows = Query(sql);
    return {rows.begin(), rows.end()};
  }
  // Runs `sql` on the file by SQLite itself (a second connection beside the library's).
  void Exec(const char* sql) const {
    const QString error = SqliteExec(QString::fromStdU16String(path_), sql);
    if (!error.isEmpty()) ADD_FAILURE() << error.toStdString() << " in " << sql;
  }
  QString QueryOne(const char* sql) const {
    const auto rows = Query(sql);
    return rows.empty() ? QString("<no row>") : rows.front();
  }

  // The last statement the library built on the handle.
  QString LastStatement() const {
    char16_t message[kDbMessageCapacity];
    const char16_t* sql = nullptr;
    fnODBCGetLastError(db_, message, kDbMessageCapacity, &sql);
    return sql ? QString::fromUtf16(sql) : QString();
  }

  DbHandle db_ = 0;
  std::u16string path_;
  bool open_ = false;
};

// The farm `farm` in the Databases folder of a fresh application folder that the settings
// point at: where the program's commands look for a farm's files (its media, the
// ready-made data in "Other").
class AppFolderFarmDbTest : public FarmDbTest {
 protected:
  explicit AppFolderFarmDbTest(QString farm = QStringLiteral("Farm")) : farm_(std::move(farm)) {}

  void SetUp() override {
    app_ = Home() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(app_ + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
    CreateFarm(app_ + QStringLiteral("Databases/") + farm_ + QStringLiteral(".db"));
  }

  // The folder the application folder is made in.
  virtual QString Home() const { return TestHome(); }

  QString app_;  // with a final slash
  QString farm_;
};
