// The texts and order of the Usage list's rows.
#include "core/texts/TextUtil.h"
#include "DetailsFixture.h"

#include "details/UsageList.h"

#include "core/settings/RegionalState.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "db/records/FinanceRecords.h"
#include "db/records/MediaRecords.h"

#include <QDialog>

namespace {

// Two things are checked here: the five texts of a row, and the order of rows. For the texts,
// nodes are built by hand from a kind, a key and a record, and UsageListText is asked for each
// column; it follows the keys in the record to names, dates and places in the database, so the
// records referred to must be stored first. For the order, real rows come from AddUsageRows and
// are sorted with UsageListCompare, which takes the chosen column and direction from the dialog's
// layout.
class UsageTextTest : public DetailsTest {
 protected:
  // Kind and record type are not checked against each other, so the caller must pass the record or
  // block that belongs to the kind. The node gets its own record block made from the argument.
  template <class Record>
  ListNode Node(int16_t kind, RecordId key, const Record& record) {
    ListNode node;
    node.kind = kind;
    node.key = key;
    node.record = MakeRecordBlock(record);
    return node;
  }
  // Columns 0 to 4 are the animal, a short code, a description, the date and a detail such as the
  // place or the name.
  QStringList Texts(const ListNode& node) {
    QStringList texts;
    for (int column = 0; column < 5; ++column) texts << UsageListText(db_, &node, column);
    return texts;
  }
  template <class Record>
  std::unique_ptr<Record> Read(int tableId, RecordId key) {
    auto record = std::make_unique<Record>();
    // A failed read marks the test as failed but does not stop it; the caller still gets a record
    // and never null.
    EXPECT_EQ(SelectRowByKey(db_, TableList, tableId, key, record.get(), {}), 1);
    return record;
  }
};

TEST_F(UsageTextTest, EachKindOfReferringRecordHasItsTexts) {
  const RecordId barn = AddLocation(u"Barn");
  const RecordId cow = AddAnimal(u"Daisy");
  const RecordId bull = AddAnimal(u"Ferdinand");
  const RecordId calf = AddAnimal(u"Calf");
  // The second argument decides the code in column 1 for events of the type: 7 gives AC, 3 gives
  // LC, and 12, which has no code, gives a question mark.
  const RecordId vaccinate = AddEventType(u"Vaccinate", 7);
  const RecordId born = AddEventType(u"Born", 3);
  const RecordId odd = AddEventType(u"Odd", 12);
  // The link is read back from the database because the row holds only the link. Type name, date
  // and place are looked up through the event it refers to.
  const auto link = [&](RecordId type, const char16_t* date) {
    return *Read<EventXrefRecord>(kTableEventXref, LinkEvent(AddEvent(type, date, barn), cow));
  };
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
    b.AFID_SIRE = bull;
    CopyToField(b.DATE, u"a20230105");
    b.LOCATION = barn;
  });
  // One block serves two rows. The row whose key equals AFID_ANI is shown as the dam, so the cow
  // gets "as Dam" and the calf "as Offspring". Date and place come from the stored breeding.
  BreedingResultBlock result{};
  result.result.AFID_BRD = breeding;
  result.result.AFID_ANI = cow;
  const RecordId idType = Add<IdTypeRecord>(kTableIdTypes, [](IdTypeRecord& t) { CopyToField(t.NAME, u"Tag"); });
  const RecordId tag = Add<IdentifierRecord>(kTableIds, [&](IdentifierRecord& i) {
    i.AFID_IDT = idType;
    CopyToField(i.IDVVALUE, u"UK 123");
  });
  const RecordId nameType = Add<NameTypeRecord>(kTableNameTypes, [](NameTypeRecord& t) { CopyToField(t.NAME, u"Herd"); });
  const RecordId alias = Add<AltNameRecord>(kTableNames, [&](AltNameRecord& n) {
    n.AFID_NMT = nameType;
    CopyToField(n.NMVVALUE, u"Dee");
  });
  const RecordId euro = Add<CurrencyRecord>(kTableCurrency, [](CurrencyRecord& c) {
    CopyToField(c.CODE, u"EUR");
    CopyToField(c.SYMBOL, u"€");
    // With this option the symbol follows the amount, as in 12.34€. The dollar below does not set
    // it and is written in front, as in $-12.34.
    c.OPTIONS = 1;
  });
  const RecordId dollar = Add<CurrencyRecord>(kTableCurrency, [](CurrencyRecord& c) {
    CopyToField(c.CODE, u"USD");
    CopyToField(c.SYMBOL, u"$");
  });

  auto animal = Read<AnimalRecord>(kTableAnimals, cow);
  auto specie = std::make_unique<SpecieRecord>();
  CopyToField(specie->NAME, u"Mule");
  auto eventType = Read<EventTypeRecord>(kTableEventTypes, vaccinate);
  // A TARGET of 0 means the farm itself and gives the owner text in the last column; with TARGET 1
  // that column stays empty.
  ContactXrefRecord farmLink{};
  ContactXrefRecord animalLink{};
  animalLink.TARGET = 1;
  IdXrefRecord idLink{};
  idLink.AFID_IDV = tag;
  NameXrefRecord nameLink{};
  nameLink.AFID_NMV = alias;
  auto characteristic = std::make_unique<CharacteristicRecord>();
  CopyToField(characteristic->DATE, u"a20230301");
  CopyToField(characteristic->COMMENT, u"Tall");
  auto object = std::make_unique<MediaObjectRecord>();
  object->AFID_LOC = barn;
  CopyToField(object->DATE, u"a20230302");
  MilkingBlock milking{};
  milking.milking.AFID_LOC = barn;
  EggBlock eggs{};
  eggs.egg.AFID_LOC = barn;
  auto income = std::make_unique<FinTransactionRecord>();
  income->TYPE = 2;
  // Amounts are counted in hundredths, so 1234 is shown as 12.34.
  income->AMOUNT = 1234;
  income->AFID_CUR = euro;
  income->TARGET = 1;
  CopyToField(income->PAYEE, u"Market");
  CopyToField(income->DATE, u"a20230401");
  // The refund starts as a copy, so it keeps the date and differs only in the fields set below.
  // TYPE 2 reads as income "from" the payee, TYPE 1 as expense "to" the payee. TARGET 1 gives the
  // code AN, TARGET 0 gives GN.
  auto refund = std::make_unique<FinTransactionRecord>(*income);
  refund->TYPE = 1;
  refund->AMOUNT = -1234;
  refund->AFID_CUR = dollar;
  refund->TARGET = 0;
  CopyToField(refund->PAYEE, u"Vet");

  struct Case {
    ListNode node;
    QStringList texts;
  };
  // A key of 0 shows as n/a in the first column, except for the media object, whose first column
  // is empty. An empty date in a record gives an empty date text.
  const Case cases[] = {
      {Node(kRowAnimal, cow, *animal), {"Daisy", "AN", "Animal Record", "", "Daisy"}},
      {Node(kRowPedigree, cow, *animal), {"Daisy", "PD", "Pedigree", "", "Daisy"}},
      {Node(kRowSpecies, 0, *specie), {"n/a", "SP", "Specie Record", "", "Mule"}},
      {Node(kRowEventType, 0, *eventType), {"n/a", "ET", "Event Type", "", "Vaccinate"}},
      {Node(kRowEventLink, cow, link(vaccinate, u"a20230110")), {"Daisy", "AC", "Vaccinate", "10 Jan 2023", "Barn"}},
      {Node(kRowEventLink, cow, link(born, u"")), {"Daisy", "LC", "Born", "", "Barn"}},
      {Node(kRowEventLink, cow, link(odd, u"")), {"Daisy", "?", "Odd", "", "Barn"}},
      {Node(kRowContactLink, 0, farmLink), {"n/a", "CN", "Contact Record", "", "Owner(s) of this Acrefield"}},
      {Node(kRowContactLink, 0, animalLink), {"n/a", "CN", "Contact Record", "", ""}},
      {Node(kRowBreeding, bull, *Read<BreedingRecord>(kTableBreeding, breeding)),
       {"Ferdinand", "BR", "as Sire", "5 Jan 2023", "Barn"}},
      {Node(kRowBreedingResult, cow, result), {"Daisy", "BR", "as Dam", "5 Jan 2023", "Barn"}},
      {Node(kRowBreedingResult, calf, result), {"Calf", "BR", "as Offspring", "5 Jan 2023", "Barn"}},
      {Node(kRowIdLink, cow, idLink), {"Daisy", "ID", "Tag", "", "UK 123"}},
      {Node(kRowNameLink, cow, nameLink), {"Daisy", "NM", "Herd", "", "Dee"}},
      {Node(kRowCharacteristic, cow, *characteristic), {"Daisy", "CH", "Characteristics", "1 Mar 2023", "Tall"}},
      {Node(kRowMediaObject, 0, *object), {"", "OB", "Object Record", "2 Mar 2023", "Barn"}},
      {Node(kRowMilking, cow, milking), {"Daisy", "MK", "Milking Record", "", "Barn"}},
      {Node(kRowEggs, 0, eggs), {"n/a", "EG", "Egg Record", "", "Barn"}},
      {Node(kRowFinancial, cow, *income),
       {"Daisy", "AN", "Financial Record (Income)", "1 Apr 2023", "12.34€ from Market"}},
      {Node(kRowFinancial, 0, *refund), {"n/a", "GN", "Financial Record (Expense)", "1 Apr 2023", "$-12.34 to Vet"}},
  };
  for (const Case& c : cases) {
    // The trace prints the expected texts, which tells the failing row apart from the others in
    // the table.
    SCOPED_TRACE(c.texts.join('|').toStdString());
    EXPECT_EQ(Texts(c.node), c.texts);
  }
  // One past the last column gives an empty text and no failure.
  EXPECT_EQ(UsageListText(db_, &cases[0].node, 5), "");
}

