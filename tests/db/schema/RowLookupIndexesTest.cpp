#include "db/animals/AnimalLists.h"
#include "db/animals/AnimalWrites.h"
#include "db/animals/Offspring.h"
#include "db/breeding/BreedingDeletes.h"
#include "db/breeding/BreedingSave.h"
#include "db/events/EventLifeCycle.h"
#include "db/queries/Queries.h"
#include "db/reports/ReportGenerator.h"
#include "db/schema/RowLookupIndexes.h"

#include "db/FarmFixture.h"
#include "db/FarmRows.h"
#include "support/StatementLog.h"

#include "core/breeding/BreedingVocabulary.h"

#include <QDir>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A farm opened as the program opens it (its lookup indexes added), with every statement
// of a save or load logged.
class PerRowLookups : public FarmDbTest {
 protected:
  void SetUp() override {
    StatementLog::Install();
    FarmDbTest::SetUp();  // the connection opens after the log is installed
    ASSERT_TRUE(AddLookupIndexes(db_));
  }

  // The steps of SQLite's plan of `sql` that read a whole table (or a whole index).
  QStringList Scans(const std::string& sql) const {
    QStringList scans;
    for (const QString& step : Query(("EXPLAIN QUERY PLAN " + sql).c_str())) {
      const QString detail = step.section('|', 3);
      if (detail.startsWith("SCAN ")) scans << detail;
    }
    return scans;
  }

  // Runs `work` over a fixture of `rows` rows of each kind and fails for every statement
  // it ran once a row or more whose plan reads a whole table.
  void ExpectNoScanPerRow(const char* what, int rows, const std::function<void()>& work) {
    for (const auto& [sql, runs] : StatementLog::During(work)) {
      if (runs < rows) continue;
      const QStringList scans = Scans(sql);
      EXPECT_TRUE(scans.isEmpty()) << what << ": run " << runs << " times, " << sql << "\n  "
                                   << scans.join("; ").toStdString();
    }
  }
};

TEST_F(PerRowLookups, ABreedingsSaveLoadAndDeleteLookEveryDamsRowsUpThroughAnIndex) {
  constexpr int kDams = 4;
  const RecordId species = Insert<SpecieRecord>(
      db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
      [](SpecieRecord& r) { CopyToField(r.NAME, u"Cattle"); });
  const RecordId bornType = Insert<EventTypeRecord>(
      db_, kTableEventTypes, [](DbHandle d, EventTypeRecord& r) { return WriteEventType(d, r, false); },
      [](EventTypeRecord& r) {
        CopyToField(r.NAME, u"Born");
        r.TYPE = 3;
      });
  auto breeding = std::make_unique<BreedingRecord>();
  breeding->AFID_SIRE = AddAnimal(db_, species, u"Bull");
  breeding->TYPE = 3;
  CopyToField(breeding->DATE, u"a20240101");
  BreedingDams dams;
  for (int i = 0; i < kDams; ++i) {
    BreedingDamRow& row = dams.rows.emplace_back();
    ASSERT_EQ(NewBreedingDamRow(db_, AddAnimal(db_, species, u"Cow"), &row), 1);
    ASSERT_TRUE(HoldDamEntry(db_, *breeding, dams, row));
    row.entry->result.TYPE = kResultDelivered;
    CopyToField(row.entry->result.DLVDATE, u"a20241001");
    const RecordId calf = AddAnimal(db_, species, u"Calf");
    LinkEvent(db_, AddEvent(db_, [&](EventRecord& e) { e.AFID_ETY = bornType; }), calf);
    BreedingOffspring& offspring = row.entry->offspring.emplace_back();
    ASSERT_TRUE(ReadBreedingAnimal(db_, calf, offspring.animal));
    ASSERT_TRUE(FindOffspringBornEvent(db_, calf, offspring));
  }

  ExpectNoScanPerRow("first save", kDams, [&] { ASSERT_TRUE(SaveBreeding(db_, *breeding, {}, dams)); });
  BreedingDams loaded;
  ExpectNoScanPerRow("load", kDams, [&] { ASSERT_TRUE(LoadDamRows(db_, breeding->AFID_BRD, &loaded)); });
  ASSERT_EQ(loaded.rows.size(), size_t(kDams));
  ExpectNoScanPerRow("each dam shown", kDams, [&] {
    for (BreedingDamRow& row : loaded.rows) ASSERT_TRUE(HoldDamEntry(db_, *breeding, loaded, row));
  });
  for (BreedingDamRow& row : loaded.rows) CopyToField(row.entry->result.DLVDATE, u"a20241002");
  ExpectNoScanPerRow("second save", kDams, [&] { ASSERT_TRUE(SaveBreeding(db_, *breeding, {}, loaded)); });
  ExpectNoScanPerRow("delete", kDams, [&] { ASSERT_TRUE(DeleteBreeding(db_, breeding->AFID_BRD)); });
}

