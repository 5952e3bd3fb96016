// The pedigree: its rules, writing its parent links, the animal picker and dialog 1384.
#include "PedigreeFixture.h"

#include "animals/PedigreeDlg.h"
#include "db/animals/PedigreeParents.h"
#include "db/animals/PedigreeRules.h"
#include "support/Screenshot.h"

#include <QPushButton>
#include <QToolButton>

#include <map>
#include <set>

namespace {

// A pedigree block whose slot s holds the key 100 + s.
std::unique_ptr<Pedigree> NumberedPedigree() {
  // The keys are all different and none is 0, so overwriting one slot with another's key creates
  // exactly one repeat; slot 5, for example, holds 105.
  auto pedigree = std::make_unique<Pedigree>();
  for (int slot = 0; slot < kPedigreeSlotCount; ++slot) pedigree->slots[slot].AFID_ANI = 100 + slot;
  return pedigree;
}

// An ancestor conflict by position: the slots the chosen animal may not stand in as well,
// the animals below it, and the slots of its tree they may not stand in.
struct ConflictRule {
  std::set<int> chosenNotIn;
  std::set<int> below;
  std::set<int> tree;
};

// Needs no farm file, hence TEST and not TEST_F. It makes one repeat at a time and compares the
// answer with the table in both directions, so a conflict that is missed and one reported too many
// both fail, with their numbers in the message.
TEST(PedigreeConflict, RepeatsAreConflictsExactlyWhereTheTableSaysSo) {
  // The keys are relation bits while the sets hold slot numbers, and the two must not be mixed up:
  // 2 is slot 1, 256 is slot 8 and 4096 is slot 10.
  const std::map<int32_t, ConflictRule> kRules = {
      {2, {{2, 4, 6}, {0}, {2, 3, 4, 5, 6, 7}}},
      {256, {{10, 12, 14}, {0}, {9, 10, 11, 12, 13, 14}}},
      {4, {{4}, {0, 1}, {4, 5}}},
      {32, {{6}, {0, 1}, {6, 7}}},
      {512, {{11}, {0, 8}, {11, 12}}},
      {4096, {{13}, {0, 8}, {13, 14}}},
  };
  // Doubling from 1 to 16384 visits one bit per position. Relations absent from the table, such as
  // 1 or 8, must not report a conflict when the chosen animal stands in another slot too.
  for (int32_t relation = 1; relation <= 16384; relation <<= 1) {
    const auto rule = kRules.find(relation);
    const int own = PedigreeSlotOf(relation);
    const RecordId chosen = 100 + own;
    EXPECT_FALSE(IsPedigreeConflict(chosen, *NumberedPedigree(), relation)) << relation;
    for (int slot = 0; slot < kPedigreeSlotCount; ++slot) {
      if (slot == own) continue;
      // The chosen animal again in `slot`.
      auto trial = NumberedPedigree();
      trial->slots[slot].AFID_ANI = chosen;
      const bool again = rule != kRules.end() && rule->second.chosenNotIn.count(slot) != 0;
      EXPECT_EQ(IsPedigreeConflict(chosen, *trial, relation), again) << relation << " chosen in " << slot;
      // An animal below it again in `slot`.
      for (int below = 0; below < kPedigreeSlotCount && rule != kRules.end(); ++below) {
        if (below == slot || below == own) continue;
        auto repeat = NumberedPedigree();
        repeat->slots[slot].AFID_ANI = 100 + below;
        const ConflictRule& r = rule->second;
        // A repeat has two ends, and either may be the overwritten slot. With relation 4, key 101
        // copied to slot 5 and key 105 copied to slot 1 both put one animal in slots 1 and 5, so
        // both are conflicts.
        const bool expected = (r.below.count(below) && r.tree.count(slot)) || (r.below.count(slot) && r.tree.count(below));
        EXPECT_EQ(IsPedigreeConflict(chosen, *repeat, relation), expected)
            << relation << ": " << below << " again in " << slot;
      }
    }
  }
  // Empty positions repeat nothing.
  auto empty = std::make_unique<Pedigree>();
  // Slots 1, 4 and 5 stay 0. For relation 4, slot 1 lies below the position and 4 and 5 above it,
  // so comparing zeros as if they were keys would report a conflict.
  empty->slots[0].AFID_ANI = 7;
  empty->slots[2].AFID_ANI = 9;
  EXPECT_FALSE(IsPedigreeConflict(9, *empty, 4));
}

class PedigreeTest : public PedigreeFixture {};

TEST_F(PedigreeTest, SetAnimalParentsWritesOnlyTheLinksThatDiffer) {
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = 2});
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = 1});
  const RecordId calf = AddAnimal({.name = u"Calf", .mother = dam});
  // Known values in both columns make a write visible, even one that would store the same parents
  // again.
  Exec("UPDATE dbAnimals SET MODIFIED = 0, TIMESTAMP = '19990101000000'");

  EXPECT_EQ(SetAnimalParents(db_, *Animal(calf), dam, 0), 1);
  EXPECT_EQ(QueryOne("SELECT MODIFIED, TIMESTAMP FROM dbAnimals WHERE NAME = 'Calf'"), "0|19990101000000");

  auto held = Animal(calf);
  // The father alone differs, so MODIFIED gains 0x40 but not 0x20, the bit that appears when the
  // mother changes. `held` is out of date afterwards: it still has no father.
  EXPECT_EQ(SetAnimalParents(db_, *held, dam, sire), 1);
  EXPECT_EQ(held->AFID_FATHER, 0);  // the caller's record keeps its values
  EXPECT_EQ(QueryOne(("SELECT AFID_MOTHER = " + QByteArray::number(dam) + ", AFID_FATHER = " +
                      QByteArray::number(sire) + ", MODIFIED, TIMESTAMP <> '19990101000000' FROM dbAnimals " +
                      "WHERE NAME = 'Calf'")
                         .constData()),
            QString("1|1|%1|1").arg(0x10000040));
  // The row is read again because `held` lacks the father just stored. Clearing the mother adds
  // 0x20 to the 0x40 already there, hence 0x60 = 96: the bits add up over several writes.
  EXPECT_EQ(SetAnimalParents(db_, *Animal(calf), 0, sire), 1);
  EXPECT_EQ(QueryOne("SELECT AFID_MOTHER, MODIFIED & 0x60 FROM dbAnimals WHERE NAME = 'Calf'"), "0|96");

  // Parents from a breeding result and an animal without a key are left alone.
  const RecordId born = AddAnimal({.name = u"Born", .breedingResult = 5});
  // The result key in the record is enough to block the write, though this test adds no breeding
  // result. The call still returns 1, as does the one for a record without a key: leaving an
  // animal alone is not an error.
  EXPECT_EQ(SetAnimalParents(db_, *Animal(born), dam, sire), 1);
  EXPECT_EQ(QueryOne("SELECT AFID_MOTHER, AFID_FATHER FROM dbAnimals WHERE NAME = 'Born'"), "0|0");
  EXPECT_EQ(SetAnimalParents(db_, AnimalRecord{}, dam, sire), 1);
}

