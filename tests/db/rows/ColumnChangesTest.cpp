/*
 * Checks the masks that tell which columns of a record differ, and the table descriptors they rest
 * on. ChangedColumns compares an edited record with the stored one by its table's descriptor and
 * joins the changeBit of the columns that differ into one number. The static_asserts tie the
 * listed record types to their descriptors when the file is compiled. The last test compares the
 * named bit constants with the changeBit values in the descriptors, so that for the columns listed
 * the two cannot drift apart unnoticed.
 */
#include "db/records/BreedingRecords.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/records/FinanceRecords.h"
#include "db/records/RecordTables.h"
#include "db/schema/Schema.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct ChangeCase {
  std::string what;
  std::function<void(BreedingXrefRecord&)> edit;
  int32_t expected;
};

// Covers single edits, a combined one, and edits that must not count: the key, MODIFIED, TIMESTAMP
// and what lies behind a text's terminator. With several columns changed the bits are joined, so
// 0x2, 0x100 and 0x800 give 0x902. The masks are written as numbers, which also pins the bits
// themselves.
TEST(ColumnChanges, FlagsExactlyTheColumnsThatDiffer) {
  const ChangeCase cases[] = {
      {"nothing", [](BreedingXrefRecord&) {}, 0},
      {"a number", [](BreedingXrefRecord& r) { r.AFID_ANI = 9; }, 0x2},
      {"a 16-bit number with an out-of-sequence bit", [](BreedingXrefRecord& r) { r.TYPE = 2; }, 0x200},
      {"a text", [](BreedingXrefRecord& r) { r.DLVDATE[0] = u'1'; }, 0x8},
      {"a text made longer", [](BreedingXrefRecord& r) { r.HEAT5[8] = u'x'; }, 0x10000},
      {"several columns",
       [](BreedingXrefRecord& r) {
         r.AFID_ANI = 9;
         r.COMMENTS[0] = u'n';
         r.CONCPTNTIME = 1200;
       },
       0x2 | 0x100 | 0x800},
      {"only what lies after a text's terminator", [](BreedingXrefRecord& r) { r.DLVDATE[20] = u'z'; }, 0},
      {"the key", [](BreedingXrefRecord& r) { r.AFID_BRX = 77; }, 0},
      {"MODIFIED and TIMESTAMP",
       [](BreedingXrefRecord& r) {
         r.MODIFIED = 0x7;
         r.TIMESTAMP[0] = u'1';
       },
       0},
  };
  const TableDescriptor& table = FarmTable(kTableBreedingXref);
  auto stored = std::make_unique<BreedingXrefRecord>();
  stored->AFID_BRX = 5;
  stored->AFID_ANI = 3;
  // copy writes the 8 digits and no terminator; it relies on make_unique having zeroed the record.
  // Index 8 thus holds the terminator: setting HEAT5[8] makes that text one character longer,
  // while DLVDATE[20] lies behind the end and must give 0.
  std::u16string(u"20260101").copy(stored->DLVDATE, 8);
  std::u16string(u"20260102").copy(stored->HEAT5, 8);
  for (const ChangeCase& c : cases) {
    // A new copy for each case keeps one edit from showing up in the next mask.
    auto edited = std::make_unique<BreedingXrefRecord>(*stored);
    c.edit(*edited);
    EXPECT_EQ(ChangedColumns(table, *edited, *stored), c.expected) << c.what;
  }
}

// OPTIONS can hold more than 16 bits in the record, but only 16 are stored. The low 16 bits of
// 0x10000 are all 0, equal to the stored 0, so nothing is flagged; 0x1 lies within them and is.
TEST(ColumnChanges, AWideSixteenBitColumnComparesOnlyTheBitsThatAreStored) {
  const TableDescriptor& table = FarmTable(kTableFinCategories);
  // Looked up in the descriptor, so this test depends on the width of the column and not on the
  // number of its bit.
  const int32_t optionsBit = static_cast<int32_t>(FindColumnByName(table, u"OPTIONS")->changeBit);
  FinCategoryRecord stored{};
  FinCategoryRecord edited{};
  edited.OPTIONS = 0x10000;
  EXPECT_EQ(ChangedColumns(table, edited, stored), 0);
  edited.OPTIONS = 0x1;
  EXPECT_EQ(ChangedColumns(table, edited, stored), optionsBit);
}