// What is read or written for each animal in turn: as the main window moves from animal
// to animal, as a report writes each animal's details, as the animals (or the nameless
// placeholders an open sweeps away) are deleted one after another.
TEST_F(PerRowLookups, WhatIsDoneForEachAnimalLooksItsRowsUpThroughAnIndex) {
  constexpr int kAnimals = 4;
  constexpr int16_t kOwnerAnimal = 1;
  struct Case {
    const char* what;
    std::function<void(const std::vector<RecordId>& animals)> work;
  };
  const std::vector<Case> cases = {
      {"offspring of each dam and sire",
       [&](const std::vector<RecordId>& animals) {
         for (RecordId animal : animals)
           for (int gender : {kGenderFemale, kGenderMale})
             ASSERT_EQ(ReadOffspring(db_, animal, gender, [](const AnimalRecord&) {}), 1);
       }},
      {"primary media item of each animal",
       [&](const std::vector<RecordId>& animals) {
         auto item = std::make_unique<MediaObjectRecord>();
         for (RecordId animal : animals) ASSERT_TRUE(FindDefaultMediaObject(db_, animal, kOwnerAnimal, item.get()));
       }},
      {"report of every animal's details",
       [&](const std::vector<RecordId>&) {
         QDir().mkpath(TestHome() + QStringLiteral("/Reports"));
         ReportRequest request;
         request.farmName = QStringLiteral("Hill Farm");
         request.reportsFolder = TestHome() + QStringLiteral("/Reports/");
         request.title = QStringLiteral("All Data");
         request.options.Details = request.options.Characteristics = 1;
         request.started = QDateTime(QDate(2024, 3, 3), QTime(14, 5, 9));
         const ReportResult result = WriteHtmlReport(db_, request);
         ASSERT_TRUE(result.written) << result.message.toStdString();
       }},
      {"delete of each animal",
       [&](const std::vector<RecordId>& animals) {
         for (RecordId animal : animals) ASSERT_TRUE(DeleteAnimalCascade(db_, animal, {}));
       }},
  };
  const RecordId species = Insert<SpecieRecord>(
      db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
      [](SpecieRecord& r) { CopyToField(r.NAME, u"Goat"); });
  for (const Case& test : cases) {
    // Each animal the offspring of the one before, with a characteristic and a picture.
    std::vector<RecordId> animals;
    for (int i = 0; i < kAnimals; ++i) {
      const RecordId parent = animals.empty() ? 0 : animals.back();
      const RecordId animal = AddAnimal(db_, species, u"Nanny", parent, parent);
      animals.push_back(animal);
      Insert<CharacteristicRecord>(
          db_, kTableCharacteristics, [](DbHandle d, CharacteristicRecord& r) { return WriteCharacteristic(d, r, false); },
          [&](CharacteristicRecord& r) {
            r.AFID_ANI = animal;
            r.WEIGHT = 4200;
          });
      Insert<MediaObjectRecord>(
          db_, kTableObjects, [](DbHandle d, MediaObjectRecord& r) { return WriteMediaObject(d, r, false); },
          [&](MediaObjectRecord& r) {
            r.AFID_XXX = animal;
            r.TARGET = kOwnerAnimal;
            r.FLAGS = 0x1;
          });
    }
    ExpectNoScanPerRow(test.what, kAnimals, [&] { test.work(animals); });
  }
}

