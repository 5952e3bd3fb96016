/*
 * Checks what goes and what stays when animals are deleted, and how the animal list asks first and
 * follows the result. The tests build a small farm through the editing fixture, call the delete
 * and count the rows left in the file with SQL run outside the program's own database layer. What
 * belongs to the deleted animal alone is removed, what others share is kept, and references in
 * remaining rows are set to 0. Other tests cover a delete that fails, the active flag toggled from
 * the list, and the sweep of nameless animals.
 */
#include "app/animals/AnimalEditingFixture.h"

#include "animals/AnimalEdits.h"
#include "animals/AnimalListRows.h"
#include "core/prompts/PromptSettings.h"
#include "db/animals/AnimalWrites.h"
#include "support/UiScript.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"

#include <QDialog>

namespace {

class AnimalDeleteTest : public AnimalEditingTest {
 protected:
  void SetUp() override {
    AnimalEditingTest::SetUp();
    PrepareListView(&list_, 1040, 0);
  }
  void TearDown() override {
    list_.records()->clear();
    AnimalEditingTest::TearDown();
  }
  // Appends the stored animal to the list as a selected row; the list commands act on the
  // selection. The member hides the free function of the same name, so that one needs the leading
  // ::.
  void ListAnimal(RecordId key) {
    AnimalListRow row;
    row.animal = ::ListAnimal(*Animal(key));
    InsertListItem(&list_, list_.records()->count(), row, true);
  }
  // The window must come first: the layout and the list are built on its address. Members are
  // destroyed in reverse order, so the list is gone before its parent window, which would
  // otherwise delete it as a child.
  QDialog window_;
  DialogLayout layout_{&window_};
  RecordListView list_{&window_};
};

TEST_F(AnimalDeleteTest, DeletingASireRemovesHisBreedingsAndEverythingOfHisOwnButWhatOthersShare) {
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = kGenderMale});
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = kGenderFemale});
  const RecordId other = AddAnimal(u"Other");
  const RecordId breeding = AddBreeding(sire, u"a20200101");
  // Links the sire's breeding to the dam; the calf points at this result as well as at both
  // parents.
  const RecordId result = AddResult(breeding, dam, 2);
  const RecordId calf =
      AddAnimal({.name = u"Calf", .mother = dam, .father = sire, .breedingResult = result});
  const RecordId category = AddCategory(u"Herd");
  // From here on each kind of linked record comes in two sorts, used by the sire alone or also
  // linked elsewhere, so that the delete has to tell them apart.
  LinkCategory(sire, category);
  LinkCategory(other, category);
  const RecordId born = AddEventType(u"Born", 3);
  const RecordId own = AddEvent(born, u"a20190101");
  LinkEvent(own, sire);
  const RecordId shared = AddEvent(AddEventType(u"Wormed", 7), u"a20200301");
  LinkEvent(shared, sire);
  LinkEvent(shared, other);
  const RecordId tag = AddIdentifier(u"UK123");
  LinkIdentifier(sire, tag);
  const RecordId herdMark = AddIdentifier(u"HM1");  // a shared identifier
  LinkIdentifier(sire, herdMark);
  LinkIdentifier(other, herdMark);
  LinkAltName(sire, AddAltName(u"Big Boy"));
  const RecordId owner = AddContact(u"Owner");
  LinkContact(sire, 1, 1, owner);
  LinkContact(0, 0, 1, owner);  // the farm's own owner link stays

  ASSERT_EQ(DeleteAnimal(nullptr, db_, sire), 1);

  // Dam, Other and Calf remain.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbAnimals"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbBreeding"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbBreedingXref"), 0);
  EXPECT_EQ(Animal(calf)->AFID_BRX, 0) << "the offspring lose the link to the removed result";
  EXPECT_EQ(Animal(calf)->AFID_FATHER, 0) << "and their father, who is gone";
  EXPECT_EQ(Animal(calf)->AFID_MOTHER, dam);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCatXref"), 1);
  // Count returns the first value the query finds, so here it reads the key of the remaining event
  // and not a number of rows.
  EXPECT_EQ(Count("SELECT AFID_EVT FROM dbEvent"), int(shared)) << "the shared event stays for the other animal";
  EXPECT_EQ(Count("SELECT AFID_ANI FROM dbEventXref"), int(other));
  EXPECT_EQ(One("SELECT IDVVALUE FROM dbID"), QStringLiteral("HM1")) << "an identifier others link to stays";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbIDXref"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbName"), 0) << "values whose last link went go with it";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbNameXref"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbContactXref"), 1);
  // Together with the total of 1 above, this shows that the link left is the farm's and that the
  // sire's is gone.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbContactXref WHERE TARGET = 0"), 1);
}

