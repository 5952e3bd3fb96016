// A farm for the tests of editing and deleting animals: the details tests' farm with
// short ways to link an animal to categories, contacts, identifiers, names and media,
// to count what is stored, and to make the file refuse a write.
#pragma once

#include "core/texts/TextUtil.h"
#include "app/details/DetailsFixture.h"
#include "db/SqliteFile.h"

#include "db/animals/AnimalLists.h"
#include "db/rows/RowAccess.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ContactRecords.h"

#include <QString>

class AnimalEditingTest : public DetailsTest {
 protected:
  QString FarmPath() const { return TestHome() + QStringLiteral("/Farm.db"); }
  // The number of rows `sql` (a SELECT COUNT(*) ...) finds, read with SQLite itself.
  int Count(const char* sql) const {
    const SqliteResult result = SqliteRows(FarmPath(), sql);
    if (!result.error.isEmpty()) ADD_FAILURE() << result.error.toStdString();
    return result.rows.isEmpty() ? -1 : result.rows.front().toInt();
  }
  QString One(const char* sql) const {
    const SqliteResult result = SqliteRows(FarmPath(), sql);
    if (!result.error.isEmpty()) ADD_FAILURE() << result.error.toStdString();
    return result.rows.isEmpty() ? QStringLiteral("<no row>") : result.rows.front();
  }
  void Exec(const char* sql) const {
    const QString error = SqliteExec(FarmPath(), sql);
    if (!error.isEmpty()) ADD_FAILURE() << error.toStdString();
  }
  // Everything of the farm as text, to see that a failed write changed nothing.
  QString Snapshot() const {
    QString all;
    for (const char* table : {"dbAnimals", "dbCatXref", "dbContactXref", "dbBreeding", "dbBreedingXref", "dbEvent",
                              "dbEventXref", "dbID", "dbIDXref", "dbName", "dbNameXref", "dbObjects", "dbMilking",
                              "dbEggs", "dbIncubation", "dbIncubationXref", "dbFinancial"}) {
      const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromLatin1(table));
      all += QString::fromLatin1(table) + u'\n' + SqliteRows(FarmPath(), sql.toUtf8().constData()).rows.join(u'\n');
    }
    return all;
  }

  RecordId AddCategory(const char16_t* name) {
    return Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); });
  }
  RecordId LinkCategory(RecordId animal, RecordId category) {
    return Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_ANI = animal;
      x.AFID_CAT = category;
    });
  }
  RecordId AddContact(const char16_t* name) {
    return Add<ContactRecord>(kTableContacts, [&](ContactRecord& c) { CopyToField(c.NAME, name); });
  }
  RecordId LinkContact(RecordId record, int16_t target, int16_t role, RecordId contact) {
    return Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
      x.AFID_XXX = record;
      x.TARGET = target;
      x.TYPE = role;
      x.AFID_CON = contact;
    });
  }
  RecordId AddIdentifier(const char16_t* value) {
    return Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& v) { CopyToField(v.IDVVALUE, value); });
  }
  RecordId LinkIdentifier(RecordId animal, RecordId value) {
    return Add<IdXrefRecord>(kTableIdXref, [&](IdXrefRecord& x) {
      x.AFID_ANI = animal;
      x.AFID_IDV = value;
    });
  }
  RecordId AddAltName(const char16_t* value) {
    return Add<AltNameRecord>(kTableNames, [&](AltNameRecord& v) { CopyToField(v.NMVVALUE, value); });
  }
  RecordId LinkAltName(RecordId animal, RecordId value) {
    return Add<NameXrefRecord>(kTableNameXref, [&](NameXrefRecord& x) {
      x.AFID_ANI = animal;
      x.AFID_NMV = value;
    });
  }
  std::unique_ptr<AnimalRecord> Animal(RecordId key) const {
    auto animal = std::make_unique<AnimalRecord>();
    EXPECT_TRUE(ReadRecordInto(db_, key, *animal, &ReadAnimal));
    return animal;
  }
};