TEST_F(PedigreeTest, ParentPairsAreWrittenTogetherOrNotAtAll) {
  const auto keys = AddPedigreeTree(u"T");
  const RecordId newDam = AddAnimal({.name = u"New Dam", .gender = 2});
  const RecordId newGrandsire = AddAnimal({.name = u"New Grandsire", .gender = 1});
  auto pedigree = std::make_unique<Pedigree>();
  FillPedigreeSlots(db_, kPedigreeAnimal, keys[0], *pedigree);
  pedigree->slots[1].AFID_ANI = newDam;           // the animal's dam
  pedigree->slots[10].AFID_ANI = newGrandsire;    // the sire's sire
  // The sire's row refuses to change: nothing is stored, not even the dam written first.
  Exec(("CREATE TRIGGER refuse BEFORE UPDATE ON dbAnimals WHEN OLD.AFID_ANI = " + QByteArray::number(keys[8]) +
        " BEGIN SELECT RAISE(ABORT, 'disk full'); END")
           .constData());
  // The bits name parent positions: 0x2 is the animal's dam, 0x1000 the sire's sire. Two rows have
  // something to change, keys[0] and keys[8], and the trigger refuses the second.
  uint32_t pending = 0x2 | 0x1000 | 0x8;
  const DbResult failed = SavePedigreeParents(db_, &pending, *pedigree);
  EXPECT_FALSE(failed);
  EXPECT_NE(failed.message.find(u"disk full"), std::u16string::npos);
  // A failed save keeps the pending bits, so the caller can try the same changes again; the
  // animal's mother is still keys[1] because the writes are undone together.
  EXPECT_EQ(pending, 0x2u | 0x1000u | 0x8u);
  EXPECT_EQ(Animal(keys[0])->AFID_MOTHER, keys[1]);

  Exec("DROP TRIGGER refuse");
  // Pending bits choose the pairs: the dam's dam's pair (0x8) has nothing to change.
  pending = 0x2 | 0x8 | 0x80000;
  EXPECT_TRUE(SavePedigreeParents(db_, &pending, *pedigree));
  // The bits whose pairs were handled are cleared. 0x80000 lies above the highest position bit,
  // 0x4000, and is handed back untouched.
  EXPECT_EQ(pending, 0x80000u);
  EXPECT_EQ(Animal(keys[0])->AFID_MOTHER, newDam);
  EXPECT_EQ(Animal(keys[8])->AFID_FATHER, keys[10]);  // its pair was not pending
  uint32_t none = 0;
  EXPECT_TRUE(SavePedigreeParents(db_, &none, *pedigree));
  EXPECT_TRUE(WritePedigreeParents(db_, *pedigree));
  EXPECT_EQ(Animal(keys[8])->AFID_FATHER, newGrandsire);
}

