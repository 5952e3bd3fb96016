// Applying the wizard: the pages' routines on a real farm file, the worker's order,
// failures and Cancel, and the whole dialog with the shipped data files.
#include "WizardFixture.h"

#include "core/AppMessage.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/readymade/ReadyMadeData.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"
#include "support/HotJournal.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/SwappedFarmFile.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/lists/ListView.h"
#include "wizard/DataWizardDlg.h"
#include "wizard/DataWizardApply.h"
#include "wizard/DataWizardPage.h"

#include <QTabWidget>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Applies wizard selections to a real farm database and checks what ends up in its tables. Some
// tests call the Apply...Selection routines directly on db_, some hand ApplyWizardThread a list of
// pages and the farm's path, and others press the buttons of the whole dialog. The outcome travels
// in WizardApplyParams: continueFlag goes in as 1 and comes back 0 with an error title and message
// when a step fails. Data files have to be written before a run or a dialog reads them, and
// ProgressCancelled is a global that a test setting it must clear before its next run.
class WizardApplyTest : public WizardTest {
 protected:
  // A run on a handle of its own, as the worker has it.
  WizardApplyParams Params() {
    // The flag has to be 1 at the start and is read again afterwards, so a test that runs twice
    // takes a fresh set for the second run.
    WizardApplyParams params;
    params.database = db_;
    params.continueFlag = 1;
    return params;
  }
  // A key of 0 stands for a species that is offered but not stored yet. Dam and sire are given by
  // name, and the run turns them into keys.
  static WizardRow<WizardSpecie> Specie(const QString& name, RecordId key, bool ticked, const char* dam = "",
                                        const char* sire = "") {
    WizardRow<WizardSpecie> row;
    CopyToField(row.record.row.NAME, name);
    row.record.row.AFID_SPE = key;
    CopyToField(row.record.damSpecieName, QString::fromLatin1(dam));
    CopyToField(row.record.sireSpecieName, QString::fromLatin1(sire));
    row.ticked = ticked;
    return row;
  }
};

// Covers the combinations of key and tick: stored and unticked (in use or not), stored and ticked,
// new and ticked, new and unticked.
TEST_F(WizardApplyTest, CategoriesAddTheTickedAndDeleteTheUntickedThatNothingUses) {
  const int32_t used = AddCategory(QStringLiteral("Used"));
  const int32_t unused = AddCategory(QStringLiteral("Unused"));
  const int32_t kept = AddCategory(QStringLiteral("Kept"));
  const int32_t animal = AddAnimal(QStringLiteral("Daisy"), 0);
  // This link from an animal is what puts the category in use; without it "Used" would be deleted
  // just as "Unused" is.
  CategoryXrefRecord link{};
  link.AFID_CIX = NewRecordId(db_, kTableCategoryXref, 1);
  link.MODIFIED = kNewRow;
  link.AFID_CAT = used;
  link.AFID_ANI = animal;
  GetNowTimestamp(link.TIMESTAMP);
  ASSERT_EQ(WriteCategoryXref(db_, link), 1);

  // The first three rows carry a key and no name. "Kept" still has its name after the run, so a
  // ticked row that is already stored is not written again from the page's record.
  CategoryRows rows(5);
  rows[0].record.AFID_CAT = used;
  rows[1].record.AFID_CAT = unused;
  rows[2].record.AFID_CAT = kept;
  rows[2].ticked = true;
  CopyToField(rows[3].record.NAME, QStringLiteral("Pets"));
  rows[3].ticked = true;
  CopyToField(rows[4].record.NAME, QStringLiteral("Offered only"));
  WizardApplyParams params = Params();
  ApplyCategorySelection(rows, params);
  EXPECT_EQ(params.continueFlag, 1);
  EXPECT_EQ(Stored("SELECT NAME FROM dbCategories ORDER BY NAME"), (QStringList{"Kept", "Pets", "Used"}));
  // The run writes keys back into the caller's rows: a deleted entry loses its key, and an added
  // one receives the key it was stored under.
  EXPECT_EQ(rows[1].record.AFID_CAT, 0);
  EXPECT_NE(rows[3].record.AFID_CAT, 0);
}

TEST_F(WizardApplyTest, ListEntriesAreWrittenFromACopyAndKeepTheirKeys) {
  ListEntryRows rows(2);
  CopyToField(rows[0].record.NAME, QStringLiteral("Oral"));
  rows[0].record.TYPE = 1;
  rows[0].ticked = true;
  CopyToField(rows[1].record.NAME, QStringLiteral("Neck"));
  rows[1].record.TYPE = 4;
  rows[1].ticked = true;
  WizardApplyParams params = Params();
  ApplyListSelection(rows, params);
  EXPECT_EQ(Stored("SELECT NAME, TYPE FROM dbLists ORDER BY TYPE"), (QStringList{"Oral|1", "Neck|4"}));
  // The caller's row must still hold its own name after the write, and the new key has to reach
  // that row and not just the copy.
  EXPECT_EQ(QString::fromUtf16(rows[0].record.NAME), QStringLiteral("Oral"));
  EXPECT_NE(rows[1].record.AFID_LST, 0);
}

