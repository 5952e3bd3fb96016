/*
 * Runs the breeding code against a real farm file: a result's due date and reminders, their
 * refresh when a species, breed or dam changes, the saving and deleting of breedings with their
 * dams, and the counting of gestations. The fixture stores a species, a breed, a sire and two
 * dams; its tests add breedings and results, call the code and read the tables back. Writes that
 * must fail are refused by SQLite triggers, so the stored rows show whether everything was rolled
 * back. The BreedingResults tests work on records in memory, and a test that fixes the clock has
 * to give it back.
 */
#include "db/breeding/BreedingDeletes.h"
#include "db/breeding/BreedingEdits.h"
#include "db/breeding/BreedingReminderRefresh.h"
#include "db/breeding/BreedingResults.h"
#include "db/breeding/BreedingSave.h"
#include "db/events/EventLifeCycle.h"
#include "db/reference/SpeciesRules.h"
#include "db/reference/SpeciesWrites.h"
#include "db/reminders/RecordReminders.h"

#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/dates/Clock.h"
#include "core/reminders/ReminderVocabulary.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Packs three day counts into one number, three decimal digits each: Triple(280, 283, 290) is
// 280283290. A part above 999 would spill into its neighbour. A plain 104 is the same as Triple(0,
// 0, 104).
constexpr int32_t Triple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

// A farm with a species that has a gestation and breeding reminders, a breed of it, a
// sire and two dams.
class Breeding : public FarmDbTest {
 protected:
  // The base SetUp has to run first, since db_ is used right after it. The rows then follow their
  // keys: the breed needs the species' key, the animals the species' and Daisy the breed's.
  void SetUp() override {
    FarmDbTest::SetUp();
    species_ = Insert<SpecieRecord>(db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
                                    [](SpecieRecord& r) {
                                      CopyToField(r.NAME, u"Cattle");
                                      r.GESTATION = Triple(280, 283, 290);
                                      r.HEAT = Triple(18, 21, 24);
                                      // Lead times are days taken off both ends of the due range.
                                      // With 14, reminder 1 starts 280 - 14 = 266 days after
                                      // conception and ends after 290 - 14 = 276.
                                      r.BRDREM1D = 14;
                                      CopyToField(r.BRDREM1L, u"Move to calving pen");
                                      r.BRDREM2D = 7;
                                      CopyToField(r.BRDREM2L, u"Check udder");
                                    });
    breed_ = Insert<BreedRecord>(db_, kTableBreeds, [](DbHandle d, BreedRecord& r) { return WriteBreed(d, r, false); },
                                 [&](BreedRecord& r) {
                                   r.AFID_SPE = species_;
                                   CopyToField(r.NAME, u"Jersey");
                                   // -1 switches reminder 2 off for this breed, while its
                                   // BRDREM1D, left at 0, lets the species' 14 days stand. So a
                                   // confirmed result of Daisy's gets two reminders and one of
                                   // Bella's three.
                                   r.BRDREM2D = -1;
                                 });
    sire_ = AddAnimal(db_, species_, u"Bull");
    damA_ = AddDam(u"Daisy", breed_);
    damB_ = AddDam(u"Bella", 0);
  }

  // AddAnimal is not given the breed, so the row is read back and written again with it. The
  // checks are EXPECT because ASSERT returns without a value, and this method has a key to return.
  RecordId AddDam(const char16_t* name, RecordId breed) {
    const RecordId dam = AddAnimal(db_, species_, name);
    auto animal = std::make_unique<AnimalRecord>();
    EXPECT_TRUE(ReadRecordInto(db_, dam, *animal, ReadAnimal));
    animal->AFID_BRE = breed;
    animal->MODIFIED = kChangedTimestamp | 0xFFFFFF;
    EXPECT_EQ(WriteAnimal(db_, *animal, false), 1);
    return dam;
  }

  // Dates are text: an 'a' before year, month and day for a single date. The reminders read back
  // below have an 'e' before two dates, the start and end of a range.
  RecordId AddBreeding(const char16_t* date) {
    return Insert<BreedingRecord>(db_, kTableBreeding, [](DbHandle d, BreedingRecord& r) { return WriteBreeding(d, r, false); },
                                  [&](BreedingRecord& r) {
                                    r.AFID_SIRE = sire_;
                                    r.TYPE = 3;
                                    CopyToField(r.DATE, date);
                                  });
  }

  // In these tests the due range counts from `conceived`: the earlier date of the breeding does
  // not show in the reminders.
  RecordId AddResult(RecordId breeding, RecordId dam, int16_t type, const char16_t* conceived) {
    return Insert<BreedingXrefRecord>(db_, kTableBreedingXref,
                                      [](DbHandle d, BreedingXrefRecord& r) { return WriteBreedingXref(d, r, false); },
                                      [&](BreedingXrefRecord& r) {
                                        r.AFID_BRD = breeding;
                                        r.AFID_ANI = dam;
                                        r.TYPE = type;
                                        CopyToField(r.CONCPTNDATE, conceived);
                                      });
  }

  // The result with its dam, her species and breed, as the callers read them.
  void ReadResult(RecordId key, BreedingXrefRecord* result, BreedingResultDam* dam, BreedingRecord* breeding) {
    // The order follows the keys: the result names the breeding and the dam, and the dam names her
    // species and breed. Bella's breed key is 0, and the read has to answer 1 for that too. ASSERT
    // needs a void function, so the records come back through pointers.
    ASSERT_EQ(ReadRecordInto(db_, key, *result, ReadBreedingXref), 1);
    ASSERT_EQ(ReadRecordInto(db_, result->AFID_BRD, *breeding, ReadBreeding), 1);
    ASSERT_EQ(ReadBreedingAnimal(db_, result->AFID_ANI, dam->dam), 1);
    ASSERT_EQ(ReadRecordInto(db_, dam->dam.AFID_SPE, dam->species, ReadSpecie), 1);
    ASSERT_EQ(ReadRecordInto(db_, dam->dam.AFID_BRE, dam->breed, ReadBreed), 1);
  }

  // Reads all the records from the file again, so a change made with Exec just before is seen. The
  // answer is UpdateBreedingReminders' own: the tests expect 1 when its writes went through and 0
  // when one was refused.
  int UpdateReminders(RecordId key) {
    auto result = std::make_unique<BreedingXrefRecord>();
    auto dam = std::make_unique<BreedingResultDam>();
    auto breeding = std::make_unique<BreedingRecord>();
    ReadResult(key, result.get(), dam.get(), breeding.get());
    return UpdateBreedingReminders(db_, *result, *dam, *breeding, 1);
  }

  // "FLAGS & 0x5F|TASK|DATE" of the breeding reminders of a result, by kind.
  std::vector<QString> Reminders(RecordId result) {
    // 95 is 64 + 16 + 8 + 4 + 2 + 1, the six bits that tell the kinds apart; 1 and 2 are the first
    // two breeding reminders and 64 is the due date. TARGET 4 stands for breeding results, without
    // which AFID_XXX could be the key of something else. Sorting by the masked value gives the
    // expected lists a fixed order.
    const std::string sql = "SELECT FLAGS & 95, TRIM(TASK), TRIM(DATE) FROM dbReminder WHERE TARGET = 4 AND AFID_XXX = " +
                            std::to_string(result) + " ORDER BY FLAGS & 95";
    return Query(sql.c_str());
  }

