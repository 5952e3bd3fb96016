// The order of both details lists.
#include "core/texts/TextUtil.h"
#include "DetailsFixture.h"

#include "details/FieldDetailsTexts.h"
#include "details/DetailsSort.h"

#include "core/breeding/BreedingDates.h"
#include "core/dates/StoredDate.h"
#include "ui/DialogLayout.h"

#include <QDialog>

#include <algorithm>
#include <map>
#include <QVBoxLayout>

namespace {

// Checks the order of the rows in both lists, first with no clicked column and then after header
// clicks. SetUp moves the base fixture's two lists into a dialog, because a header click keeps its
// state in the DialogLayout that is found through the list. FillSorted fills and sorts the first
// list in one call, ClickHeader sorts either list, and the tests read the order back from the cell
// texts or from the sortDate of the nodes. TearDown has to take the lists out of the dialog before
// the fixture is destroyed.
class DetailsSortTest : public DetailsTest {
 protected:
  // The lists inside a dialog with a layout, as in the main window: header clicks keep
  // their state there.
  void SetUp() override {
    DetailsTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure must be
    // looked for here before the lists are used.
    if (HasFatalFailure()) return;
    layout_ = new DialogLayout(&dialog_);
    auto* box = new QVBoxLayout(&dialog_);
    box->addWidget(&details1_);
    box->addWidget(&details2_);
    details1_.setSorting(3, Details1Comparator(&details1_, reader_));
    details2_.setSorting(4, Details2Comparator(&details2_, reader_, [] { return DetailsEditState{}; }));
  }
  void TearDown() override {
    // Adding the lists to the box layout made them children of dialog_. A QWidget deletes its
    // children, and dialog_ is destroyed before the base class's members, so without this it would
    // call delete on lists that are not on the heap.
    details1_.setParent(nullptr);
    details2_.setParent(nullptr);
    DetailsTest::TearDown();
  }
  int FillSorted(RecordId animal) {
    return FillDetails1List(context_, &details1_, Details1Comparator(&details1_, reader_), 3, animal, 0, 0);
  }
  // Column 1 ("Type") and 3 ("Details") of every row, in list order.
  QStringList Rows1() const {
    QStringList rows;
    for (int row = 0; row < details1_.records()->count(); ++row)
      rows << details1_.records()->cellText(row, 1) + u'|' + details1_.records()->cellText(row, 3);
    return rows;
  }
  // Sorts as a click on the header would: the first click on a column sorts it ascending, a second
  // click on the same column turns it round. The comparator is chosen by the list's address, so
  // only the two fixture lists may be passed.
  void ClickHeader(RecordListView& list, int column) {
    SortListByColumn(DialogLayout::Of(&list), &list, column, list.sortSlot(),
                     &list == &details1_ ? Details1Comparator(&details1_, reader_)
                                         : Details2Comparator(&details2_, reader_, [] { return DetailsEditState{}; }));
  }

