/*
 * Checks how the animal list is filled, sorted, filtered and searched, and how the clipboard's
 * animals are queried and shown in the same list. A test stores animals and links them to
 * categories, since only linked animals are listed, then describes the rows it wants in an
 * AnimalListRequest and compares the cell texts. A fill also sets the shared counts AnimalsTotal
 * and AnimalsShown and selects a row. The hide options reach the fill through the request but the
 * clipboard query through the global MenuFlags, which the fixture therefore resets around each
 * test.
 */
#include "core/texts/TextUtil.h"
#include "animals/AnimalListRows.h"
#include "animals/ClipboardAnimals.h"
#include "animals/AnimalViewOptions.h"
#include "app/details/DetailsFixture.h"
#include "support/LanguageCases.h"
#include "support/UiScript.h"

#include <QApplication>
#include <QCursor>

using namespace Qt::StringLiterals;

namespace {

class AnimalListTest : public DetailsTest {
 protected:
  RecordId AddCategory(const char16_t* name) {
    return Add<CategoryRecord>(kTableCategories, [&](CategoryRecord& c) { CopyToField(c.NAME, name); });
  }
  void LinkCategory(RecordId animal, RecordId category) {
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_ANI = animal;
      x.AFID_CAT = category;
    });
  }
  // An animal in the herd.
  RecordId AddListed(AnimalFields fields) {
    const RecordId animal = AddAnimal(fields);
    LinkCategory(animal, herd_);
    return animal;
  }
  // An owner is a contact link whose target says what is owned. For the farm itself the tests pass
  // the record 0.
  void LinkOwner(RecordId record, int16_t target, RecordId contact) {
    Add<ContactXrefRecord>(kTableContactXref, [&](ContactXrefRecord& x) {
      x.AFID_XXX = record;
      x.TARGET = target;
      x.TYPE = kContactRoleOwner;
      x.AFID_CON = contact;
    });
  }
  // Stores the identifier and its link to the animal as two rows. The key returned is the
  // identifier's, not the link's, because the list's sub-rows are selected by it.
  RecordId AddIdentifier(RecordId animal, RecordId type, const char16_t* value) {
    const RecordId id = Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& i) {
      i.AFID_IDT = type;
      CopyToField(i.IDVVALUE, value);
    });
    Add<IdXrefRecord>(kTableIdXref, [&](IdXrefRecord& x) {
      x.AFID_IDV = id;
      x.AFID_ANI = animal;
    });
    return id;
  }

  int Fill(const AnimalListRequest& request) { return FillAnimalList(nullptr, db_, &list_, 2, request); }
  // Column 0 of every row, in list order.
  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (int row = 0; row < list_.records()->count(); ++row) names.push_back(list_.records()->cellText(row, 0));
    return names;
  }
  // The record of the selected row; the tests check it for null before relying on a selection.
  const AnimalListRow* Selected() const { return SelectedRecord<AnimalListRow>(&list_); }

  void SetUp() override {
    DetailsTest::SetUp();
    // A global that outlives the test: a hide option left set by one test would filter the lists
    // of the next.
    MenuFlags = 0;
    ASSERT_TRUE(PrepareListView(&list_, 1040, 0));
    // The category that AddListed puts its animals in; without one they would not be listed.
    herd_ = AddCategory(u"Herd");
  }
  void TearDown() override {
    list_.records()->clear();
    MenuFlags = 0;
    DetailsTest::TearDown();
  }

  RecordListView list_;
  RecordId herd_ = 0;
};

