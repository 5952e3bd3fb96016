/*
 * Checks the label and value tables that a report prints for animals, events, inventory items,
 * contacts and event types. Each test builds a record, lets Written run one block writer and hands
 * the lines to FieldRows, which turns them into pairs that Labels and ValueOf search. Most records
 * are changed only in memory, while what they refer to is stored in the database. The fixture's
 * options_ steer the output, so a change to them counts for the Written calls after it.
 */
#include "db/reference/ContactLinks.h"
#include "db/events/EventTypes.h"
#include "db/FarmRows.h"
#include "db/reports/ReportFieldBlocks.h"
#include "db/reports/ReportFixture.h"
#include "support/LanguageCases.h"

#include <utility>

namespace {

// The label/value rows of a field table: each label (":" removed) with its value lines
// joined by "|".
std::vector<std::pair<QString, QString>> FieldRows(const QStringList& lines) {
  // Relies on the page's line layout: the label stands two lines below "align=right>", the value
  // starts after the next line that is just ">", and it ends at the closing tags of the row. A
  // change in how the writer breaks its lines breaks this parser too.
  std::vector<std::pair<QString, QString>> rows;
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != QStringLiteral("align=right>")) continue;
    QString label = lines[i + 2];
    if (label.endsWith(u':')) label.chop(1);
    qsizetype v = i + 3;
    while (v < lines.size() && lines[v] != QStringLiteral(">")) ++v;
    QStringList value;
    // The first ++v steps over the ">" line itself. A bold heading on three lines becomes
    // "<b>|Contact 1|</b>", and a row without a value gives an empty text.
    for (++v; v < lines.size() && lines[v] != QStringLiteral("</p></td></tr>"); ++v) value += lines[v];
    rows.emplace_back(label, value.join(u'|'));
  }
  return rows;
}

QStringList Labels(const std::vector<std::pair<QString, QString>>& rows) {
  QStringList labels;
  for (const auto& row : rows) labels += row.first;
  return labels;
}

QString ValueOf(const std::vector<std::pair<QString, QString>>& rows, const QString& label) {
  for (const auto& row : rows)
    if (row.first == label) return row.second;
  // Keeps a missing row apart from a row with an empty value; the Gestation cases need both. With
  // repeated labels the first row wins.
  return QStringLiteral("<no row>");
}

class ReportFieldBlocksTest : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    // The species has a gestation and a heat of its own. Without the gestation its females would
    // get no Gestation row, as the sheep below shows.
    goat_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Goat");
      s.GESTATION = 150000;
      s.HEAT = 21000;
    });
  }

  std::unique_ptr<AnimalRecord> Animal(RecordId key) {
    // A fresh copy of the stored row, which a test can change without writing it back.
    auto animal = std::make_unique<AnimalRecord>();
    EXPECT_TRUE(ReadRecordInto(db_, key, *animal, ReadAnimal));
    return animal;
  }

  std::vector<std::pair<QString, QString>> AnimalRows(const AnimalRecord& animal) {
    return FieldRows(Written([&](ReportWriter& r) { WriteAnimalFieldBlock(r, animal); }));
  }

  RecordId goat_ = 0;
};

TEST_F(ReportFieldBlocksTest, AnimalWithoutDataShowsOnlyItsFixedRows) {
  auto animal = Animal(AddAnimal(db_, goat_, u"Bess"));
  EXPECT_EQ(Labels(AnimalRows(*animal)), (QStringList{"Specie", "Gender", "Active", "Categories"}));
  // The same animal now also shows its empty Breed, User Ref., Dam and Sire. Gestation stays away
  // even so, because that row depends on the animal and its species and not just on this option.
  options_.UnpopulatedFields = 1;
  EXPECT_EQ(Labels(AnimalRows(*animal)),
            (QStringList{"Specie", "Breed", "Gender", "Active", "User Ref.", "Dam", "Sire", "Categories"}));
}

