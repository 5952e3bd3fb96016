/*
 * Checks hatch estimates, parent labels, species choices and saving for egg incubations against a
 * real test database. The fixture inserts a small set of species and one breed before each test,
 * and the tests add birds on top, so a period can come from the bird, its breed or its species.
 * Eggs and methods are built in memory and reach the database through SaveIncubation, which also
 * gives them their keys. Later checks read rows back by SQL or through the list and load
 * functions.
 */
#include "db/breeding/Incubations.h"

#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include "core/breeding/IncubationDates.h"

namespace {

// Packs three day counts into one integer, three decimal digits each, so 19, 21, 23 becomes
// 19021023. Average and maximum must stay below 1000 or they spill into the part above. A part may
// be 0 when it isn't given: (0, 28, 0) is 28000.
constexpr int32_t DayTriple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

// Chickens (with hen and cock labels and a period), a hybrid whose sire species they
// are, ducks that lay eggs too, and a breed of chickens with a period of its own.
class Incubations : public FarmDbTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, since the inserts below use db_.
    FarmDbTest::SetUp();
    chicken_ = AddSpecie(u"Chicken", u"Hen", u"Rooster", DayTriple(19, 21, 23), 0x2, 0, 0);
    duck_ = AddSpecie(u"Duck", u"", u"", DayTriple(0, 28, 0), 0x2, 0, 0);
    // Needs chicken_ already filled in, because it is stored as the sire species. The dam species
    // stays 0, which is why this hybrid is offered under the sire rule and not under the dam rule.
    hybrid_ = AddSpecie(u"Mule Duck", u"", u"", 0, 0, 0, chicken_);
    // A species with a period but without the 0x2 option that chickens and ducks carry, so it must
    // stay out of the laying species offered.
    cattle_ = AddSpecie(u"Cattle", u"", u"", DayTriple(280, 283, 290), 0, 0, 0);
    breed_ = Insert<BreedRecord>(db_, kTableBreeds, [](DbHandle d, BreedRecord& r) { return WriteBreed(d, r, false); },
                                 [&](BreedRecord& r) {
                                   r.AFID_SPE = chicken_;
                                   CopyToField(r.NAME, u"Silkie");
                                   // Differs from the chickens' 19, 21, 23 in every part, so a
                                   // result shows whether breed or species supplied it.
                                   r.GESTATION = DayTriple(20, 22, 24);
                                 });
  }

  RecordId AddSpecie(const char16_t* name, const char16_t* dam, const char16_t* sire, int32_t period, int32_t options,
                     RecordId damSpecies, RecordId sireSpecies) {
    return Insert<SpecieRecord>(db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
                                [&](SpecieRecord& r) {
                                  CopyToField(r.NAME, name);
                                  CopyToField(r.DAM_LABEL, dam);
                                  CopyToField(r.SIRE_LABEL, sire);
                                  r.GESTATION = period;
                                  r.OPTIONS = options;
                                  r.AFID_DAM = damSpecies;
                                  r.AFID_SIRE = sireSpecies;
                                });
  }
  // The tests pass gender 2 for hens and 1 for cocks. A breed or period left at 0 means the bird
  // has none of its own, and the lookup falls back to the next level.
  RecordId AddBird(RecordId species, const char16_t* name, int16_t gender, RecordId breed = 0, int32_t period = 0) {
    return Insert<AnimalRecord>(db_, kTableAnimals, [](DbHandle d, AnimalRecord& r) { return WriteAnimal(d, r, false); },
                                [&](AnimalRecord& r) {
                                  r.AFID_SPE = species;
                                  CopyToField(r.NAME, name);
                                  r.GENDER = gender;
                                  r.AFID_BRE = breed;
                                  r.GESTATION = period;
                                });
  }

  // Builds a record in memory without inserting it. The laid date is the letter a followed by
  // year, month and day. ENDDATE is not filled in, so the list has to estimate until a test sets
  // it.
  std::unique_ptr<IncubationRecord> Egg(const char16_t* id, RecordId hen, RecordId cock, const char16_t* laid) {
    auto egg = std::make_unique<IncubationRecord>();
    CopyToField(egg->EGGID, id);
    egg->AFID_HEN = hen;
    egg->AFID_COCK = cock;
    CopyToField(egg->DATE, laid);
    egg->STATUS = kIncubationFertile;
    return egg;
  }
  // One incubation method, likewise unsaved. A brooding hen of 0 means that no hen is named for
  // it.
  static std::unique_ptr<IncubationXrefRecord> Method(RecordId broodingHen, const char16_t* start) {
    auto method = std::make_unique<IncubationXrefRecord>();
    method->AFID_HEN = broodingHen;
    CopyToField(method->DATE, start);
    return method;
  }

  // Record keys, filled by SetUp. Googletest creates a new fixture object for each test, so no key
  // carries over from one test to another.
  RecordId chicken_ = 0, duck_ = 0, hybrid_ = 0, cattle_ = 0, breed_ = 0;
};