TEST_F(AnimalListTest, ListsAnimalsThroughTheirCategoryLinksOnceEachSortedByName) {
  const RecordId flock = AddCategory(u"Flock");
  // Belongs to two categories, yet must give one row.
  const RecordId clover = AddListed({.name = u"Clover", .flags = kAnimalActive});
  LinkCategory(clover, flock);
  // In plain code order the small b (98) would follow the capital C (67). Coming first shows that
  // case does not decide the order.
  AddListed({.name = u"bramble", .flags = kAnimalActive});
  AddAnimal(AnimalFields{u"Stray"});  // no category: in no list at all
  LinkCategory(AddAnimal({.name = u"Ewe", .flags = kAnimalActive}), flock);

  // An empty request asks for the animals of all categories, without filters.
  EXPECT_EQ(Fill({}), 1);
  EXPECT_EQ(Names(), (std::vector<QString>{u"bramble"_s, u"Clover"_s, u"Ewe"_s}));
  EXPECT_EQ(AnimalsTotal, 3);
  EXPECT_EQ(AnimalsShown, 3);
  ASSERT_NE(Selected(), nullptr) << "the first row is selected when none was asked for";
  EXPECT_EQ(GetSelectedListItem(&list_), 0);

  // Bramble is in the herd alone and drops out, while the selection goes to the animal asked for.
  AnimalListRequest flockOnly;
  flockOnly.category = flock;
  flockOnly.selectAnimal = clover;
  Fill(flockOnly);
  EXPECT_EQ(Names(), (std::vector<QString>{u"Clover"_s, u"Ewe"_s}));
  EXPECT_EQ(Selected()->animal.AFID_ANI, clover);
}

TEST_F(AnimalListTest, AnAnimalOfAnyKeyIsListedOnceHoweverManyCategoriesHoldIt) {
  const RecordId flock = AddCategory(u"Flock");
  const RecordId pen = AddCategory(u"Pen");
  // Small keys, keys around the end of the small range, a key far beyond it.
  const std::vector<std::pair<RecordId, const char16_t*>> animals = {
      {3, u"Ann"}, {64, u"Bea"}, {(1 << 22) - 1, u"Cid"}, {1 << 22, u"Dot"}, {2000000000, u"Eve"}};
  for (const auto& [key, name] : animals) {
    const RecordId animal = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      a.AFID_ANI = key;
      CopyToField(a.NAME, name);
      a.FLAGS = kAnimalActive;
    });
    // Three links for each of five animals make 15 links, from which five rows must come.
    for (RecordId category : {herd_, flock, pen}) LinkCategory(animal, category);
  }
  EXPECT_EQ(Fill({}), 1);
  EXPECT_EQ(Names(), (std::vector<QString>{u"Ann"_s, u"Bea"_s, u"Cid"_s, u"Dot"_s, u"Eve"_s}));
  EXPECT_EQ(AnimalsTotal, 5);
}

TEST_F(AnimalListTest, HideOptionsDropInactiveAndUnownedAnimalsWhileTheFarmHasOwners) {
  const RecordId owned = AddListed({.name = u"Owned", .flags = kAnimalActive});
  const RecordId foreign = AddListed({.name = u"Foreign", .flags = kAnimalActive});
  const RecordId idle = AddListed({.name = u"Idle"});
  // The numbers 7 and 8 serve as contact keys; no contact records are stored for them.
  LinkOwner(owned, kContactTargetAnimal, 7);
  LinkOwner(foreign, kContactTargetAnimal, 8);
  LinkOwner(idle, kContactTargetAnimal, 7);

  AnimalListRequest hide;
  hide.hideNotOwned = true;
  Fill(hide);
  EXPECT_EQ(AnimalsShown, 3) << "no farm owners: the owner filter does nothing";

  // Once contact 7 owns the farm, Foreign, owned by 8, counts as not owned.
  LinkOwner(0, kContactTargetFarm, 7);
  Fill(hide);
  // Idle is inactive but owned by 7, so this filter keeps it, with its mark in front.
  EXPECT_EQ(Names(), (std::vector<QString>{u"\u2717Idle"_s, u"Owned"_s}));
  hide.hideNotActive = true;
  Fill(hide);
  EXPECT_EQ(Names(), (std::vector<QString>{u"Owned"_s}));
  // The total still counts the animals hidden by the filters; just the shown count drops.
  EXPECT_EQ(AnimalsTotal, 3);
  EXPECT_EQ(AnimalsShown, 1);
}

