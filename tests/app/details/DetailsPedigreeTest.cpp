// The pedigree rows of the second details list and the operations on them.
#include "DetailsFixture.h"

#include "details/PedigreeDetailRows.h"

#include "db/animals/PedigreeRules.h"
#include "db/rows/RowAccess.h"

#include <map>
#include <set>

namespace {

using Fields = std::vector<int32_t>;

class PedigreeRowsTest : public DetailsTest {
 protected:
  // Fills Details 1 for the animal and Details 2 with its pedigree rows.
  void ShowPedigree(RecordId animal, bool hide) {
    context_.hideEmpty = hide;
    ASSERT_EQ(FillDetails1(animal), 1);
    details2_.records()->clear();
    ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowPedigree)), 1);
  }
  RecordId RowAnimal(int32_t relation) {
    const int row = FindDetailRow(&details2_, kRowPedigree, relation);
    return row < 0 ? -1 : DetailNodeAt(&details2_, row)->recordAs<AnimalRecord>()->AFID_ANI;
  }
  const ListNode& Row(int32_t relation) { return *DetailNodeAt(&details2_, FindDetailRow(&details2_, kRowPedigree, relation)); }
};

TEST_F(PedigreeRowsTest, RowsInSlotOrderWithEmptyOnesHiddenOrShown) {
  const RecordId orphan = AddAnimal(u"Orphan");
  ShowPedigree(orphan, true);
  EXPECT_EQ(Fields2(kRowPedigree), (Fields{256, 2}));
  EXPECT_EQ(RowAnimal(256), 0);
  ShowPedigree(orphan, false);
  EXPECT_EQ(Fields2(kRowPedigree),
            (Fields{256, 4096, 16384, 8192, 512, 2048, 1024, 2, 32, 128, 64, 4, 16, 8}));

  const RecordId granddam = AddAnimal({.name = u"Granddam", .gender = 2});
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = 2, .mother = granddam});
  const RecordId calf = AddAnimal({.name = u"Calf", .mother = dam});
  ShowPedigree(calf, true);
  EXPECT_EQ(Fields2(kRowPedigree), (Fields{256, 2, 4}));
  EXPECT_EQ(RowAnimal(2), dam);
  EXPECT_EQ(RowAnimal(4), granddam);
  // Each row has its own copy.
  EXPECT_NE(Row(2).record, Row(4).record);
}

TEST_F(PedigreeRowsTest, ParentsOfAnAnimalBornOfAResultComeFromTheResultAndItsBreeding) {
  const RecordId sire = AddAnimal({.name = u"Duke", .gender = 1});
  const RecordId dam = AddAnimal({.name = u"Daisy", .gender = 2});
  const RecordId result = AddResult(AddBreeding(sire, u"a20230105"), dam, 2);
  // The stored parent links are not read for such an animal.
  const RecordId calf = AddAnimal({.name = u"Calf", .mother = sire, .breedingResult = result});
  ShowPedigree(calf, true);
  EXPECT_EQ(RowAnimal(2), dam);
  EXPECT_EQ(RowAnimal(256), sire);
}

TEST_F(PedigreeRowsTest, AncestorCyclesStopAtTheThirdGeneration) {
  const RecordId a = AddAnimal(u"A");
  const RecordId b = AddAnimal({.name = u"B", .mother = a});
  // A is its own grandmother through B.
  auto record = std::make_unique<AnimalRecord>();
  AnimalRecord* slot = record.get();
  ASSERT_EQ(ReadAnimal(db_, a, &slot), 1);
  record->AFID_MOTHER = b;
  record->MODIFIED = 0x20;
  ASSERT_EQ(WriteAnimal(db_, *record, false), 1);
  ShowPedigree(a, true);
  EXPECT_EQ(Fields2(kRowPedigree), (Fields{256, 2, 4, 8}));
  EXPECT_EQ(RowAnimal(8), b);
}

TEST_F(PedigreeRowsTest, TheChildOfARowIsTheRowBelowOrTheSelectedAnimal) {
  const RecordId dam = AddAnimal({.name = u"Dam", .species = 3, .gender = 2, .breedingResult = 9});
  const RecordId calf = AddAnimal({.name = u"Calf", .species = 3, .mother = dam});
  ShowPedigree(calf, false);
  auto selected = std::make_unique<ListedAnimal>();
  selected->AFID_ANI = calf;
  selected->AFID_SPE = 3;
  RecordId species = -1, child = -1, born = -1;
  EXPECT_EQ(GetPedigreeRowChild(&details2_, Row(4), selected.get(), &species, &child, &born), 1);
  EXPECT_EQ(std::tuple(species, child, born), std::tuple(3, dam, 9));
  EXPECT_EQ(GetPedigreeRowChild(&details2_, Row(2), selected.get(), &species, &child, &born), 1);
  EXPECT_EQ(child, calf);
  EXPECT_EQ(GetPedigreeRowChild(&details2_, Row(2), nullptr, &species, &child, &born), 0);
  EXPECT_EQ(std::tuple(species, child, born), std::tuple(0, 0, 0));

  // Without the dam's row there is no child for the dam's dam.
  details2_.records()->removeRecordAt(FindDetailRow(&details2_, kRowPedigree, 2));
  ListNode granddam;
  granddam.kind = kRowPedigree;
  granddam.field = 4;
  EXPECT_EQ(GetPedigreeRowChild(&details2_, granddam, selected.get(), &species, &child, &born), 0);
  ListNode notASlot = granddam;
  notASlot.field = 3;
  EXPECT_EQ(GetPedigreeRowChild(&details2_, notASlot, selected.get(), &species, &child, &born), 0);
}