TEST_F(Incubations, LabelsAndPeriodsFollowTheHenElseTheCockElseTheOpeningAnimal) {
  // Her own period, her breed's and her species' all differ (averages 20, 22 and 21), so the three
  // rows checked below can't be mistaken for one another.
  const RecordId hen = AddBird(chicken_, u"Henny", 2, breed_, DayTriple(18, 20, 22));
  const RecordId drake = AddBird(duck_, u"Donald", 1);
  const struct {
    // The order of these three is also the order of precedence: other counts when both hen and
    // cock are 0.
    RecordId hen, cock, other;
    const char* henLabel;
    const char* cockLabel;
  } cases[] = {
      {hen, drake, 0, "Hen", "Rooster"},
      {0, drake, hen, "Hen", "Cock"},  // the cock's species has no labels of its own
      {0, 0, hen, "Hen", "Rooster"},
      {0, 0, 0, "Hen", "Cock"},
  };
  for (const auto& c : cases) {
    const HenCockLabels labels = GetHenCockLabels(db_, c.hen, c.cock, c.other);
    EXPECT_EQ(labels.hen, c.henLabel);
    // The hen label is "Hen" in every case, so the cock label is what tells the chickens' labels
    // from the default ones. The keys are printed to identify the failing case.
    EXPECT_EQ(labels.cock, c.cockLabel) << c.hen << " " << c.cock << " " << c.other;
  }
  // The drake wins over the opening animal, although that animal is a hen.
  EXPECT_EQ(IncubationReferenceSpecies(db_, 0, drake, hen), duck_);

  IncubationPeriods periods = ReadIncubationPeriods(db_, hen, drake);
  EXPECT_TRUE(periods.specieShown);
  EXPECT_EQ(periods.specie, DayTriple(19, 21, 23));
  EXPECT_TRUE(periods.henBreedShown);
  EXPECT_EQ(periods.henBreed, DayTriple(20, 22, 24));
  EXPECT_TRUE(periods.henShown);
  EXPECT_EQ(periods.hen, DayTriple(18, 20, 22));
  // The drake was added without a breed.
  EXPECT_FALSE(periods.cockBreedShown);
  // A hen whose species gives no period still shows the species row, as 0.
  periods = ReadIncubationPeriods(db_, AddBird(hybrid_, u"Mule", 2), 0);
  EXPECT_TRUE(periods.specieShown);
  EXPECT_EQ(periods.specie, 0);
  EXPECT_FALSE(periods.henShown || periods.henBreedShown);
  // The cock's species without a hen; nothing without either.
  EXPECT_EQ(ReadIncubationPeriods(db_, 0, drake).specie, DayTriple(0, 28, 0));
  periods = ReadIncubationPeriods(db_, 0, 0);
  EXPECT_FALSE(periods.specieShown || periods.henShown || periods.henBreedShown || periods.cockBreedShown);
}

