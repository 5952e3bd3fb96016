// The descriptor lists: the 35 tables, the two old layouts, the 17 joins and the old
// form of join 1001. Joins are built from the table descriptors, so each join column
// keeps the name, type and size it has in its table and points into its table's part
// of the join record.
#include "core/texts/TextTable.h"
#include "db/schema/Schema.h"

#include "db/records/JoinRecords.h"
#include "db/schema/SchemaTables.h"

#include <algorithm>

namespace {

using namespace schema_build;
using namespace schema_tables;

// Join columns of dbEventXref that every event join reads (AFID_CLP is left out).
#define AF_EVENT_XREF_PART u"AFID_EVX", u"MODIFIED", u"AFID_EVT", u"AFID_ANI", u"TIMESTAMP"

// Join 1000. dbCatXref supplies ordinals 1 to 5 and dbAnimals follows with 5 added, so the animal
// key becomes 6. The added number must equal the highest ordinal of the first part: a sixth column
// in dbCatXref with 5 left here would give ordinal 6 twice, and FindColumn would return the first.
constexpr TableDescriptor kJoin0001 = [] {
  using J = CategoryAnimalJoinRecord;
  TableDescriptor d = JoinHeader(kJoinCategoryAnimal, u"Join0001", kCategoryXref, sizeof(J));
  AppendAll(d, kCategoryXref, offsetof(J, categoryXref), 0);
  AppendAll(d, kAnimals, offsetof(J, animal), 5);
  return d;
}();

// Join 1001. The five link columns take 1 to 5, then the 28 columns of dbEvent take 6 to 33 by the
// position of their record members, whatever their place in the table descriptor. AFID_MIN, tenth
// in the record, gets 6 + 9 = 15.
constexpr TableDescriptor kJoin0002 = [] {
  using J = EventXrefEventJoinRecord;
  TableDescriptor d = JoinHeader(kJoinEventXrefEvent, u"Join0002", kEventXref, sizeof(J));
  AppendNamed(d, kEventXref, offsetof(J, eventXref), 1, {AF_EVENT_XREF_PART});
  AppendInRecordOrder(d, kEvents, offsetof(J, event), 6);
  return d;
}();

constexpr TableDescriptor kJoin0003 = [] {
  using J = CategoryXrefCategoryJoinRecord;
  TableDescriptor d = JoinHeader(kJoinCategoryXrefCategory, u"Join0003", kCategoryXref, sizeof(J));
  AppendAll(d, kCategoryXref, offsetof(J, categoryXref), 0);
  AppendAll(d, kCategories, offsetof(J, category), 5);
  return d;
}();

// Reads no ANINOTE, GESTATION or HEAT: those members of the animal part stay as they were.
constexpr TableDescriptor kJoin0004 = [] {
  using J = EventXrefAnimalJoinRecord;
  TableDescriptor d = JoinHeader(kJoinEventXrefAnimal, u"Join0004", kEventXref, sizeof(J));
  AppendNamed(d, kEventXref, offsetof(J, eventXref), 1, {AF_EVENT_XREF_PART});
  // Named columns are numbered by their place in this list, not by their table ordinal: FLAGS, 10
  // in dbAnimals, is 15 here, and TIMESTAMP ends the join at 17. Reordering the names renumbers
  // the join.
  AppendNamed(d, kAnimals, offsetof(J, animal), 6,
              {u"AFID_ANI", u"MODIFIED", u"AFID_SPE", u"AFID_BRE", u"NAME", u"USERREF", u"GENDER", u"AFID_MOTHER",
               u"AFID_FATHER", u"FLAGS", u"AFID_BRX", u"TIMESTAMP"});
  return d;
}();

// The first part has 20 columns, so the 14 of dbBreeding become 21 to 34. TYPE, LOCATION and
// COMMENTS exist in both parts and are told apart by their source table.
constexpr TableDescriptor kJoin0005 = [] {
  using J = BreedingResultJoinRecord;
  TableDescriptor d = JoinHeader(kJoinBreedingResult, u"Join0005", kBreedingXref, sizeof(J));
  AppendAll(d, kBreedingXref, offsetof(J, breedingXref), 0);
  AppendAll(d, kBreeding, offsetof(J, breeding), 20);
  return d;
}();

constexpr TableDescriptor kJoin0006 = [] {
  using J = IdXrefIdentifierJoinRecord;
  TableDescriptor d = JoinHeader(kJoinIdXrefIdentifier, u"Join0006", kIdXref, sizeof(J));
  AppendAll(d, kIdXref, offsetof(J, idXref), 0);
  AppendAll(d, kIds, offsetof(J, identifier), 5);
  return d;
}();

constexpr TableDescriptor kJoin0007 = [] {
  using J = NameXrefAltNameJoinRecord;
  TableDescriptor d = JoinHeader(kJoinNameXrefAltName, u"Join0007", kNameXref, sizeof(J));
  AppendAll(d, kNameXref, offsetof(J, nameXref), 0);
  AppendAll(d, kNames, offsetof(J, altName), 5);
  return d;
}();

// Three parts share one record: dbContactXref takes 1 to 7, the link columns 8 to 12 and dbEvent
// 13 to 40. A change in the length of one part moves the start of each part after it.
constexpr TableDescriptor kJoin0008 = [] {
  using J = ContactEventJoinRecord;
  TableDescriptor d = JoinHeader(kJoinContactEvent, u"Join0008", kContactXref, sizeof(J));
  AppendAll(d, kContactXref, offsetof(J, contactXref), 0);
  AppendNamed(d, kEventXref, offsetof(J, eventXref), 8, {AF_EVENT_XREF_PART});
  AppendInRecordOrder(d, kEvents, offsetof(J, event), 13);
  return d;
}();

constexpr TableDescriptor kJoin0009 = [] {
  using J = ContactAnimalJoinRecord;
  TableDescriptor d = JoinHeader(kJoinContactAnimal, u"Join0009", kContactXref, sizeof(J));
  AppendAll(d, kContactXref, offsetof(J, contactXref), 0);
  AppendAll(d, kAnimals, offsetof(J, animal), 7);
  return d;
}();

constexpr TableDescriptor kJoin0010 = [] {
  using J = ContactBreedingJoinRecord;
  TableDescriptor d = JoinHeader(kJoinContactBreeding, u"Join0010", kContactXref, sizeof(J));
  AppendAll(d, kContactXref, offsetof(J, contactXref), 0);
  AppendAll(d, kBreeding, offsetof(J, breeding), 7);
  return d;
}();

constexpr TableDescriptor kJoin0011 = [] {
  using J = ContactBreedingXrefJoinRecord;
  TableDescriptor d = JoinHeader(kJoinContactBreedingXref, u"Join0011", kContactXref, sizeof(J));
  AppendAll(d, kContactXref, offsetof(J, contactXref), 0);
  AppendAll(d, kBreedingXref, offsetof(J, breedingXref), 7);
  return d;
}();

constexpr TableDescriptor kJoin0012 = [] {
  using J = MilkingAnimalJoinRecord;
  TableDescriptor d = JoinHeader(kJoinMilkingAnimal, u"Join0012", kMilking, sizeof(J));
  AppendAll(d, kMilking, offsetof(J, milking), 0);
  AppendAll(d, kAnimals, offsetof(J, animal), 11);
  return d;
}();

// Only three columns of dbBreedingXref are read, so the rest of that record part is not filled by
// this join. They become 16, 17 and 18, with AFID_ANI before AFID_BRD, the reverse of their table
// order.
constexpr TableDescriptor kJoin0013 = [] {
  using J = AnimalBreedingXrefJoinRecord;
  TableDescriptor d = JoinHeader(kJoinAnimalBreedingXref, u"Join0013", kAnimals, sizeof(J));
  AppendAll(d, kAnimals, offsetof(J, animal), 0);
  AppendNamed(d, kBreedingXref, offsetof(J, breedingXref), 16, {u"AFID_BRX", u"AFID_ANI", u"AFID_BRD"});
  return d;
}();

// AFID_MIN occurs twice: as ordinal 1, the key of dbMedicalInventory, and as 24 + 9 = 33 from
// dbEvent. A lookup by name has to give the source table.
constexpr TableDescriptor kJoin0014 = [] {
  using J = MedInventoryEventJoinRecord;
  TableDescriptor d = JoinHeader(kJoinMedInventoryEvent, u"Join0014", kMedicalInventory, sizeof(J));
  AppendAll(d, kMedicalInventory, offsetof(J, medInventory), 0);
  AppendNamed(d, kEventXref, offsetof(J, eventXref), 19, {AF_EVENT_XREF_PART});
  AppendInRecordOrder(d, kEvents, offsetof(J, event), 24);
  return d;
}();

constexpr TableDescriptor kJoin0015 = [] {
  using J = EggAnimalJoinRecord;
  TableDescriptor d = JoinHeader(kJoinEggAnimal, u"Join0015", kEggs, sizeof(J));
  AppendAll(d, kEggs, offsetof(J, egg), 0);
  AppendAll(d, kAnimals, offsetof(J, animal), 13);
  return d;
}();

constexpr TableDescriptor kJoin0016 = [] {
  using J = ContactXrefContactJoinRecord;
  TableDescriptor d = JoinHeader(kJoinContactXrefContact, u"Join0016", kContactXref, sizeof(J));
  AppendAll(d, kContactXref, offsetof(J, contactXref), 0);
  AppendAll(d, kContacts, offsetof(J, contact), 7);
  return d;
}();

// dbBreeds fills 1 to 13 and dbSpecies 14 to 35. GESTATION, HEAT and the BRDREM day counts are
// present in both parts.
constexpr TableDescriptor kJoin0017 = [] {
  using J = BreedSpecieJoinRecord;
  TableDescriptor d = JoinHeader(kJoinBreedSpecie, u"Join0017", kBreeds, sizeof(J));
  AppendAll(d, kBreeds, offsetof(J, breed), 0);
  AppendAll(d, kSpecies, offsetof(J, specie), 13);
  return d;
}();

#undef AF_EVENT_XREF_PART

// Join 1001 over a dbEvent without AFID_MIN: ordinal 15 is missing.
constexpr TableDescriptor kJoin1999 = [] {
  // The copy keeps the id and record size of join 1001, so both are replaced below. The remaining
  // columns keep their record offsets too, so the old record must hold those members at the same
  // offsets.
  TableDescriptor d = WithoutColumn(kJoin0002, u"dbEvent", u"AFID_MIN");
  d.id = kJoinOldEventXrefEvent;
  d.recordSize = sizeof(OldEventXrefEventJoinRecord);
  return d;
}();

// dbEvent before AFID_MIN: every other column with its ordinal, type, size, role and bit.
constexpr TableDescriptor kOldEvent = [] {
  // Columns of a table descriptor have an empty source table, hence the empty name here, where the
  // join above needs dbEvent. A name that matches no column stops the build.
  TableDescriptor d = WithoutColumn(kEvents, u"", u"AFID_MIN");
  d.id = kOldLayoutEvent;
  d.recordSize = sizeof(OldEventRecord);
  return d;
}();

// The owner and breeder columns of dbAnimals before contacts were linked to animals.
constexpr TableDescriptor kOldAnimalOwners = [] {
  using R = OldAnimalOwnersRecord;
  // Reuses the id column and counter key 1003 of dbAnimals, but has no MODIFIED or TIMESTAMP, so
  // it does not meet IsWellFormedTable and is not asserted. In today's dbAnimals the bits 0x80 and
  // 0x100 belong to AFID_BRX and ANINOTE, so masks must not be carried between the two layouts.
  return Table(kOldLayoutAnimalOwners, kTextAnimals, u"dbAnimals", sizeof(R), 1003,
               {AF_INT32(1, AFID_ANI, kKey, 0), AF_INT32(2, AFID_OWNER, kPlain, 0x80),
                AF_INT32(3, AFID_BREEDER, kPlain, 0x100)});
}();

// Selects the const overload of FindDescriptor. Without it the mutable overload would call itself
// without end.
template <class T>
const T* AsConst(T* p) {
  return p;
}

}  // namespace