// A page hands the worker its stored rows by key: one renamed behind the open wizard is
// deleted when unticked and left alone when ticked, one in use stays, and a ticked
// data-file entry is added.
TEST_F(WizardApplyTest, APageAppliesItsStoredRowsByKeyWhateverTheyWereRenamedToMeanwhile) {
  // One entry per page kind, so the same steps run against three tables. The key column, data file
  // and SQL that puts a row in use differ, while the expected outcome is the same.
  const struct {
    WizardPageKind kind;
    const char* table;
    const char* key;
    const char* dataFile;
    const char* data;
    std::function<int32_t(const QString&)> add;
    const char* use;  // makes the row of key %1 in use
  } pages[] = {
      {WizardPageKind::Categories, "dbCategories", "AFID_CAT", "CATEGORY", "[00001]\nNAME=Offered\n",
       [&](const QString& name) { return AddCategory(name); },
       "INSERT INTO dbCatXref (AFID_CIX, MODIFIED, AFID_CAT, AFID_ANI) VALUES (900, 0, %1, 1)"},
      {WizardPageKind::Locations, "dbLocations", "AFID_LOC", "LOCATION_ONSITE", "[00001]\nNAME=Offered\n",
       [&](const QString& name) { return AddLocation(name); },
       "INSERT INTO dbEvent (AFID_EVT, MODIFIED, AFID_LOC) VALUES (900, 0, %1)"},
      // References to a list entry are counted under its type.
      {WizardPageKind::Lists, "dbLists", "AFID_LST", "LISTS", "[00001]\nNAME=Offered\nTYPE=ROA\n",
       [&](const QString& name) { return AddListEntry(name, 1); },
       "INSERT INTO dbEvent (AFID_EVT, MODIFIED, AFID_ROUTE) VALUES (900, 0, %1)"},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.table);
    const QString table = QString::fromLatin1(page.table);
    const auto sql = [](const QString& text) { return text.toUtf8(); };
    // The data file has to be in place before the page is built below, since the page lists
    // "Offered" from it beside the stored rows.
    WriteData(page.dataFile, page.data);
    // This key is kept because the row is renamed later, so its deletion can be checked by key
    // whatever its name is by then.
    const int32_t gone = page.add(QStringLiteral("Gone"));
    page.add(QStringLiteral("Kept"));
    const int32_t used = page.add(QStringLiteral("Used"));
    Exec(sql(QString::fromLatin1(page.use).arg(used)).constData());

    WizardPage wizardPage(page.kind, db_);
    // The page has already read its rows, so its list still shows the old names while the table
    // holds "Gone renamed", "Kept renamed" and "Used renamed".
    Exec(sql(QStringLiteral("UPDATE %1 SET NAME = NAME || ' renamed'").arg(table)).constData());
    RecordListModel* rows = wizardPage.list()->records();
    for (int row = 0; row < rows->count(); ++row) {
      const QString name = rows->cellText(row, 0);
      // Ticks are set by the old names the list still shows. "Gone" and "Used" end up unticked,
      // and the reference made above is all that tells them apart.
      rows->setChecked(row, name == QStringLiteral("Kept") || name == QStringLiteral("Offered"));
    }
    WizardApplyParams params = Params();
    wizardPage.applyRoutine()(params);
    EXPECT_EQ(params.continueFlag, 1);
    // "Kept renamed" shows that the ticked row was not overwritten with the page's older name, and
    // "Used renamed" that the reference protected the unticked one.
    EXPECT_EQ(Stored(sql(QStringLiteral("SELECT NAME FROM %1 ORDER BY NAME").arg(table)).constData()),
              (QStringList{"Kept renamed", "Offered", "Used renamed"}));
    // Count takes the text that follows FROM, so a condition can be passed along with the table
    // name.
    EXPECT_EQ(Count(sql(QStringLiteral("%1 WHERE %2 = %3").arg(table, QString::fromLatin1(page.key)).arg(gone))
                        .constData()),
              0);
    // The next page starts without these references. Locations and Lists both insert a dbEvent row
    // with key 900, so the first has to be gone before the second goes in.
    Exec("DELETE FROM dbEvent; DELETE FROM dbCatXref");
  }
}