// ---- The picker and the dialog ----

class PedigreeDialogTest : public PedigreeFixture {
 protected:
  // Reports whether the Apply button is enabled and presses nothing; the tests read it as a sign
  // of changes not yet stored.
  int Apply(PedigreeDlg& dialog) { return Control<QPushButton>(dialog, PedigreeDlg::kApply)->isEnabled(); }
  static bool Shown(PedigreeDlg& dialog, int id) { return Control(dialog, id)->isVisibleTo(&dialog); }
  static QString SlotText(PedigreeDlg& dialog, int slot) {
    return Control<QPushButton>(dialog, PedigreeDlg::SlotButtonId(slot))->text();
  }
  // Whether a drawn line joins the box of `child` to the box of `parent`: the tree is
  // dark half-way between the two boxes, where the line turns from one to the other.
  static bool Joined(PedigreeDlg& dialog, int child, int parent) {
    QWidget* tree = Control(dialog, PedigreeDlg::kTreeFrame);
    const QImage picture = tree->grab().toImage();
    const auto rect = [&](int slot) {
      QWidget* box = Control(dialog, PedigreeDlg::SlotButtonId(slot));
      return QRect(box->mapTo(tree, QPoint()), box->size());
    };
    const QRect from = rect(child), to = rect(parent);
    // Relies on the parent's box lying to the right of the child's. A child box ending at x 100
    // with its centre at y 50 and a parent box starting at x 140 with its centre at y 90 give the
    // point (120, 70).
    const QPoint turn((from.right() + to.left()) / 2, (from.center().y() + to.center().y()) / 2);
    // The grabbed image is in device pixels while the boxes are measured in logical ones, so the
    // point is scaled: at a ratio of 2, (120, 70) is read at (240, 140).
    return qGray(picture.pixel(turn * picture.devicePixelRatio())) < 100;
  }
  // Chooses the animal of a slot through List.
  void Pick(PedigreeDlg& dialog, UiScript& script, int slot, RecordId animal) {
    // The slot comes first because List acts on the selected slot, and the pick is planned before
    // the press because the list dialog has to be answered while the press is still running. A key
    // of 0 cancels the list.
    dialog.selectSlot(slot);
    PlanPick(script, animal);
    Press(dialog, PedigreeDlg::kList);
  }
};