TEST_F(AnimalListTest, TheInactiveMarkShowsButDoesNotCountInTheOrder) {
  AddListed({.name = u"Charlie", .flags = kAnimalActive});
  // Without the active flag the name is shown with a mark in front. By its code, 0x2717, the mark
  // would sort after the Latin letters and put Bravo last.
  AddListed({.name = u"Bravo"});
  AddListed({.name = u"Alpha", .flags = kAnimalActive});
  Fill({});
  EXPECT_EQ(Names(), (std::vector<QString>{u"Alpha"_s, u"\u2717Bravo"_s, u"Charlie"_s}));
  const AnimalListRow* alpha = list_.records()->recordAt<AnimalListRow>(0);
  const AnimalListRow* bravo = list_.records()->recordAt<AnimalListRow>(1);
  // The third argument is the column and the last one the direction: -1 turns the result round.
  EXPECT_EQ(AnimalListCompare(*alpha, *bravo, 0, 1), -1);
  EXPECT_EQ(AnimalListCompare(*alpha, *bravo, 0, -1), 1);
}

TEST_F(AnimalListTest, AGenderFilterWithoutSelfExclusionLeavesTheChildOut) {
  const RecordId child = AddListed({.name = u"Ada", .gender = kGenderFemale, .flags = kAnimalActive});
  AddListed({.name = u"Bess", .gender = kGenderFemale, .flags = kAnimalActive});
  AddListed({.name = u"Cob", .gender = kGenderMale, .flags = kAnimalActive});
  AnimalListRequest picker;
  // The animal to select is also the child for which a parent is being picked, so it must not be
  // offered as its own parent.
  picker.selectAnimal = child;
  picker.gender = kGenderFemale;
  picker.noSelfExclusion = false;
  Fill(picker);
  EXPECT_EQ(Names(), (std::vector<QString>{u"Bess"_s}));
  // The animal asked for is not in the list, so the first row is selected instead.
  EXPECT_EQ(GetSelectedListItem(&list_), 0);
  picker.noSelfExclusion = true;
  Fill(picker);
  EXPECT_EQ(Names(), (std::vector<QString>{u"Ada"_s, u"Bess"_s}));
  EXPECT_EQ(Selected()->animal.AFID_ANI, child);
}

TEST_F(AnimalListTest, IdentifierRowsComeOncePerAskedOrderAndCanBeReselected) {
  const RecordId animal = AddListed({.name = u"Daisy", .flags = kAnimalActive});
  const RecordId tag = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Tag"); });
  const RecordId id = AddIdentifier(animal, tag, u"UK123");
  AnimalListRequest request;
  // Asking for both orders gives the identifier two rows, one with the value first and one with
  // the type first.
  request.idsValueFirst = true;
  request.idsTypeFirst = true;
  request.selectAnimal = animal;
  // Both sub-rows carry this key, and the animal's own row carries the same animal. The kind is
  // what steers the selection to a sub-row.
  request.selectSubKey = id;
  request.selectKind = kAnimalIdRow;
  Fill(request);
  std::vector<QString> names = Names();  // in the collation's order of their punctuation
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<QString>{u"Daisy"_s, u"UK123 [Tag]"_s, u"[Tag] UK123"_s}));
  EXPECT_EQ(AnimalsShown, 1) << "sub-rows are not counted";
  ASSERT_NE(Selected(), nullptr);
  EXPECT_EQ(Selected()->kind, kAnimalIdRow) << "the asked sub-row wins over its animal's row";
  EXPECT_EQ(Selected()->subKey(), id);
  EXPECT_EQ(Selected()->animal.AFID_ANI, animal);
}