TEST_F(Incubations, TheListEstimatesFromTheLastMethodOverTheHensOwnPeriodFirst) {
  const RecordId plain = AddBird(chicken_, u"Plain", 2);
  const RecordId silkie = AddBird(chicken_, u"Silkie hen", 2, breed_);
  // Has both a breed of 22 days and a period of her own of 25, to show which one wins.
  const RecordId own = AddBird(chicken_, u"Own", 2, breed_, DayTriple(0, 25, 0));
  auto egg = Egg(u"E1", plain, 0, u"a20260420");
  IncubationMethods methods;
  methods.push_back(Method(0, u"a20260501"));
  methods.push_back(Method(plain, u"a20260510"));
  // The methods must be stored first: ListIncubationDate receives the egg but not the list of
  // methods.
  ASSERT_TRUE(SaveIncubation(db_, *egg, true, methods));

  // The dialog counts from the first method, the list from the last.
  EXPECT_EQ(DialogHatchEstimate(egg->STATUS, "a20260420", "a20260501", DayTriple(19, 21, 23)).date, "e2026052020260524");
  // With 1 as last argument the result is a range, marked e and holding two dates. The last method
  // starts on 10 May, so 19 and 23 days give 29 May and 2 June.
  IncubationListDate listed = ListIncubationDate(db_, *egg, 1);
  EXPECT_TRUE(listed.estimated);
  EXPECT_EQ(listed.date, "e2026052920260602");
  // With 0 the average gives a single date: 10 May plus 21 days is 31 May.
  EXPECT_EQ(ListIncubationDate(db_, *egg, 0).date, "a20260531");
  EXPECT_EQ(FormatIncubationListDate(ListIncubationDate(db_, *egg, 0), 0).left(10), "Estimated ");

  // Never saved and without methods, so counting starts at the laying date: 1 April plus 22 days
  // is 23 April.
  auto withoutMethods = Egg(u"E2", silkie, 0, u"a20260401");
  EXPECT_EQ(ListIncubationDate(db_, *withoutMethods, 0).date, "a20260423");  // the breed's 22 days
  withoutMethods->AFID_HEN = own;
  EXPECT_EQ(ListIncubationDate(db_, *withoutMethods, 0).date, "a20260426");  // her own 25 days
  withoutMethods->AFID_HEN = 0;
  withoutMethods->AFID_COCK = AddBird(duck_, u"Drake", 1);
  EXPECT_EQ(ListIncubationDate(db_, *withoutMethods, 0).date, "a20260429");  // the cock's species: 28 days
  // A recorded end date replaces the estimate and is returned unchanged, even though the drake's
  // 28 days would give 29 April.
  CopyToField(withoutMethods->ENDDATE, u"a20260427");
  listed = ListIncubationDate(db_, *withoutMethods, 0);
  EXPECT_FALSE(listed.estimated);
  EXPECT_EQ(listed.date, "a20260427");
  // Without hen or cock there is no period to add, so the date stays empty instead of falling back
  // to the laying date.
  auto nothing = Egg(u"E3", 0, 0, u"a20260401");
  EXPECT_TRUE(ListIncubationDate(db_, *nothing, 1).date.isEmpty());
}

TEST_F(Incubations, SpeciesOfferedFollowTheOtherParentAndTheLayingSpecies) {
  std::vector<IncubationSpeciesChoice> choices;
  ASSERT_TRUE(IncubationSpeciesChoices(db_, kSireRule, chicken_, false, &choices));
  // Asserted rather than expected, because the lines below index into the vector. The same vector
  // serves every call here, so these sizes also show that a call replaces earlier choices.
  ASSERT_EQ(choices.size(), 2u);  // the chickens and the hybrid they sire
  EXPECT_EQ(choices[0].specie.AFID_SPE, chicken_);
  EXPECT_EQ(choices[1].specie.AFID_SPE, hybrid_);
  EXPECT_TRUE(choices[0].preselected && choices[1].preselected);

  ASSERT_TRUE(IncubationSpeciesChoices(db_, kDamRule, chicken_, false, &choices));
  // The hybrid drops out, as it names the chickens as sire and not as dam.
  ASSERT_EQ(choices.size(), 1u);

  // The method dialog offers every laying species, the others not preselected.
  ASSERT_TRUE(IncubationSpeciesChoices(db_, kDamRule, chicken_, true, &choices));
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[1].specie.AFID_SPE, duck_);
  EXPECT_FALSE(choices[1].preselected);
  // With no parent species given, the laying species are still offered.
  ASSERT_TRUE(IncubationSpeciesChoices(db_, kDamRule, 0, true, &choices));
  EXPECT_EQ(choices.size(), 2u);
}