  // A born event type, as a farm has one.
  RecordId AddBornType() {
    return Insert<EventTypeRecord>(
        db_, kTableEventTypes, [](DbHandle d, EventTypeRecord& r) { return WriteEventType(d, r, false); },
        [](EventTypeRecord& r) {
          CopyToField(r.NAME, u"Born");
          r.TYPE = 3;
        });
  }
  // A new breeding by the sire, not stored yet.
  std::unique_ptr<BreedingRecord> NewBreeding() const {
    // AFID_BRD stays 0 until SaveBreeding stores the record.
    auto breeding = std::make_unique<BreedingRecord>();
    breeding->AFID_SIRE = sire_;
    breeding->TYPE = 3;
    CopyToField(breeding->DATE, u"a20191231");
    return breeding;
  }
  // Its new dam rows, each with her entry held: the first dam delivered, the second
  // confirmed.
  BreedingDams NewDeliveredAndConfirmedDams() const {
    // `row` refers into the vector and is good only until the next emplace_back, so it is taken
    // anew for each dam. The results are filled in after the loop, through the entries
    // HoldDamEntry has put in place.
    BreedingDams dams;
    for (RecordId dam : {damA_, damB_}) {
      BreedingDamRow& row = dams.rows.emplace_back();
      EXPECT_EQ(NewBreedingDamRow(db_, dam, &row), 1);
      EXPECT_TRUE(HoldDamEntry(db_, *NewBreeding(), dams, row));
    }
    BreedingXrefRecord& delivered = dams.rows[0].entry->result;
    delivered.TYPE = kResultDelivered;
    CopyToField(delivered.DLVDATE, u"a20201008");
    BreedingXrefRecord& confirmed = dams.rows[1].entry->result;
    confirmed.TYPE = kResultConfirmed;
    CopyToField(confirmed.CONCPTNDATE, u"a20200101");
    return dams;
  }

  RecordId species_ = 0, breed_ = 0, sire_ = 0, damA_ = 0, damB_ = 0;
};

}  // namespace

// 1 January plus 280 and 290 days gives 7 and 17 October, the range of the due date. Reminder 1
// lies 14 days before each, on 23 September and 3 October.
TEST_F(Breeding, AConfirmedResultGetsItsDueDateAndTheRemindersItsBreedKeeps) {
  const RecordId breeding = AddBreeding(u"a20191220");
  const RecordId result = AddResult(breeding, damA_, kResultConfirmed, u"a20200101");
  EXPECT_EQ(UpdateReminders(result), 1);
  EXPECT_EQ(Reminders(result), (std::vector<QString>{"1|Move to calving pen|e2020092320201003",
                                                     "64|Due Date|e2020100720201017"}))
      << "the breed says reminder 2 does not apply";

  // Delivered: all six go.
  Exec(("UPDATE dbBreedingXref SET TYPE = 2 WHERE AFID_BRX = " + std::to_string(result)).c_str());
  EXPECT_EQ(UpdateReminders(result), 1);
  EXPECT_TRUE(Reminders(result).empty());
}

TEST_F(Breeding, AFailedReminderWriteIsTheResultEvenWhenLaterWritesSucceed) {
  const RecordId result = AddResult(AddBreeding(u"a20191220"), damA_, kResultConfirmed, u"a20200101");
  // The due date goes first; the breeding reminders after it would be written.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbReminder WHEN NEW.FLAGS & 64 "
       "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  // The trigger refuses just rows with bit 64, so reminder 1 could have been written. An answer of
  // 0 together with no rows shows that the first failure ends the pass.
  EXPECT_EQ(UpdateReminders(result), 0);
  EXPECT_TRUE(Reminders(result).empty()) << "nothing is written after the failure";
  Exec("DROP TRIGGER refuse");
  // This pass has to succeed for the next step to work: it stores reminder 1, without which the
  // delete trigger below would have nothing to fire on.
  EXPECT_EQ(UpdateReminders(result), 1);

  // A result that is no longer confirmed: a delete that fails is a failure too.
  Exec(("UPDATE dbBreedingXref SET TYPE = 2 WHERE AFID_BRX = " + std::to_string(result)).c_str());
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbReminder WHEN OLD.FLAGS & 1 "
       "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  EXPECT_EQ(UpdateReminders(result), 0);
}

// One pass over a result's six kinds: a stored reminder that carries two kinds' bits is
// brought in line by each of them in turn (never doubled), and every reminder the pass
// adds takes the stored notice period.
TEST_F(Breeding, AReminderOfTwoKindsFollowsBothAndAddedOnesTakeTheStoredNoticePeriod) {
  const int32_t oneMonth = 12;
  // The setting of 12 comes out as one month on added reminders: the unit kReminderUnitMonths with
  // a REMINDER of 1, which the count at the end looks for. It has to be stored before the first
  // update.
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &oneMonth, u"Options\\Defaults", u"ReminderBrxRem"), 0);
  const RecordId breeding = AddBreeding(u"a20191220");
  const RecordId twoKinds = AddResult(breeding, damB_, kResultConfirmed, u"a20200101");
  const RecordId fresh = AddResult(breeding, damB_, kResultConfirmed, u"a20200101");
  // FLAGS 65 is 64 + 1, so this row is both the due date and breeding reminder 1. With MODIFIED 0
  // it does not count as edited by the user, and its task and date may be replaced.
  Exec(("INSERT INTO dbReminder (AFID_REM, MODIFIED, AFID_XXX, TARGET, FLAGS, TASK, DATE, TIME, REMINDER, RESULT, "
        "TIMESTAMP) VALUES (900001, 0, " + std::to_string(twoKinds) + ", 4, 65, 'old', 'a20000101', 0, 2, '', '')")
           .c_str());

  EXPECT_EQ(UpdateReminders(twoKinds), 1);
  EXPECT_EQ(Reminders(twoKinds), (std::vector<QString>{"2|Check udder|e2020093020201010",
                                                       "65|Move to calving pen|e2020092320201003"}))
      << "the due date moved it first, breeding reminder 1 after it";
  EXPECT_EQ(UpdateReminders(fresh), 1);
  // The row inserted by hand is brought in line but not added by the pass, so it keeps its
  // REMINDER of 2 and stays out of the count.
  const std::string added = "SELECT COUNT(*) FROM dbReminder WHERE FLAGS & " + std::to_string(kReminderUnitMask) +
                            " = " + std::to_string(kReminderUnitMonths) + " AND REMINDER = 1";
  EXPECT_EQ(QueryOne(added.c_str()), "4") << "the three of the fresh result and the one added to the other";
}

TEST_F(Breeding, AReminderTheUserEditedLosesOnlyItsDateWhenTheGestationGoes) {
  const RecordId result = AddResult(AddBreeding(u"a20191220"), damB_, kResultConfirmed, u"a20200101");
  UpdateReminders(result);
  EXPECT_EQ(Reminders(result).size(), 3u) << "Bella has no breed: reminders 1 and 2 and the due date";
  // Bit 8 in MODIFIED marks the due date as edited by the user. The mark keeps this row when the
  // gestation goes, while the unmarked reminders 1 and 2 are deleted.
  Exec(("UPDATE dbReminder SET MODIFIED = MODIFIED | 8, TASK = 'Call the vet' WHERE FLAGS & 64 AND AFID_XXX = " +
        std::to_string(result))
           .c_str());
  Exec(("UPDATE dbSpecies SET GESTATION = 0 WHERE AFID_SPE = " + std::to_string(species_)).c_str());
  // The three keys are dam, species and breed, with 0 for those that do not limit the refresh.
  // Without a gestation there is no range to count, so the kept row ends with an empty date.
  EXPECT_TRUE(RefreshBreedingReminders(db_, 0, species_, 0));
  EXPECT_EQ(Reminders(result), (std::vector<QString>{"64|Call the vet|"}));
}