TEST_F(PedigreeDialogTest, ThreeFullGenerationsShowEveryPosition) {
  const auto keys = AddListedTree(u"Oak");
  PedigreeDlg dialog(db_, keys[0], {});
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  for (int slot = 0; slot < kPedigreeSlotCount; ++slot) {
    EXPECT_EQ(SlotText(dialog, slot), QString("Oak %1").arg(slot));
    EXPECT_TRUE(Control(dialog, PedigreeDlg::SlotButtonId(slot))->isVisibleTo(&dialog)) << slot;
  }
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Pedigree");
  EXPECT_TRUE(Control<QPushButton>(dialog, PedigreeDlg::kAnimalButton)->isChecked());
  // The animal itself is selected at first, and its position cannot be refilled or emptied here,
  // so these three buttons stay hidden until an ancestor is selected.
  for (int id : {PedigreeDlg::kNew, PedigreeDlg::kRemove, PedigreeDlg::kList}) EXPECT_FALSE(Shown(dialog, id));
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::kReports));
  EXPECT_FALSE(Apply(dialog));
  dialog.selectSlot(3);
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::kList));
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::kRemove));
  EXPECT_FALSE(Shown(dialog, PedigreeDlg::kNew));  // no way to make an animal was given
  Settle();
  for (int slot = 1; slot < kPedigreeSlotCount; ++slot) {
    // Goes from the slot to its relation bit, to the relation of its child and back to a slot:
    // slot 10 is 0x1000, its child is the sire, 0x100, which is slot 8. Slot 0 has no child, so
    // the loop starts at 1.
    const int child = PedigreeSlotOf(PedigreeChildOf(PedigreeRelationOf(slot)));
    EXPECT_TRUE(Joined(dialog, child, slot)) << slot;
  }
  SaveScreenshot(dialog, "pedigree-three-generations");
}

TEST_F(PedigreeDialogTest, RemovingTheDamEmptiesHerSideAndOkStoresNoMother) {
  const auto keys = AddListedTree(u"Elm");
  Exec("UPDATE dbAnimals SET MODIFIED = 0");
  PedigreeDlg dialog(db_, keys[0], {});
  dialog.show();
  dialog.selectSlot(1);
  Press(dialog, PedigreeDlg::kRemove);
  for (int slot = 1; slot <= 7; ++slot) EXPECT_EQ(dialog.pedigree().slots[slot].AFID_ANI, 0) << slot;
  // Starts at 2, unlike the loop above: the dam's own box is not expected to vanish with those of
  // her ancestors.
  for (int slot = 2; slot <= 7; ++slot) EXPECT_FALSE(Shown(dialog, PedigreeDlg::SlotButtonId(slot))) << slot;
  for (int id : {1493, 1268, 1510, 1494, 1269, 1511}) EXPECT_FALSE(Shown(dialog, id)) << id;
  Settle();
  EXPECT_FALSE(Joined(dialog, 1, 2)) << "no line leads to a box that is not shown";
  EXPECT_TRUE(Joined(dialog, 8, 9));
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::SlotButtonId(9)));
  EXPECT_TRUE(Apply(dialog));
  EXPECT_FALSE(Shown(dialog, PedigreeDlg::kReports));
  Press(dialog, PedigreeDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(Animal(keys[0])->AFID_MOTHER, 0);
  EXPECT_EQ(Animal(keys[0])->MODIFIED & 0x20, 0x20);
  EXPECT_EQ(Animal(keys[1])->AFID_MOTHER, keys[2]);  // the removed dam keeps her own parents
  // MODIFIED was set to 0 at the start, so a count of one means that the animal's own row was the
  // one written and the rows of the removed ancestors were left alone.
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbAnimals WHERE MODIFIED <> 0"), "1");
}

