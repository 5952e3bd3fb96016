// A new farm database file of the current schema in the test's home, open on a
// handle of its own, and a way to look into the file with SQLite itself.
#pragma once

#include "db/KeyCounters.h"
#include "db/Schema.h"

#include "support/NewFarmFile.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

class FarmDbTest : public testing::Test {
 protected:
  void SetUp() override {
    const QString path = TestHome() + "/Farm.db";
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

  // The rows of `sql` run on the file by SQLite itself, each as its columns' texts
  // joined by '|' (NULL as "<null>").
  std::vector<QString> Query(const char* sql) const {
    std::vector<QString> rows;
    sqlite3* file = nullptr;
    const QByteArray path = QString::fromStdU16String(path_).toUtf8();
    if (sqlite3_open_v2(path.constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path.constData();
      sqlite3_close(file);
      return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file, sql, -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(file) << " in " << sql;
    } else {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
          const auto* text = sqlite3_column_text(statement, i);
          columns << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString("<null>"));
        }
        rows.push_back(columns.join('|'));
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(file);
    return rows;
  }
  // Runs `sql` on the file by SQLite itself (a second connection beside the library's).
  void Exec(const char* sql) const {
    sqlite3* file = nullptr;
    const QByteArray path = QString::fromStdU16String(path_).toUtf8();
    char* error = nullptr;
    if (sqlite3_open(path.constData(), &file) != SQLITE_OK || sqlite3_exec(file, sql, nullptr, nullptr, &error) != SQLITE_OK)
      ADD_FAILURE() << (error ? error : sqlite3_errmsg(file)) << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(file);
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