// The descriptor leads both functions to the key field, here AFID_BRD. Setting a key must leave
// MODIFIED at 0: it does not count as an edit, just as ChangedColumns gives 0 for a changed key.
TEST(ColumnChanges, TheKeyIsReadAndSetAtTheKeyColumn) {
  const TableDescriptor& table = FarmTable(kTableBreeding);
  auto breeding = std::make_unique<BreedingRecord>();
  SetRecordKey(table, *breeding, 42);
  EXPECT_EQ(breeding->AFID_BRD, 42);
  EXPECT_EQ(breeding->MODIFIED, 0);
  EXPECT_EQ(RecordKey(table, *breeding), 42);
}

// Each record type names the table whose descriptor was built from it.
template <class Record>
constexpr bool IsRecordOf(const TableDescriptor& table) {
  // The id alone would accept a descriptor with the right number built from another struct; the
  // size catches that when the two structs differ in size.
  return kRecordTable<Record> == table.id && sizeof(Record) == table.recordSize;
}
// The compiler evaluates these, so a wrong pair stops the build before any test runs. A new record
// type is covered only once it has a line here.
static_assert(IsRecordOf<OptionRecord>(schema_tables::kOptions));
static_assert(IsRecordOf<CategoryRecord>(schema_tables::kCategories));
static_assert(IsRecordOf<CategoryXrefRecord>(schema_tables::kCategoryXref));
static_assert(IsRecordOf<LocationRecord>(schema_tables::kLocations));
static_assert(IsRecordOf<AnimalRecord>(schema_tables::kAnimals));
static_assert(IsRecordOf<SpecieRecord>(schema_tables::kSpecies));
static_assert(IsRecordOf<BreedRecord>(schema_tables::kBreeds));
static_assert(IsRecordOf<EventTypeRecord>(schema_tables::kEventTypes));
static_assert(IsRecordOf<EventXrefRecord>(schema_tables::kEventXref));
static_assert(IsRecordOf<EventRecord>(schema_tables::kEvents));
static_assert(IsRecordOf<ListEntryRecord>(schema_tables::kLists));
static_assert(IsRecordOf<MedicationRecord>(schema_tables::kMedications));
static_assert(IsRecordOf<ContactRecord>(schema_tables::kContacts));
static_assert(IsRecordOf<ContactXrefRecord>(schema_tables::kContactXref));
static_assert(IsRecordOf<BreedingRecord>(schema_tables::kBreeding));
static_assert(IsRecordOf<BreedingXrefRecord>(schema_tables::kBreedingXref));
static_assert(IsRecordOf<IdTypeRecord>(schema_tables::kIdTypes));
static_assert(IsRecordOf<IdXrefRecord>(schema_tables::kIdXref));
// Type and table names do not always match: IdentifierRecord goes with kIds, AltNameRecord with
// kNames and MediaObjectRecord with kObjects.
static_assert(IsRecordOf<IdentifierRecord>(schema_tables::kIds));
static_assert(IsRecordOf<NameTypeRecord>(schema_tables::kNameTypes));
static_assert(IsRecordOf<NameXrefRecord>(schema_tables::kNameXref));
static_assert(IsRecordOf<AltNameRecord>(schema_tables::kNames));
static_assert(IsRecordOf<CharacteristicRecord>(schema_tables::kCharacteristics));
static_assert(IsRecordOf<MediaObjectRecord>(schema_tables::kObjects));
static_assert(IsRecordOf<MilkingRecord>(schema_tables::kMilking));
static_assert(IsRecordOf<ReminderRecord>(schema_tables::kReminders));
static_assert(IsRecordOf<MedInventoryRecord>(schema_tables::kMedicalInventory));
static_assert(IsRecordOf<EggRecord>(schema_tables::kEggs));
static_assert(IsRecordOf<IncubationRecord>(schema_tables::kIncubation));
static_assert(IsRecordOf<IncubationXrefRecord>(schema_tables::kIncubationXref));
static_assert(IsRecordOf<CurrencyRecord>(schema_tables::kCurrency));
static_assert(IsRecordOf<FinAccountRecord>(schema_tables::kFinAccounts));
static_assert(IsRecordOf<FinCategoryRecord>(schema_tables::kFinCategories));
static_assert(IsRecordOf<FinTransactionRecord>(schema_tables::kFinancial));
static_assert(IsRecordOf<ClipboardEntryRecord>(schema_tables::kClipboard));