// Rows read ahead (the program's start reads its first list on a worker) stand in for the
// read only when they are the rows the fill asks for, of the same farm handle; the
// selection and the counts come as with a read.
TEST_F(AnimalListTest, RowsReadAheadStandInOnlyForTheSameAnimalsOfTheSameHandle) {
  const RecordId bess = AddListed({.name = u"Bess", .gender = kGenderFemale, .flags = kAnimalActive});
  AddListed({.name = u"ada", .gender = kGenderFemale});
  const auto readAhead = ReadAnimalRowsAhead(db_, AnimalListRequest{}, QLocale::c());
  ASSERT_NE(readAhead, nullptr);
  // Stored after the rows were read, Cara works as a probe: a fill that lists her has read the
  // database again, and one that does not has used the rows handed in.
  AddListed({.name = u"Cara", .gender = kGenderFemale, .flags = kAnimalActive});  // not among the rows read

  // A selection does not change which rows are wanted, so the rows read ahead still serve.
  AnimalListRequest selectingBess;
  selectingBess.selectAnimal = bess;
  EXPECT_EQ(FillAnimalList(nullptr, db_, &list_, 2, selectingBess, readAhead), 1);
  EXPECT_EQ(Names(), (std::vector<QString>{u"\u2717ada"_s, u"Bess"_s}));
  EXPECT_EQ(Selected()->animal.AFID_ANI, bess);
  // The counts follow the rows used: 2, although three animals are stored by now.
  EXPECT_EQ(AnimalsTotal, 2);
  EXPECT_EQ(AnimalsShown, 2);

  // Each of these asks for other rows: read again, Cara is listed (or, for the empty
  // species list, nobody).
  const std::vector<RecordId> everySpecies;
  // Cara is active, female and in the herd, and the farm has no owners, so she passes each of
  // these filters except the empty species list. A result without her would mean that the old rows
  // were used.
  const std::pair<const char*, std::function<void(AnimalListRequest&)>> otherRows[] = {
      {"hide not active", [](AnimalListRequest& r) { r.hideNotActive = true; }},
      {"hide not owned", [](AnimalListRequest& r) { r.hideNotOwned = true; }},
      {"one category", [&](AnimalListRequest& r) { r.category = herd_; }},
      {"a species list", [&](AnimalListRequest& r) { r.species = &everySpecies; }},
      {"a gender", [](AnimalListRequest& r) { r.gender = kGenderFemale; }},
      {"a left-out animal", [&](AnimalListRequest& r) {
         // Bess is left out only through these settings together: a gender, no exemption for the
         // animal itself, and Bess as that animal.
         r.gender = kGenderFemale;
         r.noSelfExclusion = false;
         r.selectAnimal = bess;
       }},
  };
  for (const auto& [what, change] : otherRows) {
    AnimalListRequest request;
    change(request);
    FillAnimalList(nullptr, db_, &list_, 2, request, readAhead);
    const std::vector<QString> names = Names();
    EXPECT_TRUE(names.empty() || std::find(names.begin(), names.end(), u"Cara"_s) != names.end()) << what;
  }

  DbHandle other = 0;
  ASSERT_EQ(fnODBCGetHandle(&other, 0), 1);
  // Opens the same farm file a second time, so the stored animals are equal and just the handle
  // differs.
  ASSERT_EQ(fnODBCOpenDatabase(other, kDatabaseSqlite, path_.c_str(), 0, u"AnimalListTest", __LINE__), 1);
  FillAnimalList(nullptr, other, &list_, 2, AnimalListRequest{}, readAhead);
  EXPECT_EQ(list_.records()->count(), 3) << "read ahead from another handle";
  list_.records()->clear();
  fnODBCCloseDatabase(other, u"AnimalListTest", __LINE__);
  fnODBCReleaseHandle(other);

  // The one request in this test that cannot be read ahead at all: the answer is null, and such a
  // list has to be read by the fill.
  AnimalListRequest withIdentifiers;
  withIdentifiers.idsValueFirst = true;
  EXPECT_EQ(ReadAnimalRowsAhead(db_, withIdentifiers, QLocale::c()), nullptr)
      << "sub-rows are made on the user-interface thread only";
}

