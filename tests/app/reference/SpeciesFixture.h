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
#include "db/records/AnimalRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QLineEdit>

#include <memory>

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
