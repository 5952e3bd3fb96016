// The texts of the second details list: labels, values, the pending marker and the
// milking and egg columns.
#include "core/texts/TextUtil.h"
#include "DetailsFixture.h"

#include "details/FieldDetailsTexts.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/quantities/EggSizes.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "db/rows/RowAccess.h"

#include "support/Screenshot.h"

namespace {

// Checks the texts of the second details list along two routes. Label and Value hand a node built
// by Row straight to Details2ListText, so a single field can be tested without filling a list.
// ShowDetails fills both lists from the test database, and Shown then reads the text the list
// itself holds. Both routes read the edit state in edits_, which decides where the pending marker
// appears. Since the list keeps its texts, a test that changes edits_ or a record after
// ShowDetails must call RedrawDetailRows before it looks again.
class FieldDetailsTextsTest : public DetailsTest {
 protected:
  // Column 0 holds the label and column 1 the value. A pending marker or a result number becomes
  // part of the label, so tests of those go through column 0.
  QString Label(const ListNode* node) { return Details2ListText(*reader_, edits_, node, 0); }
  QString Value(const ListNode* node) { return Details2ListText(*reader_, edits_, node, 1); }
  // Builds a node that belongs to no list. The node shares the record block with the caller, so a
  // test can change the record afterwards and ask the same node again. resultNumber keeps its
  // default, which gives labels without a "[n]" prefix.
  static ListNode Row(int16_t kind, int32_t field, RecordBlockPtr record, int32_t key = 0) {
    ListNode node;
    node.kind = kind;
    node.field = field;
    node.key = key;
    node.record = std::move(record);
    return node;
  }
  // Finds the node behind a row of Details 2 by kind and field. FindDetailRow reports a missing
  // row as a negative number, which becomes nullptr here.
  const ListNode* Row2(int kind, int32_t field) const {
    const int row = FindDetailRow(&details2_, kind, field);
    return row >= 0 ? DetailNodeAt(&details2_, row) : nullptr;
  }
  // Fills Details 1 for `animal` and Details 2 for its row of `kind`, with the texts the
  // main window shows.
  void ShowDetails(RecordId animal, int kind, bool hideEmpty = false) {
    // The option has to be in the context before the fills below. With the default of false, rows
    // for empty fields are listed too, and the label tests count on that.
    context_.hideEmpty = hideEmpty;
    // The ASSERT macros return from the enclosing function without a value, so this helper has to
    // stay void.
    ASSERT_EQ(FillDetails1(animal), 1);
    // The pointer refers to a row of Details 1, so it is taken after that list has been filled and
    // must be taken again after each refill. The marker depends on it to tell which record is
    // being edited.
    edits_.CurrentDetails1Row = Details1Row(kind);
    ASSERT_NE(edits_.CurrentDetails1Row, nullptr);
    // The text source is set before the fill, because the fill is what stores the texts. The
    // callback returns the edit state as it is at the time of the call, so later changes to edits_
    // reach the next redraw.
    SetDetails2ListTexts(&details2_, reader_, [this] { return edits_; });
    // Some tests call this helper more than once, for different animals, so rows of the previous
    // call must not stay behind to be found by Shown.
    details2_.records()->clear();
    ASSERT_EQ(FillDetails2List(context_, &details2_, edits_.CurrentDetails1Row), 1);
  }
  // A missing row gives "<no row>" instead of an empty string, so a test that expects an empty
  // value cannot pass because the row was never listed.
  QString Shown(int kind, int32_t field, int column) const {
    const int row = FindDetailRow(&details2_, kind, field);
    return row >= 0 ? details2_.records()->cellText(row, column) : QStringLiteral("<no row>");
  }