TEST_F(Breeding, ABreedsRefreshRedoesOnlyTheResultsOfDamsOfThatBreed) {
  const RecordId breeding = AddBreeding(u"a20191220");
  const RecordId ofBreed = AddResult(breeding, damA_, kResultConfirmed, u"a20200101");
  const RecordId other = AddResult(breeding, damB_, kResultConfirmed, u"a20200101");
  Exec(("UPDATE dbBreeds SET BRDREM1D = 10 WHERE AFID_BRE = " + std::to_string(breed_)).c_str());
  // Neither result has reminders yet, so rows for Daisy and none for Bella show which result was
  // redone. The breed's own 10 days replace the species' 14: 7 and 17 October less 10 days are 27
  // September and 7 October.
  EXPECT_TRUE(RefreshBreedingReminders(db_, 0, 0, breed_));
  EXPECT_EQ(Reminders(ofBreed), (std::vector<QString>{"1|Move to calving pen|e2020092720201007",
                                                      "64|Due Date|e2020100720201017"}));
  EXPECT_TRUE(Reminders(other).empty());
}

TEST_F(Breeding, ADamsRefreshRedoesOnlyHerResultsFromHerOwnGestation) {
  const RecordId breeding = AddBreeding(u"a20191220");
  const RecordId hers = AddResult(breeding, damB_, kResultConfirmed, u"a20200101");
  const RecordId other = AddResult(breeding, damA_, kResultConfirmed, u"a20200101");
  ASSERT_EQ(UpdateReminders(hers), 1);
  ASSERT_EQ(UpdateReminders(other), 1);
  const std::vector<QString> others = Reminders(other);
  // Both dams get the new gestation, so Daisy's reminders would move as well if her result were
  // redone. For Bella, 1 January plus 270 and 280 days gives 27 September and 7 October, and the
  // lead times of 14 and 7 days count back from there.
  Exec(("UPDATE dbAnimals SET GESTATION = " + std::to_string(Triple(270, 275, 280)) +
        " WHERE AFID_ANI IN (" + std::to_string(damA_) + ", " + std::to_string(damB_) + ")")
           .c_str());
  EXPECT_TRUE(RefreshBreedingReminders(db_, damB_, 0, 0));
  EXPECT_EQ(Reminders(hers), (std::vector<QString>{"1|Move to calving pen|e2020091320200923",
                                                   "2|Check udder|e2020092020200930",
                                                   "64|Due Date|e2020092720201007"}));
  EXPECT_EQ(Reminders(other), others);
}

// The species' and breed's saves bring the reminders of their dams' confirmed
// pregnancies in line in the same transaction: moved, added where a lead time now
// applies, removed with the gestation unless the user recorded a result on one (which a
// move before kept as such); another species' pregnancies keep theirs.
TEST_F(Breeding, SpeciesAndBreedSavesBringTheirPregnanciesRemindersInLine) {
  const RecordId breeding = AddBreeding(u"a20191220");
  const RecordId ofJersey = AddResult(breeding, damA_, kResultConfirmed, u"a20200101");
  const RecordId ofNoBreed = AddResult(breeding, damB_, kResultConfirmed, u"a20200101");
  // The goats' BRDREM2D stays 0, which gives no second reminder. Their result has reminder 1 and
  // the due date, the two rows asserted below.
  const RecordId goats = Insert<SpecieRecord>(db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
                                              [](SpecieRecord& r) {
                                                CopyToField(r.NAME, u"Goat");
                                                r.GESTATION = Triple(145, 150, 155);
                                                r.BRDREM1D = 14;
                                                CopyToField(r.BRDREM1L, u"Move to calving pen");
                                              });
  const RecordId ofGoat = AddResult(breeding, AddAnimal(db_, goats, u"Nanny"), kResultConfirmed, u"a20200101");
  for (RecordId result : {ofJersey, ofNoBreed, ofGoat}) ASSERT_EQ(UpdateReminders(result), 1);
  // Bit 64 in MODIFIED, with RESULT filled in, stands for a result the user recorded on Bella's
  // reminder 1. The row still moves with lead time and gestation, but loses just its date when the
  // gestation becomes 0.
  Exec(("UPDATE dbReminder SET MODIFIED = MODIFIED | 64, RESULT = 'Called' WHERE FLAGS & 1 AND AFID_XXX = " +
        std::to_string(ofNoBreed))
           .c_str());
  const std::vector<QString> goatReminders = Reminders(ofGoat);
  ASSERT_EQ(goatReminders.size(), 2u);

  // SaveSpecie takes the row as stored and a changed copy, and reports in `changes` what differs.
  // The row is read again for each save because the saves before have changed it.
  const auto saveSpecies = [&](const std::function<void(SpecieRecord&)>& change) {
    auto stored = std::make_unique<SpecieRecord>();
    EXPECT_EQ(ReadRecordInto(db_, species_, *stored, ReadSpecie), 1);
    auto edited = std::make_unique<SpecieRecord>(*stored);
    change(*edited);
    int32_t changes = 0;
    EXPECT_TRUE(SaveSpecie(db_, *stored, *edited, &changes));
    EXPECT_NE(changes & kSpecieReminderBits, 0);
  };
  // Jersey has no lead time of its own for reminder 1, so Daisy's result follows the species' new
  // 10 days just as Bella's does.
  saveSpecies([](SpecieRecord& s) { s.BRDREM1D = 10; });
  EXPECT_EQ(Reminders(ofJersey), (std::vector<QString>{"1|Move to calving pen|e2020092720201007",
                                                       "64|Due Date|e2020100720201017"}));
  EXPECT_EQ(Reminders(ofNoBreed), (std::vector<QString>{"1|Move to calving pen|e2020092720201007",
                                                        "2|Check udder|e2020093020201010",
                                                        "64|Due Date|e2020100720201017"}));

  // The breed's own lead time for reminder 2, which did not apply to it before.
  auto stored = std::make_unique<BreedRecord>();
  ASSERT_EQ(ReadRecordInto(db_, breed_, *stored, ReadBreed), 1);
  auto edited = std::make_unique<BreedRecord>(*stored);
  // Going from -1 to 3 turns reminder 2 on for Jerseys: 7 and 17 October less 3 days are 4 and 14
  // October. Bella has no breed and stays on the species' 7 days.
  edited->BRDREM2D = 3;
  int32_t changes = 0;
  EXPECT_TRUE(SaveBreed(db_, *stored, *edited, &changes));
  EXPECT_EQ(Reminders(ofJersey), (std::vector<QString>{"1|Move to calving pen|e2020092720201007",
                                                       "2|Check udder|e2020100420201014",
                                                       "64|Due Date|e2020100720201017"}));
  EXPECT_EQ(Reminders(ofNoBreed)[1], "2|Check udder|e2020093020201010");

  // Just the minimum changes, from 280 to 279, so each range starts a day earlier and ends as
  // before: the due date now runs from 6 to 17 October.
  saveSpecies([](SpecieRecord& s) { s.GESTATION = Triple(279, 283, 290); });
  EXPECT_EQ(Reminders(ofNoBreed), (std::vector<QString>{"1|Move to calving pen|e2020092620201007",
                                                        "2|Check udder|e2020092920201010",
                                                        "64|Due Date|e2020100620201017"}));
  saveSpecies([](SpecieRecord& s) { s.GESTATION = 0; });
  EXPECT_TRUE(Reminders(ofJersey).empty());
  EXPECT_EQ(Reminders(ofNoBreed), (std::vector<QString>{"1|Move to calving pen|"}));
  EXPECT_EQ(Reminders(ofGoat), goatReminders);
}