TEST_F(AnimalListTest, CellTextsOfEveryColumn) {
  const RecordId sheep = AddSpecies(u"Sheep");
  const RecordId breed = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
    b.AFID_SPE = sheep;
    CopyToField(b.NAME, u"Jacob");
  });
  const RecordId ram = AddListed(
      {.name = u"Ram", .species = sheep, .gender = kGenderMale, .breed = breed, .flags = kAnimalFixed | kAnimalActive});
  const RecordId born = AddEventType(u"Born", 3);
  const RecordId died = AddEventType(u"Died", 5);
  LinkEvent(AddEvent(born, u"a20190401"), ram);
  // The earlier date is linked second. The year column must show 2018, the earliest birth, and not
  // that of the first link.
  LinkEvent(AddEvent(born, u"a20180401"), ram);
  LinkEvent(AddEvent(died, u"a20230101"), ram);
  Fill({});
  ASSERT_EQ(list_.records()->count(), 1);
  std::vector<QString> texts;
  for (int column = 0; column < 8; ++column) texts.push_back(list_.records()->cellText(0, column));
  // The minus after Male comes from the fixed flag. The other columns are species, breed, active,
  // the years of birth and death, and one with no text here.
  EXPECT_EQ(texts, (std::vector<QString>{u"Ram"_s, u"Male-"_s, u"Sheep"_s, u"Jacob"_s, u"Yes"_s, u"2018"_s, u"2023"_s,
                                         u""_s}));

  AnimalListRow unknown;
  unknown.animal.GENDER = kGenderUnknown;
  // This key states that there is no born event, which differs from a key that was never worked
  // out, as in the row compared below.
  unknown.animal.BornKey = kNoDateSortKey;
  EXPECT_EQ(FormatAnimalColumn(unknown, 1), u"Unknown"_s);
  EXPECT_EQ(FormatAnimalColumn(unknown, 4), u"No"_s);
  EXPECT_EQ(FormatAnimalColumn(unknown, 5), QString()) << "no born event: no year";
  // Rows whose keys were never worked out sort before every date.
  const AnimalListRow* dated = list_.records()->recordAt<AnimalListRow>(0);
  // Its sort keys keep their defaults, and columns 5 and 6, the birth and death dates, put it
  // before the dated ram.
  AnimalListRow unworked;
  EXPECT_EQ(AnimalListCompare(unworked, *dated, 5, 1), -1);
  EXPECT_EQ(AnimalListCompare(unworked, *dated, 6, 1), -1);
}

TEST_F(AnimalListTest, FindLooksAtNameAndUserReferenceIgnoringCase) {
  AnimalListRow row;
  row.animal.NAME = u"Daisy"_s;
  row.animal.USERREF = u"Barn 4"_s;
  // The text "sy B" would match the name and the reference joined by a space, so each field must
  // be searched separately. An empty text matches.
  for (const auto& [text, found] :
       std::vector<std::pair<const char16_t*, int>>{{u"dai", 1}, {u"BARN", 1}, {u"sy B", 0}, {u"", 1}, {u"Clover", 0}})
    EXPECT_EQ(AnimalListFind(text, &row), found) << QString::fromUtf16(text).toStdString();
}

TEST_F(AnimalListTest, FindTreatsCaseAsTheUsersLanguageDoes) {
  for (const LanguageCaseSearch& c : kLanguageCaseSearches) {
    // Set anew for each case and put back at the end of the pass, so one language does not affect
    // the next.
    const ScopedRegionLanguage language(c.locale);
    SCOPED_TRACE(testing::Message() << c.locale << ": " << QString::fromUtf16(c.typed).toStdString());
    // The same word is placed once in the name and once behind other text in the user reference;
    // both fields must follow the language's rules.
    AnimalListRow named;
    named.animal.NAME = QString::fromUtf16(c.stored);
    AnimalListRow referenced;
    referenced.animal.USERREF = QStringLiteral("Pen ") + QString::fromUtf16(c.stored);
    EXPECT_EQ(AnimalListFind(c.typed, &named), c.found ? 1 : 0);
    EXPECT_EQ(AnimalListFind(c.typed, &referenced), c.found ? 1 : 0);
  }
}