TEST_F(UsageTextTest, RowsOrderByAnimalThenKindThenDateUnlessAColumnWasClicked) {
  const RecordId barn = AddLocation(u"Barn");
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId ant = AddAnimal(u"Ant");
  const RecordId check = AddEventType(u"Check", 7);
  // The dates are added out of order and one is empty, so neither the order of entry nor a plain
  // comparison of the strings would give the expected result: an empty string would sort first.
  for (const char16_t* date : {u"", u"a20230301", u"a20220101"}) LinkEvent(AddEvent(check, date, barn), cow);
  Add<EventTypeRecord>(kTableEventTypes, [&](EventTypeRecord& t) {
    CopyToField(t.NAME, u"Move");
    t.AFID_LOC = barn;
  });
  // Ant was created after Cow and linked last, yet must come first, which shows that names and not
  // keys decide.
  LinkEvent(AddEvent(check, u"a20230101", barn), ant);

  ListDialogParams params;
  params.db = db_;
  // The comparison receives this dialog and finds the sort state in its layout. The list itself
  // stands apart from the dialog.
  ListManagerDlg dialog(params);
  DialogLayout* layout = dialog.dialogLayout();
  RecordListView list;
  ASSERT_EQ(AddUsageRows(nullptr, db_, &list, kTableLocations, barn, 0), 1);
  const auto order = [&](int column, int direction) {
    // The column -1 stands for no column clicked. The same list is sorted again on each call,
    // starting from the order the call before left.
    layout->sort = ListSortState{column, column, direction};
    list.records()->sortRows([&](const void* a, const void* b) { return UsageListCompare(a, b, &dialog); });
    QStringList rows;
    for (int row = 0; row < list.records()->count(); ++row)
      rows << UsageListText(db_, DetailNodeAt(&list, row), 0) + u'/' + UsageListText(db_, DetailNodeAt(&list, row), 3);
    return rows;
  };
  // Ant comes before Cow by name, Cow's rows run from 2022 to 2023 with the undated one last, and
  // the event type without an animal closes the list.
  const QStringList natural{"Ant/1 Jan 2023", "Cow/1 Jan 2022", "Cow/1 Mar 2023", "Cow/", "n/a/"};
  EXPECT_EQ(order(-1, 1), natural);
  EXPECT_EQ(order(-1, -1), natural);  // always ascending
  // Sorting by the date column does follow the direction. Descending turns the dates round and
  // brings the two undated rows to the top, Cow ahead of n/a.
  EXPECT_EQ(order(3, -1), (QStringList{"Cow/", "n/a/", "Cow/1 Mar 2023", "Ant/1 Jan 2023", "Cow/1 Jan 2022"}));
  // A missing node compares as equal instead of being read.
  EXPECT_EQ(UsageListCompare(nullptr, DetailNodeAt(&list, 0), &dialog), 0);
}

}  // namespace