TEST_F(PedigreeDialogTest, PicksBelowThePositionOrRepeatingAnAncestorAreRefused) {
  const auto keys = AddListedTree(u"Ash");
  // A female, so that the dam's picker offers her too.
  Exec(("UPDATE dbAnimals SET GENDER = 2 WHERE AFID_ANI = " + QByteArray::number(keys[0])).constData());
  // As the dam, her daughter would make her her own grandam; as the dam's dam, the dam's
  // daughter would make the dam her own mother.
  const RecordId daughter = AddListed({.name = u"Daughter", .gender = 2, .mother = keys[0]});
  const RecordId sister = AddListed({.name = u"Sister", .gender = 2, .mother = keys[1]});
  const RecordId stranger = AddListed({.name = u"Stranger", .gender = 2});
  UiScript script;
  PedigreeDlg dialog(db_, keys[0], {});
  dialog.show();
  struct Case {
    int slot;
    RecordId chosen;
    const char* refusal;
  };
  // There are two kinds of refusal: the chosen animal already stands below the position, or she is
  // new to the tree but brings a mother who does. Sister in slot 2 would bring keys[1] into slot 4
  // while that dam is also in slot 1.
  for (const Case& c : {Case{1, keys[0], "descendant"}, Case{2, keys[1], "descendant"},
                        Case{1, daughter, "ancestor conflicts"}, Case{2, sister, "ancestor conflicts"}}) {
    script.planAnswer(IDOK);
    const size_t before = script.boxes().size();
    Pick(dialog, script, c.slot, c.chosen);
    ASSERT_EQ(script.boxes().size(), before + 1) << c.slot;
    EXPECT_TRUE(script.boxes().back().text.contains(c.refusal)) << script.boxes().back().text.toStdString();
    EXPECT_EQ(script.boxes().back().flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(dialog.pedigree().slots[c.slot].AFID_ANI, keys[c.slot]);
    EXPECT_FALSE(Apply(dialog));
  }
  // The same animal again and a cancelled list change nothing.
  Pick(dialog, script, 2, keys[2]);
  Pick(dialog, script, 2, 0);
  EXPECT_FALSE(Apply(dialog));
  EXPECT_EQ(script.boxes().size(), 4u);

  QString title;
  dialog.selectSlot(2);
  PlanPick(script, stranger, &title);
  Press(dialog, PedigreeDlg::kList);
  EXPECT_EQ(title, "Acrefield Manager - Grand Dam");
  EXPECT_EQ(SlotText(dialog, 2), "Stranger");
  EXPECT_EQ(dialog.pedigree().slots[4].AFID_ANI, 0);  // the stranger has no parents
  EXPECT_EQ(SlotText(dialog, 4), "");
  EXPECT_TRUE(Apply(dialog));
  Press(dialog, PedigreeDlg::kApply);
  EXPECT_FALSE(Apply(dialog));
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::kReports));
  EXPECT_EQ(Animal(keys[1])->AFID_MOTHER, stranger);
  Press(dialog, PedigreeDlg::kCancel);
  EXPECT_EQ(dialog.result(), 1);  // Apply stored something: the caller refreshes
}