// A reminder write refused part way through a save (a full disk, a trigger) leaves the
// species or breed and every reminder as they were, wherever it comes; the save answers
// the refusal. Without it, the same save writes every one of those reminders.
TEST_F(Breeding, ASaveRefusedAtAnyReminderWriteLeavesTheRowAndEveryReminderAsTheyWere) {
  const RecordId breeding = AddBreeding(u"a20191220");
  // Daisy's result gets two reminders and Bella's two results three each. That makes three rows of
  // reminder 1 and two of reminder 2, on which the write counts of the cases rest.
  for (RecordId dam : {damA_, damB_, damB_})
    ASSERT_EQ(UpdateReminders(AddResult(breeding, dam, kResultConfirmed, u"a20200101")), 1);
  // The triggers count reminder writes in n and refuse the one whose number equals refusedAt. n is
  // at least 1 when compared, so a refusedAt of 0 lets every write through.
  Exec("CREATE TABLE writes (n INTEGER, refusedAt INTEGER); INSERT INTO writes VALUES (0, 0)");
  for (const char* write : {"INSERT", "UPDATE", "DELETE"})
    Exec((std::string("CREATE TRIGGER refuse") + write + " BEFORE " + write +
          " ON dbReminder BEGIN UPDATE writes SET n = n + 1; "
          "SELECT RAISE(ABORT, 'disk full') FROM writes WHERE n = refusedAt; END")
             .c_str());
  // Whole rows of the three tables as one text, so that a changed mask or timestamp left by a
  // refused save shows as well as a changed date.
  const auto farm = [&] {
    std::string rows;
    for (const char* sql : {"SELECT * FROM dbReminder ORDER BY AFID_REM", "SELECT * FROM dbSpecies", "SELECT * FROM dbBreeds"})
      for (const QString& row : Query(sql)) rows += row.toStdString() + "\n";
    return rows;
  };
  // `days` is a pointer to a member, which lets one lambda change either lead time. The row is
  // read on each call, so a try after a refusal starts from what is stored.
  const auto saveSpecies = [&](int16_t SpecieRecord::*days, int16_t value) {
    auto stored = std::make_unique<SpecieRecord>();
    EXPECT_EQ(ReadRecordInto(db_, species_, *stored, ReadSpecie), 1);
    auto edited = std::make_unique<SpecieRecord>(*stored);
    (*edited).*days = value;
    int32_t changes = 0;
    return SaveSpecie(db_, *stored, *edited, &changes);
  };
  struct Case {
    const char* what;
    std::function<DbResult()> save;
    int writes;
  };
  // Moving reminder 1 updates three rows, switching off the species' reminder 2 deletes Bella's
  // two, and the breed's 3 days insert one for Daisy. The cases build on each other, since the
  // last save of each is kept.
  const Case cases[] = {
      {"the species' reminder 1 moves", [&] { return saveSpecies(&SpecieRecord::BRDREM1D, 10); }, 3},
      {"the species' reminder 2 goes", [&] { return saveSpecies(&SpecieRecord::BRDREM2D, -1); }, 2},
      {"the breed's reminder 2 comes",
       [&] {
         auto stored = std::make_unique<BreedRecord>();
         EXPECT_EQ(ReadRecordInto(db_, breed_, *stored, ReadBreed), 1);
         auto edited = std::make_unique<BreedRecord>(*stored);
         edited->BRDREM2D = 3;
         int32_t changes = 0;
         return SaveBreed(db_, *stored, *edited, &changes);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = farm();
    // Each write is refused in turn. In the first case the rollback is thus checked after 0, 1 and
    // 2 reminders have already been moved.
    for (int refused = 1; refused <= c.writes; ++refused) {
      SCOPED_TRACE(refused);
      Exec(("UPDATE writes SET n = 0, refusedAt = " + std::to_string(refused)).c_str());
      const DbResult saved = c.save();
      EXPECT_FALSE(saved);
      EXPECT_TRUE(QString::fromStdU16String(saved.message).contains("disk full"));
      EXPECT_EQ(farm(), before);
    }
    Exec("UPDATE writes SET n = 0, refusedAt = 0");
    EXPECT_TRUE(c.save());
    // The save that goes through must make exactly `writes` reminder writes; a higher count would
    // mean writes that the loop above never refused.
    EXPECT_EQ(QueryOne("SELECT n FROM writes").toInt(), c.writes);
    EXPECT_NE(farm(), before);
  }
}

TEST_F(Breeding, DeletingABreedingUnlinksItsOffspringAndRemovesItsResultsAndTheirReminders) {
  const RecordId breeding = AddBreeding(u"a20191220");
  const RecordId delivered = AddResult(breeding, damA_, kResultDelivered, u"a20200101");
  const RecordId confirmed = AddResult(breeding, damB_, kResultConfirmed, u"a20200101");
  const RecordId keptBreeding = AddBreeding(u"a20200601");
  const RecordId elsewhere = AddResult(keptBreeding, damB_, kResultConfirmed, u"a20200601");
  // Both pregnancies get reminders before the delete, so that the empty list afterwards means
  // removal and the three of the other breeding show that it was left alone.
  UpdateReminders(confirmed);
  UpdateReminders(elsewhere);
  const RecordId calf1 = AddAnimal(db_, species_, u"Calf 1", damA_, sire_);
  const RecordId calf2 = AddAnimal(db_, species_, u"Calf 2", damA_, sire_);
  Exec(("UPDATE dbAnimals SET AFID_BRX = " + std::to_string(delivered) + " WHERE AFID_ANI IN (" +
        std::to_string(calf1) + "," + std::to_string(calf2) + ")")
           .c_str());

  EXPECT_TRUE(DeleteBreeding(db_, breeding));
  // A count of 0 says two things: no animal is linked to a result any more, and each child of
  // Daisy has bit 128 set in MODIFIED, so the unlinking marked it as changed.
  EXPECT_EQ(QueryOne(("SELECT COUNT(*) FROM dbAnimals WHERE AFID_BRX <> 0 OR (AFID_MOTHER = " + std::to_string(damA_) +
                      " AND MODIFIED & 128 = 0)")
                         .c_str()),
            "0");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbAnimals WHERE AFID_MOTHER <> 0"), "2") << "offspring keep their parents";
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbBreedingXref"), "1");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbBreeding"), "1");
  EXPECT_TRUE(Reminders(confirmed).empty());
  EXPECT_EQ(Reminders(elsewhere).size(), 3u);
}

// A result edited back from Delivered to Confirmed loses its calf and gets its due-date
// reminders in one transaction: a refused unlink leaves everything as it was.
TEST_F(Breeding, AnEditedResultIsWrittenWithItsUnlinksAndRemindersOrNotAtAll) {
  const RecordId result = AddResult(AddBreeding(u"a20191220"), damA_, kResultDelivered, u"a20200101");
  const RecordId calf = AddAnimal(db_, species_, u"Calf", damA_);
  Exec(("UPDATE dbAnimals SET AFID_BRX = " + std::to_string(result) + " WHERE AFID_ANI = " + std::to_string(calf))
           .c_str());
  const auto linked = [&] {
    return QueryOne(("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = " + std::to_string(calf)).c_str());
  };
  // Builds the entry from the stored rows, calf included, and then sets the type in memory alone;
  // the file says Delivered until a save goes through. The 0x200 passed to the saves is the mask
  // for that one change.
  const auto edit = [&] {
    auto entry = std::make_unique<BreedingResultEntry>();
    auto breeding = std::make_unique<BreedingRecord>();
    ReadResult(result, &entry->result, &entry->dam, breeding.get());
    EXPECT_TRUE(LoadOffspringWithBirthEvents(db_, *entry));
    entry->result.TYPE = kResultConfirmed;
    return entry;
  };

  Exec("CREATE TRIGGER refuse BEFORE UPDATE OF AFID_BRX ON dbAnimals BEGIN SELECT RAISE(ABORT, 'calf held'); END");
  auto refused = edit();
  const DbResult failed = SaveBreedingResultEdits(db_, *refused, 0x200);
  EXPECT_TRUE(failed.failed);
  EXPECT_TRUE(QString::fromStdU16String(failed.message).contains(u"calf held"_s)) << failed.message.size();
  EXPECT_EQ(refused->result.TYPE, kResultConfirmed) << "the edit stays for another try";
  EXPECT_EQ(QueryOne(("SELECT TYPE FROM dbBreedingXref WHERE AFID_BRX = " + std::to_string(result)).c_str()), "2");
  EXPECT_EQ(linked(), QString::number(result));
  EXPECT_TRUE(Reminders(result).empty());

  Exec("DROP TRIGGER refuse");
  auto entry = edit();
  ASSERT_TRUE(SaveBreedingResultEdits(db_, *entry, 0x200));
  // A mask of 0 shows that the saved record has no changes left to write.
  EXPECT_EQ(entry->result.MODIFIED, 0);
  EXPECT_EQ(QueryOne(("SELECT TYPE FROM dbBreedingXref WHERE AFID_BRX = " + std::to_string(result)).c_str()), "1");
  EXPECT_EQ(linked(), "0");
  EXPECT_EQ(Reminders(result).size(), 2u) << "the due date and the one breeding reminder the breed keeps";
}

