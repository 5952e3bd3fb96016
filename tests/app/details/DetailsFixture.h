// A farm database for the details-list tests, with short ways to store the records an
// animal's details are made of, and lists set up as the main window sets up its own.
#pragma once

#include "details/DetailNodes.h"
#include "details/RecordDetailsList.h"
#include "details/RecordDetailsTexts.h"
#include "details/FieldDetailsList.h"

#include "core/settings/GeneralOptions.h"
#include "core/lists/ListColumnSets.h"
#include "core/quantities/Quantity.h"
#include "core/settings/SettingsStore.h"
#include "db/FarmFixture.h"
#include "db/SqliteFile.h"
#include "db/animals/PedigreeSlots.h"
#include "ui/lists/ListView.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

// Builds small farm records in the test database and reads back the rows that the details lists
// make of them. Tests call the Add helpers bottom up, since each returns the key that later
// records link to: an event type before its event, a breeding before its results. The first list
// is then filled through FillDetails1, and the row finders and text helper inspect what came out.
// One record reader serves both the fill context and the text lookup, so it has to live as long as
// the lists are in use.
class DetailsTest : public FarmDbTest {
 protected:
  void SetUp() override {
    FarmDbTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this test the
    // lines below would run with a database that may not be there.
    if (HasFatalFailure()) return;
    reader_ = std::make_shared<DetailRecordReader>(db_);
    context_.database = db_;
    // The context holds a bare pointer and reader_ keeps the object alive. Replacing reader_ means
    // setting this pointer again.
    context_.reader = reader_.get();
    SetDetails1ListTexts(&details1_, reader_);
    ASSERT_TRUE(PrepareListView(&details1_, 1020, 0));
    ASSERT_TRUE(PrepareListView(&details2_, 1025, 0));
  }
  void TearDown() override {
    // The lists are members and outlive TearDown, so their rows are dropped here, before the base
    // class takes its turn. Googletest runs this after a failed SetUp too.
    details1_.records()->clear();
    details2_.records()->clear();
    FarmDbTest::TearDown();
  }

