// The shipped ready-made data as a new farm holds it after the wizard, held to what its
// columns mean to the program: a breeding reminder is a task of a confirmed pregnancy,
// counted back from the due date; an egg-laying species has none; a shared identifier
// type is one whose value several animals carry; a shared event type keeps one value for
// all of its animals.
#include "WizardFixture.h"

#include "animals/ValueTypeLists.h"
#include "core/dates/DateArithmetic.h"
#include "db/breeding/BreedingResults.h"
#include "db/events/EventTypes.h"
#include "db/reference/SpeciesRules.h"
#include "db/rows/StoredRows.h"
#include "support/DialogDriving.h"
#include "support/UiScript.h"
#include "wizard/DataWizardDlg.h"

#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

class ReadyMadeDataRulesTest : public WizardTest {
 protected:
  // The farm the wizard makes from the shipped files with every species ticked.
  void SetUp() override {
    WizardTest::SetUp();
    CopyShippedData();
    UiScript script;
    PredefinedDataWizardDlg wizard(db_, farmPath());
    wizard.show();
    Settle();
    Control<QTabWidget>(wizard, PredefinedDataWizardDlg::kTabs)->setCurrentIndex(3);
    Settle();
    Press(wizard, PredefinedDataWizardDlg::kSelectAll);
    Press(wizard, PredefinedDataWizardDlg::kOk);
    ASSERT_EQ(wizard.result(), 1);
    ASSERT_TRUE(script.boxes().empty());
  }

  template <class Record>
  std::vector<Record> Rows(int table) const {
    std::vector<Record> rows;
    EXPECT_TRUE(ForEachStoredRow<Record>(db_, table, Conditions{}, [&](Record& row) { rows.push_back(row); }));
    return rows;
  }
  static QString Name(const char16_t* field) { return QString::fromUtf16(field).trimmed(); }
};

// Words of the checks made before a pregnancy is confirmed: a confirmed pregnancy has
// no use for a reminder of them.
constexpr const char* kChecksBeforeConfirmation[] = {"heat",       "return",   "pregnan", "scan",
                                                     "ultrasound", "spit-off", "palpat",  "pinking"};
// Words of the preparations for the birth itself, made in the last sixth of a pregnancy.
constexpr const char* kBirthPreparations[] = {"pen", "nest", "box", "farrowing", "foaling", "birth"};

TEST_F(ReadyMadeDataRulesTest, BreedingRemindersAreTasksBetweenBreedingAndTheDueDate) {
  const std::vector<SpecieRecord> species = Rows<SpecieRecord>(kTableSpecies);
  ASSERT_FALSE(species.empty());
  // Every species with no breed, then with each of its breeds: the reminders as the
  // reminder writer takes them (the breed's lead time, else the species'), against the
  // gestation it takes (the breed's, else the species').
  const std::vector<BreedRecord> breeds = Rows<BreedRecord>(kTableBreeds);
  std::vector<BreedingResultDam> dams;
  for (const SpecieRecord& specie : species) {
    dams.emplace_back().species = specie;
    for (const BreedRecord& breed : breeds) {
      // A breed with nothing of its own is its species again.
      bool ownLeadTimes = false;
      for (int k = 0; k < kBreedingReminders; ++k) ownLeadTimes |= ReminderDays(breed, k) != 0;
      if (breed.AFID_SPE != specie.AFID_SPE || (breed.GESTATION == 0 && !ownLeadTimes)) continue;
      BreedingResultDam& dam = dams.emplace_back();
      dam.species = specie;
      dam.breed = breed;
    }
  }
  for (const BreedingResultDam& dam : dams) {
    const QString who = Name(dam.species.NAME) + u' ' + Name(dam.breed.NAME);
    const bool laysEggs = (dam.species.OPTIONS & kSpeciesEggs) != 0;
    const GestationTriple gestation = GestationTriple::Unpack(DamGestationTriple(dam));
    const int shortest = gestation.minimum != 0 ? gestation.minimum : gestation.average;
    for (int k = 0; k < kBreedingReminders; ++k) {
      const uint16_t speciesDays = ReminderDays(dam.species, k);
      const QString label = Name(ReminderLabel(dam.species, k));
      if (laysEggs || dam.species.GESTATION == 0) {
        EXPECT_TRUE(speciesDays == 0 && label.isEmpty() && ReminderDays(dam.breed, k) == 0)
            << who.toStdString() << " has no pregnancy to remind of, yet reminder " << k + 1 << " is "
            << label.toStdString();
        continue;
      }
      if (speciesDays == 0) continue;
      const uint16_t lead = ReminderDays(dam.breed, k) != 0 ? ReminderDays(dam.breed, k) : speciesDays;
      if (lead == kReminderNotApplicable) continue;
      EXPECT_TRUE(lead >= 1 && lead < shortest)
          << who.toStdString() << " " << label.toStdString() << ": " << lead
          << " days before the due date is not after a breeding with a gestation of " << shortest << " days";
      const auto named = [&](const char* word) { return label.contains(QLatin1String(word), Qt::CaseInsensitive); };
      if (std::any_of(std::begin(kBirthPreparations), std::end(kBirthPreparations), named)) {
        EXPECT_LE(lead * 6, gestation.average)
            << who.toStdString() << " " << label.toStdString() << " is made close to the birth, not " << lead
            << " days before it";
      }
      EXPECT_FALSE(std::any_of(std::begin(kChecksBeforeConfirmation), std::end(kChecksBeforeConfirmation), named))
          << who.toStdString() << " " << label.toStdString() << " is a check made before a pregnancy is confirmed";
    }
  }
}

