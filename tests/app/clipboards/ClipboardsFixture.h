// A farm for the clipboard tests: a category with animals of species that are milked,
// lay eggs or are bred, and short ways to choose an animal in a clipboard's row.
#pragma once

#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"

#include "db/options/FarmOptions.h"
#include "db/records/AnimalRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QComboBox>

class ClipboardsTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    category_ = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Barn"); });
  }
  RecordId AddSpecies(const char16_t* name, int32_t options, int32_t heat = 0) {
    return Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
      CopyToField(s.NAME, name);
      s.OPTIONS = options;
      s.HEAT = heat;
    });
  }
  // An active animal of the species in the barn.
  RecordId AddInBarn(const char16_t* name, RecordId species, int16_t gender = 2) {
    const RecordId animal = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = species;
      a.GENDER = gender;
      a.FLAGS = 0x2;
    });
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = category_;
      x.AFID_ANI = animal;
    });
    return animal;
  }
  // Makes the next insert into `table` fail once `rowsBefore` rows are stored.
  void FailInsertAfter(const char* table, int rowsBefore) {
    const QString sql = QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON %1 WHEN (SELECT COUNT(*) FROM %1) = %2 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;")
                            .arg(QString::fromUtf8(table))
                            .arg(rowsBefore);
    Exec(sql.toUtf8().constData());
  }
  void StopFailing() { Exec("DROP TRIGGER fail_insert;"); }

  RecordId category_ = 0;
};

// Chooses the entry with key `key` in a row's combo as the user does: the list opens
// (and is filled), the entry is picked. False when the combo does not offer it.
inline bool ChooseInCombo(QComboBox* combo, int key) {
  combo->showPopup();
  combo->hidePopup();
  const int index = combo->findData(key);
  if (index < 0) return false;
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
  return true;
}