  QDialog dialog_;
  DialogLayout* layout_ = nullptr;
};

// The records are added in an order unlike the expected one, so a list that merely kept the order
// of adding would fail.
TEST_F(DetailsSortTest, WithNoClickedColumnRowsGoByKindThenDate) {
  const RecordId check = AddEventType(u"Check", 7);
  const RecordId born = AddEventType(u"Born", 3);
  const RecordId cow = AddAnimal(u"Cow");
  LinkEvent(AddEvent(check, u"a20230601", AddLocation(u"Barn")), cow);
  LinkEvent(AddEvent(check, u""), cow);  // undated: after every dated event
  LinkEvent(AddEvent(born, u"a20200115"), cow);
  LinkEvent(AddEvent(check, u"a20230601", AddLocation(u"Arena")), cow);  // same date: by details
  AddBreeding(cow, u"a20210101");
  Add<CharacteristicRecord>(kTableCharacteristics, [&](CharacteristicRecord& c) {
    c.AFID_ANI = cow;
    CopyToField(c.DATE, u"a20190101");
    CopyToField(c.COMMENT, u"Young");
  });
  const RecordId idType = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Tag"); });
  const RecordId tag = Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& i) {
    i.AFID_IDT = idType;
    CopyToField(i.IDVVALUE, u"T1");
  });
  // The identifier itself names no animal; this record ties it to the cow. The alternative name
  // below is tied on in the same way.
  Add<IdXrefRecord>(kTableIdXref, [&](IdXrefRecord& x) {
    x.AFID_IDV = tag;
    x.AFID_ANI = cow;
  });
  const RecordId nameType = Add<NameTypeRecord>(kTableNameTypes, [](NameTypeRecord& t) { CopyToField(t.NAME, u"Show"); });
  const RecordId alias = Add<AltNameRecord>(kTableNames, [&](AltNameRecord& n) {
    n.AFID_NMT = nameType;
    CopyToField(n.NMVVALUE, u"Bessie");
  });
  Add<NameXrefRecord>(kTableNameXref, [&](NameXrefRecord& x) {
    x.AFID_NMV = alias;
    x.AFID_ANI = cow;
  });
  AddMilking(cow, u"a20230101", MakeQuantity(10, kUnitQuarts));

  ASSERT_EQ(FillSorted(cow), 1);
  // Kind goes before date: the characteristic of 2019 stands below the checks of 2023. Within the
  // events, Born (2020) comes first, then Arena before Barn on the same day, then the undated
  // check. The last entry is read from the list itself, so the milking's text is not tested here,
  // only that there are eleven rows; its kind is checked below.
  const QStringList expected = {"Animal|Cow",   "Pedigree|Cow",  "Show|Bessie",          "Tag|T1",
                                "Born|",        "Check|Arena",   "Check|Barn",           "Check|",
                                "Characteristics|Young", "as Sire|Bred", details1_.records()->cellText(10, 1) + "|" +
                                                                             details1_.records()->cellText(10, 3)};
  EXPECT_EQ(Rows1(), expected);
  EXPECT_EQ(DetailNodeAt(&details1_, 10)->kind, kRowMilking);
  // The fixed order does not turn round: filling again gives the same.
  ASSERT_EQ(FillSorted(cow), 1);
  EXPECT_EQ(Rows1(), expected);
}

TEST_F(DetailsSortTest, TheDateColumnSortsByDateKeysBothWays) {
  const RecordId check = AddEventType(u"Check", 7);
  const RecordId cow = AddAnimal(u"Cow");
  LinkEvent(AddEvent(check, u"a20230601"), cow);
  LinkEvent(AddEvent(check, u""), cow);
  LinkEvent(AddEvent(check, u"b20200101"), cow);  // "about" a date sorts by that date
  // A breeding with a removal date sorts by its range, which starts at its date.
  AddBreeding(cow, u"a20220301", u"a20220310");
  ASSERT_EQ(FillSorted(cow), 1);

  // Gathers the keys of the event and breeding rows in list order. The animal and pedigree rows
  // are passed over, which leaves three events and one breeding.
  const auto dates = [&] {
    std::vector<int32_t> keys;
    for (int row = 0; row < details1_.records()->count(); ++row) {
      const ListNode* node = DetailNodeAt(&details1_, row);
      if (node->kind == kRowEventLink || node->kind == kRowBreeding) keys.push_back(node->sortDate);
    }
    return keys;
  };
  ClickHeader(details1_, 2);
  std::vector<int32_t> ascending = dates();
  ASSERT_EQ(ascending.size(), 4u);
  EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
  EXPECT_EQ(ascending.back(), StoredDateSortKey(u"", 0));  // the empty date last
  // The keys ascend as 1 January 2020, the breeding's range from 1 March 2022, 1 June 2023, then
  // the empty date, so the breeding is at index 1.
  EXPECT_EQ(ascending[1], StoredDateSortKey(u"e2022030120220310", 0));
  ClickHeader(details1_, 2);
  std::vector<int32_t> descending = dates();
  EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
  // The empty date is not held at the end: it turns round with the others, and its key now leads
  // the whole list.
  EXPECT_EQ(DetailNodeAt(&details1_, 0)->sortDate, StoredDateSortKey(u"", 0));

  // Another column: its texts, then reversed on the second click.
  ClickHeader(details1_, 1);
  EXPECT_EQ(details1_.records()->cellText(0, 1), "Animal");
  ClickHeader(details1_, 1);
  EXPECT_EQ(details1_.records()->cellText(0, 1), "Pedigree");
}