// A breed whose gestation is known to run outside its species' range carries its own,
// so that its due dates are not a week early.
TEST_F(ReadyMadeDataRulesTest, LongerGestatingBreedsExpectTheirOwnGestation) {
  const struct {
    const char16_t* species;
    const char16_t* breed;
    int averageDays;
  } known[] = {{u"Cattle", u"Brahman", 292},  {u"Cattle", u"Brown Swiss", 290}, {u"Cattle", u"Simmental", 288},
               {u"Cattle", u"Charolais", 289}, {u"Cattle", u"Limousin", 289},    {u"Duck", u"Muscovy", 35}};
  const std::vector<SpecieRecord> species = Rows<SpecieRecord>(kTableSpecies);
  const std::vector<BreedRecord> breeds = Rows<BreedRecord>(kTableBreeds);
  for (const auto& expected : known) {
    bool found = false;
    for (const SpecieRecord& specie : species) {
      if (Name(specie.NAME) != QString::fromUtf16(expected.species)) continue;
      for (const BreedRecord& breed : breeds) {
        if (breed.AFID_SPE != specie.AFID_SPE || Name(breed.NAME) != QString::fromUtf16(expected.breed)) continue;
        found = true;
        BreedingResultDam dam{};
        dam.species = specie;
        dam.breed = breed;
        const GestationTriple gestation = GestationTriple::Unpack(DamGestationTriple(dam));
        EXPECT_LE(std::abs(gestation.average - expected.averageDays), 1) << Name(breed.NAME).toStdString();
        EXPECT_TRUE(gestation.minimum <= expected.averageDays && expected.averageDays <= gestation.maximum)
            << Name(breed.NAME).toStdString();
      }
    }
    EXPECT_TRUE(found) << QString::fromUtf16(expected.breed).toStdString();
  }
}

// What an identifier type's name says of its values: one animal's own, or one that a
// whole herd carries. Every shipped type is one of them.
TEST_F(ReadyMadeDataRulesTest, OnlyIdentifiersThatAHerdCarriesAreShared) {
  const struct {
    const char* word;
    bool shared;
  } kinds[] = {{"Herd", true},     {"Brand", true},        {"Tag", false},      {"Notch", false},
               {"Microchip", false}, {"Tattoo", false},    {"Registration", false}, {"Freeze", false},
               {"Passport", false}, {"Band", false}};
  const std::vector<IdTypeRecord> types = Rows<IdTypeRecord>(kTableIdTypes);
  ASSERT_FALSE(types.empty());
  for (const IdTypeRecord& type : types) {
    const QString name = Name(type.NAME);
    bool known = false;
    for (const auto& kind : kinds) {
      if (!name.contains(QLatin1String(kind.word), Qt::CaseInsensitive)) continue;
      known = true;
      EXPECT_EQ((type.FLAGS & kSharedIdType) != 0, kind.shared) << name.toStdString();
    }
    EXPECT_TRUE(known) << name.toStdString() << ": say whether its values belong to one animal";
  }
}

// A shared event keeps one weight and one comment for all its animals, so a type that
// records a value of each animal is not shared: a weight, or the result of a check or a
// test.
TEST_F(ReadyMadeDataRulesTest, NoSharedEventTypeRecordsAValueOfEachAnimal) {
  const char* resultWords[] = {"Check", "Test", "Examination"};
  const std::vector<EventTypeRecord> types = Rows<EventTypeRecord>(kTableEventTypes);
  ASSERT_FALSE(types.empty());
  for (const EventTypeRecord& type : types) {
    if (!(type.FLAGS & kEventShared)) continue;
    const QString name = Name(type.NAME);
    EXPECT_FALSE(type.FLAGS & kEventWeight) << name.toStdString() << " is shared and records a weight";
    for (const char* word : resultWords)
      EXPECT_FALSE(name.contains(QLatin1String(word), Qt::CaseInsensitive))
          << name.toStdString() << " is shared and records each animal's result";
  }
}

}  // namespace