  // Read by Label and Value directly and by the list through the callback set in ShowDetails.
  DetailsEditState edits_;
};

// Bit 0x1 of FLAGS adds a suffix whose word depends on the gender, while bit 0x2 answers the
// separate field 0x200. With gender 2 and flags 0x3, field 0x10 gives "Female (Spayed)" and field
// 0x200 gives "Yes".
TEST_F(FieldDetailsTextsTest, GenderTexts) {
  struct Case {
    int16_t gender;
    int32_t flags;
    const char* text;
  };
  // Gender 7 is outside the known values and must read like 0, suffix included.
  const Case cases[] = {{1, 0, "Male"},           {2, 0x2, "Female"},          {0, 0, "Unknown"},
                        {1, 0x1, "Male (Neutered)"}, {2, 0x3, "Female (Spayed)"}, {0, 0x1, "Unknown (Fixed)"},
                        {7, 0x1, "Unknown (Fixed)"}};
  for (const Case& c : cases) {
    auto animal = MakeEmptyRecordBlock<AnimalRecord>();
    animal->value.GENDER = c.gender;
    animal->value.FLAGS = c.flags;
    const ListNode node = Row(kRowAnimal, 0x10, animal);
    EXPECT_EQ(Value(&node), c.text) << c.gender << "/" << c.flags;
    const ListNode active = Row(kRowAnimal, 0x200, animal);
    EXPECT_EQ(Value(&active), (c.flags & 0x2) ? "Yes" : "No");
  }
}

// Gestation is looked up in the animal, then the breed, then the species, and heat in the breed,
// then the species. The source found is named in brackets. A species gestation of 0 switches both
// fields off before any of that.
TEST_F(FieldDetailsTextsTest, GestationAndHeatComeFromTheFirstSourceThatHasThem) {
  // Three numbers are packed into one, three decimal digits each: 145150155 is 145, 150 and 155.
  // The heat 18021024 is 18, 021 and 024 and shows as "18/21/24", without the leading zeros.
  const RecordId withGestation = AddSpecies(u"Goat", 145150155, 18021024);
  // This species has a heat value but no gestation, so an empty heat text below comes from the
  // missing gestation and not from missing data.
  const RecordId without = AddSpecies(u"Hen", 0, 21000);
  const RecordId averageBreed = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
    b.AFID_SPE = withGestation;
    b.GESTATION = 150000;  // the average alone
  });
  // Has both values, unlike the breed above, whose missing heat makes the lookup go on to the
  // species.
  const RecordId fullBreed = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
    b.AFID_SPE = withGestation;
    b.GESTATION = 146151156;
    b.HEAT = 20000;
  });
  struct Case {
    RecordId species;
    RecordId breed;
    int32_t ownGestation;
    const char* gestation;
    const char* heat;
  };
  // In the third case the animal's own gestation wins, yet heat still comes from the breed: the
  // two fields are resolved separately and can name different sources.
  const Case cases[] = {
      {withGestation, averageBreed, 0, "150 (Breed)", "18/21/24 (Specie)"},
      {withGestation, fullBreed, 0, "146/151/156 (Breed)", "20 (Breed)"},
      {withGestation, fullBreed, 140145150, "140/145/150 (Animal)", "20 (Breed)"},
      {withGestation, 0, 0, "145/150/155 (Specie)", "18/21/24 (Specie)"},
      // A species without gestation shows neither, whatever the animal or breed have.
      {without, fullBreed, 140145150, "", ""},
      {0, 0, 140145150, "", ""},
  };
  for (const Case& c : cases) {
    auto animal = MakeEmptyRecordBlock<AnimalRecord>();
    animal->value.AFID_SPE = c.species;
    animal->value.AFID_BRE = c.breed;
    animal->value.GESTATION = c.ownGestation;
    // One record serves both nodes, with field 0x400 for gestation and 0x800 for heat.
    const ListNode gestation = Row(kRowAnimal, 0x400, animal);
    const ListNode heat = Row(kRowAnimal, 0x800, animal);
    EXPECT_EQ(Value(&gestation), c.gestation) << c.species << "/" << c.breed;
    EXPECT_EQ(Value(&heat), c.heat) << c.species << "/" << c.breed;
  }
  // The unpacking on its own, without a source. When just the middle number is set, as in 150000,
  // it stands alone with no slashes; 0 gives no text.
  EXPECT_EQ(GestationTripleText(0), "");
  EXPECT_EQ(GestationTripleText(150000), "150");
  EXPECT_EQ(GestationTripleText(145150155), "145/150/155");
}

