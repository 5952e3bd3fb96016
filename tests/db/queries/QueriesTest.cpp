/*
 * Runs the lookup, reference and clean-up functions against a small database filled by each test,
 * and checks many of the results with plain SQL. Two answers are mostly kept apart: the return
 * value says whether the work could be done, 1 or 0, while the result goes to a flag, a count or a
 * record whose key is 0 when nothing was found. Rows are inserted through the write functions of
 * their records, so the tests meet them as the program stores them. Deletes and updates that touch
 * several rows have to happen whole or not at all.
 */
#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include "db/rows/ChangeTracking.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"

#include "core/settings/SettingsStore.h"

#include "TWACMisc.h"

#include <cstring>
#include <memory>

namespace {

QString StoredText(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

using Queries = FarmDbTest;

// With no database under them the checks answer their safe side: a check before a
// delete reads "in use", the financial checks "not in use".
TEST_F(Queries, ReferenceChecksKeepTheirDefaultsWhenTheDatabaseIsClosed) {
  Close();
  struct Case {
    const char* name;
    int (*check)(DbHandle, RecordId, int*);
    int flag;
  };
  const Case cases[] = {
      {"FinTransactionsByCategory", CountFinTransactionsByCategory, 0},
      {"FinTransactionsByAccount", CountFinTransactionsByAccount, 0},
      {"FinTransactionsByCurrency", CountFinTransactionsByCurrency, 0},
      {"AltNamesByNameType", CountAltNamesByNameType, 1},
      {"IdentifiersByIdType", CountIdentifiersByIdType, 1},
      {"EventsByEventType", CountEventsByEventType, 1},
      {"AnimalsByBreed", CountAnimalsByBreed, 1},
      {"CategoryXrefsByCategory", CountCategoryXrefsByCategory, 1},
      {"ReferencesToLocation", CountReferencesToLocation, 0},
      {"BreedingsOfAnimal", CountBreedingsOfAnimal, 0},
      {"ReferencesToContact", CountReferencesToContact, 1},
      {"ReferencesToMedication", CountReferencesToMedication, 1},
      {"ReferencesToSpecie", CountReferencesToSpecie, 1},
      {"EventsUsingMedInventory", CountEventsUsingMedInventory, 0},
  };
  for (const Case& c : cases) {
    // Starts at the opposite of the expected value, so a check that leaves the flag alone is
    // caught.
    int flag = 1 - c.flag;
    EXPECT_EQ(c.check(db_, 2, &flag), 0) << c.name;
    EXPECT_EQ(flag, c.flag) << c.name;
  }
  int flag = 1;
  EXPECT_EQ(CountReferencesToListEntry(db_, 2, 7, &flag), 1);  // no statement for an unknown list
  EXPECT_EQ(flag, 0);
  // Kind 6 does have a statement, which cannot run on the closed database: the flag is the same 0,
  // but the return value is 0 as well.
  EXPECT_EQ(CountReferencesToListEntry(db_, 2, 6, &flag), 0);
  int32_t count = 5;
  EXPECT_EQ(CountEventXrefsByEvent(db_, 2, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(AnimalHasOffspring(db_, 2, 1, 1), 0);
}

TEST_F(Queries, ReferenceChecksFindEachKindOfReference) {
  const RecordId species = Insert<SpecieRecord>(db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) {
    return WriteSpecie(d, r, false);
  }, [](SpecieRecord& r) { CopyToField(r.NAME, u"Sheep"); });
  // A species can be used by another species as its sire. That makes the first one used and leaves
  // this one without a reference, so it serves as the unused key below.
  const RecordId cross = Insert<SpecieRecord>(db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) {
    return WriteSpecie(d, r, false);
  }, [&](SpecieRecord& r) { r.AFID_SIRE = species; });
  const RecordId ewe = AddAnimal(db_, 0, u"Ewe");
  const RecordId lamb = AddAnimal(db_, 0, u"Lamb", ewe, 0);
  // Made-up keys without rows of their own: the checks look for records that hold the key, not for
  // the record it belongs to.
  const RecordId medication = 40, contact = 41, location = 42, routeEntry = 43, dimensionEntry = 44, item = 45;
  const RecordId event = AddEvent(db_, [&](EventRecord& r) {
    r.AFID_AB = contact;
    r.AFID_MEDNAME = medication;
    r.AFID_ROUTE = routeEntry;
    r.AFID_MIN = item;
  });
  LinkEvent(db_, event, ewe);
  Insert<EggRecord>(db_, kTableEggs, [](DbHandle d, EggRecord& r) { return WriteEgg(d, r, false); },
                    [&](EggRecord& r) { r.AFID_LOC = location; });
  Insert<CharacteristicRecord>(db_, kTableCharacteristics,
                               [](DbHandle d, CharacteristicRecord& r) { return WriteCharacteristic(d, r, false); },
                               [&](CharacteristicRecord& r) { r.AFID_DIM3 = dimensionEntry; });
  const RecordId nameType = 50;
  // A name type is reached in two steps: the name holds the type, and a cross-reference row ties
  // that name to the lamb.
  const RecordId altName = Insert<AltNameRecord>(db_, kTableNames, [](DbHandle d, AltNameRecord& r) {
    return WriteAltName(d, r, false);
  }, [&](AltNameRecord& r) { r.AFID_NMT = nameType; });
  Insert<NameXrefRecord>(db_, kTableNameXref, [](DbHandle d, NameXrefRecord& r) { return WriteNameXref(d, r, false); },
                         [&](NameXrefRecord& r) {
                           r.AFID_NMV = altName;
                           r.AFID_ANI = lamb;
                         });

  struct Case {
    const char* name;
    std::function<int(RecordId, int*)> check;
    RecordId used, unused;
  };
  // The dimension case takes the route entry as its unused key. An event does hold that key, but
  // as a route, so kind 6 must not count what belongs to kind 1.
  const Case cases[] = {
      {"contact", [&](RecordId k, int* f) { return CountReferencesToContact(db_, k, f); }, contact, 99},
      {"medication", [&](RecordId k, int* f) { return CountReferencesToMedication(db_, k, f); }, medication, 99},
      {"species", [&](RecordId k, int* f) { return CountReferencesToSpecie(db_, k, f); }, species, cross},
      {"location", [&](RecordId k, int* f) { return CountReferencesToLocation(db_, k, f); }, location, 99},
      {"route", [&](RecordId k, int* f) { return CountReferencesToListEntry(db_, k, 1, f); }, routeEntry, 99},
      {"dimension", [&](RecordId k, int* f) { return CountReferencesToListEntry(db_, k, 6, f); }, dimensionEntry,
       routeEntry},
      {"inventory item", [&](RecordId k, int* f) { return CountEventsUsingMedInventory(db_, k, f); }, item, 99},
      {"name type", [&](RecordId k, int* f) { return AnimalHasNameOfType(db_, lamb, k, f); }, nameType, 99},
  };
  for (const Case& c : cases) {
    // -1 is neither answer. The second call starts from the 1 of the first and has to reset it to
    // 0.
    int flag = -1;
    EXPECT_EQ(c.check(c.used, &flag), 1) << c.name;
    EXPECT_EQ(flag, 1) << c.name;
    EXPECT_EQ(c.check(c.unused, &flag), 1) << c.name;
    EXPECT_EQ(flag, 0) << c.name;
  }
  // The last two arguments choose which parent is searched. The lamb has the ewe on one side only,
  // so the first two calls differ and the third, with both sides, finds it again.
  EXPECT_EQ(AnimalHasOffspring(db_, ewe, 0, 1), 1);
  EXPECT_EQ(AnimalHasOffspring(db_, ewe, 1, 0), 0);
  EXPECT_EQ(AnimalHasOffspring(db_, ewe, 1, 1), 1);
  // The lamb's other parent is 0, meaning none, so a search for key 0 must not take it for a
  // match.
  EXPECT_EQ(AnimalHasOffspring(db_, 0, 1, 1), 0);
  int32_t links = 0;
  EXPECT_EQ(CountEventXrefsByEvent(db_, event, &links), 1);
  EXPECT_EQ(links, 1);
  EXPECT_EQ(DeleteAnimalRow(db_, 9999), 1);
}

TEST_F(Queries, ReferenceChecksSeeUsesThatOnlyInventoriesIncubationsAndFlocksMake) {
  // Each key is used in a single table, so a check that skips this table answers 0 and fails here.
  const RecordId supplier = 41, hatchery = 42, nestBox = 43, hens = 44;
  Insert<MedInventoryRecord>(db_, kTableMedicalInventory,
                             [](DbHandle d, MedInventoryRecord& r) { return WriteMedInventory(d, r, false); },
                             [&](MedInventoryRecord& r) { r.AFID_SM = supplier; });
  Insert<IncubationRecord>(db_, kTableIncubation,
                           [](DbHandle d, IncubationRecord& r) { return WriteIncubation(d, r, false); },
                           [&](IncubationRecord& r) { r.LOCATION = hatchery; });
  Insert<IncubationXrefRecord>(db_, kTableIncubationXref,
                               [](DbHandle d, IncubationXrefRecord& r) { return WriteIncubationXref(d, r, false); },
                               [&](IncubationXrefRecord& r) { r.LOCATION = nestBox; });
  // A flock's egg record: a species and no animal.
  Insert<EggRecord>(db_, kTableEggs, [](DbHandle d, EggRecord& r) { return WriteEgg(d, r, false); },
                    [&](EggRecord& r) { r.AFID_SPE = hens; });
  const struct {
    const char* name;
    int (*check)(DbHandle, RecordId, int*);
    RecordId used;
  } cases[] = {{"contact of an inventory item", CountReferencesToContact, supplier},
               {"location of an incubation", CountReferencesToLocation, hatchery},
               {"location of an incubation result", CountReferencesToLocation, nestBox},
               {"species of flock eggs", CountReferencesToSpecie, hens}};
  for (const auto& c : cases) {
    int flag = -1;
    EXPECT_EQ(c.check(db_, c.used, &flag), 1) << c.name;
    EXPECT_EQ(flag, 1) << c.name;
    EXPECT_EQ(c.check(db_, 99, &flag), 1) << c.name;
    EXPECT_EQ(flag, 0) << c.name;
  }
}

TEST_F(Queries, NamesAreFoundWithoutRegardToCase) {
  Insert<CategoryRecord>(db_, kTableCategories, WriteCategory, [](CategoryRecord& r) { CopyToField(r.NAME, u"Pasture"); });
  const RecordId muller = AddAnimal(db_, 7, u"Müller");
  AddAnimal(db_, 8, u"Other");
  auto category = std::make_unique<CategoryRecord>();
  EXPECT_EQ(FindCategoryByName(db_, u"pasture", category.get()), 1);
  EXPECT_EQ(StoredText(category->NAME), "Pasture");
  // No match still returns 1, and the record left by the search before is cleared: key 0 says
  // nothing was found.
  EXPECT_EQ(FindCategoryByName(db_, u"meadow", category.get()), 1);
  EXPECT_EQ(category->AFID_CAT, 0);

  auto animal = std::make_unique<AnimalRecord>();
  // SQLite's own case folding covers ASCII letters alone, so matching Ü with ü needs more than a
  // NOCASE comparison.
  EXPECT_EQ(FindAnimalByName(db_, u"MÜLLER", animal.get()), 1);
  EXPECT_EQ(animal->AFID_ANI, muller);
  int found = -1;
  // The first key is the animal to leave out, 0 for none. With muller left out, its own name is no
  // longer a clash.
  EXPECT_EQ(FindOtherAnimalWithName(db_, 0, 7, u"müller", &found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(FindOtherAnimalWithName(db_, muller, 7, u"müller", &found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(FindOtherAnimalWithName(db_, 0, 8, u"müller", &found), 1);
  EXPECT_EQ(found, 0);

  // The apostrophes would end an SQL string literal if the name were put into the statement as it
  // is.
  Insert<ListEntryRecord>(db_, kTableLists, WriteListEntry, [](ListEntryRecord& r) {
    CopyToField(r.NAME, u"O'Brien's");
    r.TYPE = 2;
  });
  auto entry = std::make_unique<ListEntryRecord>();
  EXPECT_EQ(FindListEntryByName(db_, u"o'brien's", 1, entry.get()), 1);
  EXPECT_EQ(entry->AFID_LST, 0);
  EXPECT_EQ(FindListEntryByName(db_, u"o'brien's", 2, entry.get()), 1);
  EXPECT_NE(entry->AFID_LST, 0);
}

TEST_F(Queries, SpeciesListsEndWithAnEmptyRecord) {
  // Options are read as bits: 3 contains 2, while 1 and 0 do not, so one species lands in the
  // first list and two in the second.
  for (int32_t options : {1, 3, 0}) {
    Insert<SpecieRecord>(db_, kTableSpecies, [](DbHandle d, SpecieRecord& r) { return WriteSpecie(d, r, false); },
                         [&](SpecieRecord& r) {
                           r.OPTIONS = options;
                           CopyToField(r.NAME, QString(" Species %1 ").arg(options).toStdU16String().c_str());
                         });
  }
  SpecieRecord* layers = LoadSpeciesWithOptions(db_, 2);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers[0].OPTIONS, 3);
  EXPECT_EQ(StoredText(layers[0].NAME), "Species 3");
  EXPECT_EQ(layers[1].AFID_SPE, 0);
  // The list is handed to the caller, who releases it with this function and not with delete.
  fnTWACMisc_Free(layers);

  SpecieRecord* nonLayers = LoadSpeciesByEggOption(db_, 0);
  ASSERT_NE(nonLayers, nullptr);
  // Order of insertion, not of names: "Species 1" was stored before "Species 0".
  EXPECT_EQ(nonLayers[0].OPTIONS, 1);
  EXPECT_EQ(nonLayers[1].OPTIONS, 0);
  EXPECT_EQ(nonLayers[2].AFID_SPE, 0);
  fnTWACMisc_Free(nonLayers);
  // With no match there is no list at all, not one that holds just the empty end record.
  EXPECT_EQ(LoadSpeciesWithOptions(db_, 4), nullptr);
}

TEST_F(Queries, RemindersFollowThePlannedDateOfTheirRecord) {
  const RecordId event = 12;
  auto reminder = [&] {
    auto r = std::make_unique<ReminderRecord>();
    const auto rows = Query("SELECT AFID_REM FROM dbReminder");
    ReminderRecord* slot = r.get();
    if (!rows.empty()) {
      EXPECT_EQ(ReadReminder(db_, rows[0].toInt(), &slot, nullptr), 1);
    }
    return r;
  };
  // No reminder yet: one is inserted, two weeks ahead by default.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"Worm again", u"a20240601", 900, 0), 1);
  // QueryOne joins the columns with "|". Without a stored default the flags carry the kind 0x20
  // plus the unit weeks, and REMINDER holds the count, 2.
  EXPECT_EQ(QueryOne("SELECT count(*), AFID_XXX, TARGET, FLAGS, REMINDER, TASK, DATE, TIME, MODIFIED FROM dbReminder"),
            QString("1|12|2|%1|2|Worm again|a20240601|900|%2").arg(0x20 | kReminderUnitWeeks).arg(kNewRow));
  // The same date changes nothing.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"Worm again", u"A20240601", 900, 0), 1);
  // The date was given with a capital A; an unchanged MODIFIED shows that the comparison ignores
  // case and nothing was written.
  EXPECT_EQ(QueryOne("SELECT MODIFIED FROM dbReminder"), QString::number(kNewRow));
  // A new date updates DATE and TIME.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"Worm again", u"a20240701", 0, 0), 1);
  // The bits for the change are added to kNewRow, not put in its place, so the row still counts as
  // new.
  EXPECT_EQ(QueryOne("SELECT DATE, TIME, MODIFIED FROM dbReminder"),
            QString("a20240701|0|%1").arg(kNewRow | 0x10 | kChangedTimestamp));
  // Other kinds of reminders of the same record are left alone.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x40, nullptr, nullptr, u"x", u"", 0, 1), 1);
  // 0x40 names another kind, and its empty date creates nothing, so the row of kind 0x20 stays
  // alone, even though the call was forced.
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "1");

  // A reminder whose result the user edited only loses its date ...
  auto edited = reminder();
  CopyToField(edited->RESULT, u"done early");
  // Takes the place of the new-row mark, as after an edit of the result. The record was read from
  // the table, so the write below updates that row and does not add one.
  edited->MODIFIED = 0x40 | kChangedTimestamp;
  ASSERT_EQ(WriteReminder(db_, *edited, false), 1);
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"", u"", 0, 0), 1);
  EXPECT_EQ(QueryOne("SELECT count(*), DATE, RESULT FROM dbReminder"), "1| |done early");
  // ... unless forced.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"", u"", 0, 1), 1);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");

  // An untouched reminder goes when the date goes.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"t", u"a20250101", 0, 0), 1);
  EXPECT_EQ(UpdateRemindersOfRecord(db_, event, 2, 0x20, nullptr, nullptr, u"t", u"", 0, 0), 1);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");

  // Owner kinds 4 and 6 keep the task in line too.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, 30, 4, 0, nullptr, nullptr, u"Expires", u"a20250101", 0, 0), 1);
  // The date is the same as before; the new task alone causes the update and sets the bit 0x8.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, 30, 4, 0, nullptr, nullptr, u"Expires soon", u"a20250101", 0, 0), 1);
  EXPECT_EQ(QueryOne("SELECT TASK, MODIFIED FROM dbReminder WHERE AFID_XXX = 30"),
            QString("Expires soon|%1").arg(kNewRow | 0x8 | kChangedTimestamp));
}

TEST_F(Queries, PreNotifyPeriodsComeFromTheStoredDefault) {
  struct Case {
    int32_t setting;
    int32_t unit;
    int16_t count;
  };
  // The tens digit is the count and the ones digit the unit, 0 days, 1 weeks, 2 months, 3 years:
  // 31 gives 3 weeks and 43 gives 4 years. -1 falls back to 2 weeks.
  const Case cases[] = {{31, kReminderUnitWeeks, 3}, {20, kReminderUnitDays, 2}, {43, kReminderUnitYears, 4},
                        {12, kReminderUnitMonths, 1}, {-1, kReminderUnitWeeks, 2}};
  for (const Case& c : cases) {
    int32_t unit = 0;
    int16_t count = 0;
    PreNotifyFromSetting(c.setting, &unit, &count);
    EXPECT_EQ(unit, c.unit) << c.setting;
    EXPECT_EQ(count, c.count) << c.setting;
  }
  const int32_t stored = 43;
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &stored, u"Options\\Defaults", u"EventReminder"), 0);
  // The path and the value name replace the two nullptr of the other tests, so the stored 43 is
  // used, 4 years, in place of the default 2 weeks.
  EXPECT_EQ(UpdateRemindersOfRecord(db_, 5, 2, 0x20, u"Options\\Defaults", u"EventReminder", u"t", u"a20250101", 0, 0),
            1);
  EXPECT_EQ(QueryOne("SELECT FLAGS, REMINDER FROM dbReminder"), QString("%1|4").arg(0x20 | kReminderUnitYears));
}