TEST_F(Breeding, UnlinkingOffspringKeepsThoseInTheKeepList) {
  const RecordId result = AddResult(AddBreeding(u"a20191220"), damA_, kResultDelivered, u"a20200101");
  const RecordId kept = AddAnimal(db_, species_, u"Kept", damA_);
  const RecordId dropped = AddAnimal(db_, species_, u"Dropped", damA_);
  // The two calves are the animals with a mother, so this links both and leaves the sire and the
  // dams alone.
  Exec(("UPDATE dbAnimals SET AFID_BRX = " + std::to_string(result) + " WHERE AFID_MOTHER <> 0").c_str());
  std::vector<BreedingOffspring> keep(1);
  // Just the key is filled in, so AFID_ANI alone has to be enough to recognise an animal on the
  // keep list.
  keep[0].animal.AFID_ANI = kept;
  EXPECT_TRUE(UnlinkOffspring(db_, result, &keep));
  EXPECT_EQ(QueryOne(("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = " + std::to_string(kept)).c_str()),
            QString::number(result));
  EXPECT_EQ(QueryOne(("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = " + std::to_string(dropped)).c_str()), "0");
}

// The species' value decides whether there is one at all: while it is 0 the answer is 0, though
// the dam has 150 and the breed 140. With 145 there, the dam's 150 wins, and once hers is 0, the
// breed's 140. Heat goes by the species in the same way, and a dam without a species key gets 0
// even though the records still hold values.
TEST(BreedingResults, TheDamsOwnGestationAndHeatComeFirstButOnlyWhenHerSpeciesHasOne) {
  auto dam = std::make_unique<BreedingResultDam>();
  dam->dam.AFID_SPE = 1;
  dam->dam.GESTATION = Triple(0, 150, 0);
  dam->breed.GESTATION = Triple(0, 140, 0);
  EXPECT_EQ(DamGestationTriple(*dam), 0) << "the species has no gestation";
  dam->species.GESTATION = Triple(0, 145, 0);
  EXPECT_EQ(DamGestationTriple(*dam), Triple(0, 150, 0));
  dam->dam.GESTATION = 0;
  EXPECT_EQ(DamGestationTriple(*dam), Triple(0, 140, 0));
  dam->breed.HEAT = Triple(0, 21, 0);
  EXPECT_EQ(DamHeatTriple(*dam), 0);
  dam->species.HEAT = Triple(0, 20, 0);
  EXPECT_EQ(DamHeatTriple(*dam), Triple(0, 21, 0));
  dam->dam.AFID_SPE = 0;
  EXPECT_EQ(DamHeatTriple(*dam), 0) << "no species, no next heat";
}

TEST(BreedingResults, ElapsedGestationCountsFromTheStartsToTheDelivery) {
  // The clock is not local to this test: it stays fixed until the nullopt at the end gives the
  // real time back.
  SetClockForTests(QDateTime(QDate(2020, 6, 30), QTime(12, 0)));
  auto breeding = std::make_unique<BreedingRecord>();
  auto result = std::make_unique<BreedingXrefRecord>();
  CopyToField(breeding->DATE, u"a20200318");     // 104 days before 30 June
  CopyToField(breeding->RMVDATE, u"a20200322");  // 100 days before
  CopyToField(result->DLVDATE, u"a20200630");
  result->TYPE = kResultDelivered;
  EXPECT_TRUE(StoreElapsedGestation(*breeding, *result));
  // The removal date gives the fewest days and the breeding date the most; the middle part is
  // their mean, (100 + 104) / 2 = 102.
  EXPECT_EQ(result->GESTATION, Triple(100, 102, 104));
  breeding->RMVDATE[0] = 0;
  EXPECT_TRUE(StoreElapsedGestation(*breeding, *result));
  // Without a removal date just the last part is filled, so the packed value is a plain 104. The
  // conception date set next takes the place of both dates: 21 March to 30 June is 101 days,
  // stored in the middle part.
  EXPECT_EQ(result->GESTATION, 104);
  CopyToField(result->CONCPTNDATE, u"a20200321");
  EXPECT_TRUE(StoreElapsedGestation(*breeding, *result));
  EXPECT_EQ(result->GESTATION, Triple(0, 101, 0));
  result->TYPE = kResultConfirmed;
  EXPECT_TRUE(StoreElapsedGestation(*breeding, *result));
  EXPECT_EQ(result->GESTATION, 0) << "only a delivered result keeps a gestation";

  // A conception after the delivery has no gestation to count.
  result->TYPE = kResultDelivered;
  CopyToField(result->CONCPTNDATE, u"a20200701");
  // The answer is true because nothing had to be cut, even though no gestation could be counted.
  EXPECT_TRUE(StoreElapsedGestation(*breeding, *result));
  EXPECT_EQ(result->GESTATION, 0);
  SetClockForTests(std::nullopt);
}

// A delivery typed with the wrong year lies years after the breeding: more days than a
// packed part holds (999), or with a removal date more than the packed value can carry
// without overflowing (2,147 days). The store says so and keeps each part at its limit.
TEST(BreedingResults, AGestationLongerThanAPackedPartIsCutAndSaidSo) {
  struct Case {
    const char16_t* removal;
    const char16_t* delivery;
    int32_t gestation;
  };
  // 2,188 days as a first part would need 2,188,000,000, more than the 2,147,483,647 a 32-bit
  // integer holds, so the days have to be cut to 999 before they are packed. With no removal date
  // just the last part is filled.
  const Case cases[] = {
      {u"", u"a20240101", Triple(0, 0, 999)},                     // 1,461 days
      {u"a20200105", u"a20260101", Triple(999, 999, 999)},        // 2,188 and 2,192 days
      {u"a20200105", u"a20350101", Triple(999, 999, 999)},        // over 5,000 days
      {u"", u"a20220927", Triple(0, 0, 999)},                     // 1,000 days
  };
  auto breeding = std::make_unique<BreedingRecord>();
  auto result = std::make_unique<BreedingXrefRecord>();
  CopyToField(breeding->DATE, u"a20200101");
  result->TYPE = kResultDelivered;
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.delivery).toStdString());
    // The records are reused, so both dates are set for each case; an empty removal date takes
    // away the one of the case before.
    CopyToField(breeding->RMVDATE, c.removal);
    CopyToField(result->DLVDATE, c.delivery);
    // False does not mean that nothing was stored: the cut value is in the record, and
    // ElapsedGestation gives the same one.
    EXPECT_FALSE(StoreElapsedGestation(*breeding, *result));
    EXPECT_EQ(result->GESTATION, c.gestation);
    EXPECT_EQ(ElapsedGestation(*breeding, *result, 1), c.gestation);
  }
  EXPECT_FALSE(ElapsedGestationTooLongText().isEmpty());
  // 999 days still fit.
  breeding->RMVDATE[0] = 0;
  CopyToField(result->DLVDATE, u"a20220926");
  EXPECT_TRUE(StoreElapsedGestation(*breeding, *result));
  EXPECT_EQ(result->GESTATION, 999);
}

