// A new farm database with a few contacts, and short ways to reach the contact dialogs'
// controls.
#pragma once

#include "db/FarmFixture.h"

#include "db/rows/ChangeTracking.h"
#include "db/reference/ContactLinks.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "db/SqliteFile.h"

#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "support/DialogDriving.h"
#include "support/NewFarmFile.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "db/records/ContactRecords.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Tests of the contact dialogs derive from this. It gives each test the farm database of its base
// under fixed regional settings, adds and reads contacts through the same row functions the
// program uses, and reads lists back as texts.
class ContactTest : public FarmDbTest {
 protected:
  void SetUp() override {
    // The regional state outlives a test, so it is set before the base opens the farm and put back
    // to the default after the base has closed it.
    SetRegionalState(RegionalStateForLocale(1033));
    FarmDbTest::SetUp();
  }
  void TearDown() override {
    FarmDbTest::TearDown();
    SetRegionalState(RegionalState{});
  }

  // `fill` runs after the name and role are set and before the timestamp and the write, so it can
  // add fields or replace those two. The returned key is what tests use to find the row again.
  RecordId AddContact(const QString& name, int16_t type = 0,
                      const std::function<void(ContactRecord&)>& fill = [](ContactRecord&) {}) {
    auto contact = std::make_unique<ContactRecord>();
    contact->AFID_CON = NewRecordId(db_, kTableContacts, 1);
    contact->MODIFIED = kNewRow;
    contact->TYPE = type;
    CopyToField(contact->NAME, name);
    fill(*contact);
    GetNowTimestamp(contact->TIMESTAMP);
    EXPECT_EQ(WriteContact(db_, *contact, false), 1);
    return contact->AFID_CON;
  }
  std::unique_ptr<ContactRecord> Contact(RecordId key) const {
    auto contact = std::make_unique<ContactRecord>();
    // A failed read marks the test as failed but still returns a record, so callers can use the
    // pointer without checking it.
    EXPECT_TRUE(ReadRecordInto(db_, key, *contact, &ReadContact));
    return contact;
  }
  using FarmDbTest::QueryOne;
  // Declaring this overload would hide the one of the base, hence the using line. The UTF-8 bytes
  // live until the call returns.
  QString QueryOne(const QString& sql) const { return QueryOne(sql.toUtf8().constData()); }

  // The texts of column `column` of every row of a list.
  static QStringList Column(const RecordListView* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->records()->count(); ++row) texts << list->records()->cellText(row, column);
    return texts;
  }
  static RecordListView* List(QDialog& dialog) { return Control<RecordListView>(dialog, ListManagerDlg::kList); }
  // The whole name must match, capitals included. The first of several equal names wins, and -1
  // means there is none.
  static int RowOf(const RecordListView* list, const QString& name, int column = 0) {
    return static_cast<int>(Column(list, column).indexOf(name));
  }
};