TEST_F(Queries, ASharedEventSurvivesUntilItsLastLinkGoes) {
  const RecordId first = AddAnimal(db_, 1, u"First"), second = AddAnimal(db_, 1, u"Second");
  const RecordId shared = AddEvent(db_), own = AddEvent(db_);
  LinkEvent(db_, shared, first);
  LinkEvent(db_, shared, second);
  LinkEvent(db_, own, first);
  ASSERT_EQ(UpdateRemindersOfRecord(db_, shared, 2, 0x20, nullptr, nullptr, u"", u"a20250101", 0, 0), 1);

  // The event named own loses its only link and is deleted; the shared one just loses its link to
  // first.
  EXPECT_EQ(DeleteEventsOfAnimal(db_, first), 1);
  EXPECT_EQ(Query("SELECT AFID_EVT FROM dbEvent"), std::vector<QString>{QString::number(shared)});
  EXPECT_EQ(QueryOne("SELECT count(*), AFID_ANI FROM dbEventXref"), QString("1|%1").arg(second));
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "1");

  EXPECT_EQ(DeleteEventsOfAnimal(db_, second), 1);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbEvent"), "0");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbEventXref"), "0");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");
}

TEST_F(Queries, ACascadeThatFailsHalfWayLeavesEverythingAsItWas) {
  const RecordId animal = AddAnimal(db_, 1, u"Ewe");
  const RecordId a = AddEvent(db_), b = AddEvent(db_);
  LinkEvent(db_, a, animal);
  LinkEvent(db_, b, animal);
  // The second event refuses to go.
  Exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON dbEvent WHEN old.AFID_EVT = %1 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
           .arg(b)
           .toUtf8()
           .constData());
  // Whatever was deleted before the second event refused has to come back, so both events and both
  // links are counted.
  EXPECT_EQ(DeleteEventsOfAnimal(db_, animal), 0);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbEvent"), "2");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbEventXref"), "2");

  // The same for the offspring of a breeding result.
  const RecordId result = 77;
  RecordId born[3];
  // Three offspring, with the trigger on the last: updates made before it is reached have to be
  // undone too.
  for (RecordId& k : born) {
    k = Insert<AnimalRecord>(db_, kTableAnimals, [](DbHandle d, AnimalRecord& r) { return WriteAnimal(d, r, false); },
                             [&](AnimalRecord& r) { r.AFID_BRX = result; });
  }
  Exec(QString("CREATE TRIGGER keep BEFORE UPDATE ON dbAnimals WHEN old.AFID_ANI = %1 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
           .arg(born[2])
           .toUtf8()
           .constData());
  EXPECT_EQ(UnlinkAnimalsFromBreedingXref(db_, result), 0);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbAnimals WHERE AFID_BRX = 77"), "3");
  // Without the trigger the same call succeeds, which shows that the trigger was what stopped it
  // and that the failed attempt does not block a later one.
  Exec("DROP TRIGGER keep");
  EXPECT_EQ(UnlinkAnimalsFromBreedingXref(db_, result), 1);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbAnimals WHERE AFID_BRX = 77"), "0");
  EXPECT_EQ(QueryOne(QString("SELECT MODIFIED FROM dbAnimals WHERE AFID_ANI = %1").arg(born[0]).toUtf8().constData()),
            QString::number(kNewRow | 0x80 | kChangedTimestamp));
}