// The lists are mutable only for the run-time fields; constinit keeps them out of any
// start-up order question.
constinit TableDescriptor TableList[kFarmTableCount + 1] = {
    kOptions,     kCategories,     kCategoryXref, kLocations,         kAnimals,          kSpecies,
    kBreeds,      kEventTypes,     kEventXref,    kEvents,            kLists,            kMedications,
    kContacts,    kContactXref,    kBreeding,     kBreedingXref,      kIdTypes,          kIdXref,
    kIds,         kNameTypes,      kNameXref,     kNames,             kCharacteristics,  kObjects,
    kMilking,     kReminders,      kMedicalInventory, kEggs,          kIncubation,       kIncubationXref,
    kCurrency,    kFinAccounts,    kFinCategories, kFinancial,        kClipboard,        ListEnd()};

constinit TableDescriptor OldLayoutList[3] = {kOldAnimalOwners, kOldEvent, ListEnd()};

// Entry kJoin0001 has id 1000 and kJoin0017 has 1016, so the number in the constant's name is one
// more than the last digits of the id.
constinit TableDescriptor JoinList[kFarmJoinCount + 1] = {
    kJoin0001, kJoin0002, kJoin0003, kJoin0004, kJoin0005, kJoin0006, kJoin0007, kJoin0008, kJoin0009,
    kJoin0010, kJoin0011, kJoin0012, kJoin0013, kJoin0014, kJoin0015, kJoin0016, kJoin0017, ListEnd()};

