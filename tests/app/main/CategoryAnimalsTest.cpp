// The animals of a category for the reports, with the View options applied.
#include "main/CategoryAnimals.h"

#include "MainProgramFixture.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"

#include "TWACMisc.h"

#include <memory>
#include <set>

namespace {

// Opens a farm with three categories: `flock_` holds an active and an inactive animal, `herd_` an
// active one and `empty_` none. A fourth animal belongs to no category.
class CategoryAnimalsTest : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    CreateFarm(QStringLiteral("Home"));
    ASSERT_EQ(OpenAcrefield(nullptr, QStringLiteral("Home"), &db_, 0), 1);
    flock_ = AddCategory();
    herd_ = AddCategory();
    empty_ = AddCategory();
    active1_ = AddAnimal(true, flock_);
    inactive_ = AddAnimal(false, flock_);
    active2_ = AddAnimal(true, herd_);
    AddAnimal(true, 0);  // in no category
  }
  void TearDown() override {
    // `MenuFlags` is global, so an option set by one test would otherwise filter the animals of
    // the next.
    MenuFlags = 0;
    CloseAcrefieldHandle(db_);
    AcrefieldMutex.Release();
  }

  RecordId AddCategory() {
    CategoryRecord category{};
    category.AFID_CAT = NewRecordId(db_, kTableCategories, 1);
    category.MODIFIED = kNewRow;
    GetNowTimestamp(category.TIMESTAMP);
    EXPECT_EQ(WriteCategory(db_, category), 1);
    return category.AFID_CAT;
  }
  RecordId AddAnimal(bool active, RecordId category) {
    auto animal = std::make_unique<AnimalRecord>();
    animal->AFID_ANI = NewRecordId(db_, kTableAnimals, 1);
    animal->MODIFIED = kNewRow;
    // Bit 0x2 marks the animal as active; `kMenuHideNotActive` hides an animal without it.
    animal->FLAGS = active ? 0x2 : 0;
    GetNowTimestamp(animal->TIMESTAMP);
    EXPECT_EQ(WriteAnimal(db_, *animal, false), 1);
    // Category 0 writes no link row, which leaves the animal outside every category.
    if (category) {
      CategoryXrefRecord link{};
      link.AFID_CIX = NewRecordId(db_, kTableCategoryXref, 1);
      link.MODIFIED = kNewRow;
      link.AFID_CAT = category;
      link.AFID_ANI = animal->AFID_ANI;
      GetNowTimestamp(link.TIMESTAMP);
      EXPECT_EQ(WriteCategoryXref(db_, link), 1);
    }
    return animal->AFID_ANI;
  }
  // The keys of the 0-ended array (freed here); "null" when there is none.
  std::set<int32_t> Keys(int32_t* array, bool* null) {
    // A set ignores order and duplicates, so these tests would not notice a key listed twice.
    std::set<int32_t> keys;
    *null = array == nullptr;
    for (const int32_t* key = array; key && *key; ++key) keys.insert(*key);
    // The array is freed here even when a check fails later, so the caller must not touch it after
    // `Keys` returns.
    fnTWACMisc_Free(array);
    return keys;
  }

  DbHandle db_ = 0;
  RecordId flock_ = 0, herd_ = 0, empty_ = 0, active1_ = 0, inactive_ = 0, active2_ = 0;
};

}  // namespace

TEST_F(CategoryAnimalsTest, TheAnimalsOfACategoryOrOfAllCategoriesPassTheViewOptions) {
  bool null = false;
  EXPECT_EQ(Keys(GetCategoryAnimalIds(nullptr, db_, flock_), &null), (std::set<int32_t>{active1_, inactive_}));
  // Key 0 asks for all categories, yet the animal without a category is still left out.
  EXPECT_EQ(Keys(GetCategoryAnimalIds(nullptr, db_, 0), &null), (std::set<int32_t>{active1_, inactive_, active2_}));
  EXPECT_TRUE(Keys(GetCategoryAnimalIds(nullptr, db_, empty_), &null).empty());
  // A category without animals gives a null pointer, not an array holding only the closing zero.
  EXPECT_TRUE(null);

  MenuFlags = kMenuHideNotActive;
  EXPECT_EQ(Keys(GetCategoryAnimalIds(nullptr, db_, flock_), &null), (std::set<int32_t>{active1_}));
  // The farm has no owners: the owner option filters nothing.
  MenuFlags = kMenuHideNotOwned;
  EXPECT_EQ(Keys(GetCategoryAnimalIds(nullptr, db_, 0), &null), (std::set<int32_t>{active1_, inactive_, active2_}));
}

TEST_F(CategoryAnimalsTest, TheArrayGrowsAndStaysEndedByAZeroKey) {
  std::set<int32_t> added;
  // 45 new animals and `active2_` make 46 keys at indexes 0 to 45, so the closing zero is at index
  // 46.
  for (int i = 0; i < 45; ++i) added.insert(AddAnimal(true, herd_));
  added.insert(active2_);
  int32_t* array = GetCategoryAnimalIds(nullptr, db_, herd_);
  ASSERT_NE(array, nullptr);
  // Has to be read before `Keys`, which frees the array.
  EXPECT_EQ(array[46], 0);
  bool null = false;
  EXPECT_EQ(Keys(array, &null), added);
}
