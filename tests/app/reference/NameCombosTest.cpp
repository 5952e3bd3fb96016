// Every combo box of names lists them as the main lists do (the same collation, without
// regard to case), its blank or "<< All >>" entry first, the chosen name still chosen.
#include "db/FarmFixture.h"

#include "animals/AnimalChoosers.h"
#include "events/EventTypeLists.h"
#include "events/Medications.h"
#include "reference/Categories.h"
#include "reference/ContactCombo.h"
#include "ui/combos/ListEntryCombo.h"
#include "ui/combos/LocationCombo.h"
#include "ui/combos/SpeciesCombos.h"
#include "core/texts/TextBuffer.h"
#include "db/records/AnimalRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

namespace {

// Stores the same four names in the table behind each combo, fills the combos one after another
// and compares the names they list. The fill functions differ in their arguments, so a table of
// cases wraps each in a function that takes just the combo.
class NameCombosTest : public FarmDbTest {};

TEST_F(NameCombosTest, NamesAreListedInTheOrderOfTheLists) {
  // The order in which the names are stored is also that of a plain comparison of character codes,
  // with capitals before small letters. A combo that sorts by code or lists in order of storage
  // would therefore show Beef, Zulu, alpha, beta and fail.
  const QStringList stored = {"Beef", "Zulu", "alpha", "beta"};
  const QStringList ordered = {"alpha", "Beef", "beta", "Zulu"};
  // Each variable is overwritten in every round and ends up with the key of the last name stored,
  // which the combos are later asked to select.
  RecordId species = 0, location = 0, entry = 0, contact = 0, medication = 0, type = 0, category = 0;
  for (const QString& name : stored) {
    species = Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& r) { CopyToField(r.NAME, name); });
    location = Add<LocationRecord>(kTableLocations, [&](LocationRecord& r) { CopyToField(r.NAME, name); });
    entry = Add<ListEntryRecord>(kTableLists, [&](ListEntryRecord& r) {
      CopyToField(r.NAME, name);
      // Must equal the kind passed to FillListEntryCombo below, or the combo would leave these
      // entries out.
      r.TYPE = 1;
    });
    contact = Add<ContactRecord>(kTableContacts, [&](ContactRecord& r) { CopyToField(r.NAME, name); });
    medication = Add<MedicationRecord>(kTableMedications, [&](MedicationRecord& r) { CopyToField(r.NAME, name); });
    type = Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& r) {
      CopyToField(r.NAME, name);
      r.TYPE = 6;
    });
    category = Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& r) { CopyToField(r.NAME, name); });
  }
  // Stored in a loop of their own, because the animals must all belong to one species and its key
  // is final only after the first loop.
  RecordId dam = 0;
  for (const QString& name : stored)
    dam = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& r) {
      r.AFID_SPE = species;
      // The species and this gender are the values FillParentCombo is called with below; an animal
      // that differs would not be a candidate.
      r.GENDER = 2;
      CopyToField(r.NAME, name);
    });
  QWidget owner;
  struct Case {
    const char* what;
    int fixedEntries;  // the blank or "<< All >>" entries above the names
    std::function<void(QComboBox*)> fill;
  } const cases[] = {
      {"species", 1, [&](QComboBox* c) { FillSpecieCombo(c, &owner, db_, species, 0, 1); }},
      {"locations", 1, [&](QComboBox* c) { FillLocationCombo(&owner, c, db_, location, 1); }},
      {"list entries", 1, [&](QComboBox* c) { FillListEntryCombo(&owner, c, db_, entry, 1, 1); }},
      {"contacts", 1, [&](QComboBox* c) { FillContactCombo(&owner, c, db_, 0, contact, 1); }},
      {"medications", 0, [&](QComboBox* c) { FillMedicationCombo(&owner, c, db_, medication); }},
      {"event types", 1, [&](QComboBox* c) { FillEventTypeCombo(&owner, c, db_, 0, type, 1); }},
      {"categories", 1, [&](QComboBox* c) { FillCategoryCombo(&owner, c, db_, category, 1, 0); }},
      {"dams", 1, [&](QComboBox* c) { FillParentCombo(&owner, c, db_, species, 2, 0, dam, 1); }},
  };
  for (const Case& c : cases) {
    // A new combo for each case, so no items or selection are left from the one before.
    QComboBox combo;
    c.fill(&combo);
    QStringList names;
    // Starts below the fixed entries: with one of them and four names, it reads the items 1 to 4.
    for (int i = c.fixedEntries; i < combo.count(); ++i) names += combo.itemText(i);
    EXPECT_EQ(names, ordered) << c.what;
    // The last one stored ("beta") was asked for.
    EXPECT_EQ(combo.currentText(), QStringLiteral("beta")) << c.what;
  }
}

}  // namespace
