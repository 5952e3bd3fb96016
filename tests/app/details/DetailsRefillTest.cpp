// Refilling the details lists over and over, as the user clicks through animals and
// their rows: every fill frees what the one before made. And a picture of both lists
// with their texts, in the order the main window shows them.
#include "DetailsFixture.h"

#include "details/FieldDetailsTexts.h"
#include "details/DetailsSort.h"
#include "support/AllocatedBytes.h"

#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

namespace {

class DetailsRefillTest : public DetailsTest {
 protected:
  // A cow with a little of everything.
  RecordId AddBusyCow() {
    const RecordId species = AddSpecies(u"Cattle", 279000 + 285, 21000);
    const RecordId dam = AddAnimal({.name = u"Buttercup", .species = species, .gender = 2});
    const RecordId sire = AddAnimal({.name = u"Samson", .species = species, .gender = 1});
    const RecordId cow = AddAnimal({.name = u"Daisy", .species = species, .gender = 2, .mother = dam, .father = sire});
    const RecordId barn = AddLocation(u"Barn");
    const RecordId check = AddEventType(u"Health Check", 2);
    const RecordId show = AddEventType(u"County Show", 7);
    for (int day = 1; day <= 12; ++day) {
      const QString date = QStringLiteral("a202303%1").arg(day, 2, 10, QChar(u'0'));
      LinkEvent(AddEvent(day % 3 ? check : show, reinterpret_cast<const char16_t*>(date.utf16()), barn), cow);
    }
    for (int day = 1; day <= 28; ++day) {
      const QString date = QStringLiteral("a2023%1%2").arg(day % 3 + 1, 2, 10, QChar(u'0')).arg(day, 2, 10, QChar(u'0'));
      AddMilking(cow, reinterpret_cast<const char16_t*>(date.utf16()), MakeQuantity(96 + day, kUnitQuarts));
    }
    const RecordId breeding = AddBreeding(AddAnimal(u"Duke"), u"a20230105");
    const RecordId result = AddResult(breeding, cow, 2, u"a20230110", u"a20231015");
    AddAnimal({.name = u"Calf", .species = species, .breedingResult = result});
    return cow;
  }
};

TEST_F(DetailsRefillTest, AThousandRefillsOfBothListsLeaveMemoryFlat) {
  SetMilkGrouping(3);
  const RecordId cow = AddBusyCow();
  std::weak_ptr<RecordBlock> firstBlock;
  const auto refill = [&](int round) {
    ASSERT_EQ(FillDetails1(cow), 1);
    details2_.records()->clear();
    // Each round shows another row's fields.
    const ListNode* row = DetailNodeAt(&details1_, round % details1_.records()->count());
    ASSERT_EQ(FillDetails2List(context_, &details2_, row), 1);
  };
  refill(0);
  firstBlock = DetailNodeAt(&details1_, 0)->record;
  for (int round = 1; round < 50; ++round) refill(round);
  EXPECT_TRUE(firstBlock.expired()) << "a refill kept a block of the fill before";
  EXPECT_EQ(details1_.records()->count(), 2 + 12 + 1 + 3);

  const size_t before = AllocatedBytes();
  for (int round = 0; round < 1000; ++round) refill(round);
  const size_t after = AllocatedBytes();
  // One fill makes far more than this (the animal rows alone copy 17 KB records).
  EXPECT_LT(after, before + 64 * 1024) << "before " << before << " after " << after;
}

TEST_F(DetailsRefillTest, PictureOfBothListsFilled) {
  const RecordId cow = AddBusyCow();
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* list1 = new RecordListView(&window);
  auto* list2 = new RecordListView(&window);
  layout->addWidget(list1, 3);
  layout->addWidget(list2, 2);
  SetDetails1ListTexts(list1, reader_);
  SetDetails2ListTexts(list2, reader_, [] { return DetailsEditState{}; });
  ASSERT_TRUE(PrepareListView(list1, 1020, 0));
  ASSERT_TRUE(PrepareListView(list2, 1025, 0));
  ASSERT_EQ(FillDetails1List(context_, list1, Details1Comparator(list1, reader_), 3, cow, 0, 0), 1);
  // The delivered result, with its breeding above it and the calf below.
  const ListNode* result = RowOfKind(*list1, kRowBreedingResult);
  ASSERT_NE(result, nullptr);
  SelectListRow(list1, list1->records()->rowOfRecord(result));
  ASSERT_EQ(FillDetails2List(context_, list2, result), 1);
  window.resize(1100, 520);
  window.show();
  const QImage picture = window.grab().toImage();
  EXPECT_FALSE(picture.isNull());
  const QString folder = qEnvironmentVariable("ACRE_SCREENSHOT_DIR", TestHome());
  EXPECT_TRUE(picture.save(folder + QStringLiteral("/details-lists.png")));
}

}  // namespace