  RecordId AddSpecies(const char16_t* name, int32_t gestation = 0, int32_t heat = 0) {
    return Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
      CopyToField(s.NAME, name);
      s.GESTATION = gestation;
      s.HEAT = heat;
    });
  }
  // A key left at zero is stored as zero, which stands for no link. Keep the order of the members:
  // AddAnimal(name) fills the first one by position, and designated initializers as in
  // AddPedigreeTree must follow the declared order.
  struct AnimalFields {
    const char16_t* name = u"Animal";
    RecordId species = 0;
    int16_t gender = 0;
    RecordId mother = 0;
    RecordId father = 0;
    RecordId breedingResult = 0;
    RecordId breed = 0;
    int32_t flags = 0;
  };
  RecordId AddAnimal(const AnimalFields& fields) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, fields.name);
      a.AFID_SPE = fields.species;
      a.GENDER = fields.gender;
      a.AFID_MOTHER = fields.mother;
      a.AFID_FATHER = fields.father;
      a.AFID_BRX = fields.breedingResult;
      a.AFID_BRE = fields.breed;
      a.FLAGS = fields.flags;
    });
  }
  RecordId AddAnimal(const char16_t* name) { return AddAnimal(AnimalFields{name}); }
  RecordId AddLocation(const char16_t* name) {
    return Add<LocationRecord>(kTableLocations, [&](LocationRecord& l) { CopyToField(l.NAME, name); });
  }
  RecordId AddEventType(const char16_t* name, int16_t classification, int32_t flags = 0,
                        const char16_t* party2 = u"") {
    return Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
      CopyToField(t.NAME, name);
      t.TYPE = classification;
      t.FLAGS = flags;
      CopyToField(t.PARTY2, party2);
    });
  }
  template <class Fill>
  RecordId AddEvent(RecordId type, const char16_t* date, Fill fill) {
    // The caller's fill runs last, so it can overwrite the type and date set here as well as add
    // other fields.
    return Add<EventRecord>(kTableEvents, [&](EventRecord& e) {
      e.AFID_ETY = type;
      CopyToField(e.DATE, date);
      fill(e);
    });
  }
  // The third argument should have exactly the type RecordId. With another integer type the
  // template above is the better match, and it fails to compile when it tries to call the number.
  RecordId AddEvent(RecordId type, const char16_t* date, RecordId location = 0) {
    return AddEvent(type, date, [&](EventRecord& e) { e.AFID_LOC = location; });
  }
  // An event is tied to animals only through these rows, so calling this again with the same event
  // gives it a further animal.
  RecordId LinkEvent(RecordId event, RecordId animal) {
    return Add<EventXrefRecord>(kTableEventXref, [&](EventXrefRecord& x) {
      x.AFID_EVT = event;
      x.AFID_ANI = animal;
    });
  }
  RecordId AddBreeding(RecordId sire, const char16_t* date, const char16_t* removed = u"") {
    return Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
      b.AFID_SIRE = sire;
      CopyToField(b.DATE, date);
      CopyToField(b.RMVDATE, removed);
    });
  }
  // The sire stands on the breeding and the dam on each result, so one breeding can have several
  // dams through several calls.
  RecordId AddResult(RecordId breeding, RecordId dam, int16_t type, const char16_t* conception = u"",
                     const char16_t* delivery = u"") {
    return Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      r.AFID_BRD = breeding;
      r.AFID_ANI = dam;
      r.TYPE = type;
      CopyToField(r.CONCPTNDATE, conception);
      CopyToField(r.DLVDATE, delivery);
    });
  }
  RecordId AddMilking(RecordId animal, const char16_t* date, uint32_t quantity) {
    return Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = animal;
      CopyToField(m.DATE, date);
      // The column is signed, so quantities from 2147483648 up are stored as negative numbers with
      // the same 32 bits.
      m.QUANTITY = static_cast<int32_t>(quantity);
    });
  }
  RecordId AddEgg(RecordId animal, const char16_t* date, int16_t count) {
    return Add<EggRecord>(kTableEggs, [&](EggRecord& e) {
      e.AFID_ANI = animal;
      CopyToField(e.DATE, date);
      e.QUANTITY = count;
    });
  }

  // Stores `copies` more rows of `table` alike the one whose `keyColumn` is `key`, with
  // keys above a million and every key before, in one statement of SQLite's own (one transaction): fast
  // enough for the hundred thousand records of a lifetime's totals.
  void CopyRow(const char* table, const char* keyColumn, RecordId key, int copies) {
    const QString path = farmPath();
    const QString tableName = QString::fromLatin1(table);
    const QString keyName = QString::fromLatin1(keyColumn);
    const SqliteResult info =
        SqliteRows(path, QStringLiteral("PRAGMA table_info(%1)").arg(tableName).toUtf8().constData());
    ASSERT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    const SqliteResult last =
        SqliteRows(path, QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyName, tableName).toUtf8().constData());
    ASSERT_EQ(last.rows.size(), 1) << last.error.toStdString();
    // New keys start one above the larger of the two: with a highest key of 40, three copies get
    // 1000001 to 1000003, and a second call goes on from 1000004.
    const qlonglong base = std::max(last.rows.first().toLongLong(), 1000000LL);
    QStringList columns;
    QStringList values;
    for (const QString& row : info.rows) {
      // Each row of table_info comes as fields parted by bars, the column's position first and its
      // name second.
      const QString column = row.section(u'|', 1, 1);
      columns << column;
      // Every column is selected from the source row as it is; only the key is computed, from the
      // counter i.
      values << (column == keyName ? QStringLiteral("%1 + i").arg(base) : column);
    }
    // Each arg call fills the lowest markers left, so copies, the five names and lists, and the
    // key must come in this order. The counter always yields its first row, so a count of 0 still
    // adds one copy. An unknown key matches no row and inserts nothing, without an error.
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO %2 (%3) SELECT %4 FROM %2, n WHERE %5 = %6")
                            .arg(copies)
                            .arg(tableName, columns.join(u','), values.join(u','), keyName)
                            .arg(key);
    const QString error = SqliteExec(path, sql.toUtf8().constData());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // Three full generations above a new animal, each ancestor named by its position
  // ("<prefix> 1" is the dam), linked by parent links. The keys by pedigree slot.
  std::array<RecordId, kPedigreeSlotCount> AddPedigreeTree(const char16_t* prefix, RecordId species = 0) {
    std::array<RecordId, kPedigreeSlotCount> keys{};
    // Ancestors come before their descendants: great-grandparents, grandparents, the parents 1 and
    // 8, then the animal itself at 0. A parent stored too late would still have key 0 here, and
    // the link would be silently lost.
    for (int slot : {4, 5, 6, 7, 11, 12, 13, 14, 2, 3, 9, 10, 1, 8, 0}) {
      const int dam = PedigreeDamSlotOf(slot);
      const int sire = PedigreeSireSlotOf(slot);
      const std::u16string name = std::u16string(prefix) + u' ' + QString::number(slot).toStdU16String();
      const bool female = slot == 1 || slot == 2 || slot == 4 || slot == 6 || slot == 9 || slot == 11 || slot == 13;
      keys[slot] = AddAnimal({.name = name.c_str(),
                              .species = species,
                              .gender = static_cast<int16_t>(slot == 0 ? 0 : female ? 2 : 1),
                              .mother = dam >= 0 ? keys[dam] : 0,
                              .father = sire >= 0 ? keys[sire] : 0});
    }
    return keys;
  }

  static void SetMilkGrouping(uint32_t grouping) {
    // Loading first keeps the other options as they were, since the whole set is saved back.
    GeneralOptions options = LoadGeneralOptions();
    options.groupingMilk = grouping;
    SaveGeneralOptions(options);
  }

  int FillDetails1(RecordId animal, RecordId reselectKey = 0, int reselectKind = 0) {
    return FillDetails1List(context_, &details1_, {}, 3, animal, reselectKey, reselectKind);
  }
  // The Details-1 row of `kind` (the n-th of its kind in list order), or null.
  const ListNode* Details1Row(int kind, int nth = 0) const { return RowOfKind(details1_, kind, nth); }
  static const ListNode* RowOfKind(const RecordListView& list, int kind, int nth = 0) {
    for (int row = 0; row < list.records()->count(); ++row) {
      // The count goes down only on rows of the right kind, as the tests before it stop the
      // expression early. With nth = 1 the first match lowers it to 0 and the second is returned.
      const ListNode* node = DetailNodeAt(&list, row);
      if (node && node->kind == kind && nth-- == 0) return node;
    }
    return nullptr;
  }
  int CountOfKind(const RecordListView& list, int kind) const {
    int count = 0;
    for (int row = 0; row < list.records()->count(); ++row)
      if (const ListNode* node = DetailNodeAt(&list, row); node && node->kind == kind) ++count;
    return count;
  }
  QString Text1(const ListNode* node, int column) { return Details1ListText(*reader_, node, column); }
  // The field bits of the Details-2 rows in list order (kind:field for other kinds).
  std::vector<int32_t> Fields2(int kind) const {
    // Reads the second list as the test left it; SetUp prepares that list but puts no rows in it.
    // No matching row gives an empty vector.
    std::vector<int32_t> fields;
    for (int row = 0; row < details2_.records()->count(); ++row)
      if (const ListNode* node = DetailNodeAt(&details2_, row); node && node->kind == kind)
        fields.push_back(node->field);
    return fields;
  }

  std::shared_ptr<DetailRecordReader> reader_;
  DetailsContext context_;
  RecordListView details1_;
  RecordListView details2_;
};