TEST_F(AnimalListTest, AnAnimalIsConfirmedForBreedingByItsGenderAndFixedState) {
  UiScript script;
  // Replaces the list's content with one selected animal of key 40 and asks to use it. The answer
  // is that key when it is accepted and 0 when it is not.
  const auto confirm = [&](int16_t gender, int32_t flags) {
    list_.records()->clear();
    AnimalListRow row;
    row.animal.AFID_ANI = 40;
    row.animal.GENDER = gender;
    row.animal.FLAGS = flags;
    InsertListItem(&list_, 0, row, true);
    return ConfirmAnimalForUse(nullptr, 0, &list_);
  };
  // No answer is planned because no box may appear; the count of one box after the next call
  // confirms it.
  EXPECT_EQ(confirm(kGenderFemale, 0), 40);
  script.planAnswer(IDOK);
  EXPECT_EQ(confirm(kGenderUnknown, 0), 0);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].text, u"Animal not eligible for Breeding, gender is 'unknown'"_s);
  script.planAnswer(IDNO);
  // For a fixed animal the user decides: No gives 0 here, and Yes gives the key for the female
  // below.
  EXPECT_EQ(confirm(kGenderMale, kAnimalFixed), 0);
  EXPECT_EQ(script.boxes()[1].text, u"Animal has been 'Neutered', are you sure you want to use for Breeding?"_s);
  script.planAnswer(IDYES);
  EXPECT_EQ(confirm(kGenderFemale, kAnimalFixed), 40);

  // With the list empty nothing can be selected, so the user is told to choose.
  list_.records()->clear();
  script.planAnswer(IDOK);
  EXPECT_EQ(AnimalListSelect(nullptr, &list_), 0);
  EXPECT_EQ(script.boxes().back().text, u"Please select an item from the list"_s);
}

class ClipboardRowsTest : public AnimalListTest {
 protected:
  // Keeps the closing entry, which shows up as a key 0 at the end of the result.
  std::vector<RecordId> Keys(const std::vector<ClipboardAnimal>& animals) {
    std::vector<RecordId> keys;
    for (const ClipboardAnimal& animal : animals) keys.push_back(animal.AFID_ANI);
    return keys;
  }
};

TEST_F(ClipboardRowsTest, FemalesOfTheSpeciesSetPassingTheHideOptions) {
  const RecordId goat = AddSpecies(u"Goat");
  const RecordId cow = AddSpecies(u"Cow");
  // The spaces are there to show that the query returns trimmed names.
  const RecordId nanny =
      AddListed({.name = u"  Nanny ", .species = goat, .gender = kGenderFemale, .flags = kAnimalActive});
  const RecordId billy = AddListed({.name = u"Billy", .species = goat, .gender = kGenderMale});
  const RecordId daisy = AddListed({.name = u"Daisy", .species = cow, .gender = kGenderFemale});

  // Category 0 and a null species set mean no restriction, and the last argument 1 admits both
  // genders, where 0 leaves females only.
  std::vector<ClipboardAnimal> all = QueryClipboardRows(nullptr, db_, 0, nullptr, 1);
  std::vector<RecordId> keys = Keys(all);
  // Link order is of no interest here. Sorting moves the closing 0 to the front of the keys, so
  // its place is checked on the unsorted array.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<RecordId>{0, nanny, billy, daisy}));
  EXPECT_EQ(all.back().AFID_ANI, 0) << "an all-zero entry ends the array";

  // The species set is closed by an all-zero record, so one species needs two elements.
  SpecieRecord goats[2] = {};
  goats[0].AFID_SPE = goat;
  const std::vector<ClipboardAnimal> females = QueryClipboardRows(nullptr, db_, herd_, goats, 0);
  ASSERT_EQ(Keys(females), (std::vector<RecordId>{nanny, 0}));
  EXPECT_EQ(QString::fromUtf16(females[0].NAME), u"Nanny"_s);

  // Holds just the closing record. Unlike a null pointer, which means any species, this set admits
  // none.
  const SpecieRecord none[1] = {};
  EXPECT_TRUE(QueryClipboardRows(nullptr, db_, 0, none, 1).empty()) << "an empty species set matches nothing";
  MenuFlags = kMenuHideNotActive;
  // Of the two females only Nanny is active.
  EXPECT_EQ(Keys(QueryClipboardRows(nullptr, db_, 0, nullptr, 0)), (std::vector<RecordId>{nanny, 0}));
  // Assigned, not added, so inactive animals are admitted again and Daisy can be found.
  MenuFlags = kMenuHideNotOwned;
  // The farm needs an owner of its own, because without one the owner filter does nothing.
  LinkOwner(0, kContactTargetFarm, 3);
  LinkOwner(daisy, kContactTargetAnimal, 3);
  EXPECT_EQ(Keys(QueryClipboardRows(nullptr, db_, 0, nullptr, 0)), (std::vector<RecordId>{daisy, 0}));
  EXPECT_TRUE(QueryClipboardRows(nullptr, db_, AddCategory(u"Empty"), nullptr, 1).empty())
      << "none, not an empty array";
}