// The key of a result row depends on its type: 0 takes the date of the breeding, 1 the computed
// due date, 2 the delivery date, and an unknown type such as 7 the key of an empty date.
TEST_F(DetailsSortTest, BreedingResultRowsOfTheDamSortByTheirState) {
  // The gestation is in thousandths of a day: 150000 is 150 days.
  const RecordId goats = AddSpecies(u"Goat", 150000);
  const RecordId dam = AddAnimal({.name = u"Nanny", .species = goats, .gender = 2});
  const RecordId breeding = AddBreeding(AddAnimal(u"Billy"), u"a20230101");
  const RecordId unconfirmed = AddResult(breeding, dam, 0);
  const RecordId confirmed = AddResult(breeding, dam, 1, u"a20230110");
  const RecordId delivered = AddResult(breeding, dam, 2, u"", u"a20230601");
  const RecordId oddType = AddResult(breeding, dam, 7);
  ASSERT_EQ(FillSorted(dam), 1);
  std::map<RecordId, int32_t> keys;
  for (int row = 0; row < details1_.records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(&details1_, row);
    if (node->kind == kRowBreedingResult) keys[node->recordKey()] = node->sortDate;
  }
  EXPECT_EQ(keys[unconfirmed], StoredDateSortKey(u"a20230101", 0));
  // Confirmed: due 150 days after the conception (9 June).
  char16_t due[kStoredDateCapacity] = {};
  // Counted from the conception on 10 January, 150 days end on 9 June; counted from the breeding
  // on 1 January they would end on 31 May. The check on the text therefore also shows which date
  // the count starts from.
  DueDateFromGestation(u"a20230101", u"", u"a20230110", 150000, 1, due, kStoredDateCapacity);
  EXPECT_TRUE(QString::fromUtf16(due).contains("20230609")) << QString::fromUtf16(due).toStdString();
  EXPECT_EQ(keys[confirmed], StoredDateSortKey(due, 0));
  EXPECT_EQ(keys[delivered], StoredDateSortKey(u"a20230601", 0));
  EXPECT_EQ(keys[oddType], StoredDateSortKey(u"", 0));
  // In the fixed order: by those dates.
  std::vector<RecordId> order;
  for (int row = 0; row < details1_.records()->count(); ++row)
    if (const ListNode* node = DetailNodeAt(&details1_, row); node->kind == kRowBreedingResult)
      order.push_back(node->recordKey());
  // 1 January, 1 June, 9 June, then the empty date. The delivered result was added after the
  // confirmed one but stands before it.
  EXPECT_EQ(order, (std::vector<RecordId>{unconfirmed, delivered, confirmed, oddType}));
}

TEST_F(DetailsSortTest, Details2SortsByTheClickedColumnsTexts) {
  const RecordId cow = AddAnimal({.name = u"Zelda", .gender = 2});
  context_.hideEmpty = true;
  ASSERT_EQ(FillDetails1(cow), 1);
  SetDetails2ListTexts(&details2_, reader_, [] { return DetailsEditState{}; });
  ASSERT_EQ(FillDetails2List(context_, &details2_, Details1Row(kRowAnimal)), 1);
  const auto column = [&](int c) {
    QStringList texts;
    for (int row = 0; row < details2_.records()->count(); ++row) texts << details2_.records()->cellText(row, c);
    return texts;
  };
  ClickHeader(details2_, 0);
  QStringList labels = column(0);
  EXPECT_EQ(labels.first(), "Active");
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end(),
                             [](const QString& a, const QString& b) { return CompareListTexts(a, b) < 0; }));
  ClickHeader(details2_, 0);
  // The second click on the same column reverses it, so the greatest label leads.
  EXPECT_EQ(column(0).first(), "Name");
  // A click on another column starts ascending again, which puts "Zelda" at the bottom.
  ClickHeader(details2_, 1);
  EXPECT_EQ(column(1).last(), "Zelda");

  const DetailsEditState none;
  ListSortState sort{1, 1, -1};
  const ListNode* name = DetailNodeAt(&details2_, FindDetailRow(&details2_, kRowAnimal, 0x4));
  const ListNode* gender = DetailNodeAt(&details2_, FindDetailRow(&details2_, kRowAnimal, 0x10));
  EXPECT_EQ(Details2ListCompare(*reader_, none, name, gender, sort), -1);  // "Zelda" after "Female", reversed
  // A missing node counts as equal, so the comparison gives 0 instead of reading through the null
  // pointer.
  EXPECT_EQ(Details2ListCompare(*reader_, none, nullptr, gender, sort), 0);
}

}  // namespace