TEST_F(Incubations, SavingWritesOnlyWhatChangedAndDeletesRemovedMethods) {
  const RecordId hen = AddBird(chicken_, u"Henny", 2);
  auto egg = Egg(u"E1", hen, 0, u"a20260420");
  IncubationMethods methods;
  methods.push_back(Method(hen, u"a20260421"));
  methods.push_back(Method(0, u"a20260425"));
  ASSERT_TRUE(SaveIncubation(db_, *egg, true, methods));
  ASSERT_NE(egg->AFID_INC, 0);
  ASSERT_NE(methods[0]->AFID_INX, 0);
  // LoadIncubationMethods and the list's choice of the last method need a stable order, and
  // ascending keys preserve it.
  EXPECT_LT(methods[0]->AFID_INX, methods[1]->AFID_INX);  // keys in list order
  EXPECT_EQ(QueryOne("SELECT EGGID, STATUS, MODIFIED FROM dbIncubation"), "E1|2|536870912");
  EXPECT_EQ(Query("SELECT AFID_INC FROM dbIncubationXref").size(), 2u);

  // Nothing changed: nothing written.
  Exec("UPDATE dbIncubation SET TIMESTAMP = 'untouched'; UPDATE dbIncubationXref SET TIMESTAMP = 'untouched'");
  // Passing false saves an existing incubation, using the keys that the first save left in egg and
  // methods. A save that stamped a row anew would overwrite the marker and lower the counts below.
  ASSERT_TRUE(SaveIncubation(db_, *egg, false, methods));
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbIncubation WHERE TIMESTAMP = 'untouched'"), "1");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbIncubationXref WHERE TIMESTAMP = 'untouched'"), "2");

  // One method removed, one added, the status changed.
  const RecordId removed = methods[1]->AFID_INX;
  methods.pop_back();
  methods.push_back(Method(0, u"a20260426"));
  egg->STATUS = kIncubationHatched;
  // One call has to update the egg, delete the row whose method is no longer in the list, and
  // insert the method that has no key yet.
  ASSERT_TRUE(SaveIncubation(db_, *egg, false, methods));
  EXPECT_EQ(QueryOne("SELECT STATUS FROM dbIncubation"), "3");
  EXPECT_EQ(Query(("SELECT * FROM dbIncubationXref WHERE AFID_INX = " + std::to_string(removed)).c_str()).size(), 0u);
  EXPECT_EQ(Query("SELECT DATE FROM dbIncubationXref ORDER BY AFID_INX"),
            (std::vector<QString>{"a20260421", "a20260426"}));
  IncubationMethods loaded;
  ASSERT_TRUE(LoadIncubationMethods(db_, egg->AFID_INC, &loaded));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]->AFID_HEN, hen);
  EXPECT_EQ(QString::fromUtf16(loaded[1]->DATE), "a20260426");
}

TEST_F(Incubations, AFailedInsertLeavesNoRowsAndANewIncubationThatARetryInsertsAgain) {
  // Lets the egg's own insert succeed and makes the method's fail. In SQLite, ABORT undoes just
  // the failing statement, so an egg row inserted before it disappears only if SaveIncubation
  // rolls it back.
  Exec("CREATE TRIGGER refuse AFTER INSERT ON dbIncubationXref BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto egg = Egg(u"E1", 0, 0, u"a20260420");
  IncubationMethods methods;
  methods.push_back(Method(0, u"a20260421"));
  EXPECT_FALSE(SaveIncubation(db_, *egg, true, methods));
  // Keys handed out during the failed attempt must return to 0, or the records would refer to rows
  // that don't exist.
  EXPECT_EQ(egg->AFID_INC, 0);
  EXPECT_EQ(methods[0]->AFID_INX, 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbIncubation"), "0");

  Exec("DROP TRIGGER refuse");
  // Retries with the same objects, still as a new incubation.
  ASSERT_TRUE(SaveIncubation(db_, *egg, true, methods));
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbIncubation"), "1");
  // Matching on the egg's key shows that the method was linked to the row from the retry.
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbIncubationXref WHERE AFID_INC = (SELECT AFID_INC FROM dbIncubation)"),
            "1");
}

}  // namespace