TEST_F(WizardApplyTest, SpeciesAreAddedLinkedDeletedWhenUnusedAndGetTheirBreedsAndTypes) {
  // The three day counts are packed into one number, three digits each: 145150155 is 145, 150 and
  // 155. Heat and the second breeding reminder are not set here, which matters for the breeds
  // below.
  const int32_t goat = AddSpecie(QStringLiteral("Goat"), [](SpecieRecord& row) {
    row.GESTATION = 145150155;
    row.BRDREM1D = 30;
  });
  const int32_t used = AddSpecie(QStringLiteral("Llama"));
  AddAnimal(QStringLiteral("Lolly"), used);
  const int32_t unused = AddSpecie(QStringLiteral("Emu"));
  // A breed of the species about to be deleted; it has to go along with it.
  Exec(QStringLiteral("INSERT INTO dbBreeds (AFID_BRE, MODIFIED, AFID_SPE, NAME) VALUES (900, 0, %1, 'Emu breed')")
           .arg(unused).toUtf8().constData());
  // Differs from the file's "Nubian" in case alone, so the run must take it as already stored and
  // add no second one.
  Exec(QStringLiteral("INSERT INTO dbBreeds (AFID_BRE, MODIFIED, AFID_SPE, NAME) VALUES (901, 0, %1, 'nubian')")
           .arg(goat).toUtf8().constData());
  // The same check for event types: the file offers "Sold", and this row must stay as it is.
  Exec("INSERT INTO dbEventType (AFID_ETY, MODIFIED, NAME, TYPE, FLAGS) VALUES (900, 0, 'SOLD', 4, 0)");
  // Boer tries each rule for ranges. Goat has a gestation and a first reminder, so the breed takes
  // 146149152 and 31 from the file; Goat has no heat and no second reminder, so 18,21,24 and 50
  // are dropped and 0 is stored. "Again" belongs to Emu, which is unticked, and is not added.
  WriteData("BREED",
            "[00001]\nLINK=goat\nNAME=Nubian\n[00002]\nLINK=Goat\nNAME=Boer\nGESTATION=146,149,152\nHEAT=18,21,24\n"
            "BrdRem1Days=31\nBrdRem2Days=50\n[00003]\nLINK=Goat\nNAME=\n[00004]\nLINK=Donkey\nNAME=Poitou\n"
            "[00005]\nLINK=Mule\nNAME=Molly\n[00006]\nLINK=Emu\nNAME=Again\n");
  // Born and Milk Tested are expected in the table. Sold is there already in another case, Shorn
  // is for Sheep alone, which stays unticked, Bad pairs its classification with a medication and
  // is not stored, and the last entry has no name.
  WriteData("EVENT",
            "[00001]\nSPECIES=*\nNAME=Born\nCLASSIFICATION=LC,AC,BO\nSHARED=Y\n"
            "[00002]\nSPECIES=*\nNAME=Sold\nCLASSIFICATION=LC,TE\n"
            "[00003]\nSPECIES=Goat,Sheep\nNAME=Milk Tested\nCLASSIFICATION=AC,RM\n"
            "[00004]\nSPECIES=Sheep\nNAME=Shorn\nCLASSIFICATION=AC,RM\n"
            "[00005]\nSPECIES=*\nNAME=Bad\nCLASSIFICATION=LC\nMEDICATION=MN\n"
            "[00006]\nSPECIES=*\nNAME=\nCLASSIFICATION=AC\n");
  // "Ear Tag" is for every species and is added; "Scrapie Tag" is for Sheep, which is not
  // selected, and is left out.
  WriteData("ID", "[00001]\nSPECIES=*\nNAME=Ear Tag\nSHARED=Y\n[00002]\nSPECIES=Sheep\nNAME=Scrapie Tag\n");
  WriteData("NAME", "[00001]\nSPECIES=Goat\nNAME=Barn Name\n");

  SpecieRows rows;
  // The hybrid stands before its parent species, and Donkey further down is unticked. The run
  // therefore cannot rely on row order to have the parent's key ready for the links.
  rows.push_back(Specie(QStringLiteral("Mule"), 0, true, "Donkey", "Donkey"));
  rows.push_back(Specie(QStringLiteral("Goat"), goat, true));
  // The row repeats the ranges stored for Goat above, so the page's record and the table agree on
  // which ranges the species has.
  rows.back().record.row.GESTATION = 145150155;
  rows.back().record.row.BRDREM1D = 30;
  rows.push_back(Specie(QStringLiteral("Llama"), used, false));
  rows.push_back(Specie(QStringLiteral("Emu"), unused, false));
  rows.push_back(Specie(QStringLiteral("Donkey"), 0, false));
  rows.push_back(Specie(QStringLiteral("Sheep"), 0, false));
  WizardApplyParams params = Params();
  ApplySpeciesSelection(rows, params);
  EXPECT_EQ(params.continueFlag, 1);

  // The unticked dam species of a ticked hybrid was ticked and added; both links name it.
  EXPECT_TRUE(rows[4].ticked);
  EXPECT_EQ(Stored("SELECT NAME FROM dbSpecies ORDER BY NAME"), (QStringList{"Donkey", "Goat", "Llama", "Mule"}));
  // Donkey's key exists only after the run, which wrote it back into the row; the links and the
  // breed Poitou are checked against it.
  const QString donkey = QString::number(rows[4].record.row.AFID_SPE);
  EXPECT_EQ(Stored("SELECT AFID_DAM || '|' || AFID_SIRE FROM dbSpecies WHERE NAME = 'Mule'"),
            QStringList{donkey + u'|' + donkey});
  EXPECT_EQ(Count("dbBreeds WHERE AFID_BRE = 900"), 0);

  // Breeds: the existing one (other case) stays alone, a nameless one is skipped; the
  // species' own ranges decide what a breed takes from the file.
  EXPECT_EQ(Stored("SELECT NAME, AFID_SPE, GESTATION, HEAT, BRDREM1D, BRDREM2D FROM dbBreeds ORDER BY NAME"),
            (QStringList{"Boer|" + QString::number(goat) + "|146149152|0|31|0",
                         "Molly|" + QString::number(rows[0].record.row.AFID_SPE) + "|0|0|0|0",
                         "Poitou|" + donkey + "|0|0|0|0", "nubian|" + QString::number(goat) + "|<null>|<null>|<null>|<null>"}));

  // Sorted by name, with SOLD keeping the type and flags it was inserted with, although the file's
  // entry of that name has a classification of its own.
  EXPECT_EQ(Stored("SELECT NAME, TYPE, FLAGS FROM dbEventType ORDER BY NAME"),
            (QStringList{"Born|3|1048576", "Milk Tested|7|0", "SOLD|4|0"}));
  EXPECT_EQ(Stored("SELECT NAME, FLAGS FROM dbIDType"), QStringList{"Ear Tag|1073741824"});
  EXPECT_EQ(Stored("SELECT NAME, FLAGS FROM dbNameType"), QStringList{"Barn Name|0"});
}

