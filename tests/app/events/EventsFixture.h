// A farm database for the event tests, with short ways to store animals, event types,
// events and their links, to see what the file holds, and to plan the user's answers.
#pragma once

#include "core/TextUtil.h"
#include "db/ChangeTracking.h"
#include "db/KeyCounters.h"
#include "db/RowIo.h"
#include "db/Schema.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"
#include "support/NewFarmFile.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

template <size_t N>
void SetText(char16_t (&field)[N], const char16_t* text) {
  CopyText(text, field, static_cast<int>(N), 0);
}

class EventsTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = TestHome() + QStringLiteral("/Farm.db");
    QFile::remove(path_);
    ASSERT_TRUE(CopyNewFarmFile(path_));
    const std::u16string path = path_.toStdU16String();
    ASSERT_EQ(fnODBCGetHandle(&db_, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(db_, kDatabaseSqlite, path.c_str(), 0, u"EventsTest", __LINE__), 1);
    LoadKeyCounters(db_);
  }
  void TearDown() override {
    fnODBCCloseDatabase(db_, u"EventsTest", __LINE__);
    fnODBCReleaseHandle(db_);
  }

  template <class Record, class Fill>
  RecordId Add(int tableId, Fill fill) {
    auto record = std::make_unique<Record>();
    int32_t& key = *reinterpret_cast<int32_t*>(record.get());
    key = NewRecordId(db_, tableId, 0);
    record->MODIFIED = kNewRow;
    GetNowTimestamp(record->TIMESTAMP);
    fill(*record);
    EXPECT_EQ(WriteRowRecord(db_, TableList, tableId, record.get()), 1);
    return key;
  }
  RecordId AddAnimal(const char16_t* name, RecordId breedingResult = 0) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      SetText(a.NAME, name);
      a.AFID_BRX = breedingResult;
      a.FLAGS = 0x2;
    });
  }
  RecordId AddLocation(const char16_t* name) {
    return Add<LocationRecord>(kTableLocations, [&](LocationRecord& l) { SetText(l.NAME, name); });
  }
  RecordId AddEventType(const char16_t* name, int16_t classification, int32_t flags = 0, RecordId location = 0) {
    return Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
      SetText(t.NAME, name);
      t.TYPE = classification;
      t.FLAGS = flags;
      t.AFID_LOC = location;
    });
  }
  template <class Fill>
  RecordId AddEvent(RecordId type, Fill fill) {
    return Add<EventRecord>(kTableEvents, [&](EventRecord& e) {
      e.AFID_ETY = type;
      fill(e);
    });
  }
  RecordId AddEvent(RecordId type, const char16_t* date) {
    return AddEvent(type, [&](EventRecord& e) { SetText(e.DATE, date); });
  }
  RecordId Link(RecordId event, RecordId animal) {
    return Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = animal;
    });
  }

  // The rows of `sql` as SQLite itself reads them from the file.
  QStringList Stored(const QString& sql) {
    const SqliteResult result = SqliteRows(path_, sql.toUtf8().constData());
    EXPECT_EQ(result.error, QString()) << sql.toStdString();
    return result.rows;
  }
  QString StoredOne(const QString& sql) {
    const QStringList rows = Stored(sql);
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.front();
  }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const MessageBoxCall& box : ui.boxes()) texts << box.text;
    return texts;
  }

  QString path_;
  DbHandle db_ = 0;
  UiScript ui;
};
