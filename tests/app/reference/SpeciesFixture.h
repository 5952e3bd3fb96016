// A farm file for the species and breeds tests, with short ways to store species,
// breeds and animals, to read them back, and to drive the dialogs and their boxes.
#pragma once

#include "db/FarmFixture.h"

#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbError.h"
#include "db/rows/RowAccess.h"
#include "db/rows/RowIo.h"
#include "db/reference/SpeciesRules.h"
#include "support/DialogDriving.h"
#include "support/UiScript.h"
#include "ui/prompts/DbErrorBox.h"
#include "core/breeding/BreedingVocabulary.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

class SpeciesTest : public FarmDbTest {
 protected:

  template <class Record, class Fill>
  RecordId Add(int tableId, Fill fill) {
    return FarmDbTest::Add<Record>(tableId, fill, 1);
  }
  template <class Fill>
  RecordId AddSpecies(const char16_t* name, Fill fill) {
    return Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
      CopyToField(s.NAME, name);
      fill(s);
    });
  }
  RecordId AddSpecies(const char16_t* name) {
    return AddSpecies(name, [](SpecieRecord&) {});
  }
  template <class Fill>
  RecordId AddBreed(RecordId species, const char16_t* name, Fill fill) {
    return Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
      b.AFID_SPE = species;
      CopyToField(b.NAME, name);
      fill(b);
    });
  }
  RecordId AddBreed(RecordId species, const char16_t* name) {
    return AddBreed(species, name, [](BreedRecord&) {});
  }
  RecordId AddAnimal(const char16_t* name, RecordId species, RecordId breed = 0) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = species;
      a.AFID_BRE = breed;
    });
  }
  std::unique_ptr<SpecieRecord> Specie(RecordId key) {
    auto record = std::make_unique<SpecieRecord>();
    SpecieRecord* slot = record.get();
    EXPECT_EQ(ReadSpecie(db_, key, &slot), 1);
    return record;
  }
  std::unique_ptr<BreedRecord> Breed(RecordId key) {
    auto record = std::make_unique<BreedRecord>();
    BreedRecord* slot = record.get();
    EXPECT_EQ(ReadBreed(db_, key, &slot), 1);
    return record;
  }
  // A confirmed pregnancy of `dam`, conceived on the stored date `conceived`.
  RecordId AddPregnancy(RecordId dam, const char16_t* conceived) {
    const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
      b.TYPE = 3;
      CopyToField(b.DATE, conceived);
    });
    return Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
      r.AFID_BRD = breeding;
      r.AFID_ANI = dam;
      r.TYPE = kResultConfirmed;
      CopyToField(r.CONCPTNDATE, conceived);
    });
  }
  // Makes reminder write number `n` (an insert, update or delete) of what follows fail
  // as a full disk fails it; 0: none fails.
  void RefuseReminderWrite(int n) {
    Exec("CREATE TABLE IF NOT EXISTS writes (n INTEGER, refusedAt INTEGER)");
    Exec(("DELETE FROM writes; INSERT INTO writes VALUES (0, " + std::to_string(n) + ")").c_str());
    for (const char* write : {"INSERT", "UPDATE", "DELETE"})
      Exec((std::string("CREATE TRIGGER IF NOT EXISTS refuse") + write + " BEFORE " + write +
            " ON dbReminder BEGIN UPDATE writes SET n = n + 1; "
            "SELECT RAISE(ABORT, 'disk full') FROM writes WHERE n = refusedAt; END")
               .c_str());
  }
  // Every reminder, species and breed as stored, a line each: what a refused save leaves
  // as it was.
  std::string StoredRows() {
    std::string rows;
    for (const char* sql : {"SELECT * FROM dbReminder ORDER BY AFID_REM", "SELECT * FROM dbSpecies ORDER BY AFID_SPE",
                            "SELECT * FROM dbBreeds ORDER BY AFID_BRE"})
      for (const QString& row : Query(sql)) rows += row.toStdString() + "\n";
    return rows;
  }
  // "FLAGS & 0x5F|TASK|DATE" of each breeding reminder of the result, by kind.
  std::vector<QString> Reminders(RecordId result) {
    return Query(("SELECT FLAGS & 95, TRIM(TASK), TRIM(DATE) FROM dbReminder WHERE TARGET = 4 AND AFID_XXX = " +
                  std::to_string(result) + " ORDER BY FLAGS & 95")
                     .c_str());
  }
  int Count(const char* table) { return QueryOne((std::string("SELECT COUNT(*) FROM ") + table).c_str()).toInt(); }

  static void Type(QDialog& dialog, int id, const QString& text) { Control<QLineEdit>(dialog, id)->setText(text); }
  static QString Field(QDialog& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }
  // The texts of the boxes shown since the last call, "title: text" each.
  std::vector<QString> Boxes() {
    std::vector<QString> shown;
    for (size_t i = seenBoxes_; i < ui_.boxes().size(); ++i)
      shown.push_back(ui_.boxes()[i].title + QStringLiteral(": ") + ui_.boxes()[i].text);
    seenBoxes_ = ui_.boxes().size();
    return shown;
  }

  UiScript ui_;
  size_t seenBoxes_ = 0;
};