// The steps after the species run in a fixed order, breeds, then event types, then identifier
// types. Each case breaks one step and counts what the earlier ones stored and the later ones did
// not.
TEST_F(WizardApplyTest, AFailedLookupOrWriteOfABreedOrTypeEndsTheRunWithItsError) {
  const int32_t goat = AddSpecie(QStringLiteral("Goat"));
  WriteData("BREED", "[00001]\nLINK=Goat\nNAME=Boer\n[00002]\nLINK=Goat\nNAME=Nubian\n");
  WriteData("EVENT", "[00001]\nSPECIES=*\nNAME=Sold\nCLASSIFICATION=LC,TE\n"
                     "[00002]\nSPECIES=*\nNAME=Wormed\nCLASSIFICATION=AC,RM\n");
  WriteData("ID", "[00001]\nSPECIES=*\nNAME=Ear Tag\n");
  // The title text tells which step failed: 10322 comes with the breeds and 10337 with the event
  // types, whether a lookup or a write went wrong.
  const struct {
    const char* sql;   // what breaks the farm
    const char* undo;  // and mends it again
    int titleTextId;
    int breeds, eventTypes, idTypes;  // rows stored after the run (-1: no table to count)
  } cases[] = {
      // The breeds cannot be looked up: nothing after them runs.
      {"ALTER TABLE dbBreeds RENAME TO gone", "ALTER TABLE gone RENAME TO dbBreeds", 10322, -1, 0, 0},
      {"ALTER TABLE dbEventType RENAME TO gone", "ALTER TABLE gone RENAME TO dbEventType", 10337, 2, -1, 0},
      // The second event type cannot be written: the first stays, identifier types do not run.
      {"CREATE TRIGGER refuse BEFORE INSERT ON dbEventType WHEN NEW.NAME = 'Wormed' "
       "BEGIN SELECT RAISE(ABORT, 'disk says no'); END",
       "DROP TRIGGER refuse", 10337, 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // Emptied before the farm is broken, because in two of the cases a table is missing under its
    // own name afterwards.
    Exec("DELETE FROM dbBreeds; DELETE FROM dbEventType; DELETE FROM dbIDType");
    Exec(c.sql);
    // Rows and parameters are built anew for each case, so no key or cleared flag of the previous
    // run carries over.
    SpecieRows rows{Specie(QStringLiteral("Goat"), goat, true)};
    WizardApplyParams params = Params();
    ApplySpeciesSelection(rows, params);
    EXPECT_EQ(params.continueFlag, 0);
    EXPECT_EQ(params.errorTitleTextId, c.titleTextId);
    EXPECT_NE(params.errorMessage[0], 0);
    // The renamed table is put back only at the end of the case, so at this point there is nothing
    // to count under its name.
    if (c.breeds >= 0) {
      EXPECT_EQ(Count("dbBreeds"), c.breeds);
    }
    if (c.eventTypes >= 0) {
      EXPECT_EQ(Count("dbEventType"), c.eventTypes);
    }
    EXPECT_EQ(Count("dbIDType"), c.idTypes);
    Exec(c.undo);
  }
}

// A breed's name is looked up within its species: the species' whole key is part of it
// (these two differ only in their upper half).
TEST_F(WizardApplyTest, ABreedNameIsStoredOncePerSpecies) {
  // 65537 is 0x10001 and 131073 is 0x20001: both have 1 in their lower 16 bits. A lookup that cut
  // the key to 16 bits would take Goat and Sheep for one species.
  Exec("INSERT INTO dbSpecies (AFID_SPE, MODIFIED, NAME) VALUES (65537, 0, 'Goat'), (131073, 0, 'Sheep')");
  Exec("INSERT INTO dbBreeds (AFID_BRE, MODIFIED, AFID_SPE, NAME) VALUES (900, 0, 131073, 'Texel')");
  // Goat gets "texel" even though Sheep already has a Texel. "TEXEL" matches the stored breed of
  // Sheep, the third entry matches the "texel" added a moment earlier in the same run, and Suffolk
  // is new.
  WriteData("BREED", "[00001]\nLINK=Goat\nNAME=texel\n[00002]\nLINK=Sheep\nNAME=TEXEL\n"
                     "[00003]\nLINK=Goat\nNAME=Texel\n[00004]\nLINK=Sheep\nNAME=Suffolk\n");
  SpecieRows rows{Specie(QStringLiteral("Goat"), 65537, true), Specie(QStringLiteral("Sheep"), 131073, true)};
  WizardApplyParams params = Params();
  ApplySpeciesSelection(rows, params);
  EXPECT_EQ(params.continueFlag, 1);
  EXPECT_EQ(Stored("SELECT AFID_SPE, NAME FROM dbBreeds ORDER BY AFID_SPE, NAME"),
            (QStringList{"65537|texel", "131073|Suffolk", "131073|Texel"}));
}

// Deleting a species touches two tables, so a failure in one must not leave the other changed.
TEST_F(WizardApplyTest, AnUntickedSpeciesGoesWithItsBreedsOrNotAtAllAndIsNeverItsOwnDam) {
  const int32_t emu = AddSpecie(QStringLiteral("Emu"));
  Exec(QStringLiteral("INSERT INTO dbBreeds (AFID_BRE, MODIFIED, AFID_SPE, NAME) VALUES (900, 0, %1, 'Emu breed')")
           .arg(emu).toUtf8().constData());
  // The trigger refuses the deletion of breeds alone; the species row itself could still be
  // deleted, which is what the counts below would reveal.
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbBreeds BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  SpecieRows rows{Specie(QStringLiteral("Emu"), emu, false)};
  WizardApplyParams params = Params();
  ApplySpeciesSelection(rows, params);
  EXPECT_EQ(params.continueFlag, 0);
  EXPECT_EQ(params.errorTitleTextId, 10321);
  // Both rows are still there: no species without its breeds, and no breed whose species is gone.
  EXPECT_EQ(Count("dbSpecies"), 1);
  EXPECT_EQ(Count("dbBreeds"), 1);
  Exec("DROP TRIGGER refuse");
  // The failed run left continueFlag at 0, so new parameters are needed. The rows are used again
  // as they are, which works because the species was not deleted and its key still holds.
  params = Params();
  ApplySpeciesSelection(rows, params);
  EXPECT_EQ(params.continueFlag, 1);
  EXPECT_EQ(Count("dbSpecies") + Count("dbBreeds"), 0);

  // A species whose dam species is its own name (another case) gets no dam species.
  rows = {Specie(QStringLiteral("Goat"), 0, true, "GOAT", "Goat")};
  params = Params();
  ApplySpeciesSelection(rows, params);
  EXPECT_EQ(params.continueFlag, 1);
  EXPECT_EQ(Stored("SELECT NAME, AFID_DAM, AFID_SIRE FROM dbSpecies"), QStringList{"Goat|0|0"});
}

TEST_F(WizardApplyTest, AFailedWriteStopsTheRunAndCancelDuringListsLeavesSpeciesAlone) {
  // Cancel while the Lists page is applied: the Species page does not run.
  std::vector<WizardApplyPage> pages;
  CategoryRows categories(1);
  CopyToField(categories[0].record.NAME, QStringLiteral("Pets"));
  categories[0].ticked = true;
  SpecieRows species{Specie(QStringLiteral("Goat"), 0, true)};
  ListEntryRows lists(1);
  CopyToField(lists[0].record.NAME, QStringLiteral("Oral"));
  lists[0].record.TYPE = 1;
  lists[0].ticked = true;
  // A page entry holds the page number, the text id and wording of its title, and the routine to
  // run. On failure the number goes to the wizard window and the title into the parameters.
  pages.push_back({1, 10001, u"Categories", [&](WizardApplyParams& p) { ApplyCategorySelection(categories, p); }});
  // Cancel is set after the list entries are written. The entry therefore stays stored, and the
  // run has to notice the flag before it starts on Species.
  pages.push_back({3, 10010, u"Lists", [&](WizardApplyParams& p) {
                     ApplyListSelection(lists, p);
                     ProgressCancelled = 1;
                   }});
  pages.push_back({4, 10005, u"Species", [&](WizardApplyParams& p) { ApplySpeciesSelection(species, p); }});
  // No database is set here, unlike in Params(): ApplyWizardThread is given the farm's path and
  // works on a handle of its own.
  WizardApplyParams params;
  params.continueFlag = 1;
  ApplyWizardThread(params, pages, farmPath(), FarmFile());
  EXPECT_EQ(Count("dbCategories"), 1);
  EXPECT_EQ(Count("dbLists"), 1);
  EXPECT_EQ(Count("dbSpecies"), 0);

  // A write that fails on Locations: categories stay written, nothing after it runs.
  ProgressCancelled = 0;
  // With its table gone the Locations page has to fail, and the table's name must turn up in the
  // error message.
  Exec("DROP TABLE dbLocations");
  LocationRows locations(1);
  CopyToField(locations[0].record.NAME, QStringLiteral("Barn"));
  locations[0].ticked = true;
  // The first run stored this row and gave it a key. With a new name and the key back at 0 it
  // counts as a new category, so the table holds two in the end.
  CopyToField(categories[0].record.NAME, QStringLiteral("Show Stock"));
  categories[0].record.AFID_CAT = 0;
  // Inserted between Categories and Lists, which moves Lists from index 1 to index 2.
  pages.insert(pages.begin() + 1, {2, 10002, u"Locations", [&](WizardApplyParams& p) {
                                     ApplyLocationSelection(locations, p);
                                   }});
  // Replaces the routine that set ProgressCancelled. Otherwise the run might end through Cancel,
  // and the failure would not be what kept Species from running.
  pages[2].apply = [&](WizardApplyParams& p) { ApplyListSelection(lists, p); };
  int shownPage = 0;
  // Stands in for the wizard window: it takes the show-error message and keeps the page number
  // from its wParam. Events of other types go on to QObject.
  struct Receiver : QObject {
    int* shown;
    explicit Receiver(int* s) : shown(s) {}
    bool event(QEvent* e) override {
      if (e->type() != AppMessageEvent::Type()) return QObject::event(e);
      const auto* message = static_cast<AppMessageEvent*>(e);
      if (message->number() == kMsgWizardShowError) *shown = int(message->wParam());
      return true;
    }
  } receiver(&shownPage);
  params = WizardApplyParams{};
  params.continueFlag = 1;
  params.wizardWindow = &receiver;
  ApplyWizardThread(params, pages, farmPath(), FarmFile());
  // Gives the message to the window its turn before shownPage is read.
  Settle();
  EXPECT_EQ(params.continueFlag, 0);
  EXPECT_EQ(shownPage, 2);
  EXPECT_EQ(params.errorTitleTextId, 10002);
  EXPECT_EQ(QString::fromUtf16(params.errorTitle), QStringLiteral("Locations"));
  EXPECT_TRUE(QString::fromUtf16(params.errorMessage).contains(QStringLiteral("dbLocations")))
      << QString::fromUtf16(params.errorMessage).toStdString();
  // "Pets" from the first run and "Show Stock" from this one: a later page that fails does not
  // undo the pages before it.
  EXPECT_EQ(Count("dbCategories"), 2);
  // The single entry comes from the first run; Lists stands after the failed page and added
  // nothing.
  EXPECT_EQ(Count("dbLists"), 1);
  EXPECT_EQ(Count("dbSpecies"), 0);
}

// A hot journal beside the farm, of another member of its group who may write it, that
// names another file to be changed with it (a letter of this user's): the run stops at
// its first page with the journal named, before anything is rolled back or written; the
// farm stays as the killed writer left it and the letter whole.
TEST_F(WizardApplyTest, AJournalThatNamesAnotherFileStopsTheRunAndWhatItNamesIsLeftAlone) {
  // The test's own handle is closed first, because the database and journal are replaced as plain
  // files below.
  Close();
  const QString journal = farmPath() + QStringLiteral("-journal");
  const QByteArray databaseName = QFile::encodeName(farmPath());
  const QByteArray journalName = QFile::encodeName(journal);
  // Returns true only when the whole content was taken, so a short write fails the assertion at
  // the call.
  const auto write = [](const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
  };
  // Another member of the farm's group where the test can be another user.
  const bool member = CanBeOtherUser();
  if (member) {
    // The file stays with this user but goes to the other user's group with group write
    // permission, so that user is someone who may write the farm and leave a journal beside it.
    ASSERT_EQ(::chown(databaseName.constData(), ::geteuid(), kOtherUser), 0);
    ASSERT_EQ(::chmod(databaseName.constData(), 0664), 0);
  }
  const KilledWrite killed = KillWriterInsideTransaction(farmPath(), "UPDATE dbCategories SET NAME = 'half done'");
  ASSERT_GT(killed.journal.size(), 0);
  const QString letter = TestHome() + QStringLiteral("/letter.txt");
  ASSERT_TRUE(write(letter, "Dear neighbour,\n"));
  ASSERT_EQ(::chmod(QFile::encodeName(letter).constData(), 0600), 0);
  // SQLite lets a journal name a super-journal shared by several databases, and may delete that
  // file once the rollback is done. Here the name is the letter's, so rolling back in the usual
  // way would put the letter at risk.
  const QByteArray planted = NamingSuperJournal(killed.journal, QFile::encodeName(letter));
  // Database and journal are both put back with the bytes the killed writer left, so the pair
  // belongs together and the journal is hot.
  ASSERT_TRUE(write(farmPath(), killed.database));
  ASSERT_TRUE(write(journal, planted));
  if (member) {
    ASSERT_EQ(::chown(journalName.constData(), kOtherUser, kOtherUser), 0);
  }

  CategoryRows categories(1);
  CopyToField(categories[0].record.NAME, QStringLiteral("Pets"));
  categories[0].ticked = true;
  std::vector<WizardApplyPage> pages;
  // One page with one ticked category is enough: had the run got as far as writing, the farm's
  // bytes would differ.
  pages.push_back({1, 10001, u"Categories", [&](WizardApplyParams& p) { ApplyCategorySelection(categories, p); }});
  WizardApplyParams params;
  params.continueFlag = 1;
  ApplyWizardThread(params, pages, farmPath(), FarmFile());
  EXPECT_EQ(params.continueFlag, 0);
  const QString message = QString::fromUtf16(params.errorMessage);
  EXPECT_TRUE(message.contains(journal + QStringLiteral(" names another file"))) << message.toStdString();
  EXPECT_EQ(FileBytesOrMissing(letter), "Dear neighbour,\n");
  // Compared byte for byte, since a rollback would already change the file even if no category
  // were added.
  EXPECT_EQ(FileBytesOrMissing(farmPath()), killed.database);
  EXPECT_EQ(FileBytesOrMissing(journal), planted);
  // Taken away so that whatever opens the farm after this test does not meet the planted journal.
  ASSERT_EQ(::unlink(journalName.constData()), 0);
}

TEST_F(WizardApplyTest, ANewFarmWithEverythingOfferedHoldsTheShippedData) {
  // Copied before the dialog is built, which reads the offered entries from these files.
  CopyShippedData();
  UiScript script;
  PredefinedDataWizardDlg wizard(db_, farmPath());
  wizard.show();
  Settle();
  const char* shots[] = {"wizard-categories", "wizard-locations", "wizard-lists", "wizard-species"};
  // Pages are numbered from 1 and tabs from 0, hence the number - 1 for the tab and the screenshot
  // name.
  for (int number = 1; number <= 4; ++number) {
    Control<QTabWidget>(wizard, PredefinedDataWizardDlg::kTabs)->setCurrentIndex(number - 1);
    Settle();
    ASSERT_EQ(wizard.currentPage(), wizard.page(number));
    SaveScreenshot(wizard, shots[number - 1]);
    // Pressed once on each tab, after the assertion above has made sure that the intended page is
    // the current one.
    Press(wizard, PredefinedDataWizardDlg::kSelectAll);
  }
  Press(wizard, PredefinedDataWizardDlg::kOk);
  EXPECT_EQ(wizard.result(), 1);
  EXPECT_TRUE(script.boxes().empty());

  // The expected number of species is counted from the shipped file itself, by going through the
  // numbered sections up to the first without a name. Adding a species to the file needs no change
  // here.
  const PredefinedDataFile speciesFile(QStringLiteral("SPECIE"));
  int sections = 0;
  while (!speciesFile.value(sections + 1, u"NAME", 256).isEmpty()) ++sections;
  EXPECT_EQ(Count("dbSpecies"), sections);
  // The packed ranges again: 279283290 is 279, 283 and 290 days. 18021024 is 018, 021 and 024 with
  // the leading zero lost, so 18, 21 and 24.
  EXPECT_EQ(Stored("SELECT GESTATION, HEAT, BRDREM1D, BRDREM1L, OPTIONS FROM dbSpecies WHERE NAME = 'Cattle'"),
            QStringList{"279283290|18021024|63|Dry off|1"});
  // Joins the species table to itself twice, so the links are checked by the parents' names and
  // not by keys that depend on the order of insertion.
  EXPECT_EQ(Stored("SELECT d.NAME || '|' || s.NAME FROM dbSpecies m JOIN dbSpecies d ON d.AFID_SPE = m.AFID_DAM "
                  "JOIN dbSpecies s ON s.AFID_SPE = m.AFID_SIRE WHERE m.NAME = 'Mule'"),
            QStringList{"Horse|Donkey"});
  // Lower bounds for the shipped data, which leave room for it to grow.
  EXPECT_GE(Count("dbBreeds"), 100);
  // A breed with a range of its own: 33035037 is 33, 35 and 37 days.
  EXPECT_EQ(Stored("SELECT b.GESTATION FROM dbBreeds b JOIN dbSpecies s ON s.AFID_SPE = b.AFID_SPE "
                  "WHERE b.NAME = 'Muscovy' AND s.NAME = 'Duck'"),
            QStringList{"33035037"});
  EXPECT_GE(Count("dbEventType"), 30);
  EXPECT_EQ(Stored("SELECT TYPE, FLAGS FROM dbEventType WHERE NAME = 'Born'"), QStringList{"3|1048576"});
  EXPECT_GE(Count("dbIDType"), 8);
  EXPECT_GE(Count("dbNameType"), 4);
  EXPECT_GE(Count("dbLists"), 60);
  EXPECT_GE(Count("dbCategories"), 10);
  EXPECT_GE(Count("dbLocations WHERE FLAGS = 1"), 5);
  EXPECT_GE(Count("dbLocations WHERE FLAGS = 0"), 10);
}

TEST_F(WizardApplyTest, OkWithNothingChangedWritesNothingAndCancelClosesWithoutWriting) {
  WriteData("CATEGORY", "[00001]\nNAME=Pets\n");
  WriteData("SPECIE", "[00001]\nNAME=Goat\n");
  WriteData("BREED", "[00001]\nLINK=Goat\nNAME=Boer\n");
  AddCategory(QStringLiteral("Mine"));
  // The whole options table is kept for comparison, so a setting saved by either way of closing
  // would show up.
  const QStringList before = Stored("SELECT * FROM dbOptions");
  {
    PredefinedDataWizardDlg wizard(db_, farmPath());
    wizard.show();
    Settle();
    // Something is selected first, so that Cancel has a change to throw away.
    Press(wizard, PredefinedDataWizardDlg::kSelectAll);
    Press(wizard, PredefinedDataWizardDlg::kCancel);
    // Cancel ends with result 2 and OK with 1, which is how the two are told apart here.
    EXPECT_EQ(wizard.result(), 2);
  }
  {
    PredefinedDataWizardDlg wizard(db_, farmPath());
    wizard.show();
    Settle();
    // Nothing was ticked or unticked in this second dialog. The stored "Mine" must survive, and
    // the offered Pets, Goat and Boer must not be added.
    Press(wizard, PredefinedDataWizardDlg::kOk);
    EXPECT_EQ(wizard.result(), 1);
  }
  EXPECT_EQ(Stored("SELECT NAME FROM dbCategories"), QStringList{"Mine"});
  EXPECT_EQ(Count("dbSpecies") + Count("dbLocations") + Count("dbLists"), 0);
  EXPECT_EQ(Stored("SELECT * FROM dbOptions"), before);
}

TEST_F(WizardApplyTest, AFailedPageIsShownWithItsErrorAndTheWizardCloses) {
  WriteData("CATEGORY", "[00001]\nNAME=Pets\n");
  WriteData("LOCATION_ONSITE", "[00001]\nNAME=Barn\n");
  WriteData("LISTS", "[00001]\nNAME=Oral\nTYPE=ROA\n");
  UiScript script;
  PredefinedDataWizardDlg wizard(db_, farmPath());
  wizard.show();
  Settle();
  // The message goes straight to each page, so the tabs are not switched. The current page checked
  // at the end is then the work of the error handling.
  for (int number = 1; number <= 3; ++number) SendAppMessage(wizard.page(number), kMsgWizardSelectAll);
  // Dropped after the dialog has read its pages, so opening it works and the failure comes up only
  // when the selection is applied.
  Exec("DROP TABLE dbLocations");
  // The answer is planned ahead because the error box appears while the press of OK is still being
  // handled.
  script.planAnswer(IDOK);
  Press(wizard, PredefinedDataWizardDlg::kOk);
  // The result is 1 even though a page failed: the error is reported in the box, and the dialog
  // still closes as after OK.
  EXPECT_EQ(wizard.result(), 1);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Locations"));
  EXPECT_EQ(wizard.currentPage(), wizard.page(2));
  // The order of the pages shows in the tables: Categories came before the failure and is stored,
  // Lists came after it and is not.
  EXPECT_EQ(Count("dbCategories"), 1);
  EXPECT_EQ(Count("dbLists"), 0);
}

// While the wizard is open on a farm of the office's group folder, another member of
// the group moves the farm's database aside and puts at its name a link to this user's
// own farm elsewhere, or a farm of its own: OK opens neither. The run stops at its first
// page with the file named, and nothing is written into the file the name leads to, the
// one put there, or the farm set aside; with the farm back under its name OK applies.
TEST_F(WizardApplyTest, AnotherFileAtTheFarmsNameIsNeitherOpenedNorWritten) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another member of the farm's group needs a test run as root";
  WriteData("CATEGORY", "[00001]\nNAME=Pets\n");
  WriteData("LISTS", "[00001]\nNAME=Oral\nTYPE=ROA\n");
  const QString databases = app_ + QStringLiteral("Databases");
  // Mode 0711 lets other users pass through the home folder to the farm without being able to list
  // it.
  ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(databases).constData(), SharedFolderKind::Group));
  // Gives three paths: this user's own farm elsewhere, the farm belonging to the other member, and
  // the place where the real farm is set aside.
  const auto [personal, others, aside] = MakeFarmFileSwapSources(databases + u'/');
  for (const FarmFileSwap& swap : kFarmFileSwaps) {
    SCOPED_TRACE(swap.what);
    UiScript script;
    // The dialog is built while the real farm is still at its name, so db_ and the pages belong to
    // that file when the swap happens.
    PredefinedDataWizardDlg wizard(db_, farmPath());
    wizard.show();
    Settle();
    for (int number = 1; number <= 3; ++number) SendAppMessage(wizard.page(number), kMsgWizardSelectAll);
    ASSERT_TRUE(SwapFarmFile(swap, farmPath(), aside, personal, others));
    // Taken after the swap and before OK, so a difference found later can only come from the run.
    const EntryState atName = StateOf(farmPath());
    const EntryState ownFarm = StateOf(personal);
    const EntryState setAside = StateOf(aside);
    script.planAnswer(IDOK);
    Press(wizard, PredefinedDataWizardDlg::kOk);
    EXPECT_EQ(wizard.result(), 1);
    ASSERT_EQ(script.boxes().size(), 1u);
    // The box must name the farm's path followed by the words this kind of swap calls for, so each
    // swap has its own expected reason.
    EXPECT_TRUE(script.boxes()[0].text.contains(farmPath() + QString::fromLatin1(swap.said)))
        << script.boxes()[0].text.toStdString();
    EXPECT_EQ(StateOf(farmPath()), atName);
    EXPECT_EQ(StateOf(personal), ownFarm);
    EXPECT_EQ(StateOf(aside), setAside);
    // The real farm goes back before the next round, which opens a new dialog on it and swaps it
    // again.
    ASSERT_TRUE(PutFarmFileBack(farmPath(), aside, others));
  }
  // The same selection with the real farm in place. One "Pets" and one "Oral" at the end also show
  // that the stopped runs left nothing behind in it.
  UiScript script;
  PredefinedDataWizardDlg wizard(db_, farmPath());
  wizard.show();
  Settle();
  for (int number = 1; number <= 3; ++number) SendAppMessage(wizard.page(number), kMsgWizardSelectAll);
  Press(wizard, PredefinedDataWizardDlg::kOk);
  EXPECT_EQ(wizard.result(), 1);
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_EQ(Stored("SELECT NAME FROM dbCategories"), QStringList{"Pets"});
  EXPECT_EQ(Stored("SELECT NAME FROM dbLists"), QStringList{"Oral"});
}

}  // namespace