// The born and died keys of one animal (what a row of her shows when she is selected or
// edited) are read through her own rows: her events, and the breeding result she was
// born of by its key, not every result of the farm.
TEST_F(PerRowLookups, AnAnimalsBirthAndDeathKeysAreReadThroughHerOwnRows) {
  constexpr int kAnimals = 4;
  const RecordId species = Insert<SpecieRecord>(
      db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
      [](SpecieRecord& r) { CopyToField(r.NAME, u"Cattle"); });
  const auto addType = [&](const char16_t* name, int16_t classification) {
    return Insert<EventTypeRecord>(
        db_, kTableEventTypes, [](DbHandle d, EventTypeRecord& r) { return WriteEventType(d, r, false); },
        [&](EventTypeRecord& r) {
          CopyToField(r.NAME, name);
          r.TYPE = classification;
        });
  };
  const RecordId bornType = addType(u"Born", 3);
  const RecordId diedType = addType(u"Died", 5);
  std::vector<RecordId> animals;
  for (int i = 0; i < kAnimals; ++i) {
    const RecordId result = Insert<BreedingXrefRecord>(
        db_, kTableBreedingXref, [](DbHandle d, BreedingXrefRecord& r) { return WriteBreedingXref(d, r, false); },
        [](BreedingXrefRecord& r) { CopyToField(r.DLVDATE, u"a20240301"); });
    const RecordId calf = Insert<AnimalRecord>(
        db_, kTableAnimals, [](DbHandle d, AnimalRecord& r) { return WriteAnimal(d, r, false); },
        [&](AnimalRecord& r) {
          r.AFID_SPE = species;
          CopyToField(r.NAME, u"Calf");
          r.AFID_BRX = result;
        });
    animals.push_back(calf);
    // Every other calf with a born event, every calf with a died event.
    if (i % 2) LinkEvent(db_, AddEvent(db_, [&](EventRecord& e) { e.AFID_ETY = bornType; }), calf);
    LinkEvent(db_, AddEvent(db_, [&](EventRecord& e) { e.AFID_ETY = diedType; }), calf);
  }
  ExpectNoScanPerRow("birth and death keys of each animal", kAnimals, [&] {
    for (RecordId animal : animals) {
      int32_t born = 0, died = 0;
      ASSERT_EQ(GetBirthAndDeathSortKeys(db_, animal, &born, &died), 1);
    }
  });
}

// A farm that a program without the lookup indexes made or last opened gets them when it
// is opened again; they change nothing of the tables or the format.
TEST_F(PerRowLookups, AFarmWithoutThemGetsThemOnceAndKeepsItsFormat) {
  for (const LookupIndex& index : LookupIndexes()) {
    const QString name = QString("Ix_%1_%2").arg(QString::fromUtf16(FindDescriptor(TableList, index.tableId)->sqlName),
                                                  QString::fromUtf16(index.column));
    Exec(("DROP INDEX " + name).toUtf8().constData());
    ASSERT_TRUE(AddLookupIndexes(db_));
    ASSERT_TRUE(AddLookupIndexes(db_)) << "a second time finds it there";
    const QString table = QString::fromUtf16(FindDescriptor(TableList, index.tableId)->sqlName);
    EXPECT_EQ(Stored(QString("SELECT tbl_name FROM sqlite_master WHERE name = '%1'").arg(name).toUtf8().constData()),
              QStringList{table});
    EXPECT_EQ(Stored(QString("SELECT name FROM pragma_index_info('%1')").arg(name).toUtf8().constData()),
              QStringList{QString::fromUtf16(index.column)});
  }
  EXPECT_EQ(QueryOne("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "35");
}

}  // namespace