TEST_F(ReportFieldBlocksTest, GestationAndHeatOnlyForBreedingFemales) {
  struct Case {
    int16_t gender;
    int32_t flags;
    int32_t gestation;
    bool unpopulated;
    const char* shown;  // the Gestation row's value, or "<no row>"
  };
  // A gestation packs three numbers of three digits: 145150155 reads as 145/150/155, and 150000 is
  // 0, 150, 0 with the zeros left out, so "150". An empty one has a row only when unpopulated
  // fields are shown. Gender 1 or the flag 0x1 removes the row even then.
  const Case cases[] = {
      {2, 0, 145150155, false, "145/150/155"}, {2, 0, 150000, false, "150"},   {2, 0, 0, false, "<no row>"},
      {2, 0, 0, true, ""},                     {1, 0, 150000, true, "<no row>"}, {2, 0x1, 150000, true, "<no row>"},
  };
  const RecordId key = AddAnimal(db_, goat_, u"Bess");
  for (const Case& c : cases) {
    auto animal = Animal(key);
    animal->GENDER = c.gender;
    animal->FLAGS = c.flags;
    animal->GESTATION = c.gestation;
    options_.UnpopulatedFields = c.unpopulated;
    EXPECT_EQ(ValueOf(AnimalRows(*animal), QStringLiteral("Gestation")), QString::fromUtf8(c.shown))
        << c.gender << " " << c.flags << " " << c.gestation;
  }
  // A species without a gestation gives no row even for a female that has one.
  const RecordId sheep = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) { CopyToField(s.NAME, u"Sheep"); });
  auto ewe = Animal(AddAnimal(db_, sheep, u"Ewe"));
  ewe->GENDER = 2;
  ewe->GESTATION = 150000;
  // Unpopulated fields are still switched on from the last case, so the row is missing because of
  // the species and not because it is empty.
  EXPECT_EQ(ValueOf(AnimalRows(*ewe), QStringLiteral("Gestation")), QStringLiteral("<no row>"));
}

TEST_F(ReportFieldBlocksTest, ParentsFromARecordedBreedingAreMarkedAsPedigree) {
  const RecordId dam = AddAnimal(db_, goat_, u"Bess");
  const RecordId sire = AddAnimal(db_, goat_, u"Billy");
  const RecordId breeding = Add<BreedingRecord>(kTableBreeding, [&](BreedingRecord& b) { b.AFID_SIRE = sire; });
  const RecordId result = Add<BreedingXrefRecord>(kTableBreedingXref, [&](BreedingXrefRecord& x) {
    x.AFID_BRD = breeding;
    x.AFID_ANI = dam;
  });
  auto kid = Animal(AddAnimal(db_, goat_, u"Kid"));
  // Set in memory only. The breeding result gives the dam directly and the sire through the
  // breeding it belongs to.
  kid->AFID_BRX = result;
  const auto rows = AnimalRows(*kid);
  // The key in square brackets is there because of the Rin option, which is switched off further
  // down. The bars are the line breaks joined by FieldRows.
  EXPECT_EQ(ValueOf(rows, QStringLiteral("Dam")),
            QStringLiteral("<a href=\"#ANI.%1\">|Bess [%1] (Pedigree)|</a>").arg(dam));
  EXPECT_EQ(ValueOf(rows, QStringLiteral("Sire")),
            QStringLiteral("<a href=\"#ANI.%1\">|Billy [%1] (Pedigree)|</a>").arg(sire));
  // A recorded mother wins over the breeding.
  kid->AFID_MOTHER = sire;
  // The billy stands in as recorded mother so that he cannot be mistaken for Bess from the
  // breeding. Without Rin the key goes, and the pedigree mark goes because the parent is now the
  // animal's own entry.
  options_.Rin = 0;
  EXPECT_EQ(ValueOf(AnimalRows(*kid), QStringLiteral("Dam")), QStringLiteral("<a href=\"#ANI.%1\">|Billy|</a>").arg(sire));
}