// Which positions an animal may not take because it already stands below them on its
// own line: the animal itself everywhere, and for each position these slots. The rows of
// the details pane and the pedigree block answer alike on every case.
TEST_F(PedigreeRowsTest, LineConflictsOfTheRowsAndOfThePedigreeAreOneRule) {
  const std::map<int32_t, std::set<int>> kLineSlots = {
      {2, {}},      {4, {1}},     {8, {1, 2}},  {16, {}},    {32, {}},  {64, {1}},     {128, {3}},
      {256, {}},    {512, {}},    {1024, {9}},  {2048, {8}}, {4096, {8}}, {8192, {}}, {16384, {8, 10}},
  };
  const auto keys = AddPedigreeTree(u"Tree");
  const RecordId other = AddAnimal(u"Other");
  ShowPedigree(keys[0], false);
  auto pedigree = std::make_unique<Pedigree>();
  FillPedigreeSlots(db_, kPedigreeAnimal, keys[0], *pedigree);
  for (const auto& [relation, slots] : kLineSlots) {
    for (int slot = 0; slot <= kPedigreeSlotCount; ++slot) {
      const RecordId candidate = slot < kPedigreeSlotCount ? keys[slot] : other;
      const bool expected = slot == 0 || slots.count(slot) != 0;
      EXPECT_EQ(IsPedigreeLineConflict(&details2_, candidate, Row(relation), keys[0]), expected ? 1 : 0)
          << "rows: relation " << relation << " slot " << slot;
      EXPECT_EQ(PedigreeHasDescendant(candidate, *pedigree, relation), expected)
          << "pedigree: relation " << relation << " slot " << slot;
    }
  }
  // Rows of positions that are hidden (empty) hold nobody.
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = 2});
  const RecordId calf = AddAnimal({.name = u"Calf", .mother = dam});
  ShowPedigree(calf, true);
  ListNode damDam;
  damDam.kind = kRowPedigree;
  damDam.field = 8;
  EXPECT_EQ(IsPedigreeLineConflict(&details2_, dam, damDam, calf), 1);
  EXPECT_EQ(IsPedigreeLineConflict(&details2_, other, damDam, calf), 0);
}

TEST_F(PedigreeRowsTest, ApplyAndResetTouchOnlyTheAncestorsOfTheSlot) {
  const RecordId sireOfDam = AddAnimal({.name = u"Grandsire", .gender = 1});
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = 2, .father = sireOfDam});
  const RecordId calf = AddAnimal({.name = u"Calf", .mother = dam});
  const RecordId newGranddam = AddAnimal({.name = u"New Granddam", .gender = 2});
  ShowPedigree(calf, false);

  // The user picks a new dam's sire whose dam is known: its subtree goes into the rows.
  auto pedigree = std::make_unique<Pedigree>();
  ASSERT_EQ(LoadPedigreeFromDetailRows(&details2_, *pedigree, *Details1Row(kRowPedigree)), 1);
  EXPECT_EQ(pedigree->slots[0].AFID_ANI, calf);
  EXPECT_EQ(pedigree->slots[PedigreeSlotOf(32)].AFID_ANI, sireOfDam);
  const RecordId newSire = AddAnimal({.name = u"New Grandsire", .gender = 1, .mother = newGranddam});
  FillPedigreeSlots(db_, 32, newSire, *pedigree);
  uint32_t mask = 0x1;
  ASSERT_EQ(ApplyPedigreeToDetailRows(&details2_, 32, *pedigree, &mask), 1);
  EXPECT_EQ(mask, 0x1u | 64u);  // 128 was empty and stays empty: unchanged
  EXPECT_EQ(RowAnimal(64), newGranddam);
  EXPECT_EQ(RowAnimal(32), sireOfDam);  // the slot's own row is the editor's to change
  EXPECT_EQ(RowAnimal(4), 0);

  // Putting the sire's side back clears its bits whatever the rows held.
  uint32_t pending = 0xFFFF;
  auto stored = std::make_unique<Pedigree>();
  FillPedigreeSlots(db_, kPedigreeAnimal, calf, *stored);
  ASSERT_EQ(ResetPedigreeDetailRows(&details2_, 256, *stored, &pending), 1);
  EXPECT_EQ(pending, 0xFFFFu & ~(512u | 1024u | 2048u | 4096u | 8192u | 16384u));
  EXPECT_EQ(RowAnimal(64), newGranddam);  // the dam's side is untouched
}

TEST(PedigreeTree, RelationsSlotsChildrenAndAncestors) {
  EXPECT_EQ(PedigreeSlotOf(4096), 10);
  EXPECT_EQ(PedigreeSlotOf(3), -1);
  EXPECT_EQ(PedigreeAncestorsOf(2), 4 | 8 | 16 | 32 | 64 | 128);
  EXPECT_EQ(PedigreeAncestorsOf(512), 1024 | 2048);
  EXPECT_EQ(PedigreeAncestorsOf(32), 64 | 128);
  EXPECT_EQ(PedigreeAncestorsOf(8), 0);
  EXPECT_EQ(PedigreeChildOf(32), 2);
  EXPECT_EQ(PedigreeChildOf(16384), 4096);
  EXPECT_EQ(PedigreeChildOf(256), 1);
  EXPECT_EQ(PedigreeChildOf(1), 0);
}

}  // namespace