// The calf has no linked mother, so its parents are found through AFID_BRX: the dam is the animal
// of that result and the sire comes from the breeding the result belongs to. Names found this way
// carry "(Pedigree)".
TEST_F(FieldDetailsTextsTest, AnAnimalShowsItsFieldsAndParentsFromItsBreedingResult) {
  const RecordId species = AddSpecies(u"Cattle");
  const RecordId breed = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
    b.AFID_SPE = species;
    CopyToField(b.NAME, u"Jersey");
  });
  const RecordId dam = AddAnimal(u"Daisy");
  const RecordId sire = AddAnimal(u"Duke");
  const RecordId result = AddResult(AddBreeding(sire, u"a20230105"), dam, 2, u"", u"a20231010");
  const RecordId calf = Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
    CopyToField(a.NAME, u"Calf");
    CopyToField(a.USERREF, u"R-1");
    CopyToField(a.ANINOTE, u"Quiet");
    a.AFID_SPE = species;
    a.AFID_BRE = breed;
    a.AFID_BRX = result;
  });
  ShowDetails(calf, kRowAnimal);
  EXPECT_EQ(Shown(kRowAnimal, 0x1, 0), "Specie");
  EXPECT_EQ(Shown(kRowAnimal, 0x1, 1), "Cattle");
  EXPECT_EQ(Shown(kRowAnimal, 0x2, 1), "Jersey");
  EXPECT_EQ(Shown(kRowAnimal, 0x4, 1), "Calf");
  EXPECT_EQ(Shown(kRowAnimal, 0x8, 0), "User Ref.");
  EXPECT_EQ(Shown(kRowAnimal, 0x8, 1), "R-1");
  EXPECT_EQ(Shown(kRowAnimal, 0x100, 1), "Quiet");
  EXPECT_EQ(Shown(kRowAnimal, 0x20, 0), "Dam");
  EXPECT_EQ(Shown(kRowAnimal, 0x20, 1), "Daisy (Pedigree)");
  EXPECT_EQ(Shown(kRowAnimal, 0x40, 1), "Duke (Pedigree)");
  EXPECT_EQ(Shown(kRowAnimal, kTimestampField, 0), "Last Update");
  // Comparing the length alone keeps the test independent of the moment stamped into the record.
  EXPECT_EQ(Shown(kRowAnimal, kTimestampField, 1).size(), 19);  // "YYYY-MM-DD hh:mm:ss"

  // Linked parents come first and are not marked.
  auto linked = MakeEmptyRecordBlock<AnimalRecord>();
  // The sire is linked as mother on purpose. The result names Daisy as dam, so reading "Duke"
  // proves that the link was used and not the result.
  linked->value.AFID_MOTHER = sire;
  linked->value.AFID_BRX = result;
  // The node shares the block of `linked`, so the assignments further down change what this same
  // node shows.
  const ListNode mother = Row(kRowAnimal, 0x20, linked);
  EXPECT_EQ(Value(&mother), "Duke");
  // A result that is gone shows nothing.
  linked->value.AFID_MOTHER = 0;
  // No result has this number. The lookup must end in an empty text and not in a marked but
  // nameless parent.
  linked->value.AFID_BRX = 9999;
  EXPECT_EQ(Value(&mother), "");
}

// An unknown field of a known kind gives "?" in both columns, while an unknown kind, a column past
// the last one and a null node all give an empty text.
TEST_F(FieldDetailsTextsTest, UnknownFieldsAndKindsAndColumns) {
  auto animal = MakeEmptyRecordBlock<AnimalRecord>();
  const ListNode unknownField = Row(kRowAnimal, 0x80, animal);
  EXPECT_EQ(Label(&unknownField), "?");
  EXPECT_EQ(Value(&unknownField), "?");
  const ListNode unknownKind = Row(kRowSpecies, 0x2, MakeEmptyRecordBlock<SpecieRecord>());
  EXPECT_EQ(Label(&unknownKind), "");
  EXPECT_EQ(Value(&unknownKind), "");
  const ListNode name = Row(kRowAnimal, 0x4, animal);
  EXPECT_EQ(Details2ListText(*reader_, edits_, &name, 2), "");
  EXPECT_EQ(Details2ListText(*reader_, edits_, nullptr, 0), "");

  // Filled with letters so that an empty text has to write its terminator at the front; a function
  // that left the buffer alone would give "xxxxx".
  char16_t buffer[6] = {u'x', u'x', u'x', u'x', u'x', 0};
  Details2ListGetText(*reader_, edits_, &unknownKind, 0, buffer, 6);
  EXPECT_EQ(QString::fromUtf16(buffer), "");
  // The size counts the terminator: with 3 units, "Name" is cut to two letters and the closing
  // zero.
  Details2ListGetText(*reader_, edits_, &name, 0, buffer, 3);
  EXPECT_EQ(QString::fromUtf16(buffer), "Na");
}