TEST_F(ClipboardRowsTest, APickerOverTheClipboardsAnimalsListsThoseOfOneSpecies) {
  const RecordId goat = AddSpecies(u"Goat");
  const RecordId nanny =
      AddListed({.name = u"Nanny", .species = goat, .gender = kGenderFemale, .flags = kAnimalActive});
  AddListed({.name = u"Daisy", .species = AddSpecies(u"Cow"), .gender = kGenderFemale});
  // Fetches both species and the closing entry; the fill gets a bare pointer without a length and
  // has to leave Daisy out itself.
  const std::vector<ClipboardAnimal> animals = QueryClipboardRows(nullptr, db_, 0, nullptr, 1);
  EXPECT_EQ(ClipboardAnimalListFill(nullptr, db_, &list_, 1, goat, animals.data()), 1);
  EXPECT_EQ(Names(), (std::vector<QString>{u"Nanny"_s}));
  EXPECT_EQ(list_.records()->recordAt<AnimalListRow>(0)->animal.AFID_ANI, nanny);
  // The clipboard query was not asked for a species name, yet the row must show it.
  EXPECT_EQ(list_.records()->cellText(0, 2), u"Goat"_s);
}

// Reading a large farm's animals, or an animal's details, takes a while: the wait cursor
// is up while the rows go into the list, and down again once the fill ends.
TEST_F(AnimalListTest, TheAnimalsAndAnAnimalsDetailsFillUnderTheWaitCursor) {
  const RecordId clover = AddListed({.name = u"Clover", .flags = kAnimalActive});
  struct Case {
    const char* fill;
    RecordListView* list;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"animals", &list_, [&] { Fill({}); }},
      {"details", &details1_, [&] { FillDetails1(clover); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    std::vector<bool> busy;
    // Notes at each change of the model whether the wait cursor is up at that moment; looking
    // after the fill would be too late.
    const auto seen = [&busy] {
      busy.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    RecordListModel* rows = c.list->records();
    // Rows may arrive through a reset or through insertions, so both signals are watched.
    const QMetaObject::Connection reset = QObject::connect(rows, &QAbstractItemModel::modelReset, seen);
    const QMetaObject::Connection inserted = QObject::connect(rows, &QAbstractItemModel::rowsInserted, seen);
    c.run();
    // The slot refers to busy, which ends with this pass of the loop. A connection left in place
    // would write to a dead vector when the list is next cleared.
    QObject::disconnect(reset);
    QObject::disconnect(inserted);
    // Without any signal the comparison below would hold for two empty vectors and prove nothing.
    ASSERT_FALSE(busy.empty()) << "rows went in";
    EXPECT_EQ(busy, std::vector<bool>(busy.size(), true));
    // A null pointer means that the fill took down the cursor it had put up.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

}  // namespace