TEST(BreedingResults, TheGestationEstimateShowsBandsTextAndProgress) {
  SetClockForTests(QDateTime(QDate(2020, 10, 8), QTime(0, 0)));
  auto breeding = std::make_unique<BreedingRecord>();
  auto result = std::make_unique<BreedingXrefRecord>();
  CopyToField(result->CONCPTNDATE, u"a20200101");  // 281 days before 8 October
  result->TYPE = kResultConfirmed;
  // On day 281 the minimum of 280 is past, so the text says "now", and 290 - 281 leaves 9 days.
  // The bands split at the three values: up to 279, 280 to 282, 283 itself, 284 to 290, and from
  // 291 on.
  GestationEstimate estimate = EstimateGestation(*breeding, *result, 280, 283, 290);
  ASSERT_TRUE(estimate.bandsValid);
  EXPECT_EQ(estimate.bands[0], "0-279");
  EXPECT_EQ(estimate.bands[1], "280-282");
  EXPECT_EQ(estimate.bands[2], "283");
  EXPECT_EQ(estimate.bands[3], "284-290");
  EXPECT_EQ(estimate.bands[4], "291-");
  EXPECT_EQ(estimate.text, "Gestation should end between now and 9 days");
  EXPECT_EQ(estimate.valid, 1);
  EXPECT_EQ(estimate.progress, 50);

  EXPECT_FALSE(EstimateGestation(*breeding, *result, 1, 3, 5).bandsValid) << "a minimum of 1";
  EXPECT_EQ(EstimateGestation(*breeding, *result, 1, 3, 5).valid, 0);

  CopyToField(result->DLVDATE, u"a20201007");
  result->TYPE = kResultDelivered;
  // Conception and delivery dates are both set, yet a delivered result with a GESTATION of 0 gets
  // the text for too little information.
  result->GESTATION = 0;
  EXPECT_EQ(EstimateGestation(*breeding, *result, 280, 283, 290).text,
            "Gestation ended but not enough information to determine the gestation period.");
  SetClockForTests(std::nullopt);
}

TEST(BreedingResults, AChangeOfTypeClearsWhatTheNewTypeDoesNotKeep) {
  auto stored = std::make_unique<BreedingXrefRecord>();
  CopyToField(stored->CONCPTNDATE, u"a20200101");
  CopyToField(stored->DLVDATE, u"a20201010");
  stored->LOCATION = 7;
  stored->STILLBORN = 0;
  auto result = std::make_unique<BreedingXrefRecord>();
  *result = *stored;
  result->DLVTIME = 1200001;  // typed in this edit, not stored
  result->TYPE = kResultConfirmed;
  // A bit says that a field differs from the stored row; 0x10 is the typed delivery time's.
  // Clearing the time brings back the stored 0, so its bit goes, while the emptied delivery date
  // and location now differ from the row and bring in 0x8 and 0x20.
  int32_t mask = 0x200 | 0x10;
  ApplyBreedingResultType(kResultDelivered, *result, *stored, &mask);
  EXPECT_EQ(result->DLVDATE[0], 0);
  EXPECT_EQ(result->DLVTIME, 0);
  EXPECT_EQ(result->LOCATION, 0);
  EXPECT_EQ(std::u16string(result->CONCPTNDATE), u"a20200101");
  EXPECT_EQ(mask, 0x200 | 0x8 | 0x20) << "delivery time and stillborn equal the stored row again: no bits";

  *result = *stored;
  result->TYPE = kResultDelivered;
  // The mask stays 0 although the type has changed: this call sets bits for fields it clears, not
  // for the type itself.
  mask = 0;
  ApplyBreedingResultType(kResultUnconfirmed, *result, *stored, &mask);
  EXPECT_EQ(std::u16string(result->DLVDATE), u"a20201010") << "from Unconfirmed nothing is cleared";
  EXPECT_EQ(mask, 0);


  // Miscarried or Aborted to another type: the stillborn count goes as on the Results page.
  for (int16_t from : {kResultMiscarried, kResultAborted}) {
    for (int16_t to : {kResultUnconfirmed, kResultConfirmed, kResultNotPregnant}) {
      *result = *stored;
      // The 2 is an edit not yet stored, so clearing it brings the field back to the stored 0.
      result->STILLBORN = 2;
      result->TYPE = to;
      mask = 0;
      ApplyBreedingResultType(from, *result, *stored, &mask);
      EXPECT_EQ(result->STILLBORN, 0) << from << " to " << to;
      EXPECT_EQ(ResultTypeChangeClears(from, to).offspring, true) << from << " to " << to;
    }
  }
  // Each group of fields is decided by itself. From Delivered to Aborted the offspring go but the
  // delivery stays; the conception goes from Aborted to Not pregnant, but not from Confirmed to
  // Delivered.
  EXPECT_TRUE(ResultTypeChangeClears(kResultDelivered, kResultAborted).offspring);
  EXPECT_FALSE(ResultTypeChangeClears(kResultDelivered, kResultAborted).delivery);
  EXPECT_FALSE(ResultTypeChangeClears(kResultConfirmed, kResultDelivered).conception);
  EXPECT_TRUE(ResultTypeChangeClears(kResultAborted, kResultNotPregnant).conception);
  EXPECT_FALSE(ResultTypeChangeClears(kResultNotPregnant, kResultConfirmed).conception);
}

