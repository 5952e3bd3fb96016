// The commit of an animal's fields edited in place in the details list.
#include "core/texts/TextUtil.h"
#include "app/animals/AnimalEditingFixture.h"

#include "animals/AnimalEdits.h"
#include "core/prompts/PromptSettings.h"
#include "db/animals/AnimalWrites.h"
#include "support/UiScript.h"

namespace {

// Works on two lists at once: node_ is the animal's row in the first details list, and the second
// list holds the editable rows filled from it. A test alters the record behind those rows and
// commits it with SaveAnimalCellEdits, which takes both.
class AnimalCellEditsTest : public AnimalEditingTest {
 protected:
  void SetUp() override {
    AnimalEditingTest::SetUp();
    LoadPromptSettings();
    cattle_ = AddSpecies(u"Cattle");
    bess_ = AddAnimal({.name = u"Bess", .species = cattle_, .gender = kGenderFemale});
    // The later name DAISY collides with this animal, of the same species, although the case
    // differs.
    AddAnimal({.name = u"Daisy", .species = cattle_});
    ASSERT_EQ(FillDetails1(bess_), 1);
    // Details1Row hands out a const row, but a successful save updates the record held in it.
    node_ = const_cast<ListNode*>(Details1Row(kRowAnimal));
    ASSERT_NE(node_, nullptr);
    ASSERT_EQ(FillDetails2List(context_, &details2_, node_), 1);
  }
  // The record the details rows of the animal edit (one copy for all of them).
  AnimalRecord& Edited() { return *RowOfKind(details2_, kRowAnimal)->recordAs<AnimalRecord>(); }

  RecordId cattle_ = 0;
  RecordId bess_ = 0;
  ListNode* node_ = nullptr;
};

TEST_F(AnimalCellEditsTest, ARefusedNameWritesNoneOfTheAnimalsEdits) {
  UiScript ui;
  CopyToField(Edited().USERREF, u"Tag 7");
  struct Case {
    const char16_t* name;
    int duplicates;
    const char* box;
  };
  // A blank name is refused with an error box. For the duplicate, the stored answer kPromptNo
  // refuses without any box.
  for (const Case& c : {Case{u"  ", kPromptAsk, "Error: Missing information"},
                        Case{u"DAISY", kPromptNo, ""}}) {
    SetPromptSetting(kPromptDuplicateName, c.duplicates, 0);
    CopyToField(Edited().NAME, c.name);
    const size_t boxes = ui.boxes().size();
    // The answer has to be planned before the save, which opens the box while it runs.
    if (c.box[0]) ui.planAnswer(IDOK);
    EXPECT_EQ(SaveAnimalCellEdits(nullptr, db_, &details2_, *node_), 0);
    EXPECT_EQ(ui.boxes().size(), boxes + (c.box[0] ? 1 : 0));
    if (c.box[0]) {
      EXPECT_EQ(ui.boxes().back().text, QString::fromLatin1(c.box));
    }
    EXPECT_EQ(QString::fromUtf16(Animal(bess_)->USERREF), QString()) << "nothing of the animal written";
    // After a refusal the name's row is the selected one.
    EXPECT_EQ(FindDetailRow(&details2_, kRowAnimal, kAnimalNameBit), GetSelectedListItem(&details2_));
  }

  // The refused edits are still in the record, so changing the prompt setting alone lets the same
  // save through.
  SetPromptSetting(kPromptDuplicateName, kPromptYes, 0);
  EXPECT_EQ(SaveAnimalCellEdits(nullptr, db_, &details2_, *node_), 1);
  const auto stored = Animal(bess_);
  EXPECT_EQ(QString::fromUtf16(stored->NAME), QStringLiteral("DAISY"));
  EXPECT_EQ(QString::fromUtf16(stored->USERREF), QStringLiteral("Tag 7"));
  EXPECT_EQ(stored->MODIFIED & (kAnimalNameBit | kAnimalUserRefBit), kAnimalNameBit | kAnimalUserRefBit);
  EXPECT_EQ(QString::fromUtf16(node_->recordAs<AnimalRecord>()->NAME), QStringLiteral("DAISY"));
}

TEST_F(AnimalCellEditsTest, AFailedWriteAnswersZeroAndKeepsTheNodeAsStored) {
  UiScript ui;
  CopyToField(Edited().USERREF, u"Tag 7");
  // Makes SQLite abort each update of an animal, with a text the error box can be checked for.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbAnimals BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  ui.planAnswer(IDOK);
  EXPECT_EQ(SaveAnimalCellEdits(nullptr, db_, &details2_, *node_), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("disk full")));
  EXPECT_EQ(QString::fromUtf16(node_->recordAs<AnimalRecord>()->USERREF), QString());
}

}  // namespace