// The prefix "-> " appears on a row when the row's field bit is set in PendingFieldBits and the
// row shows the record being edited.
TEST_F(FieldDetailsTextsTest, ThePendingMarkerFollowsTheEditedFieldsOfTheShownRecord) {
  const RecordId cow = AddAnimal(u"Cow");
  ShowDetails(cow, kRowAnimal);
  // The row number stays valid through the redraws below, since they renew texts in place and do
  // not add or move rows.
  const int nameRow = FindDetailRow(&details2_, kRowAnimal, 0x4);
  // Changing the bits does not touch the list by itself. The redraw that follows renews the label,
  // and Gender with its bit 0x10 stays unmarked.
  edits_.PendingFieldBits = 0x4;
  RedrawDetailRows(&details2_, kRowAnimal, 0x4);
  EXPECT_EQ(details2_.records()->cellText(nameRow, 0), "-> Name");
  EXPECT_EQ(Shown(kRowAnimal, 0x10, 0), "Gender");
  edits_.PendingFieldBits = 0;
  RedrawDetailRows(&details2_, kRowAnimal, 0x4);
  EXPECT_EQ(details2_.records()->cellText(nameRow, 0), "Name");

  // Pedigree and contact rows never carry it.
  edits_.PendingFieldBits = 0xFFFFFFFF;
  // With all bits set, a missing marker can only come from the kind of row and not from its field.
  const ListNode dam = Row(kRowPedigree, kPedigreeDam, MakeEmptyRecordBlock<AnimalRecord>());
  EXPECT_EQ(Label(&dam), "Dam");
  // A contact row takes its label from the text stored in its block, not from the field number.
  auto owner = MakeEmptyRecordBlock<ContactBlock>();
  CopyToField(owner->value.label, u"Owner");
  const ListNode contact = Row(kRowContact, 0x2, owner);
  EXPECT_EQ(Label(&contact), "Owner");
}

// The same bit means different fields in different record kinds, so the bits alone cannot decide.
// The selected row of Details 1 says which kind of record they belong to.
TEST_F(FieldDetailsTextsTest, BreedingRowsAreMarkedOnlyUnderTheirOwnDetails1Row) {
  const RecordId sire = AddAnimal(u"Duke");
  const RecordId dam = AddAnimal(u"Daisy");
  const RecordId breeding = AddBreeding(sire, u"a20230105");
  AddResult(breeding, dam, 0);
  // Both bits stay set through all three views. What changes between them is the selected row, so
  // any difference in the markers comes from there.
  edits_.PendingFieldBits = 0x8 | 0x200;  // the breeding's DATE; the result's TYPE

  // Under the result: the breeding's rows above are not the record edited.
  ShowDetails(dam, kRowBreedingResult);
  EXPECT_EQ(Shown(kRowBreeding, 0x8, 0), "Date");
  EXPECT_EQ(Shown(kRowBreedingResult, 0x200, 0), "-> Type");
  // Under the breeding the same bits mark the breeding's rows, never the numbered
  // results listed below it.
  ShowDetails(sire, kRowBreeding);
  EXPECT_EQ(Shown(kRowBreeding, 0x8, 0), "-> Date");
  EXPECT_EQ(Shown(kRowBreedingResult, 0x200, 0), "[1] Type");

  // The result of the animal's own birth: she is not its dam, nothing is marked.
  const RecordId born = AddResult(breeding, dam, 2, u"", u"a20231010");
  const RecordId calf = AddAnimal({.name = u"Calf", .breedingResult = born});
  ShowDetails(calf, kRowBreedingResult);
  EXPECT_EQ(Shown(kRowBreedingResult, 0x200, 0), "Type");
}