TEST_F(Breeding, ABreedingWithTwoDamsIsSavedWithItsResultsOffspringAndReminders) {
  const RecordId bornType = AddBornType();
  const RecordId calf = AddAnimal(db_, species_, u"Calf", damA_, sire_);
  // The born event starts on 1 October, a week before the delivery, so the date read back after
  // the save shows whether this event was updated.
  const RecordId born = AddEvent(db_, [&](EventRecord& e) {
    e.AFID_ETY = bornType;
    CopyToField(e.DATE, u"a20201001");
  });
  LinkEvent(db_, born, calf);
  const RecordId stray = AddAnimal(db_, species_, u"Stray");

  auto breeding = NewBreeding();
  BreedingDams dams = NewDeliveredAndConfirmedDams();
  std::vector<BreedingOffspring>& offspring = dams.rows[0].entry->offspring;
  // A further emplace_back may move the elements, so `entry` must not be used once the second
  // offspring is added.
  BreedingOffspring& entry = offspring.emplace_back();
  EXPECT_TRUE(ReadBreedingAnimal(db_, calf, entry.animal));
  // Fills the entry with the calf's existing event, key included. The save then changes that event
  // and adds none, which the count of 1 in dbEvent checks.
  ASSERT_TRUE(FindOffspringBornEvent(db_, calf, entry));
  CopyToField(entry.bornEvent.DATE, u"a20201008");
  BreedingOffspring& typeless = offspring.emplace_back();  // no born event: none is written for it
  EXPECT_TRUE(ReadBreedingAnimal(db_, stray, typeless.animal));

  ASSERT_TRUE(SaveBreeding(db_, *breeding, {}, dams));
  ASSERT_NE(breeding->AFID_BRD, 0);
  const RecordId delivered = dams.rows[0].result, confirmed = dams.rows[1].result;
  EXPECT_EQ(dams.rows[0].entry->result.AFID_BRX, delivered);
  EXPECT_EQ(QueryOne(("SELECT AFID_BRX, AFID_MOTHER, AFID_FATHER FROM dbAnimals WHERE AFID_ANI = " +
                      std::to_string(calf))
                         .c_str()),
            QString("%1|0|0").arg(delivered)) << "the link replaces the recorded parents";
  EXPECT_EQ(QueryOne(("SELECT TRIM(DATE) FROM dbEvent WHERE AFID_EVT = " + std::to_string(born)).c_str()), "a20201008");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbEvent"), "1");
  EXPECT_EQ(Reminders(confirmed).size(), 3u);
  EXPECT_EQ(Reminders(delivered).size(), 0u);

  // Opened again: Bella is taken out of the list and the calf unlisted.
  BreedingDams again;
  ASSERT_TRUE(LoadDamRows(db_, breeding->AFID_BRD, &again));
  ASSERT_EQ(again.rows.size(), 2u);
  // The calf's event now has the delivery's date, 8 October, so there is no difference to report.
  EXPECT_EQ(again.rows[0].bornEventsDiffer, 0);
  // Loading the rows does not promise an entry, so it has to be held before its offspring are
  // touched. Both animals are in it again, the one without a born event too.
  ASSERT_TRUE(HoldDamEntry(db_, *breeding, again, again.rows[0]));
  EXPECT_EQ(again.rows[0].entry->offspring.size(), 2u);
  again.rows.erase(again.rows.begin() + 1);
  again.rows[0].entry->offspring.clear();
  // What the lists no longer have is removed from the file: Bella's result goes with its reminders
  // because her row is gone, and both offspring are unlinked because the held entry no longer has
  // them.
  ASSERT_TRUE(SaveBreeding(db_, *breeding, {}, again));
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbBreedingXref"), "1");
  EXPECT_TRUE(Reminders(confirmed).empty());
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbAnimals WHERE AFID_BRX <> 0"), "0");
}