TEST_F(ReportFieldBlocksTest, EventFromInventoryLinksTheItemAndHidesWhatTheItemHolds) {
  const RecordId type = Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& t) {
    CopyToField(t.NAME, u"Worming");
    t.TYPE = kEventClassRoutine;
    t.FLAGS = kEventMedication;
  });
  const RecordId medication = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Wormer"); });
  // The event itself names no medication, so "Wormer" can only come from this item.
  const RecordId item = Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) { i.AFID_MEDNAME = medication; });
  auto event = std::make_unique<EventRecord>();
  event->AFID_EVT = 5;
  event->AFID_ETY = type;
  event->AFID_MIN = item;
  CopyToField(event->DATE, u"a20110303");
  // With empty fields shown, a label missing below is hidden on purpose and not just left out for
  // want of a value.
  options_.UnpopulatedFields = 1;
  const auto rows = FieldRows(Written([&](ReportWriter& r) {
    // Loaded with nothing marked as used, so the marks checked below can only come from writing
    // the block. The item's medication must be marked as well, though the event reaches it only
    // through the item.
    ASSERT_EQ(r.caches().Load(r.failures(), db_, false), 1);
    WriteEventFieldBlock(r, *event, 1);
    EXPECT_TRUE(r.caches()[ReportCacheKind::MedInventory].IsUsed(item));
    EXPECT_TRUE(r.caches()[ReportCacheKind::Medications].IsUsed(medication));
    EXPECT_TRUE(r.caches()[ReportCacheKind::EventTypes].IsUsed(type));
  }));
  EXPECT_EQ(ValueOf(rows, QStringLiteral("Medical Inventory")), QStringLiteral("Yes"));
  // The link leads to the inventory item's section and not to the medication's.
  EXPECT_EQ(ValueOf(rows, QStringLiteral("Medication Name")),
            QStringLiteral("<a href=\"#MIN.%1\">|Wormer|</a>").arg(item));
  const QStringList labels = Labels(rows);
  for (const char* hidden : {"Form of Medication", "Lot Number", "Source of Medication"})
    EXPECT_FALSE(labels.contains(QString::fromUtf8(hidden))) << hidden;
  for (const char* shown : {"Route of Administration", "Delivery Method", "Comment"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(shown))) << shown;
}

// Every stored decimal a report prints (an event's dose and cost per treatment, an
// inventory item's quantity, remaining amount and cost) reads as the screen shows it: the
// region's digits, minus sign and decimal mark; a stored text that is no number as it is.
// (The Arabic minus starts with a right-to-left mark, so the page sets the cost apart.)
TEST_F(ReportFieldBlocksTest, StoredAmountsInTheRegionsWay) {
  const RecordId ml = Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& e) { CopyToField(e.NAME, u"ml"); });
  const RecordId type = Add<EventTypeRecord>(kTableEventTypes, [](EventTypeRecord& t) {
    CopyToField(t.NAME, u"Worming");
    t.TYPE = kEventClassRoutine;
    t.FLAGS = kEventMedication | kEventDosage | kEventCostPerTreatment;
  });
  const RecordId medication = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Wormer"); });
  auto event = std::make_unique<EventRecord>();
  event->AFID_EVT = 5;
  event->AFID_ETY = type;
  event->AFID_MEDNAME = medication;
  CopyToField(event->DATE, u"a20110303");
  // The trailing zeros have to survive: this is two and a half with three decimals, and German
  // shows it as 2,500.
  CopyToField(event->DOSE, u"2.500");
  CopyToField(event->CPT, u"-12.75");
  auto item = std::make_unique<MedInventoryRecord>();
  item->AFID_MIN = 7;
  item->AFID_MEDNAME = medication;
  CopyToField(item->QUANTITY, u"100.000");
  // Not a number, so every region must print it unchanged; the unit is still added after it.
  CopyToField(item->REMAINING, u"about 40");
  CopyToField(item->COST, u"1234.5");
  item->Q_AFID_UNITS = item->R_AFID_UNITS = ml;
  struct Case {
    const char* locale;
    const char16_t* dose;
    const char16_t* cost;
    const char16_t* quantity;
    const char16_t* itemCost;
  };
  // No region adds a grouping mark: 1234.5 becomes 1234,5 in German and not 1.234,5. The unit "ml"
  // stays as stored even beside Arabic digits, and only the negative amount is wrapped in bdi
  // tags.
  const Case cases[] = {
      {"en_US", u"2.500", u"-12.75", u"100.000 ml", u"1234.5"},
      {"de_DE", u"2,500", u"-12,75", u"100,000 ml", u"1234,5"},
      {"cs_CZ", u"2,500", u"-12,75", u"100,000 ml", u"1234,5"},
      {"ar_EG", u"\u0662\u066B\u0665\u0660\u0660", u"<bdi>\u061C-\u0661\u0662\u066B\u0667\u0665</bdi>",
       u"\u0661\u0660\u0660\u066B\u0660\u0660\u0660 ml", u"\u0661\u0662\u0663\u0664\u066B\u0665"},
  };
  for (const Case& c : cases) {
    // Must live until both blocks are written, since the region is read while formatting. It ends
    // with each turn of the loop, before the next region is set.
    const ScopedRegionLanguage region(c.locale);
    const auto eventRows = FieldRows(Written([&](ReportWriter& r) { WriteEventFieldBlock(r, *event, 1); }));
    EXPECT_EQ(ValueOf(eventRows, QStringLiteral("Dose")), QString::fromUtf16(c.dose)) << c.locale;
    EXPECT_EQ(ValueOf(eventRows, QStringLiteral("Cost per Treatment")), QString::fromUtf16(c.cost)) << c.locale;
    const auto itemRows = FieldRows(Written([&](ReportWriter& r) { WriteMedInventoryFieldBlock(r, *item); }));
    EXPECT_EQ(ValueOf(itemRows, QStringLiteral("Quantity")), QString::fromUtf16(c.quantity)) << c.locale;
    EXPECT_EQ(ValueOf(itemRows, QStringLiteral("Remaining")), QStringLiteral("about 40 ml")) << c.locale;
    EXPECT_EQ(ValueOf(itemRows, QStringLiteral("Cost")), QString::fromUtf16(c.itemCost)) << c.locale;
  }
}