TEST_F(PedigreeDialogTest, ParentsFromABreedingResultAreShownButNeverWrittenOver) {
  const RecordId sire = AddListed({.name = u"Duke", .gender = 1});
  const RecordId dam = AddListed({.name = u"Daisy", .gender = 2});
  const RecordId other = AddListed({.name = u"Other", .gender = 2});
  const RecordId result = AddResult(AddBreeding(sire, u"a20230105"), dam, 2);
  const RecordId calf = AddListed({.name = u"Calf", .mother = other, .breedingResult = result});
  Exec("UPDATE dbAnimals SET MODIFIED = 0");
  PedigreeDlg dialog(db_, calf, {});
  dialog.show();
  // The calf also has a mother link to Other, but the breeding result takes precedence: the dialog
  // shows its dam and sire, and the stored link stays as it was.
  EXPECT_EQ(SlotText(dialog, 1), "Daisy");
  EXPECT_EQ(SlotText(dialog, 8), "Duke");
  for (int slot : {1, 8}) {
    dialog.selectSlot(slot);
    for (int id : {PedigreeDlg::kNew, PedigreeDlg::kRemove, PedigreeDlg::kList}) EXPECT_FALSE(Shown(dialog, id));
  }
  dialog.selectSlot(2);  // the dam's own parents are hers to change
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::kList));
  Press(dialog, PedigreeDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(Animal(calf)->AFID_MOTHER, other);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbAnimals WHERE MODIFIED <> 0"), "0");
}

TEST_F(PedigreeDialogTest, AFailedWriteIsShownAndTheChangeStaysToBeApplied) {
  const auto keys = AddListedTree(u"Yew");
  // Without a WHEN clause the trigger refuses every update of a row in the table, so neither Apply
  // nor OK can store the removal.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbAnimals BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  UiScript script;
  PedigreeDlg dialog(db_, keys[0], {});
  dialog.show();
  dialog.selectSlot(8);
  Press(dialog, PedigreeDlg::kRemove);
  for (int button : {PedigreeDlg::kApply, PedigreeDlg::kOk}) {
    script.planAnswer(IDOK);
    Press(dialog, button);
    ASSERT_FALSE(script.boxes().empty());
    EXPECT_TRUE(script.boxes().back().text.contains("disk full")) << script.boxes().back().text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Apply(dialog));
    EXPECT_EQ(dialog.pedigree().changed, 1);
  }
  Press(dialog, PedigreeDlg::kCancel);
  // Cancel gives 2 because nothing was stored; after a successful Apply it gives 1, as in the test
  // of the refused picks.
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(Animal(keys[0])->AFID_FATHER, keys[8]);
}

TEST_F(PedigreeDialogTest, NewMakesTheParentThroughTheGivenFunctionAndReportsUseTheStoredPedigree) {
  const auto keys = AddListedTree(u"Fir");
  const RecordId made = AddListed({.name = u"Made", .gender = 1});
  std::vector<std::tuple<RecordId, int>> asked;
  std::vector<std::pair<QString, RecordId>> reports;
  PedigreeDlg::Services services;
  services.newAnimal = [&](QWidget*, DbHandle, RecordListView* list, int, RecordId, RecordId species, RecordId,
                           int gender) {
    EXPECT_EQ(list, nullptr);
    asked.emplace_back(species, gender);
    return made;
  };
  services.pedigreeReport = [&](QWidget*, const QString& title, RecordId animal) { reports.emplace_back(title, animal); };
  PedigreeDlg dialog(db_, keys[0], services);
  dialog.show();
  Press(dialog, PedigreeDlg::kReports);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(QString("Pedigree for Fir 0"), keys[0]));
  dialog.selectSlot(10);
  EXPECT_TRUE(Shown(dialog, PedigreeDlg::kNew));
  Press(dialog, PedigreeDlg::kNew);
  EXPECT_EQ(asked, (std::vector<std::tuple<RecordId, int>>{{0, 1}}));
  EXPECT_EQ(SlotText(dialog, 10), "Made");
  EXPECT_EQ(SlotText(dialog, 13), "");
  EXPECT_FALSE(Shown(dialog, PedigreeDlg::kReports));
  Press(dialog, PedigreeDlg::kCancel);
  EXPECT_EQ(dialog.result(), 1);  // the new animal is stored
  // The new parent was never applied, so the sire's link still names keys[10]; the result of 1
  // tells the caller about the new animal, not about a changed link.
  EXPECT_EQ(Animal(keys[8])->AFID_FATHER, keys[10]);
}

}  // namespace
