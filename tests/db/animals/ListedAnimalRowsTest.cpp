// The animal lists read their rows straight into the form they keep; what they get must be
// what the record path gives, whatever the stored texts hold.
#include "db/animals/AnimalLists.h"

#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The helpers store link rows through the record writers. Link puts an animal into a category, and
// Own makes a contact the owner of whatever a target and key name together.
class ListedAnimalRowsTest : public FarmDbTest {
 protected:
  RecordId AddCategory() {
    return Insert<CategoryRecord>(db_, kTableCategories, [](DbHandle d, CategoryRecord& r) { return WriteCategory(d, r); },
                                  [](CategoryRecord& r) { CopyToField(r.NAME, u"Flock"); });
  }
  void Link(RecordId category, RecordId animal) {
    Insert<CategoryXrefRecord>(db_, kTableCategoryXref,
                               [](DbHandle d, CategoryXrefRecord& r) { return WriteCategoryXref(d, r); },
                               [&](CategoryXrefRecord& r) {
                                 r.AFID_CAT = category;
                                 r.AFID_ANI = animal;
                               });
  }
  // The key has a meaning only together with `target`: the test stores key 0 for the farm and an
  // animal's key for an animal.
  void Own(int16_t target, RecordId key, RecordId contact) {
    Insert<ContactXrefRecord>(db_, kTableContactXref,
                              [](DbHandle d, ContactXrefRecord& r) { return WriteContactXref(d, r, false); },
                              [&](ContactXrefRecord& r) {
                                r.TARGET = target;
                                r.TYPE = kContactRoleOwner;
                                r.AFID_XXX = key;
                                r.AFID_CON = contact;
                              });
  }
};

// Keys the rows by animal, so that two lists compare whatever order they were read in. emplace
// keeps the first row when a key comes twice.
std::map<RecordId, ListedAnimal> ByKey(std::vector<ListedAnimal> animals) {
  std::map<RecordId, ListedAnimal> byKey;
  for (ListedAnimal& animal : animals) byKey.emplace(animal.AFID_ANI, std::move(animal));
  return byKey;
}

}  // namespace