// One breeding with two results is shown from the sire's side, which puts the breeding's rows and
// both numbered results into one list.
TEST_F(FieldDetailsTextsTest, BreedingAndResultLabelsAndValues) {
  // The species supplies the words for the parents: the sire row is labelled "Stallion" and the
  // dam row "Mare".
  const RecordId horses = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
    CopyToField(s.NAME, u"Horse");
    CopyToField(s.SIRE_LABEL, u"Stallion");
    CopyToField(s.DAM_LABEL, u"Mare");
  });
  const RecordId stallion = AddAnimal({.name = u"Storm", .species = horses, .gender = 1});
  const RecordId mare = AddAnimal({.name = u"Misty", .species = horses, .gender = 2});
  const RecordId barn = AddLocation(u"Barn");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) {
    b.AFID_SIRE = stallion;
    b.TYPE = 1;
    b.LOCATION = barn;
    CopyToField(b.DATE, u"a20230105");
    b.TIME = 1430;
    CopyToField(b.RMVDATE, u"a20230107");
    CopyToField(b.FEE, u"250.000");
    b.FEETYPE = 1;
    CopyToField(b.BEHAVIOR, u"Calm");
  });
  // Takes number 1, so that the mare's result becomes number 2 and the test can tell the numbered
  // groups apart.
  AddResult(breeding, AddAnimal(u"Other"), 0);
  // Written field by field because the test needs a delivery time, a gestation and a location.
  // TYPE 4 is what turns the delivery labels into "Aborted".
  Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& r) {
    r.AFID_BRD = breeding;
    r.AFID_ANI = mare;
    r.TYPE = 4;
    CopyToField(r.DLVDATE, u"a20231201");
    r.DLVTIME = 815;
    r.GESTATION = 330000;
    r.LOCATION = barn;
  });
  ShowDetails(stallion, kRowBreeding);

  char16_t typeText[64] = {};
  // The date labels depend on whether the type text lookup succeeds, so the expected words are
  // chosen by the same return value instead of being fixed here.
  const bool bred = BreedingTypeText(1, typeText, 64) != 0;
  EXPECT_EQ(Shown(kRowBreeding, 0x1, 0), "Stallion");
  EXPECT_EQ(Shown(kRowBreeding, 0x1, 1), "Storm");
  EXPECT_EQ(Shown(kRowBreeding, 0x2, 1), QString::fromUtf16(typeText));
  EXPECT_EQ(Shown(kRowBreeding, 0x4, 1), "Barn");
  EXPECT_EQ(Shown(kRowBreeding, 0x8, 0), bred ? "Bred" : "Date");
  EXPECT_EQ(Shown(kRowBreeding, 0x10, 0), bred ? "Bred Time" : "Time");
  EXPECT_EQ(Shown(kRowBreeding, 0x20, 0), bred ? "Bred Again" : "Removed");
  EXPECT_EQ(Shown(kRowBreeding, 0x40, 0), bred ? "Bred Again Time" : "Removed Time");
  EXPECT_EQ(Shown(kRowBreeding, 0x10, 1), FormatTime(1430));
  EXPECT_EQ(Shown(kRowBreeding, 0x8, 1), FormatStoredDate(QStringLiteral("a20230105"), kDateLongWords));
  EXPECT_EQ(Shown(kRowBreeding, 0x100, 0), "Fee / Type");
  // Checks the fee and the separator and leaves the fee type's word open; the whole text is
  // printed on failure.
  EXPECT_TRUE(Shown(kRowBreeding, 0x100, 1).startsWith("250.000 / ")) << Shown(kRowBreeding, 0x100, 1).toStdString();
  EXPECT_EQ(Shown(kRowBreeding, kTimestampField, 0), "Last Update Breeding");

  // The second result: numbered labels, its outcome word on the delivery rows.
  const QStringList expected = {"[2] Mare",      "[2] Type",          "[2] Conception", "[2] Conception Time",
                                "[2] Aborted",   "[2] Aborted Time",  "[2] Gestation",  "[2] Location",
                                "[2] Comment",   "[2] Last Update Breeding Xref"};
  QStringList labels;
  QStringList values;
  for (int row = 0; row < details2_.records()->count(); ++row) {
    const ListNode* node = DetailNodeAt(&details2_, row);
    // The first result has rows of the same kind and fields, so the number is needed as well to
    // pick out the second.
    if (node->kind != kRowBreedingResult || node->resultNumber != 2) continue;
    labels << details2_.records()->cellText(row, 0);
    values << details2_.records()->cellText(row, 1);
  }
  EXPECT_EQ(labels, expected);
  // The values below are read by position, so a short list must end the test here and not be
  // indexed past its end.
  ASSERT_EQ(values.size(), expected.size());
  EXPECT_EQ(values[0], "Misty");
  EXPECT_EQ(values[1], "Aborted");
  EXPECT_EQ(values[5], FormatTime(815));
  // The stored 330000 has just the middle number of the triple set, so it shows as a single 330.
  EXPECT_EQ(values[6], "330");
  EXPECT_EQ(values[7], "Barn");

  details2_.resize(680, 460);
  SaveScreenshot(details2_, "details2-breeding");

  // Neither fee nor fee type: nothing.
  auto fee = MakeEmptyRecordBlock<BreedingRecord>();
  const ListNode feeRow = Row(kRowBreeding, 0x100, fee);
  EXPECT_EQ(Value(&feeRow), "");
}