TEST_F(AnimalDeleteTest, DeletingADamRemovesHerResultsAndUnlinksTheirOffspring) {
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = kGenderMale});
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = kGenderFemale});
  const RecordId breeding = AddBreeding(sire, u"a20200101");
  const RecordId result = AddResult(breeding, dam, 2);
  // The calf has no father link, so just the dam and her result need unlinking.
  const RecordId calf = AddAnimal({.name = u"Calf", .mother = dam, .breedingResult = result});

  ASSERT_EQ(DeleteAnimal(nullptr, db_, dam), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbBreeding"), 1) << "the sire's breeding stays";
  // The result belonged to the dam and goes with her, whereas the breeding belongs to the sire.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbBreedingXref"), 0);
  EXPECT_EQ(Animal(calf)->AFID_BRX, 0);
  EXPECT_EQ(Animal(calf)->AFID_MOTHER, 0);
}

TEST_F(AnimalDeleteTest, NothingIsLeftNamingADeletedAnimalAndTheBooksKeepItsAmounts) {
  const RecordId hen = AddAnimal({.name = u"Hen", .gender = kGenderFemale});
  const RecordId cock = AddAnimal({.name = u"Cock", .gender = kGenderMale});
  const RecordId chick = AddAnimal({.name = u"Chick", .mother = hen, .father = cock});
  const RecordId other = AddAnimal({.name = u"Other", .gender = kGenderFemale});
  const auto milking = [&](RecordId animal) {
    return Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) { m.AFID_ANI = animal; });
  };
  milking(hen);
  milking(other);
  Add<EggRecord>(kTableEggs, [&](EggRecord& e) { e.AFID_ANI = hen; });
  Add<EggRecord>(kTableEggs, [&](EggRecord& e) { e.AFID_SPE = 5; });  // a flock's eggs stay
  const RecordId incubation = Add<IncubationRecord>(kTableIncubation, [&](IncubationRecord& i) {
    i.AFID_HEN = hen;
    i.AFID_COCK = cock;
  });
  Add<IncubationXrefRecord>(kTableIncubationXref, [&](IncubationXrefRecord& x) {
    x.AFID_INC = incubation;
    x.AFID_HEN = hen;
  });
  // TARGET tells what kind of record the number in AFID_XXX names. The same key is stored once for
  // an animal (1) and once for the farm (0), so a delete that matched on the key alone would alter
  // the wrong row.
  auto financial = [&](RecordId owner, int16_t target) {
    return Add<FinTransactionRecord>(kTableFinancial, [&](FinTransactionRecord& f) {
      f.AFID_XXX = owner;
      f.TARGET = target;
      f.AMOUNT = 1250;
    });
  };
  financial(hen, 1);
  financial(hen, 0);  // the farm's record that happens to carry the same number

  ASSERT_EQ(DeleteAnimal(nullptr, db_, hen), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbMilking"), 1);
  EXPECT_EQ(Count("SELECT AFID_ANI FROM dbMilking"), int(other));
  // The hen's own egg record is gone, and the row left names no animal but species 5.
  EXPECT_EQ(One("SELECT AFID_ANI || '|' || AFID_SPE FROM dbEggs"), QStringLiteral("0|5"));
  // Kept in a named variable because constData points into it and the query is run again after the
  // second delete.
  const QByteArray parentsOfChick =
      "SELECT AFID_MOTHER || '|' || AFID_FATHER FROM dbAnimals WHERE AFID_ANI = " + QByteArray::number(chick);
  EXPECT_EQ(One(parentsOfChick.constData()), QStringLiteral("0|%1").arg(cock));
  EXPECT_EQ(One("SELECT AFID_HEN || '|' || AFID_COCK FROM dbIncubation"), QStringLiteral("0|%1").arg(cock));
  // Count gives -1 when there is no row, so 0 means that the row is still there with its hen
  // cleared.
  EXPECT_EQ(Count("SELECT AFID_HEN FROM dbIncubationXref"), 0);
  // The hen's transaction turns from hen|1|1250 into 0|0|1250, keeping its amount. The farm's
  // record still carries the number equal to the hen's key.
  EXPECT_EQ(One("SELECT group_concat(AFID_XXX || '|' || TARGET || '|' || AMOUNT, ' ') FROM dbFinancial"),
            QStringLiteral("0|0|1250 %1|0|1250").arg(hen));

  // The same rows must now lose the father's side too.
  ASSERT_EQ(DeleteAnimal(nullptr, db_, cock), 1);
  EXPECT_EQ(One(parentsOfChick.constData()), QStringLiteral("0|0"));
  EXPECT_EQ(Count("SELECT AFID_COCK FROM dbIncubation"), 0);
}

