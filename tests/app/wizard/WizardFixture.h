// A farm database in a fresh application folder for the wizard's tests, with its own
// ready-made data files in "Other" and helpers that store rows and read the file back.
#pragma once

#include "core/ApplicationFolder.h"
#include "core/ProgressJob.h"
#include "core/RegionalState.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/KeyCounters.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "db/SqliteFile.h"
#include "support/NewFarmFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

class WizardTest : public testing::Test {
 protected:
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    ProgressCancelled = 0;
    app_ = TestHome() + QStringLiteral("/Acrefield Manager/");
    for (const char* folder : {"Databases", "Other"}) QDir().mkpath(app_ + folder);
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
    path_ = app_ + QStringLiteral("Databases/Farm.db");
    ASSERT_TRUE(CopyNewFarmFile(path_));
    ASSERT_EQ(fnODBCGetHandle(&db_, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(db_, kDatabaseSqlite, Utf16Chars(path_), 0, u"test", __LINE__), 1);
    LoadKeyCounters(db_);
  }
  void TearDown() override {
    fnODBCCloseDatabase(db_, u"test", __LINE__);
    fnODBCReleaseHandle(db_);
    SetRegionalState(RegionalState{});
    ProgressCancelled = 0;
  }

  void WriteData(const char* kind, const QByteArray& text) {
    QFile file(app_ + QStringLiteral("Other/") + QString::fromLatin1(kind) + QStringLiteral("_0000.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // The data files the program ships.
  void CopyShippedData() {
    const QString source = QString::fromUtf8(qgetenv("ACRE_SOURCE_DIR")) + QStringLiteral("/data/");
    for (const QString& name : QDir(source).entryList({QStringLiteral("*.INI")}, QDir::Files))
      ASSERT_TRUE(QFile::copy(source + name, app_ + QStringLiteral("Other/") + name));
  }

  int32_t AddCategory(const QString& name, const QString& description = {}) {
    CategoryRecord row{};
    row.AFID_CAT = NewRecordId(db_, kTableCategories, 1);
    row.MODIFIED = kNewRow;
    CopyToBuffer(name, row.NAME, 51);
    CopyToBuffer(description, row.DESCRIPTION, 256);
    GetNowTimestamp(row.TIMESTAMP);
    EXPECT_EQ(WriteCategory(db_, row), 1);
    return row.AFID_CAT;
  }
  int32_t AddLocation(const QString& name, int32_t flags = 0) {
    LocationRecord row{};
    row.AFID_LOC = NewRecordId(db_, kTableLocations, 1);
    row.MODIFIED = kNewRow;
    CopyToBuffer(name, row.NAME, 51);
    row.FLAGS = flags;
    GetNowTimestamp(row.TIMESTAMP);
    EXPECT_EQ(WriteLocation(db_, row), 1);
    return row.AFID_LOC;
  }
  int32_t AddListEntry(const QString& name, int16_t type) {
    ListEntryRecord row{};
    row.AFID_LST = NewRecordId(db_, kTableLists, 1);
    const int32_t key = row.AFID_LST;
    row.MODIFIED = kNewRow;
    CopyToBuffer(name, row.NAME, 26);
    row.TYPE = type;
    GetNowTimestamp(row.TIMESTAMP);
    EXPECT_EQ(WriteListEntry(db_, row), 1);
    return key;
  }
  // A stored species; `prepare` may set more columns.
  template <class Prepare>
  int32_t AddSpecie(const QString& name, Prepare prepare) {
    auto row = std::make_unique<SpecieRecord>();
    row->AFID_SPE = NewRecordId(db_, kTableSpecies, 1);
    row->MODIFIED = kNewRow;
    CopyToBuffer(name, row->NAME, 51);
    prepare(*row);
    GetNowTimestamp(row->TIMESTAMP);
    EXPECT_EQ(WriteSpecie(db_, *row, false), 1);
    return row->AFID_SPE;
  }
  int32_t AddSpecie(const QString& name) {
    return AddSpecie(name, [](SpecieRecord&) {});
  }
  int32_t AddAnimal(const QString& name, int32_t specie) {
    auto row = std::make_unique<AnimalRecord>();
    row->AFID_ANI = NewRecordId(db_, kTableAnimals, 1);
    row->MODIFIED = kNewRow;
    row->AFID_SPE = specie;
    CopyToBuffer(name, row->NAME, 51);
    GetNowTimestamp(row->TIMESTAMP);
    EXPECT_EQ(WriteAnimal(db_, *row, false), 1);
    return row->AFID_ANI;
  }

  // The rows of `sql` on the farm file, columns joined by '|'.
  QStringList Query(const char* sql) const {
    const SqliteResult result = SqliteRows(path_, sql);
    if (!result.error.isEmpty()) ADD_FAILURE() << result.error.toStdString() << " in " << sql;
    return result.rows;
  }
  int Count(const char* table) const {
    return Query((QByteArray("SELECT COUNT(*) FROM ") + table).constData()).value(0).toInt();
  }
  void Exec(const char* sql) const {
    const QString error = SqliteExec(path_, sql);
    if (!error.isEmpty()) ADD_FAILURE() << error.toStdString() << " in " << sql;
  }

  QString app_;
  QString path_;
  DbHandle db_ = 0;
};