// Types 3 and 4 replace the word on the delivery row and the others keep "Delivered". The unknown
// type 9 has no type text but still gets that default label.
TEST_F(FieldDetailsTextsTest, ResultTypeAndOutcomeWords) {
  struct Case {
    int16_t type;
    const char* typeText;
    const char* deliveryLabel;
  };
  const Case cases[] = {{0, "Unconfirmed", "Delivered"}, {1, "Confirmed", "Delivered"}, {2, "Delivered", "Delivered"},
                        {3, "Miscarried", "Miscarried"}, {4, "Aborted", "Aborted"},     {5, "Not Pregnant", "Delivered"},
                        {9, "", "Delivered"}};
  for (const Case& c : cases) {
    auto block = MakeEmptyRecordBlock<BreedingResultBlock>();
    block->value.result.TYPE = c.type;
    // Reuses the type as a count to test one more rule: 0 stillborn shows as empty, any other
    // number as itself.
    block->value.result.STILLBORN = c.type;
    const ListNode type = Row(kRowBreedingResult, 0x200, block);
    const ListNode delivery = Row(kRowBreedingResult, 0x8, block);
    const ListNode stillborn = Row(kRowBreedingResult, 0x80, block);
    EXPECT_EQ(Value(&type), c.typeText);
    EXPECT_EQ(Label(&delivery), c.deliveryLabel);
    EXPECT_EQ(Value(&stillborn), c.type ? QString::number(c.type) : QString());
  }
}

// When an event draws on an inventory item, its medication, form, lot and supplier come from the
// item. Route, dose, units and the remaining fields stay the event's own.
TEST_F(FieldDetailsTextsTest, EventValuesComeFromTheInventoryItemItDrawsOn) {
  const RecordId cow = AddAnimal(u"Cow");
  const RecordId type = AddEventType(u"Dose", 7, 0x20 | 0x800 | 0x2000 | 0x4000 | 0x40000);
  const RecordId pen = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Pen"); });
  const RecordId other = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Oxy"); });
  // Makes an entry of the shared lists table. TYPE separates the lists: forms use 2, units 5 and
  // routes 1 here.
  const auto entry = [&](const char16_t* name, int16_t kind) {
    return Add<ListEntryRecord>(kTableLists, [&](ListEntryRecord& l) {
      CopyToField(l.NAME, name);
      l.TYPE = kind;
    });
  };
  const RecordId tablet = entry(u"Tablet", 2);
  const RecordId liquid = entry(u"Liquid", 2);
  const RecordId ml = entry(u"ml", 5);
  const RecordId oral = entry(u"Oral", 1);
  const RecordId vet = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Dr. Vet"); });
  const RecordId shop = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Farm Shop"); });
  const RecordId item = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) {
    i.AFID_MEDNAME = pen;
    i.AFID_FORM = tablet;
    i.AFID_SM = shop;
    CopyToField(i.LOT, u"L-7");
  });
  // The event has its own differing value for each of the four fields the item supplies, so a text
  // read from the wrong record shows up as "Oxy", "Liquid", "OWN" or "Dr. Vet".
  const RecordId link = LinkEvent(AddEvent(type, u"a20230410",
                                           [&](EventRecord& e) {
                                             e.AFID_MIN = item;
                                             e.AFID_MEDNAME = other;  // the item's medication counts
                                             e.AFID_FORM = liquid;
                                             e.AFID_SM = vet;
                                             e.AFID_ROUTE = oral;
                                             CopyToField(e.LOT, u"OWN");
                                             CopyToField(e.DOSE, u"3.000");
                                             e.AFID_UNITS = ml;
                                             CopyToField(e.CPT, u"1.500");
                                             e.CPTTYPE = 1;
                                             e.AFID_AB = vet;
                                             CopyToField(e.TREATMENT, u"Rest");
                                           }),
                                  cow);
  ShowDetails(cow, kRowEventLink);
  // Makes sure that the selected row is the link made above before the texts are judged.
  ASSERT_EQ(edits_.CurrentDetails1Row->recordKey(), link);
  // This field number contains the bit 0x40 of the medication row but is a row of its own. Rows
  // must therefore be matched by the whole number: 0x40 gives "Pen" and 0x1000040 gives "Yes".
  EXPECT_EQ(Shown(kRowEvent, 0x1000040, 0), "Medical Inventory");
  EXPECT_EQ(Shown(kRowEvent, 0x1000040, 1), "Yes");
  EXPECT_EQ(Shown(kRowEvent, 0x40, 1), "Pen");
  EXPECT_EQ(Shown(kRowEvent, 0x200, 1), "Tablet");
  EXPECT_EQ(Shown(kRowEvent, 0x4000, 1), "L-7");
  EXPECT_EQ(Shown(kRowEvent, 0x80, 1), "Farm Shop");
  EXPECT_EQ(Shown(kRowEvent, 0x100, 1), "Oral");
  EXPECT_EQ(Shown(kRowEvent, 0x1000, 0), "Dose / Units");
  // One row joins two fields, the amount from DOSE and the unit from the list entry in AFID_UNITS.
  EXPECT_EQ(Shown(kRowEvent, 0x1000, 1), "3.000 ml");
  EXPECT_EQ(Shown(kRowEvent, 0x8000, 1), "1.500");
  EXPECT_EQ(Shown(kRowEvent, 0x400000, 1), "Yes");
  EXPECT_EQ(Shown(kRowEvent, 0x10000, 1), "Dr. Vet");
  EXPECT_EQ(Shown(kRowEvent, 0x100000, 1), "Rest");
  EXPECT_EQ(Shown(kRowEventLink, 0x4, 0), "Clipboard");
  details2_.resize(680, 460);
  SaveScreenshot(details2_, "details2-event");

  // The same event taking its medication directly.
  EventRecord& e = *Row2(kRowEvent, 0x2)->recordAs<EventRecord>();
  e.AFID_MIN = 0;
  // A field of -1 redraws all rows of the kind. That is needed because clearing one field of the
  // record changes the texts of five rows at once.
  RedrawDetailRows(&details2_, kRowEvent, -1);
  EXPECT_EQ(Shown(kRowEvent, 0x1000040, 1), "No");
  EXPECT_EQ(Shown(kRowEvent, 0x40, 1), "Oxy");
  EXPECT_EQ(Shown(kRowEvent, 0x200, 1), "Liquid");
  EXPECT_EQ(Shown(kRowEvent, 0x4000, 1), "OWN");
  EXPECT_EQ(Shown(kRowEvent, 0x80, 1), "Dr. Vet");
}