constinit TableDescriptor SecondJoinList[2] = {kJoin1999, ListEnd()};

// Ids are searched for, not used as positions: dbLocations has id 5 but stands fourth, ahead of
// dbAnimals with id 4. The walk has no length limit, so a list must close with ListEnd(). A null
// list gives null.
const TableDescriptor* FindDescriptor(const TableDescriptor* list, int id) {
  if (!list) return nullptr;
  for (; list->id != kDescriptorListEnd; ++list)
    if (list->id == id) return list;
  return nullptr;
}

TableDescriptor* FindDescriptor(TableDescriptor* list, int id) {
  // Casting const away is sound because the caller passed a mutable list.
  return const_cast<TableDescriptor*>(FindDescriptor(AsConst(list), id));
}

int ColumnCount(const TableDescriptor& descriptor) { return schema_build::CountColumns(descriptor); }

// Ordinals are not slot numbers: ordinal 10 of dbAnimals is in slot 11, counted from 0, so the
// columns have to be searched.
const ColumnDescriptor* FindColumn(const TableDescriptor& descriptor, int ordinal) {
  const int n = ColumnCount(descriptor);
  for (int i = 0; i < n; ++i)
    if (descriptor.columns[i].ordinal == ordinal) return &descriptor.columns[i];
  return nullptr;
}