// KeyOfRecord is given no table and has to find it from the record's type. The link record also
// carries AFID_BRD, the key field of the breeding table, and its 99 must not come back in place of
// the 12.
TEST(ColumnChanges, ARecordsKeyIsReadAtItsOwnTablesKeyColumn) {
  auto medication = std::make_unique<MedicationRecord>();
  medication->AFID_MED = 7;
  EXPECT_EQ(KeyOfRecord(*medication), 7);
  auto link = std::make_unique<BreedingXrefRecord>();
  link->AFID_BRX = 12;
  link->AFID_BRD = 99;
  EXPECT_EQ(KeyOfRecord(*link), 12);
}

struct NamedBit {
  int32_t bit;
  int table;
  const char16_t* column;
};

TEST(ColumnBits, EveryNamedBitIsItsColumnsBit) {
  // Some columns share a bit, so a constant may stand in two rows: kReminderDateBit covers DATE
  // and TIME, and index 0 of kSpecieReminderDayBits covers BRDREM1D and BRDREM1L. In the same way
  // kMilkingBits.TIME is checked against DATE and kEggBits.DATE against TIME.
  const NamedBit named[] = {
      {kAnimalSpecieBit, kTableAnimals, u"AFID_SPE"},
      {kAnimalBreedBit, kTableAnimals, u"AFID_BRE"},
      {kAnimalNameBit, kTableAnimals, u"NAME"},
      {kAnimalUserRefBit, kTableAnimals, u"USERREF"},
      {kAnimalGenderBit, kTableAnimals, u"GENDER"},
      {kAnimalMotherBit, kTableAnimals, u"AFID_MOTHER"},
      {kAnimalFatherBit, kTableAnimals, u"AFID_FATHER"},
      {kAnimalBreedingResultBit, kTableAnimals, u"AFID_BRX"},
      {kAnimalNoteBit, kTableAnimals, u"ANINOTE"},
      {kAnimalFlagsBit, kTableAnimals, u"FLAGS"},
      {kAnimalGestationBit, kTableAnimals, u"GESTATION"},
      {kAnimalHeatBit, kTableAnimals, u"HEAT"},
      {kSpecieNameBit, kTableSpecies, u"NAME"},
      {kSpecieDescriptionBit, kTableSpecies, u"DESCRIPTION"},
      {kSpecieDamLabelBit, kTableSpecies, u"DAM_LABEL"},
      {kSpecieSireLabelBit, kTableSpecies, u"SIRE_LABEL"},
      {kSpecieDamBit, kTableSpecies, u"AFID_DAM"},
      {kSpecieSireBit, kTableSpecies, u"AFID_SIRE"},
      {kSpecieGestationBit, kTableSpecies, u"GESTATION"},
      {kSpecieOptionsBit, kTableSpecies, u"OPTIONS"},
      {kSpecieHeatBit, kTableSpecies, u"HEAT"},
      {kSpecieReminderDayBits[0], kTableSpecies, u"BRDREM1D"},
      {kSpecieReminderDayBits[0], kTableSpecies, u"BRDREM1L"},
      {kSpecieReminderDayBits[4], kTableSpecies, u"BRDREM5D"},
      {kSpecieReminderDayBits[4], kTableSpecies, u"BRDREM5L"},
      {kBreedGestationBit, kTableBreeds, u"GESTATION"},
      {kBreedHeatBit, kTableBreeds, u"HEAT"},
      {kBreedReminderDayBits[0], kTableBreeds, u"BRDREM1D"},
      {kBreedReminderDayBits[4], kTableBreeds, u"BRDREM5D"},
      {kEventTypeIdBit, kTableEvents, u"AFID_ETY"},
      {kEventDateBit, kTableEvents, u"DATE"},
      {kEventLocationBit, kTableEvents, u"AFID_LOC"},
      {kEventXrefEventBit, kTableEventXref, u"AFID_EVT"},
      {kEventXrefAnimalBit, kTableEventXref, u"AFID_ANI"},
      {kEventTypeFlagsBit, kTableEventTypes, u"FLAGS"},
      {kEventDate2Bit, kTableEvents, u"DATE2"},
      {kEventNextPlannedBit, kTableEvents, u"NEXTPLANNED"},
      {kBreedingResultTypeBit, kTableBreedingXref, u"TYPE"},
      {kBreedingResultFlagsBit, kTableBreedingXref, u"FLAGS"},
      {kBreedingResultGestationBit, kTableBreedingXref, u"GESTATION"},
      {kBreedingResultDeliveryDateBit, kTableBreedingXref, u"DLVDATE"},
      {kBreedingResultLocationBit, kTableBreedingXref, u"LOCATION"},
      {kBreedingResultDeliveryTimeBit, kTableBreedingXref, u"DLVTIME"},
      {kBreedingResultStillbornBit, kTableBreedingXref, u"STILLBORN"},
      {kBreedingResultConceptionDateBit, kTableBreedingXref, u"CONCPTNDATE"},
      {kBreedingResultConceptionTimeBit, kTableBreedingXref, u"CONCPTNTIME"},
      {kReminderTargetKeyBit, kTableReminders, u"AFID_XXX"},
      {kReminderTargetBit, kTableReminders, u"TARGET"},
      {kReminderFlagsBit, kTableReminders, u"FLAGS"},
      {kReminderTaskBit, kTableReminders, u"TASK"},
      {kReminderDateBit, kTableReminders, u"DATE"},
      {kReminderDateBit, kTableReminders, u"TIME"},
      {kReminderPreNotifyBit, kTableReminders, u"REMINDER"},
      {kReminderResultBit, kTableReminders, u"RESULT"},
      {kMilkingAnimalBit, kTableMilking, u"AFID_ANI"},
      {kEggAnimalBit, kTableEggs, u"AFID_ANI"},
      {kEggSpecieBit, kTableEggs, u"AFID_SPE"},
      {kEggWeightBit, kTableEggs, u"WEIGHT"},
      {kContactTypeBit, kTableContacts, u"TYPE"},
      {kContactLinkTargetBit, kTableContactXref, u"TARGET"},
      {kNameTypeFlagsBit, kTableNameTypes, u"FLAGS"},
      {kListEntryNameBit, kTableLists, u"NAME"},
      // The per-table sets, where a bit is out of sequence or shared.
      {kAnimalBits.FLAGS, kTableAnimals, u"FLAGS"},
      {kEventBits.FREQDUR, kTableEvents, u"FREQDUR"},
      {kEventBits.CPTTYPE, kTableEvents, u"CPTTYPE"},
      {kEventBits.AFID_MIN, kTableEvents, u"AFID_MIN"},
      {kEventXrefBits.AFID_CLP, kTableEventXref, u"AFID_CLP"},
      {kBreedingBits.FEETYPE, kTableBreeding, u"FEETYPE"},
      {kBreedingResultBits.TYPE, kTableBreedingXref, u"TYPE"},
      {kBreedingResultBits.HEAT5, kTableBreedingXref, u"HEAT5"},
      {kCharacteristicBits.DIMENSION4, kTableCharacteristics, u"DIMENSION4"},
      {kIdentifierBits.COMMENT, kTableIds, u"COMMENT"},
      {kAltNameBits.NMVVALUE, kTableNames, u"NMVVALUE"},
      {kContactBits.NAME, kTableContacts, u"NAME"},
      {kMilkingBits.TIME, kTableMilking, u"DATE"},
      {kEggBits.DATE, kTableEggs, u"TIME"},
  };
  for (const NamedBit& n : named) {
    const ColumnDescriptor* column = FindColumnByName(FarmTable(n.table), n.column);
    // An ASSERT, since the next line reads through the pointer. A wrong bit, by contrast, lets the
    // loop go on to the other rows.
    ASSERT_NE(column, nullptr) << QString::fromUtf16(n.column).toStdString();
    EXPECT_EQ(n.bit, static_cast<int32_t>(column->changeBit)) << QString::fromUtf16(n.column).toStdString();
    // Two zeros would pass the comparison above, yet a bit of 0 could never show in a mask.
    EXPECT_NE(n.bit, 0);
  }
}

}  // namespace