TEST_F(ReportFieldBlocksTest, ContactPersonsWithoutDataAreLeftOut) {
  auto contact = std::make_unique<ContactRecord>();
  contact->AFID_CON = 4;
  CopyToField(contact->NAME, u"Vet & Co");
  CopyToField(contact->C1NAME, u"Dr. Lee");
  const auto rows = [&] { return FieldRows(Written([&](ReportWriter& r) { WriteContactFieldBlock(r, *contact); })); };
  auto shown = rows();
  // The middle label belongs to the heading row of the first contact person. As "Name" occurs
  // twice, the values below are taken by position, because ValueOf would return only the first.
  EXPECT_EQ(Labels(shown), (QStringList{"Name", "&nbsp", "Name"}));
  EXPECT_EQ(shown[0].second, QStringLiteral("<a name=\"CON.4\">|Vet &amp; Co [4]|</a>"));
  EXPECT_EQ(shown[1].second, QStringLiteral("<b>|Contact 1|</b>"));
  options_.UnpopulatedFields = 1;
  shown = rows();
  // The second person has no data at all, so this heading appears only with unpopulated fields
  // shown, and then exactly once.
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& r) { return r.second == "<b>|Contact 2|</b>"; }), 1);
}

TEST_F(ReportFieldBlocksTest, EventTypeListsItsFields) {
  auto type = std::make_unique<EventTypeRecord>();
  type->AFID_ETY = 6;
  CopyToField(type->NAME, u"Birth");
  type->TYPE = kEventClassBorn;
  // Of these flags, only the end date adds to the General row; Date, Location and Comment are
  // listed there without a flag of their own.
  type->FLAGS = kEventEndDate | kEventWeight | kEventShared;
  const auto rows = FieldRows(Written([&](ReportWriter& r) { WriteEventTypeFieldBlock(r, *type); }));
  EXPECT_EQ(Labels(rows), (QStringList{"Name", "Class. Category", "Classification", "General", "Characteristics",
                                       "Medication", "Shared Event"}));
  EXPECT_EQ(ValueOf(rows, "Classification"), QStringLiteral("Acquisition (Born)"));
  EXPECT_EQ(ValueOf(rows, "General"), QStringLiteral("Date, End Date, Location, Comment"));
  // These five fields are listed although the type sets no medication flag, so the row does not
  // depend on kEventMedication.
  EXPECT_EQ(ValueOf(rows, "Medication"), QStringLiteral(
      "Route of Administration, Form of Medication, Delivery Method, Lot Number, Source of Medication"));
  EXPECT_EQ(ValueOf(rows, "Shared Event"), QStringLiteral("Yes"));
}

}  // namespace