// The name alone is ambiguous in a join: in join 1000 AFID_ANI is 4 from dbCatXref and 6 from
// dbAnimals. With the default empty source table only plain table columns match, since each join
// column carries its table's name. The comparison is exact, including case.
const ColumnDescriptor* FindColumnByName(const TableDescriptor& descriptor, const char16_t* name,
                                         const char16_t* sourceTable) {
  const int n = ColumnCount(descriptor);
  for (int i = 0; i < n; ++i) {
    const ColumnDescriptor& c = descriptor.columns[i];
    if (schema_build::SameName(c.name, name) && schema_build::SameName(c.sourceTable, sourceTable ? sourceTable : u""))
      return &c;
  }
  return nullptr;
}

// Takes the largest table total, not the sum. For dbOptions it is 9 for the record header, 3 x 17
// for the integers and 9 + 255 x 3 = 774 for TEXTVALUE, 834 in all.
int64_t LongestFarmRowBytes() {
  // A record's header size and each value's type: variable-length integers of up to 9 bytes.
  constexpr int64_t kHeaderBytes = 9;
  // A UTF-16 unit takes up to 3 bytes in UTF-8 (a surrogate pair, two units, takes 4).
  constexpr int64_t kUtf8BytesPerUnit = 3;
  int64_t longest = 0;
  for (const TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    int64_t bytes = kHeaderBytes;
    for (int i = 0; i < ColumnCount(*table); ++i) {
      const ColumnDescriptor& c = table->columns[i];
      const bool text = c.type == kColumnText || c.type == kColumnLongText || c.type == kColumnTextBlank;
      // The capacity counts the terminator, which is not stored, hence the minus 1. An integer
      // takes at most 8 bytes in SQLite.
      bytes += kHeaderBytes + (text ? (int64_t(c.size) - 1) * kUtf8BytesPerUnit : 8);
    }
    longest = std::max(longest, bytes);
  }
  return longest;
}

// An unknown id and an unknown column both give 0, which no column uses because ordinals start at
// 1. AFID_MIN of dbEvent gives 15 in join 1001 and 0 in join 1999.
int16_t ColumnOrdinal(const TableDescriptor* list, int id, const char16_t* name, const char16_t* sourceTable) {
  const TableDescriptor* descriptor = FindDescriptor(list, id);
  const ColumnDescriptor* column = descriptor ? FindColumnByName(*descriptor, name, sourceTable) : nullptr;
  return column ? column->ordinal : 0;
}