// A save that fails part way leaves every dam row as the user left it (no key, mask,
// timestamp or link of the rolled-back writes stays behind), so that trying again
// writes them all.
TEST_F(Breeding, AFailedSaveLeavesTheDamRowsAsTheyWereAndASecondTryWritesThem) {
  const RecordId bornType = AddBornType();
  const RecordId calf = AddAnimal(db_, species_, u"Calf", damA_, sire_);
  auto breeding = NewBreeding();
  BreedingDams dams = NewDeliveredAndConfirmedDams();
  BreedingOffspring& entry = dams.rows[0].entry->offspring.emplace_back();
  ASSERT_TRUE(ReadBreedingAnimal(db_, calf, entry.animal));
  // The event has a type but no key yet, so the save has to insert it and then its link, and a
  // rollback has two more keys to take back from the row.
  entry.bornEvent.AFID_ETY = bornType;  // a new born event, and its link, go in with the row
  CopyToField(entry.bornEvent.DATE, u"a20201008");

  // What a save writes into the rows, as text to compare before and after.
  const auto written = [](const BreedingDams& rows) {
    // Collects keys, parents, masks and timestamps of each result, its offspring, their born
    // events and links. Each row needs its entry held, since damRow.entry is followed without a
    // check.
    QStringList fields;
    for (const BreedingDamRow& damRow : rows.rows) {
      const BreedingResultEntry& row = *damRow.entry;
      fields << QString("result %1 %2 %3 %4 %5")
                    .arg(damRow.result)
                    .arg(row.result.AFID_BRX)
                    .arg(row.result.AFID_BRD)
                    .arg(row.result.MODIFIED)
                    .arg(QString::fromUtf16(row.result.TIMESTAMP));
      for (const BreedingOffspring& o : row.offspring)
        fields << QString("offspring %1 %2 %3 event %4 %5 %6 link %7 %8 %9 %10 %11")
                      .arg(o.animal.AFID_BRX)
                      .arg(o.animal.AFID_MOTHER)
                      .arg(o.animal.AFID_FATHER)
                      .arg(o.bornEvent.AFID_EVT)
                      .arg(o.bornEvent.MODIFIED)
                      .arg(QString::fromUtf16(o.bornEvent.TIMESTAMP))
                      .arg(o.bornLink.AFID_EVX)
                      .arg(o.bornLink.AFID_EVT)
                      .arg(o.bornLink.AFID_ANI)
                      .arg(o.bornLink.MODIFIED)
                      .arg(QString::fromUtf16(o.bornLink.TIMESTAMP));
    }
    return fields.join(u'\n').toStdString();
  };
  const std::string before = written(dams);

  // The second dam's result is refused after the first row was written whole.
  Exec(("CREATE TRIGGER refuse BEFORE INSERT ON dbBreedingXref WHEN NEW.AFID_ANI = " + std::to_string(damB_) +
        " BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
           .c_str());
  const DbResult failed = SaveBreeding(db_, *breeding, {}, dams);
  EXPECT_TRUE(failed.failed);
  // The key has to be 0 again: with a key left in it, the next try would take the breeding for a
  // stored one, though its row was rolled back.
  EXPECT_EQ(breeding->AFID_BRD, 0);
  EXPECT_EQ(written(dams), before);
  EXPECT_EQ(dams.rows[0].entry->offspring[0].animal.AFID_MOTHER, damA_) << "the calf keeps its recorded parents in the row";
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbBreedingXref"), "0");
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbEvent"), "0");

  Exec("DROP TRIGGER refuse");
  ASSERT_TRUE(SaveBreeding(db_, *breeding, {}, dams));
  EXPECT_NE(dams.rows[0].result, 0);
  EXPECT_NE(dams.rows[1].result, 0);
  EXPECT_NE(dams.rows[0].entry->offspring[0].bornLink.AFID_EVX, 0);
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbBreedingXref"), "2");
  // One link, not two, shows that nothing of the first try stayed in the file and that the second
  // wrote the link once.
  EXPECT_EQ(QueryOne(("SELECT COUNT(*) FROM dbEventXref WHERE AFID_ANI = " + std::to_string(calf)).c_str()), "1");
  EXPECT_EQ(QueryOne(("SELECT AFID_BRX FROM dbAnimals WHERE AFID_ANI = " + std::to_string(calf)).c_str()),
            QString::number(dams.rows[0].result));
}

namespace {

// The dam rows of a breeding edited as the Breeding dialog edits them: a dam's entry is
// read while her pages are shown and kept only where it was changed; or, with `keepAll`,
// every entry read first and kept, as the save took them before it let go of any.
struct DamEdits {
  // The breeding and the rows belong to the caller and must outlive this object, which only refers
  // to them.
  DbHandle db;
  BreedingRecord& breeding;
  BreedingDams& dams;
  bool keepAll;
  // Makes sure the row's entry is there and hands it out for editing. The reference is good until
  // leave, which may let go of the entry.
  BreedingResultEntry& show(size_t row) {
    EXPECT_TRUE(HoldDamEntry(db, breeding, dams, dams.rows[row]));
    return *dams.rows[row].entry;
  }
  // ReleaseDamEntry drops an entry that was left unchanged and keeps a changed one; the `held`
  // lists of the cases check which. With keepAll nothing is dropped.
  void leave(size_t row) {
    if (!keepAll) {
      EXPECT_TRUE(ReleaseDamEntry(db, breeding, dams, dams.rows[row]));
    }
  }
};

}  // namespace

// Dams whose entries are let go of when they are left unchanged are written as they were
// when every entry was held: the same rows, columns and values (timestamps included).
TEST_F(Breeding, DamsLeftUnchangedAreWrittenAsWhenEveryEntryWasHeld) {
  const RecordId bornType = AddBornType();
  const RecordId stored = AddBreeding(u"a20191231");
  // Daisy and Clover delivered with a gestation the breeding's dates no longer give, each
  // with a calf: Daisy's born on her delivery, Clover's on another day. Bella confirmed,
  // with an owner at the time.
  const RecordId clover = AddDam(u"Clover", 0);
  // Stores a delivered result with a linked calf and its born event. From 31 December to 8 October
  // are 282 days, not the 5 stored here, so a run that counts the gestation again where the other
  // does not would differ in the compared rows.
  const auto delivered = [&](RecordId dam, const char16_t* born) {
    const RecordId result = Insert<BreedingXrefRecord>(
        db_, kTableBreedingXref, [](DbHandle d, BreedingXrefRecord& r) { return WriteBreedingXref(d, r, false); },
        [&](BreedingXrefRecord& r) {
          r.AFID_BRD = stored;
          r.AFID_ANI = dam;
          r.TYPE = kResultDelivered;
          CopyToField(r.DLVDATE, u"a20201008");
          r.GESTATION = 5;
        });
    const RecordId calf = AddAnimal(db_, species_, u"Calf", dam, sire_);
    Exec(("UPDATE dbAnimals SET AFID_BRX = " + std::to_string(result) + " WHERE AFID_ANI = " + std::to_string(calf))
             .c_str());
    LinkEvent(db_, AddEvent(db_, [&](EventRecord& e) {
                e.AFID_ETY = bornType;
                CopyToField(e.DATE, born);
              }), calf);
  };
  delivered(damA_, u"a20201008");
  const RecordId bella = AddResult(stored, damB_, kResultConfirmed, u"a20200101");
  delivered(clover, u"a20201001");
  const RecordId owner = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Ann"); }, 1);
  // TARGET 4 makes AFID_XXX the key of a breeding result, as it does for reminders. The link is in
  // the comparison because dbContactXref is one of the tables read back.
  Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
    x.AFID_XXX = bella;
    x.TARGET = 4;
    x.TYPE = 1;
    x.AFID_CON = owner;
  }, 1);

  struct Case {
    const char* name;
    bool newBreeding;  // of Daisy and Bella, not stored yet
    std::function<void(DamEdits&)> edit;
    std::vector<size_t> held;  // the rows whose entry is kept
  };
  // In the stored breeding, rows 0, 1 and 2 are Daisy, Bella and Clover; in the new one, 0 and 1
  // are Daisy and Bella.
  const Case cases[] = {
      {"left alone", false, [](DamEdits&) {}, {}},
      {"a result changed", false, [](DamEdits& e) {
         CopyToField(e.show(1).result.HEAT1, u"a20191210");
         e.leave(1);
       }, {1}},
      {"shown and left unchanged", false, [](DamEdits& e) {
         for (size_t row : {0u, 1u, 2u}) {
           e.show(row);
           e.leave(row);
         }
       }, {}},
      {"changed, another dam shown, and back", false, [](DamEdits& e) {
         // The changed count keeps Daisy's entry at the first leave. Shown again and left without
         // another change, it must still be held, or the 1 would be lost before the save; Bella's,
         // shown in between, is let go.
         e.show(0).result.STILLBORN = 1;
         e.leave(0);
         e.show(1);
         e.leave(1);
         e.show(0);
         e.leave(0);
       }, {0}},
      {"a calf unlisted", false, [](DamEdits& e) {
         e.show(2).offspring.clear();
         e.leave(2);
       }, {2}},
      {"a dam taken out", false, [](DamEdits& e) { e.dams.rows.erase(e.dams.rows.begin() + 1); }, {}},
      {"the breeding's date picked", false, [](DamEdits& e) {
         e.show(0);
         e.leave(0);
         // Daisy's entry has been let go of by now and Clover's is not read until later, so the
         // new gestations have to be found without either. 1 January to 8 October is 281 days,
         // under the limit of 999, so `fit` comes back true, and no entry ends up held.
         CopyToField(e.breeding.DATE, u"a20200101");
         bool fit = false;
         EXPECT_TRUE(StoreDamGestations(e.db, e.breeding, e.dams, &fit));
         EXPECT_TRUE(fit);
         e.show(2);
         e.leave(2);
       }, {}},
      {"a new breeding", true, [](DamEdits& e) {
         // Daisy's result is changed and kept, while Bella's is let go though she has no stored
         // row to read it from again. The comparison shows whether the save still writes her
         // result as it does when held.
         BreedingXrefRecord& result = e.show(0).result;
         result.TYPE = kResultConfirmed;
         CopyToField(result.CONCPTNDATE, u"a20200101");
         e.leave(0);
         e.show(1);
         e.leave(1);
       }, {0}},
  };

  // Each way runs on a copy of the farm as made here, at one fixed time.
  Close();
  const QString made = TestHome() + "/Made.db";
  ASSERT_TRUE(QFile::copy(farmPath(), made));
  // Timestamps are among the compared columns, so two runs at different times would differ even if
  // they saved the same.
  SetClockForTests(QDateTime(QDate(2021, 3, 1), QTime(9, 0)));
  const auto run = [&](const Case& c, bool keepAll, std::vector<size_t>* held) {
    // QFile::copy does not overwrite an existing file, so the farm of the run before has to be
    // removed first.
    EXPECT_TRUE(QFile::remove(farmPath()) && QFile::copy(made, farmPath()));
    Open();
    auto breeding = NewBreeding();
    BreedingDams dams;
    if (c.newBreeding) {
      for (RecordId dam : {damA_, damB_}) EXPECT_EQ(NewBreedingDamRow(db_, dam, &dams.rows.emplace_back()), 1);
    } else {
      EXPECT_EQ(ReadRecordInto(db_, stored, *breeding, ReadBreeding), 1);
      EXPECT_TRUE(LoadDamRows(db_, stored, &dams));
    }
    // With keepAll the entries are read before the first edit, so each later step, a changed date
    // too, finds them held.
    for (BreedingDamRow& row : dams.rows) {
      if (keepAll) {
        EXPECT_TRUE(HoldDamEntry(db_, *breeding, dams, row));
      }
    }
    DamEdits edits{db_, *breeding, dams, keepAll};
    c.edit(edits);
    // Noted before the save, while the rows still show what the edits left held. The run that
    // keeps every entry passes null and skips this.
    for (size_t row = 0; held && row < dams.rows.size(); ++row)
      if (dams.rows[row].entry) held->push_back(row);
    EXPECT_TRUE(SaveBreeding(db_, *breeding, {}, dams));
    QStringList rows;
    // The table's name is the first column, so ORDER BY 2 sorts by the table's own first column,
    // and the text does not depend on the order in which SQLite finds the rows.
    for (const char* table : {"dbBreeding", "dbBreedingXref", "dbAnimals", "dbEvent", "dbEventXref", "dbReminder",
                              "dbContactXref"})
      rows << Stored(("SELECT '" + std::string(table) + "', * FROM " + table + " ORDER BY 2").c_str());
    Close();
    return rows.join(u'\n').toStdString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The run that holds every entry supplies the expected text, so no stored values are listed
    // here. Both runs start from the same copy and differ in keepAll alone.
    const std::string everyEntryHeld = run(c, true, nullptr);
    std::vector<size_t> held;
    EXPECT_EQ(run(c, false, &held), everyEntryHeld);
    EXPECT_EQ(held, c.held);
  }
  // Gives the real clock back to the tests that run after this one.
  SetClockForTests(std::nullopt);
}