TEST_F(Queries, DefaultMediaObjectAndLastIncubationResult) {
  // Keys in a new table start at 2 here, so the third insert gets key 4; the fourth carries the
  // same mark and must lose to it.
  for (int32_t flags : {0, 2, 1, 1}) {
    Insert<MediaObjectRecord>(db_, kTableObjects,
                              [](DbHandle d, MediaObjectRecord& r) { return WriteMediaObject(d, r, false); },
                              [&](MediaObjectRecord& r) {
                                r.AFID_XXX = 9;
                                r.TARGET = 1;
                                r.FLAGS = flags;
                                CopyToField(r.ORIGINAL, u" /pictures/ewe.jpg ");
                              });
  }
  auto media = std::make_unique<MediaObjectRecord>();
  EXPECT_TRUE(FindDefaultMediaObject(db_, 9, 1, media.get()));
  EXPECT_EQ(media->AFID_OBJ, 4);  // the first row marked 0x1
  EXPECT_EQ(StoredText(media->ORIGINAL), "/pictures/ewe.jpg");
  EXPECT_TRUE(FindDefaultMediaObject(db_, 9, 2, media.get()));
  EXPECT_EQ(media->AFID_OBJ, 0);

  // The newest date is in the middle: last means the highest key, so the third row with key 4 is
  // expected, not a20240301.
  for (const char16_t* date : {u"a20240101", u"a20240301", u"a20240201"}) {
    Insert<IncubationXrefRecord>(db_, kTableIncubationXref,
                                 [](DbHandle d, IncubationXrefRecord& r) { return WriteIncubationXref(d, r, false); },
                                 [&](IncubationXrefRecord& r) {
                                   r.AFID_INC = 3;
                                   CopyToField(r.DATE, date);
                                 });
  }
  PrivateHeap heap;
  IncubationXrefRecord* last = nullptr;
  EXPECT_EQ(ReadLastIncubationXref(db_, 3, &last, &heap), 1);
  EXPECT_EQ(last->AFID_INX, 4);
  EXPECT_EQ(StoredText(last->DATE), "a20240201");
  // Without a row, last still points to a record, with key 0.
  EXPECT_EQ(ReadLastIncubationXref(db_, 4, &last, &heap), 1);
  EXPECT_EQ(last->AFID_INX, 0);
}