// The label of a dimension row is the name of the list entry it refers to. An entry without a name
// and a reference of 0 both fall back to "Dimension" and the row's number.
TEST_F(FieldDetailsTextsTest, CharacteristicDimensionLabelsNameTheirType) {
  const RecordId height = Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& l) {
    CopyToField(l.NAME, u"Height");
    l.TYPE = 6;
  });
  const RecordId unnamed = Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& l) { l.TYPE = 6; });
  auto block = MakeEmptyRecordBlock<CharacteristicRecord>();
  block->value.AFID_DIM1 = height;
  block->value.AFID_DIM2 = unnamed;
  block->value.AFID_DIM3 = 0;
  CopyToField(block->value.EYE, u"Brown");
  const ListNode first = Row(kRowCharacteristic, 0x20, block);
  const ListNode second = Row(kRowCharacteristic, 0x80, block);
  const ListNode third = Row(kRowCharacteristic, 0x200, block);
  const ListNode eye = Row(kRowCharacteristic, 0x2000, block);
  EXPECT_EQ(Label(&first), "Height");
  EXPECT_EQ(Label(&second), "Dimension 2");
  EXPECT_EQ(Label(&third), "Dimension 3");
  EXPECT_EQ(Label(&eye), "Eye Color");
  EXPECT_EQ(Value(&eye), "Brown");
}

// The label depends on the generation and on the last step of the path, not on the side of the
// family: the dam's dam and the sire's dam both read "--Grand Dam". Each generation beyond the
// parents adds two dashes.
TEST_F(FieldDetailsTextsTest, PedigreeAndOffspringLabels) {
  struct Case {
    int32_t relation;
    const char* label;
  };
  const Case cases[] = {{kPedigreeDam, "Dam"},
                        {kPedigreeSire, "Sire"},
                        {kPedigreeDamDam, "--Grand Dam"},
                        {kPedigreeSireDam, "--Grand Dam"},
                        {kPedigreeDamSire, "--Grand Sire"},
                        {kPedigreeSireSire, "--Grand Sire"},
                        {kPedigreeDamSireDam, "----G.G. Dam"},
                        {kPedigreeSireSireDam, "----G.G. Dam"},
                        {kPedigreeDamDamSire, "----G.G. Sire"},
                        {kPedigreeSireDamSire, "----G.G. Sire"}};
  auto animal = MakeEmptyRecordBlock<AnimalRecord>();
  CopyToField(animal->value.NAME, u"Nell");
  for (const Case& c : cases) {
    const ListNode node = Row(kRowPedigree, c.relation, animal);
    EXPECT_EQ(Label(&node), c.label);
    EXPECT_EQ(Value(&node), "Nell");
  }
  // Not const, because the number is set afterwards. At 0 the label has no prefix; at 3 it becomes
  // "[3] Offspring".
  ListNode offspring = Row(kRowOffspring, 0x4, animal);
  EXPECT_EQ(Label(&offspring), "Offspring");
  offspring.resultNumber = 3;
  EXPECT_EQ(Label(&offspring), "[3] Offspring");
  EXPECT_EQ(Value(&offspring), "Nell");
}