// A run killed part way (SIGKILL, as a crash or a power cut ends it) leaves the farm
// whole, holding the batches committed before; a second run adds the rest, once each.
TEST_F(WizardApplyTest, AKilledRunLeavesWholeBatchesAndASecondRunCompletesIt) {
  const int32_t goat = AddSpecie(QStringLiteral("Goat"));
  // Has to be well above ApplyBatch::kRows, so that a run is still busy with a later batch when
  // the first one is seen.
  constexpr int kBreeds = 2000;
  QByteArray file;
  // Section names are padded to five digits, so 7 gives [00007], and each breed gets a name of its
  // own.
  for (int n = 1; n <= kBreeds; ++n)
    file += QStringLiteral("[%1]\nLINK=Goat\nNAME=Breed %2\n").arg(n, 5, 10, QChar(u'0')).arg(n).toUtf8();
  WriteData("BREED", file);
  // Builds rows, pages and parameters afresh on each call and lets ApplyWizardThread open the farm
  // by its path. The child therefore does not use db_, as an SQLite handle must not be carried
  // across a fork.
  const auto run = [&] {
    SpecieRows rows{Specie(QStringLiteral("Goat"), goat, true)};
    std::vector<WizardApplyPage> pages;
    pages.push_back({4, 10005, u"Species", [&](WizardApplyParams& p) { ApplySpeciesSelection(rows, p); }});
    WizardApplyParams params;
    params.continueFlag = 1;
    ApplyWizardThread(params, pages, farmPath(), FarmFile());
    return params.continueFlag;
  };
  // Looks at the farm by its path while the child is writing. An error or an empty answer gives
  // -1, which the waiting loop below takes as "not yet".
  const auto stored = [&] {
    const SqliteResult count = SqliteRows(farmPath(), "SELECT COUNT(*) FROM dbBreeds");
    return count.error.isEmpty() && !count.rows.isEmpty() ? count.rows.front().toInt() : -1;
  };

  const pid_t child = ::fork();
  if (child == 0) {
    // Leaves without running destructors or the test framework's own exit, which would otherwise
    // act a second time in the child.
    run();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  // Killed as soon as a first batch is in: the child is then inside the next one.
  int seen = 0;
  // Gives up after 120000 rounds of 500 microseconds, about 60 seconds of sleep plus the time of
  // the queries, so a run that stores nothing cannot hang the test.
  for (int wait = 0; wait < 120000 && seen < ApplyBatch::kRows; ++wait) {
    seen = stored();
    if (seen < ApplyBatch::kRows) ::usleep(500);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that finished by itself would make the checks below meaningless, so it must have ended
  // by the signal.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";

  // Opened as the program opens it: the engine rolls back the batch the kill cut short.
  int32_t kept = 0;
  ASSERT_EQ(CountRows(db_, kTableBreeds, Conditions{}, &kept), 1);
  EXPECT_EQ(Stored("PRAGMA integrity_check"), QStringList{"ok"});
  EXPECT_GE(kept, ApplyBatch::kRows);
  EXPECT_LT(kept, kBreeds);
  EXPECT_EQ(kept % ApplyBatch::kRows, 0) << "only whole batches are kept";

  // The program starts again: its key counters come from the farm.
  ASSERT_TRUE(LoadKeyCounters(db_));
  // The child handed out its keys in a process of its own. Without the reload above, this process
  // could give new breeds keys that are already in the farm. The run then finds the kept breeds by
  // name and adds only the missing ones.
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(stored(), kBreeds);
  // arg() fills both %1 places, giving "2000|2000": as many different names and keys as there are
  // rows, so no breed was stored twice.
  EXPECT_EQ(QueryOne("SELECT COUNT(DISTINCT NAME) || '|' || COUNT(DISTINCT AFID_BRE) FROM dbBreeds"),
            QStringLiteral("%1|%1").arg(kBreeds));
}