TEST_F(AnimalDeleteTest, ADeleteThatFailsHalfWayLeavesTheFarmAsItWas) {
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = kGenderMale});
  const RecordId result = AddResult(AddBreeding(sire, u"a20200101"), AddAnimal(u"Dam"), 2);
  AddAnimal({.name = u"Calf", .breedingResult = result});
  LinkCategory(sire, AddCategory(u"Herd"));
  LinkEvent(AddEvent(AddEventType(u"Born", 3), u"a20190101"), sire);
  LinkIdentifier(sire, AddIdentifier(u"UK123"));
  // Taken after the last of the setup, so any later difference comes from the failed delete.
  const QString before = Snapshot();
  // Just deletes on dbAnimals are refused. Deletes of the linked rows would still succeed, so an
  // equal snapshot means that none of them was left in place.
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dbAnimals BEGIN SELECT RAISE(ABORT, 'disk full'); END");

  UiScript script;
  script.planAnswer(IDOK);
  EXPECT_EQ(DeleteAnimal(&window_, db_, sire), 0);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(script.boxes().size(), 1u) << "the failure is reported once";
  EXPECT_TRUE(script.boxes()[0].text.contains(QStringLiteral("disk full")));
}

TEST_F(AnimalDeleteTest, TheListAsksWhatTheAnimalIsAndLosesItsRowOnlyOnceItIsDeleted) {
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = kGenderMale});
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = kGenderFemale});
  AddResult(AddBreeding(sire, u"a20200101"), dam, 1);
  const RecordId mother = AddAnimal({.name = u"Mother", .gender = kGenderFemale});
  AddAnimal({.name = u"Kid", .mother = mother});
  const RecordId single = AddAnimal(u"Single");
  struct Case {
    RecordId animal;
    const char* question;
  };
  // Each animal brings out a different opening question; Single has no ties and gets the general
  // one.
  for (const Case& c : {Case{sire, "Animal is a Sire in a breeding record"},
                        Case{dam, "Animal is a Dam in a breeding record"},
                        Case{mother, "Animal has offspring"}, Case{single, "Are you sure you want to delete"}}) {
    list_.records()->clear();
    ListAnimal(c.animal);
    // A new script for each case, so its boxes count from 0.
    UiScript script;
    script.planAnswer(IDNO);
    EXPECT_EQ(AnimalListDelete(&window_, db_, &list_), 0);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_TRUE(script.boxes()[0].text.startsWith(QString::fromLatin1(c.question))) << c.question;
    // After a No the row must stay in the list.
    EXPECT_EQ(list_.records()->count(), 1);
  }
  ASSERT_NE(Animal(single)->AFID_ANI, 0);

  // The list still holds the row of the last case, so the Yes deletes Single.
  UiScript script;
  script.planAnswer(IDYES);
  EXPECT_EQ(AnimalListDelete(&window_, db_, &list_), 1);
  EXPECT_EQ(list_.records()->count(), 0);
  // An animal no longer stored reads back with the key 0.
  EXPECT_EQ(Animal(single)->AFID_ANI, 0);
  // The deletion also marks the surrounding dialog as changed.
  EXPECT_TRUE(layout_.changed);
}

TEST_F(AnimalDeleteTest, TogglingActiveTwiceWritesTheRowTwiceAndRestoresTheFlag) {
  const RecordId animal = AddAnimal({.name = u"Bess", .flags = kAnimalActive | kAnimalFixed});
  ListAnimal(animal);
  EXPECT_EQ(ToggleAnimalActive(&window_, db_, &list_), 1);
  // Only the active bit may be flipped; the fixed bit has to survive both toggles.
  EXPECT_EQ(Animal(animal)->FLAGS, kAnimalFixed);
  EXPECT_EQ(Animal(animal)->MODIFIED & kAnimalFlagsBit, kAnimalFlagsBit);
  // The row's own copy of the flags has to follow the database, or the list would show the old
  // state.
  EXPECT_EQ(list_.records()->recordAt<AnimalListRow>(0)->animal.FLAGS, kAnimalFixed);
  EXPECT_EQ(ToggleAnimalActive(&window_, db_, &list_), 1);
  EXPECT_EQ(Animal(animal)->FLAGS, kAnimalActive | kAnimalFixed);

  // Row -1 clears the selection.
  SelectListRow(&list_, -1);
  EXPECT_EQ(ToggleAnimalActive(&window_, db_, &list_), 0) << "no selection: nothing, and no message";
}

TEST_F(AnimalDeleteTest, OpeningAFarmSweepsOnlyTheNamelessAnimalsNoListShows) {
  const RecordId category = AddCategory(u"Herd");
  // An empty name and no category make this one a candidate, and the event linked to it does not
  // save it.
  const RecordId placeholder = AddAnimal(u"");
  LinkEvent(AddEvent(AddEventType(u"Born", 3), u"a20190101"), placeholder);
  // Its name is blank as well, but the category link puts it in a list, so it must survive the
  // sweep.
  const RecordId blankButListed = AddAnimal(u"  ");
  LinkCategory(blankButListed, category);
  const RecordId named = AddAnimal(u"Named");

  EXPECT_EQ(SweepPlaceholderAnimals(db_, {}), 1);
  EXPECT_EQ(Animal(placeholder)->AFID_ANI, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbEvent"), 0) << "with what hangs off it";
  EXPECT_EQ(Animal(blankButListed)->AFID_ANI, blankButListed);
  EXPECT_EQ(Animal(named)->AFID_ANI, named);
}

}  // namespace