// These rows use their columns differently: a milking has date with time, then quantity; an egg
// record has date, count, size and weight.
TEST_F(FieldDetailsTextsTest, MilkingAndEggColumns) {
  const RecordId hen = AddAnimal(u"Hen");
  auto milking = MakeEmptyRecordBlock<MilkingBlock>();
  CopyToField(milking->value.milking.DATE, u"a20230410");
  milking->value.milking.TIME = 630;
  // The packed quantity is unsigned while the record field is signed, hence the cast.
  milking->value.milking.QUANTITY = static_cast<int32_t>(MakeQuantity(3, kUnitGallons));
  const ListNode milk = Row(kRowMilking, 0x2, milking, hen);
  EXPECT_EQ(Details2ListText(*reader_, edits_, &milk, 0),
            FormatStoredDate(QStringLiteral("a20230410"), 0) + u' ' + FormatTime(630));
  EXPECT_FALSE(Details2ListText(*reader_, edits_, &milk, 1).isEmpty());
  EXPECT_EQ(Details2ListText(*reader_, edits_, &milk, 2), "");

  auto egg = MakeEmptyRecordBlock<EggBlock>();
  CopyToField(egg->value.egg.DATE, u"a20230411");
  egg->value.egg.QUANTITY = 12;
  egg->value.egg.SIZE = 3;
  egg->value.egg.WEIGHT = 620001;  // 62.00 grams
  const ListNode eggs = Row(kRowEggs, 0x4, egg, hen);
  EXPECT_EQ(Details2ListText(*reader_, edits_, &eggs, 0), FormatStoredDate(QStringLiteral("a20230411"), 0));
  EXPECT_EQ(Details2ListText(*reader_, edits_, &eggs, 1), "12");
  EXPECT_EQ(Details2ListText(*reader_, edits_, &eggs, 2), EggSizeClassText(0, 0, 0, 3, 1));
  EXPECT_TRUE(Details2ListText(*reader_, edits_, &eggs, 3).startsWith("62.00")) << Details2ListText(*reader_, edits_, &eggs, 3).toStdString();
  // A count stored as -5 reads as the group's total, the report and the queries read it.
  egg->value.egg.QUANTITY = -5;
  // The 16 stored bits are read without a sign: 65536 - 5 = 65531.
  EXPECT_EQ(Details2ListText(*reader_, edits_, &eggs, 1), "65531");
}

// Changes a species name in the database behind a filled list, to show when the list reads again
// and when it does not.
TEST_F(FieldDetailsTextsTest, TextsAreKeptUntilARowIsRedrawn) {
  const RecordId species = AddSpecies(u"Cattle");
  const RecordId cow = AddAnimal({.name = u"Cow", .species = species});
  ShowDetails(cow, kRowAnimal);
  EXPECT_EQ(Shown(kRowAnimal, 0x1, 1), "Cattle");
  auto renamed = std::make_unique<SpecieRecord>();
  // ReadSpecie takes the address of a pointer, so the buffer owned by `renamed` is passed through
  // this second one.
  SpecieRecord* slot = renamed.get();
  ASSERT_EQ(ReadSpecie(db_, species, &slot), 1);
  CopyToField(renamed->NAME, u"Cows");
  // Marks which fields have changed; the new name is set together with its bit before the write.
  renamed->MODIFIED = 0x1;  // NAME
  ASSERT_EQ(WriteSpecie(db_, *renamed, 0), 1);
  // Showing the list again reads nothing: the text stays as the fill found it.
  EXPECT_EQ(details2_.records()->data(details2_.records()->index(FindDetailRow(&details2_, kRowAnimal, 0x1), 1)),
            "Cattle");
  // The redraw has to fetch the species again, not reuse what the first fill read, or the old name
  // would remain.
  RedrawDetailRows(&details2_, kRowAnimal, 0x1);
  EXPECT_EQ(Shown(kRowAnimal, 0x1, 1), "Cows");
}

}  // namespace