TEST_F(ListedAnimalRowsTest, GiveWhatTheRecordPathGivesForEveryFilterAndText) {
  const RecordId flock = AddCategory();
  const RecordId herd = AddCategory();
  std::vector<RecordId> animals;
  // Species alternate 1, 2, 1, 2, so animals[1], [3], [5] and [7] are of species 2. All eight are
  // in the flock; those at 0, 3 and 6 are in the herd as well.
  for (int i = 0; i < 8; ++i) {
    const RecordId animal = AddAnimal(db_, 1 + i % 2, u"Plain");
    animals.push_back(animal);
    Link(flock, animal);
    if (i % 3 == 0) Link(herd, animal);  // listed once, in either category
  }
  // Texts as other programs or damaged files may leave them.
  const std::string longName(300, 'x');
  // %1 becomes the animal's key, %2 the 300 x's and %3 253 y's. The last name has 253 + 2 + 2 =
  // 257 UTF-16 units, as each cow takes two, and so crosses the 255 at which the long name is cut
  // below. The seven statements change animals[0] to [6]; animals[7] keeps its plain values.
  const char* updates[] = {
      "UPDATE dbAnimals SET NAME = '  Blanks at both ends  ', USERREF = ' ref ', GENDER = 1, FLAGS = 2 WHERE AFID_ANI = %1",
      "UPDATE dbAnimals SET NAME = '%2', GENDER = 2, FLAGS = 3 WHERE AFID_ANI = %1",
      "UPDATE dbAnimals SET NAME = 'Müller 牛 🐄', FLAGS = 0 WHERE AFID_ANI = %1",
      "UPDATE dbAnimals SET NAME = 'before' || char(0) || 'after', FLAGS = 2 WHERE AFID_ANI = %1",
      "UPDATE dbAnimals SET NAME = CAST(X'41C328FF42' AS TEXT), FLAGS = 2 WHERE AFID_ANI = %1",
      "UPDATE dbAnimals SET NAME = NULL, USERREF = NULL, TIMESTAMP = NULL WHERE AFID_ANI = %1",
      "UPDATE dbAnimals SET NAME = '%3🐄🐄', FLAGS = 2, MODIFIED = 4294967295 WHERE AFID_ANI = %1",
  };
  for (size_t i = 0; i < std::size(updates); ++i) {
    QString sql = QString::fromUtf8(updates[i]);
    sql.replace(QStringLiteral("%1"), QString::number(animals[i]))
        .replace(QStringLiteral("%2"), QString::fromStdString(longName))
        .replace(QStringLiteral("%3"), QString(253, u'y'));
    Exec(sql.toUtf8().constData());
  }
  Own(kContactTargetFarm, 0, 7);
  Own(kContactTargetAnimal, animals[0], 7);
  Own(kContactTargetAnimal, animals[2], 7);
  Own(kContactTargetAnimal, animals[3], 8);  // another's animal
  // Read after the links above are stored. The filter holds a pointer to `owners`, as it does to
  // the species lists, so all of them must outlive `cases`.
  OwnerLinks owners;
  ASSERT_EQ(ReadOwnerLinks(db_, &owners), 1);

  const std::vector<RecordId> speciesTwo{2};
  const std::vector<RecordId> noSpecies;
  struct Case {
    const char* name;
    AnimalListFilter filter;
  };
  std::vector<Case> cases(7);
  cases[0] = {"every animal", {}};
  cases[1] = {"one category", {}};
  cases[1].filter.category = herd;
  cases[2] = {"active only", {}};
  cases[2].filter.hideNotActive = true;
  cases[3] = {"owned only", {}};
  cases[3].filter.owners = &owners;
  cases[4] = {"one species", {}};
  cases[4].filter.species = &speciesTwo;
  cases[5] = {"no species", {}};
  // An empty list is a filter too, unlike the pointer left unset in the first case.
  cases[5].filter.species = &noSpecies;
  cases[6] = {"females but one", {}};
  cases[6].filter.gender = 2;
  cases[6].filter.excludedAnimal = animals[0];

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ListedAnimal> fromRecords, direct;
    AnimalListCounts recordCounts, directCounts;
    // Both readers get the same file and filter. The record path turns each AnimalRecord into a
    // row with ListAnimal, and its rows and counts are the expected ones.
    ASSERT_EQ(ReadListedAnimals(db_, c.filter, [&](const AnimalRecord& a) { fromRecords.push_back(ListAnimal(a)); },
                                &recordCounts),
              1);
    ASSERT_EQ(ReadListedAnimalRows(db_, c.filter, [&](ListedAnimal&& a) { direct.push_back(std::move(a)); },
                                   &directCounts),
              1);
    EXPECT_EQ(directCounts.total, recordCounts.total);
    EXPECT_EQ(directCounts.shown, recordCounts.shown);
    const auto expected = ByKey(fromRecords);
    const auto got = ByKey(direct);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [key, want] : expected) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(got.count(key));
      const ListedAnimal& have = got.at(key);
      EXPECT_EQ(have.NAME, want.NAME);
      EXPECT_EQ(have.USERREF, want.USERREF);
      // EXPECT_EQ on raw character buffers would compare addresses, so both are made strings that
      // compare by content.
      EXPECT_EQ(std::u16string(have.TIMESTAMP), std::u16string(want.TIMESTAMP));
      EXPECT_EQ(have.MODIFIED, want.MODIFIED);
      EXPECT_EQ(have.AFID_SPE, want.AFID_SPE);
      EXPECT_EQ(have.GENDER, want.GENDER);
      EXPECT_EQ(have.FLAGS, want.FLAGS);
      EXPECT_EQ(have.AFID_MOTHER, want.AFID_MOTHER);
    }
  }
  // The texts were read as the record path cuts and trims them.
  std::vector<ListedAnimal> all;
  AnimalListCounts counts;
  ASSERT_EQ(ReadListedAnimalRows(db_, {}, [&](ListedAnimal&& a) { all.push_back(std::move(a)); }, &counts), 1);
  const auto byKey = ByKey(all);
  EXPECT_EQ(byKey.at(animals[0]).NAME, QStringLiteral("Blanks at both ends"));
  EXPECT_EQ(byKey.at(animals[0]).USERREF, QStringLiteral("ref"));
  EXPECT_EQ(byKey.at(animals[1]).NAME, QString(255, u'x'));
  EXPECT_EQ(byKey.at(animals[2]).NAME, QStringLiteral("Müller 牛 🐄"));
  // The stored text goes on after a zero character, but the name ends there.
  EXPECT_EQ(byKey.at(animals[3]).NAME, QStringLiteral("before"));
  // A null and an empty QString compare equal, so either form of a NULL name passes.
  EXPECT_EQ(byKey.at(animals[5]).NAME, QString());
  EXPECT_EQ(counts.total, 8);
}
