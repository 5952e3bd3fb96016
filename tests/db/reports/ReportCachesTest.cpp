/*
 * Checks how a report loads its lookup tables, notes which entries it mentions and walks over its
 * animals. Load fills one cache per table; its last argument decides whether the entries start as
 * used or wait for Mark. Later, Shows and SectionEmpty tell what to print. The walk yields one
 * animal at a time, and both parts put their errors into the ReportFailures passed to them.
 */
#include "db/FarmRows.h"
#include "db/reports/ReportCaches.h"
#include "db/reports/ReportFixture.h"

namespace {

class ReportCachesTest : public ReportDbTest {};

TEST_F(ReportCachesTest, CachesHoldEveryKeyAndStartUsedOnlyForEveryAnimal) {
  const RecordId first = Add<LocationRecord>(kTableLocations, [](LocationRecord& l) { CopyToField(l.NAME, u"Barn"); });
  const RecordId second = Add<LocationRecord>(kTableLocations, [](LocationRecord& l) { CopyToField(l.NAME, u"Field"); });
  ReportCaches caches;
  ReportFailures failures;
  ASSERT_EQ(caches.Load(failures, db_, true), 1);
  const ReportCache& locations = caches[ReportCacheKind::Locations];
  ASSERT_EQ(locations.entries().size(), 2u);
  EXPECT_TRUE(locations.IsUsed(first) && locations.IsUsed(second));
  // An empty table gives no cache, and its list shows whatever its query returns.
  EXPECT_FALSE(caches[ReportCacheKind::Medications].Exists());
  EXPECT_TRUE(caches[ReportCacheKind::Medications].Shows(42));
  EXPECT_FALSE(caches[ReportCacheKind::Medications].SectionEmpty());

  // Loading again into the same object starts over: the entries are read afresh, now unused, and
  // must still number two at the end, not four.
  ASSERT_EQ(caches.Load(failures, db_, false), 1);
  EXPECT_FALSE(failures.Any());
  ReportCache& some = caches[ReportCacheKind::Locations];
  EXPECT_TRUE(some.SectionEmpty());
  some.Mark(second);
  some.Mark(9999);  // a dangling reference is ignored
  EXPECT_FALSE(some.SectionEmpty());
  EXPECT_TRUE(some.Shows(second));
  EXPECT_FALSE(some.Shows(first));
  EXPECT_FALSE(some.Shows(9999));
  EXPECT_EQ(some.entries().size(), 2u);
}

TEST_F(ReportCachesTest, FailedLoadIsKeptOnceAndStopsTheRest) {
  Exec("DROP TABLE dbLists");
  ReportCaches caches;
  ReportFailures failures;
  EXPECT_EQ(caches.Load(failures, db_, true), 0);
  // The repeated call fails for the same reason, so the text would get a second line if equal
  // failures were not merged.
  EXPECT_EQ(caches.Load(failures, db_, true), 0);
  EXPECT_TRUE(failures.Text().startsWith(QStringLiteral("Database error: "))) << failures.Text().toStdString();
  EXPECT_TRUE(failures.Text().contains(QStringLiteral("dbLists")));
  EXPECT_FALSE(failures.Text().contains(u'\n')) << "the same failure twice is kept once";
}

TEST_F(ReportCachesTest, WalkOverEveryAnimalGoesByNameThenKey) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId zed = AddAnimal(db_, species, u"Zed");
  // Two equal names let only the key decide their order. Their blanks must not show in the names
  // the walk returns.
  const RecordId amy1 = AddAnimal(db_, species, u"  Amy ");
  const RecordId amy2 = AddAnimal(db_, species, u"  Amy ");
  // An empty list and a list that begins with 0 both ask for every animal; Zed's key behind the 0
  // has no effect.
  for (const std::vector<RecordId>& everyAnimal : {std::vector<RecordId>{}, std::vector<RecordId>{0, zed}}) {
    ReportFailures failures;
    ReportAnimalWalk walk(failures, db_, everyAnimal);
    std::vector<RecordId> seen;
    QStringList names;
    // Two conditions are needed: the return value reports an error, while HasRow turns false at
    // the normal end.
    for (int ok = walk.First(); ok && walk.HasRow(); ok = walk.Next()) {
      seen.push_back(walk.Animal().AFID_ANI);
      names += QString::fromUtf16(walk.Animal().NAME);
    }
    walk.End();
    EXPECT_EQ(seen, (std::vector<RecordId>{amy1, amy2, zed}));
    EXPECT_EQ(names, (QStringList{"Amy", "Amy", "Zed"}));
  }
}

TEST_F(ReportCachesTest, WalkOverListedAnimalsStopsAtZeroAndAtADeletedAnimal) {
  const RecordId species = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Goat"); });
  const RecordId a = AddAnimal(db_, species, u"A");
  const RecordId b = AddAnimal(db_, species, u"B");
  ReportFailures failures;
  {
    // A 0 after the first place ends the list, so the second b is not reached. Listed animals keep
    // the order given and are not sorted by name.
    ReportAnimalWalk walk(failures, db_, {b, a, 0, b});
    std::vector<RecordId> seen;
    int ok = walk.First();
    for (; ok && walk.HasRow(); ok = walk.Next()) seen.push_back(walk.Animal().AFID_ANI);
    // Still 1 after the loop, so the walk ended normally and not by a failure.
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(seen, (std::vector<RecordId>{b, a}));
  }
  {
    ReportAnimalWalk walk(failures, db_, {a, 999, b});
    ASSERT_EQ(walk.First(), 1);
    EXPECT_EQ(walk.Animal().AFID_ANI, a);
    // The listed animals are read one by one: First succeeds although 999 does not exist, the
    // error comes only with this step, and b is never reached.
    EXPECT_EQ(walk.Next(), 0);
    EXPECT_FALSE(walk.HasRow());
    EXPECT_TRUE(failures.Text().contains(QStringLiteral("999"))) << "a deleted animal is told, not skipped";
  }
}

}  // namespace
