// The 35 table descriptors as compile-time constants, in list order. Format "0025":
// the column order below is the CREATE TABLE order of a new farm database, and every
// name, ordinal, type, capacity, role and change bit is part of the file format.
// Included by the schema's own sources and by ColumnBits.h, which reads change bits from them.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ClipboardRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/FinanceRecords.h"
#include "db/records/IncubationRecords.h"
#include "db/records/MediaRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/OptionRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/ReminderRecords.h"
#include "db/records/SpeciesRecords.h"
#include "db/schema/Schema.h"
#include "db/schema/SchemaBuild.h"

namespace schema_tables {

using namespace schema_build;

// Like the other constants here, this is only the build-time pattern: TableList holds its own
// copy, and the run-time fields change there. Marking bit 0x1 covers TEXTVALUE and LONGVALUE
// together, so a record about to be written needs both members set, even when only one of them
// changed.
constexpr TableDescriptor kOptions = [] {
  using R = OptionRecord;
  // Both value columns share one change bit; dbOptions has no key counter and no TIMESTAMP.
  return Table(kTableOptions, kTextOptionsTable, u"dbOptions", sizeof(R), 0,
               {AF_INT32(1, OPTKEY, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0),
                AF_TEXT(3, TEXTVALUE, 256, kPlain, 0x1), AF_INT32(4, LONGVALUE, kPlain, 0x1)});
}();

// The last number before the columns is the counter key. These keys run from 1000 to 1033 in list
// order and are a separate number range from the join ids, which also begin at 1000. NAME has a
// capacity of 51 units including the terminator, so 50 are usable.
constexpr TableDescriptor kCategories = [] {
  using R = CategoryRecord;
  return Table(kTableCategories, kTextCategories, u"dbCategories", sizeof(R), 1000,
               {AF_INT32(1, AFID_CAT, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 51, kIndexed, 0x1),
                AF_TEXT(4, DESCRIPTION, 256, kPlain, 0x2), AF_TIMESTAMP(5)});
}();

// Joins 1000 and 1002 start with these five columns and add a literal 5 to the ordinals of their
// second part. Adding a column here means changing that number in both joins, because no assert
// compares ordinals inside a join.
constexpr TableDescriptor kCategoryXref = [] {
  using R = CategoryXrefRecord;
  return Table(kTableCategoryXref, kTextCategoryXref, u"dbCatXref", sizeof(R), 1001,
               {AF_INT32(1, AFID_CIX, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_CAT, kIndexed, 0x1),
                AF_INT32(4, AFID_ANI, kIndexed, 0x2), AF_TIMESTAMP(5)});
}();

// Stands before dbAnimals although its id is higher, and the counter keys follow the list, not the
// ids: id 5 has 1002 and id 4 has 1003. A key therefore can't be computed from the id. DESCRIPTION
// has 258 units, where the other DESCRIPTION columns have 256; the record member must match
// exactly or the build stops.
constexpr TableDescriptor kLocations = [] {
  using R = LocationRecord;
  return Table(kTableLocations, kTextLocations, u"dbLocations", sizeof(R), 1002,
               {AF_INT32(1, AFID_LOC, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 51, kIndexed, 0x1),
                AF_TEXT(4, DESCRIPTION, 258, kPlain, 0x2), AF_INT32(5, FLAGS, kPlain, 0x4), AF_TIMESTAMP(6)});
}();

// Descriptor order differs from ordinal and record order: FLAGS (10) stands after ANINOTE.
constexpr TableDescriptor kAnimals = [] {
  using R = AnimalRecord;
  // The change bits follow the descriptor order, not the ordinals: AFID_BRX (11) has 0x80, ANINOTE
  // (12) has 0x100 and FLAGS (10) has 0x200. Joins that append the whole table keep this order and
  // only shift the ordinals, so in join 1000 FLAGS is 15 and still comes after ANINOTE, which is
  // 17. TIMESTAMP must keep the highest ordinal, so a new column can't simply be numbered 16.
  return Table(kTableAnimals, kTextAnimals, u"dbAnimals", sizeof(R), 1003,
               {AF_INT32(1, AFID_ANI, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT32(3, AFID_SPE, kIndexed, 0x1), AF_INT32(4, AFID_BRE, kIndexed, 0x2),
                AF_TEXT(5, NAME, 256, kIndexed, 0x4), AF_TEXT(6, USERREF, 256, kPlain, 0x8),
                AF_INT16(7, GENDER, kPlain, 0x10), AF_INT32(8, AFID_MOTHER, kPlain, 0x20),
                AF_INT32(9, AFID_FATHER, kPlain, 0x40), AF_INT32(11, AFID_BRX, kPlain, 0x80),
                AF_LONG_TEXT(12, ANINOTE, 8193, kPlain, 0x100), AF_INT32(10, FLAGS, kPlain, 0x200),
                AF_INT32(13, GESTATION, kPlain, 0x400), AF_INT32(14, HEAT, kPlain, 0x800), AF_TIMESTAMP(15)});
}();

// Each breeding-reminder label shares its change bit with its day count.
constexpr TableDescriptor kSpecies = [] {
  using R = SpecieRecord;
  // Bit 0x200 covers BRDREM1L and BRDREM1D, 0x400 the second pair, and so on up to 0x2000 for the
  // fifth. Changing only a label therefore still requires the matching day count to be current in
  // the record. Join 1016 appends these 22 columns after those of dbBreeds.
  return Table(kTableSpecies, kTextSpecies, u"dbSpecies", sizeof(R), 1004,
               {AF_INT32(1, AFID_SPE, kKey, 0),        AF_INT32(2, MODIFIED, kMask, 0),
                AF_TEXT(3, NAME, 51, kIndexed, 0x1),   AF_TEXT(4, DESCRIPTION, 256, kPlain, 0x2),
                AF_TEXT(5, DAM_LABEL, 21, kPlain, 0x4), AF_TEXT(6, SIRE_LABEL, 21, kPlain, 0x8),
                AF_INT32(7, AFID_DAM, kPlain, 0x10),   AF_INT32(8, AFID_SIRE, kPlain, 0x20),
                AF_INT32(9, GESTATION, kPlain, 0x40),  AF_INT32(10, OPTIONS, kPlain, 0x80),
                AF_INT32(11, HEAT, kPlain, 0x100),     AF_TEXT(12, BRDREM1L, 21, kPlain, 0x200),
                AF_INT16(13, BRDREM1D, kPlain, 0x200), AF_TEXT(14, BRDREM2L, 21, kPlain, 0x400),
                AF_INT16(15, BRDREM2D, kPlain, 0x400), AF_TEXT(16, BRDREM3L, 21, kPlain, 0x800),
                AF_INT16(17, BRDREM3D, kPlain, 0x800), AF_TEXT(18, BRDREM4L, 21, kPlain, 0x1000),
                AF_INT16(19, BRDREM4D, kPlain, 0x1000), AF_TEXT(20, BRDREM5L, 21, kPlain, 0x2000),
                AF_INT16(21, BRDREM5D, kPlain, 0x2000), AF_TIMESTAMP(22)});
}();

constexpr TableDescriptor kBreeds = [] {
  using R = BreedRecord;
  // Here each day count has a bit of its own, from 0x20 to 0x200, since there are no labels to
  // share with. The same bit differs in meaning between tables: 0x200 is BRDREM5D here but the
  // first label and day count in dbSpecies, so masks can't be passed from one to the other. Join
  // 1016 relies on the 13 columns.
  return Table(kTableBreeds, kTextBreeds, u"dbBreeds", sizeof(R), 1005,
               {AF_INT32(1, AFID_BRE, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT32(3, AFID_SPE, kIndexed, 0x1), AF_TEXT(4, NAME, 51, kIndexed, 0x2),
                AF_TEXT(5, DESCRIPTION, 256, kPlain, 0x4), AF_INT32(6, GESTATION, kPlain, 0x8),
                AF_INT32(7, HEAT, kPlain, 0x10), AF_INT16(8, BRDREM1D, kPlain, 0x20),
                AF_INT16(9, BRDREM2D, kPlain, 0x40), AF_INT16(10, BRDREM3D, kPlain, 0x80),
                AF_INT16(11, BRDREM4D, kPlain, 0x100), AF_INT16(12, BRDREM5D, kPlain, 0x200), AF_TIMESTAMP(13)});
}();

// PARTY2 has room for 15 units and a terminator. TYPE is a 16-bit column and needs an int16_t
// member, while FLAGS beside it needs an int32_t; the macros check this when the file is compiled.
// Only NAME has the indexed role.
constexpr TableDescriptor kEventTypes = [] {
  using R = EventTypeRecord;
  return Table(kTableEventTypes, kTextEventTypes, u"dbEventType", sizeof(R), 1006,
               {AF_INT32(1, AFID_ETY, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 51, kIndexed, 0x1),
                AF_INT16(4, TYPE, kPlain, 0x2), AF_INT32(5, FLAGS, kPlain, 0x4), AF_TEXT(6, PARTY2, 16, kPlain, 0x8),
                AF_INT32(7, AFID_LOC, kPlain, 0x10), AF_TIMESTAMP(8)});
}();

// Each of the three link columns has the indexed role. The event joins take five of the six
// columns by name, so TIMESTAMP, ordinal 6 here, becomes 5 in join 1001. Because they select by
// name, a column added here does not enter those joins, but renaming one they list stops the
// build.
constexpr TableDescriptor kEventXref = [] {
  using R = EventXrefRecord;
  return Table(kTableEventXref, kTextEventXrefs, u"dbEventXref", sizeof(R), 1007,
               {AF_INT32(1, AFID_EVX, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_EVT, kIndexed, 0x1),
                AF_INT32(4, AFID_ANI, kIndexed, 0x2), AF_INT32(5, AFID_CLP, kIndexed, 0x4), AF_TIMESTAMP(6)});
}();

// Descriptor order differs from ordinal and record order: AFID_MIN (10) was added last,
// FREQDUR (17) stands after AFID_UNITS (18), and some change bits are out of sequence.
constexpr TableDescriptor kEvents = [] {
  using R = EventRecord;
  // The 25 columns besides the key, the mask and the timestamp use each bit from 0x1 to 0x1000000
  // once. AFID_MIN must keep its name, because the old layout 998 and join 1999 are derived by
  // removing the column so named. Joins number this table by record offset, so moving a member in
  // EventRecord changes join ordinals even when nothing changes here.
  return Table(kTableEvents, kTextEvents, u"dbEvent", sizeof(R), 1008,
               {AF_INT32(1, AFID_EVT, kKey, 0),          AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT32(3, AFID_ETY, kPlain, 0x1),      AF_TEXT(4, DATE, 256, kPlain, 0x2),
                AF_TEXT(5, DATE2, 256, kPlain, 0x4),     AF_INT32(6, AFID_LOC, kPlain, 0x8),
                AF_TEXT(7, REASON, 256, kPlain, 0x10),   AF_TEXT(8, COMMENT, 256, kPlain, 0x20),
                AF_INT32(9, AFID_MEDNAME, kPlain, 0x40), AF_INT32(11, AFID_SM, kPlain, 0x80),
                AF_INT32(12, AFID_ROUTE, kPlain, 0x100), AF_INT32(13, AFID_FORM, kPlain, 0x200),
                AF_INT32(14, AFID_DM, kPlain, 0x400),    AF_INT32(15, AFID_DL, kPlain, 0x800),
                AF_TEXT(16, DOSE, 11, kPlain, 0x1000),   AF_INT32(18, AFID_UNITS, kPlain, 0x2000),
                AF_TEXT(17, FREQDUR, 26, kPlain, 0x200000), AF_TEXT(19, LOT, 21, kPlain, 0x4000),
                AF_TEXT(20, CPT, 11, kPlain, 0x8000),    AF_INT16(21, CPTTYPE, kPlain, 0x400000),
                AF_INT32(22, AFID_AB, kPlain, 0x10000),  AF_TEXT(23, NEXTPLANNED, 256, kPlain, 0x20000),
                AF_TEXT(24, SYMPTOMS, 1001, kPlain, 0x40000), AF_TEXT(25, DIAGNOSIS, 1001, kPlain, 0x80000),
                AF_TEXT(26, TREATMENT, 1001, kPlain, 0x100000), AF_INT32(27, WEIGHT, kPlain, 0x800000),
                AF_INT32(10, AFID_MIN, kPlain, 0x1000000), AF_TIMESTAMP(28)});
}();

// NAME holds at most 25 units, half of the 50 that the names of categories, species and breeds
// allow. TYPE has the plain role, so only NAME is marked as indexed.
constexpr TableDescriptor kLists = [] {
  using R = ListEntryRecord;
  return Table(kTableLists, kTextLists, u"dbLists", sizeof(R), 1009,
               {AF_INT32(1, AFID_LST, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 26, kIndexed, 0x1),
                AF_INT16(4, TYPE, kPlain, 0x2), AF_TIMESTAMP(5)});
}();

// Of the text columns only NAME has the indexed role and the shorter capacity of 51; the other six
// take 256. The bits follow the ordinals without a gap, from 0x1 for ordinal 3 to 0x40 for ordinal
// 9.
constexpr TableDescriptor kMedications = [] {
  using R = MedicationRecord;
  return Table(kTableMedications, kTextMedications, u"dbMeds", sizeof(R), 1010,
               {AF_INT32(1, AFID_MED, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 51, kIndexed, 0x1),
                AF_TEXT(4, GENERIC, 256, kPlain, 0x2), AF_TEXT(5, DESCRIPTION, 256, kPlain, 0x4),
                AF_TEXT(6, MANUFACTURER, 256, kPlain, 0x8), AF_TEXT(7, WARNINGS, 256, kPlain, 0x10),
                AF_TEXT(8, DOSAGES, 256, kPlain, 0x20), AF_TEXT(9, COMMENT, 256, kPlain, 0x40), AF_TIMESTAMP(10)});
}();

// The two contact comments are long-text columns of only 256 characters.
constexpr TableDescriptor kContacts = [] {
  using R = ContactRecord;
  // AF_TEXT and AF_LONG_TEXT make the same check on the member, so swapping one for the other on
  // C1COMMENT would still compile while changing the column type in the file format. No column has
  // the indexed role, not even NAME. Join 1015 appends these 28 columns as ordinals 8 to 35.
  return Table(kTableContacts, kTextContacts, u"dbContacts", sizeof(R), 1011,
               {AF_INT32(1, AFID_CON, kKey, 0),           AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT16(3, TYPE, kPlain, 0x1),           AF_TEXT(4, NAME, 256, kPlain, 0x2),
                AF_TEXT(5, ADDRESS1, 256, kPlain, 0x4),   AF_TEXT(6, ADDRESS2, 256, kPlain, 0x8),
                AF_TEXT(7, CITY, 256, kPlain, 0x10),      AF_TEXT(8, STATE, 256, kPlain, 0x20),
                AF_TEXT(9, POSTAL, 256, kPlain, 0x40),    AF_TEXT(10, COUNTRY, 256, kPlain, 0x80),
                AF_TEXT(11, PHONE, 256, kPlain, 0x100),   AF_TEXT(12, FAX, 256, kPlain, 0x200),
                AF_TEXT(13, EMAIL, 256, kPlain, 0x400),   AF_TEXT(14, URL, 256, kPlain, 0x800),
                AF_LONG_TEXT(15, CONNOTE, 8193, kPlain, 0x1000), AF_TEXT(16, C1NAME, 256, kPlain, 0x2000),
                AF_TEXT(17, C1TITLE, 256, kPlain, 0x4000), AF_TEXT(18, C1PHONE, 256, kPlain, 0x8000),
                AF_TEXT(19, C1FAX, 256, kPlain, 0x10000), AF_TEXT(20, C1EMAIL, 256, kPlain, 0x20000),
                AF_LONG_TEXT(21, C1COMMENT, 256, kPlain, 0x40000), AF_TEXT(22, C2NAME, 256, kPlain, 0x80000),
                AF_TEXT(23, C2TITLE, 256, kPlain, 0x100000), AF_TEXT(24, C2PHONE, 256, kPlain, 0x200000),
                AF_TEXT(25, C2FAX, 256, kPlain, 0x400000), AF_TEXT(26, C2EMAIL, 256, kPlain, 0x800000),
                AF_LONG_TEXT(27, C2COMMENT, 256, kPlain, 0x1000000), AF_TIMESTAMP(28)});
}();

// Joins 1007 to 1010 and join 1015 begin with this table and place their next part after its seven
// columns. Growing the table means adjusting the literal 7 in four of them and the starting
// numbers 8 and 13 in join 1007. AFID_XXX and AFID_CON have the indexed role; TARGET and TYPE do
// not.
constexpr TableDescriptor kContactXref = [] {
  using R = ContactXrefRecord;
  return Table(kTableContactXref, kTextContactXref, u"dbContactXref", sizeof(R), 1012,
               {AF_INT32(1, AFID_CNX, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_XXX, kIndexed, 0x1),
                AF_INT16(4, TARGET, kPlain, 0x2), AF_INT16(5, TYPE, kPlain, 0x4), AF_INT32(6, AFID_CON, kIndexed, 0x8),
                AF_TIMESTAMP(7)});
}();

// DATE and TIME have separate bits here, 0x8 and 0x10, as do RMVDATE and RMVTIME, unlike
// dbMilking, dbReminder and dbEggs, where date and time share one. Code that changes both must set
// both bits. FEE is text of up to 10 units, not a number.
constexpr TableDescriptor kBreeding = [] {
  using R = BreedingRecord;
  return Table(kTableBreeding, kTextBreedingTable, u"dbBreeding", sizeof(R), 1013,
               {AF_INT32(1, AFID_BRD, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT32(3, AFID_SIRE, kIndexed, 0x1), AF_INT16(4, TYPE, kPlain, 0x2),
                AF_INT32(5, LOCATION, kPlain, 0x4), AF_TEXT(6, DATE, 256, kPlain, 0x8),
                AF_INT32(7, TIME, kPlain, 0x10), AF_TEXT(8, RMVDATE, 256, kPlain, 0x20),
                AF_INT32(9, RMVTIME, kPlain, 0x40), AF_INT16(10, FEETYPE, kPlain, 0x80),
                AF_TEXT(11, FEE, 11, kPlain, 0x100), AF_TEXT(12, BEHAVIOR, 256, kPlain, 0x200),
                AF_LONG_TEXT(13, COMMENTS, 8193, kPlain, 0x400), AF_TIMESTAMP(14)});
}();

// Change bits out of sequence: TYPE and the conception columns came later.
constexpr TableDescriptor kBreedingXref = [] {
  using R = BreedingXrefRecord;
  // TYPE has 0x200 although it stands between 0x2 and 0x4, and the conception columns have 0x400
  // and 0x800, so a bit can't be worked out from an ordinal. The highest one in use is 0x10000 for
  // HEAT5. Join 1012 picks AFID_BRX, AFID_ANI and AFID_BRD by name, while joins 1004 and 1010 take
  // all 20 columns.
  return Table(kTableBreedingXref, kTextBreedingXref, u"dbBreedingXref", sizeof(R), 1014,
               {AF_INT32(1, AFID_BRX, kKey, 0),         AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT32(3, AFID_BRD, kIndexed, 0x1),   AF_INT32(4, AFID_ANI, kIndexed, 0x2),
                AF_INT16(5, TYPE, kPlain, 0x200),       AF_INT32(6, FLAGS, kPlain, 0x4),
                AF_TEXT(7, CONCPTNDATE, 256, kPlain, 0x400), AF_INT32(8, CONCPTNTIME, kPlain, 0x800),
                AF_TEXT(9, DLVDATE, 256, kPlain, 0x8),  AF_INT32(10, DLVTIME, kPlain, 0x10),
                AF_INT32(11, LOCATION, kPlain, 0x20),   AF_INT32(12, GESTATION, kPlain, 0x40),
                AF_INT16(13, STILLBORN, kPlain, 0x80),  AF_LONG_TEXT(14, COMMENTS, 8193, kPlain, 0x100),
                AF_TEXT(15, HEAT1, 256, kPlain, 0x1000), AF_TEXT(16, HEAT2, 256, kPlain, 0x2000),
                AF_TEXT(17, HEAT3, 256, kPlain, 0x4000), AF_TEXT(18, HEAT4, 256, kPlain, 0x8000),
                AF_TEXT(19, HEAT5, 256, kPlain, 0x10000), AF_TIMESTAMP(20)});
}();

// Has the same shape as dbNameType: key, mask, an indexed NAME of 50 usable units, FLAGS with bit
// 0x2 and the timestamp. The key names and counter keys differ, 1015 here and 1018 there.
constexpr TableDescriptor kIdTypes = [] {
  using R = IdTypeRecord;
  return Table(kTableIdTypes, kTextIdentifierTypes, u"dbIDType", sizeof(R), 1015,
               {AF_INT32(1, AFID_IDT, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 51, kIndexed, 0x1),
                AF_INT32(4, FLAGS, kPlain, 0x2), AF_TIMESTAMP(5)});
}();

// Both link columns have the indexed role. Join 1005 starts with these five columns, then numbers
// dbID from 6 to 11, so AFID_IDV is found there as 3 from this table and as 6 from dbID.
constexpr TableDescriptor kIdXref = [] {
  using R = IdXrefRecord;
  return Table(kTableIdXref, kTextIDXrefs, u"dbIDXref", sizeof(R), 1016,
               {AF_INT32(1, AFID_IDX, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_IDV, kIndexed, 0x1),
                AF_INT32(4, AFID_ANI, kIndexed, 0x2), AF_TIMESTAMP(5)});
}();

// Neither AFID_IDT nor IDVVALUE has the indexed role, so this descriptor marks no index for a
// search by type or by value. The key AFID_IDV is the column that dbIDXref refers to by the same
// name, and there it is indexed.
constexpr TableDescriptor kIds = [] {
  using R = IdentifierRecord;
  return Table(kTableIds, kTextIDs, u"dbID", sizeof(R), 1017,
               {AF_INT32(1, AFID_IDV, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_IDT, kPlain, 0x1),
                AF_TEXT(4, IDVVALUE, 256, kPlain, 0x2), AF_TEXT(5, COMMENT, 256, kPlain, 0x4), AF_TIMESTAMP(6)});
}();

// FLAGS is a full 32-bit column with its own bit 0x2, so it can be changed without marking NAME.
constexpr TableDescriptor kNameTypes = [] {
  using R = NameTypeRecord;
  return Table(kTableNameTypes, kTextNameTypes, u"dbNameType", sizeof(R), 1018,
               {AF_INT32(1, AFID_NMT, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 51, kIndexed, 0x1),
                AF_INT32(4, FLAGS, kPlain, 0x2), AF_TIMESTAMP(5)});
}();

// Built like dbIDXref with AFID_NMV in place of AFID_IDV. Join 1006 puts the five columns of
// dbName behind these five as 6 to 10; a column added here would need the 5 in that join raised.
constexpr TableDescriptor kNameXref = [] {
  using R = NameXrefRecord;
  return Table(kTableNameXref, kTextNameXrefs, u"dbNameXref", sizeof(R), 1019,
               {AF_INT32(1, AFID_NMX, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_NMV, kIndexed, 0x1),
                AF_INT32(4, AFID_ANI, kIndexed, 0x2), AF_TIMESTAMP(5)});
}();

// Unlike dbID there is no COMMENT column, so TIMESTAMP is ordinal 5 here and 6 there. Code that
// handles both tables should look ordinals up by name with ColumnOrdinal.
constexpr TableDescriptor kNames = [] {
  using R = AltNameRecord;
  return Table(kTableNames, kTextNames, u"dbName", sizeof(R), 1020,
               {AF_INT32(1, AFID_NMV, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_NMT, kPlain, 0x1),
                AF_TEXT(4, NMVVALUE, 256, kPlain, 0x2), AF_TIMESTAMP(5)});
}();

// Each AFID_DIM column and its DIMENSION value have separate bits, 0x10 and 0x20 for the first
// pair up to 0x400 and 0x800 for the fourth, so changing a value together with its AFID_DIM takes
// two bits. AFID_ANI has the plain role here, though it is indexed in dbCatXref, dbEventXref and
// dbMilking.
constexpr TableDescriptor kCharacteristics = [] {
  using R = CharacteristicRecord;
  return Table(kTableCharacteristics, kTextCharacteristicsTable, u"dbCharacteristics", sizeof(R), 1021,
               {AF_INT32(1, AFID_CHR, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_ANI, kPlain, 0x1),
                AF_TEXT(4, DATE, 256, kPlain, 0x2), AF_TEXT(5, COMMENT, 256, kPlain, 0x4),
                AF_INT32(6, WEIGHT, kPlain, 0x8), AF_INT32(7, AFID_DIM1, kPlain, 0x10),
                AF_INT32(8, DIMENSION1, kPlain, 0x20), AF_INT32(9, AFID_DIM2, kPlain, 0x40),
                AF_INT32(10, DIMENSION2, kPlain, 0x80), AF_INT32(11, AFID_DIM3, kPlain, 0x100),
                AF_INT32(12, DIMENSION3, kPlain, 0x200), AF_INT32(13, AFID_DIM4, kPlain, 0x400),
                AF_INT32(14, DIMENSION4, kPlain, 0x800), AF_TEXT(15, COLOR, 26, kPlain, 0x1000),
                AF_TEXT(16, EYE, 26, kPlain, 0x2000), AF_TEXT(17, COAT, 26, kPlain, 0x4000),
                AF_TEXT(18, FIBER, 26, kPlain, 0x8000), AF_TIMESTAMP(19)});
}();

// METADATA is an array inside the record: 65537 units of 2 bytes make 131074 bytes, so each
// MediaObjectRecord is larger than 128 KB, which matters for local variables and arrays of it. In
// LongestFarmRowBytes this column alone counts 9 + 65536 x 3 = 196617 bytes. AFID_XXX is plain
// here but indexed in dbContactXref, dbReminder and dbFinancial.
constexpr TableDescriptor kObjects = [] {
  using R = MediaObjectRecord;
  return Table(kTableObjects, kTextObjects, u"dbObjects", sizeof(R), 1022,
               {AF_INT32(1, AFID_OBJ, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_XXX, kPlain, 0x1),
                AF_INT16(4, TARGET, kPlain, 0x2), AF_INT32(5, FLAGS, kPlain, 0x4), AF_TEXT(6, DATE, 256, kPlain, 0x8),
                AF_INT32(7, AFID_LOC, kPlain, 0x10), AF_TEXT(8, COMMENT, 256, kPlain, 0x20),
                AF_TEXT(9, ORIGINAL, 261, kPlain, 0x40), AF_TEXT(10, ORIGTS, 15, kPlain, 0x80),
                AF_LONG_TEXT(11, METADATA, 65537, kPlain, 0x100), AF_TIMESTAMP(12)});
}();

// DATE and TIME share one change bit.
constexpr TableDescriptor kMilking = [] {
  using R = MilkingRecord;
  // With 0x2 used twice, the bits from AFID_LOC on lag one step behind the ordinals: ordinal 6 has
  // 0x4 and ordinal 10 has 0x40. QUANTITY is a 32-bit number here, 16-bit in dbEggs and text in
  // dbMedicalInventory. Join 1011 puts dbAnimals behind these 11 columns as 12 to 26.
  return Table(kTableMilking, kTextMilking, u"dbMilking", sizeof(R), 1023,
               {AF_INT32(1, AFID_MLK, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_ANI, kIndexed, 0x1),
                AF_TEXT(4, DATE, 256, kPlain, 0x2), AF_INT32(5, TIME, kPlain, 0x2), AF_INT32(6, AFID_LOC, kPlain, 0x4),
                AF_INT16(7, HOW, kPlain, 0x8), AF_INT16(8, CREAM, kPlain, 0x10), AF_INT32(9, QUANTITY, kPlain, 0x20),
                AF_TEXT(10, COMMENT, 256, kPlain, 0x40), AF_TIMESTAMP(11)});
}();

// DATE and TIME share one change bit.
constexpr TableDescriptor kReminders = [] {
  using R = ReminderRecord;
  // The shared bit is 0x10, so marking a new DATE also covers TIME and both members must be
  // current. REMINDER, next in order, has 0x20 to itself. AFID_XXX has the indexed role while
  // TARGET, which stands beside it, has none.
  return Table(kTableReminders, kTextReminders, u"dbReminder", sizeof(R), 1024,
               {AF_INT32(1, AFID_REM, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_XXX, kIndexed, 0x1),
                AF_INT16(4, TARGET, kPlain, 0x2), AF_INT32(5, FLAGS, kPlain, 0x4), AF_TEXT(6, TASK, 256, kPlain, 0x8),
                AF_TEXT(7, DATE, 256, kPlain, 0x10), AF_INT32(8, TIME, kPlain, 0x10),
                AF_INT16(9, REMINDER, kPlain, 0x20), AF_TEXT(10, RESULT, 256, kPlain, 0x40), AF_TIMESTAMP(11)});
}();

// The key AFID_MIN has the same name as a column of dbEvent, so in join 1013, which reads both
// tables, it must be looked up with its source table. COST, QUANTITY and REMAINING are text of up
// to 10 units, so they have to be parsed before any arithmetic. Each of the two amounts has a
// units column of its own, with a separate bit.
constexpr TableDescriptor kMedicalInventory = [] {
  using R = MedInventoryRecord;
  return Table(kTableMedicalInventory, kTextMedicalInventory, u"dbMedicalInventory", sizeof(R), 1025,
               {AF_INT32(1, AFID_MIN, kKey, 0),           AF_INT32(2, MODIFIED, kMask, 0),
                AF_INT32(3, FLAGS, kPlain, 0x1),          AF_INT32(4, AFID_MEDNAME, kPlain, 0x2),
                AF_TEXT(5, DATE, 256, kPlain, 0x4),       AF_TEXT(6, DATE2, 256, kPlain, 0x8),
                AF_TEXT(7, COST, 11, kPlain, 0x10),       AF_INT32(8, AFID_SM, kPlain, 0x20),
                AF_INT32(9, AFID_ROUTE, kPlain, 0x40),    AF_INT32(10, AFID_FORM, kPlain, 0x80),
                AF_INT32(11, AFID_DM, kPlain, 0x100),     AF_TEXT(12, QUANTITY, 11, kPlain, 0x200),
                AF_INT32(13, Q_AFID_UNITS, kPlain, 0x400), AF_TEXT(14, REMAINING, 11, kPlain, 0x800),
                AF_INT32(15, R_AFID_UNITS, kPlain, 0x1000), AF_TEXT(16, LOT, 21, kPlain, 0x2000),
                AF_TEXT(17, COMMENT, 256, kPlain, 0x4000), AF_TIMESTAMP(18)});
}();

// DATE and TIME share one change bit.
constexpr TableDescriptor kEggs = [] {
  using R = EggRecord;
  // The shared bit is 0x4. QUANTITY and SIZE are 16-bit and need int16_t members, while WEIGHT
  // between them is 32-bit. Both AFID_ANI and AFID_SPE have the indexed role. Join 1014 adds 13 to
  // the ordinals of dbAnimals, the number of columns here.
  return Table(kTableEggs, kTextEggs, u"dbEggs", sizeof(R), 1026,
               {AF_INT32(1, AFID_EGG, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_ANI, kIndexed, 0x1),
                AF_INT32(4, AFID_SPE, kIndexed, 0x2), AF_TEXT(5, DATE, 256, kPlain, 0x4),
                AF_INT32(6, TIME, kPlain, 0x4), AF_INT32(7, AFID_LOC, kPlain, 0x8),
                AF_INT16(8, QUANTITY, kPlain, 0x10), AF_INT32(9, WEIGHT, kPlain, 0x20),
                AF_INT16(10, SIZE, kPlain, 0x40), AF_TEXT(11, COLOR, 256, kPlain, 0x80),
                AF_TEXT(12, COMMENT, 256, kPlain, 0x100), AF_TIMESTAMP(13)});
}();

// EGGID is text of up to 255 units, not a 32-bit link like the AFID columns. AFID_HEN and
// AFID_COCK have the indexed role. DATE, STATUS and ENDDATE have separate bits, 0x10, 0x20 and
// 0x40, so closing an entry by changing both STATUS and ENDDATE takes two of them.
constexpr TableDescriptor kIncubation = [] {
  using R = IncubationRecord;
  return Table(kTableIncubation, kTextIncubationTable, u"dbIncubation", sizeof(R), 1027,
               {AF_INT32(1, AFID_INC, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, EGGID, 256, kPlain, 0x1),
                AF_INT32(4, AFID_HEN, kIndexed, 0x2), AF_INT32(5, AFID_COCK, kIndexed, 0x4),
                AF_INT32(6, LOCATION, kPlain, 0x8), AF_TEXT(7, DATE, 256, kPlain, 0x10),
                AF_INT16(8, STATUS, kPlain, 0x20), AF_TEXT(9, ENDDATE, 256, kPlain, 0x40),
                AF_LONG_TEXT(10, COMMENTS, 8193, kPlain, 0x80), AF_TIMESTAMP(11)});
}();

// AFID_INC is the key name of dbIncubation and is indexed here, as is AFID_HEN. LOCATION, DATE and
// COMMENTS are present in both tables with different ordinals and bits: COMMENTS is 0x10 here and
// 0x80 there.
constexpr TableDescriptor kIncubationXref = [] {
  using R = IncubationXrefRecord;
  return Table(kTableIncubationXref, kTextIncubationXref, u"dbIncubationXref", sizeof(R), 1028,
               {AF_INT32(1, AFID_INX, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_INC, kIndexed, 0x1),
                AF_INT32(4, AFID_HEN, kIndexed, 0x2), AF_TEXT(5, DATE, 256, kPlain, 0x4),
                AF_INT32(6, LOCATION, kPlain, 0x8), AF_LONG_TEXT(7, COMMENTS, 8193, kPlain, 0x10), AF_TIMESTAMP(8)});
}();

// XRATE and XDATE share one change bit.
constexpr TableDescriptor kCurrency = [] {
  using R = CurrencyRecord;
  // CODE holds three units and SYMBOL four, each with a terminator. The shared bit 0x10 means that
  // a new XRATE is marked together with XDATE, so the record must hold the date that belongs to
  // the rate. XRATE is an integer column; its scale can't be read from the descriptor.
  return Table(kTableCurrency, kTextCurrency, u"dbCurrency", sizeof(R), 1029,
               {AF_INT32(1, AFID_CUR, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, CODE, 4, kPlain, 0x1),
                AF_TEXT(4, DESCRIPTION, 256, kPlain, 0x2), AF_INT32(5, OPTIONS, kPlain, 0x4),
                AF_TEXT(6, SYMBOL, 5, kPlain, 0x8), AF_INT32(7, XRATE, kPlain, 0x10),
                AF_TEXT(8, XDATE, 256, kPlain, 0x10), AF_TIMESTAMP(9)});
}();

// BALANCE and AFID_CUR share one change bit; NUMBER holds 57 characters.
constexpr TableDescriptor kFinAccounts = [] {
  using R = FinAccountRecord;
  // COMMENTS is an ordinary text column although it is as large as the long-text METADATA and
  // MEMO, and that type is part of the format. Bit 0x10 covers BALANCE and AFID_CUR, so changing a
  // balance requires the currency key to be current in the record as well. The long member makes
  // this record larger than 128 KB too.
  return Table(kTableFinAccounts, kTextFinancialAccount, u"dbFinAcct", sizeof(R), 1030,
               {AF_INT32(1, AFID_FNA, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 256, kPlain, 0x1),
                AF_TEXT(4, NUMBER, 58, kPlain, 0x2), AF_INT16(5, TYPE, kPlain, 0x4),
                AF_INT32(6, OPTIONS, kPlain, 0x8), AF_INT32(7, BALANCE, kPlain, 0x10),
                AF_INT32(8, AFID_CUR, kIndexed, 0x10), AF_TEXT(9, COMMENTS, 65537, kPlain, 0x20), AF_TIMESTAMP(10)});
}();

// OPTIONS is a 16-bit column over a 32-bit member.
constexpr TableDescriptor kFinCategories = [] {
  using R = FinCategoryRecord;
  // AF_INT16 would stop the build here, because the OPTIONS member is an int32_t. The wide form
  // records a size of 4 for the member but keeps the 16-bit column type, so a value such as
  // 0x10001 is stored as 1. New option flags must fit in the low 16 bits.
  return Table(kTableFinCategories, kTextFinancialCategory, u"dbFinCat", sizeof(R), 1031,
               {AF_INT32(1, AFID_FNC, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_TEXT(3, NAME, 256, kPlain, 0x1),
                AF_TEXT(4, DESCRIPTION, 256, kPlain, 0x2), AF_INT16(5, TYPE, kPlain, 0x4),
                AF_WIDE_INT16(6, OPTIONS, kPlain, 0x8), AF_TIMESTAMP(7)});
}();

// Four links have the indexed role: AFID_XXX, AFID_FNA, AFID_FNC and AFID_CUR. Each of the 11
// columns between MODIFIED and TIMESTAMP has its own bit, so AMOUNT and AFID_CUR must be marked
// separately when both change. NUMBER takes 10 units here against 57 in dbFinAcct, so a value from
// there may not fit.
constexpr TableDescriptor kFinancial = [] {
  using R = FinTransactionRecord;
  return Table(kTableFinancial, kTextFinancial, u"dbFinancial", sizeof(R), 1032,
               {AF_INT32(1, AFID_FIN, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT32(3, AFID_XXX, kIndexed, 0x1),
                AF_INT16(4, TARGET, kPlain, 0x2), AF_INT32(5, AFID_FNA, kIndexed, 0x4),
                AF_INT32(6, AFID_FNC, kIndexed, 0x8), AF_TEXT(7, NUMBER, 11, kPlain, 0x10),
                AF_TEXT(8, DATE, 256, kPlain, 0x20), AF_INT16(9, TYPE, kPlain, 0x40),
                AF_TEXT(10, PAYEE, 256, kPlain, 0x80), AF_INT32(11, AFID_CUR, kIndexed, 0x100),
                AF_INT32(12, AMOUNT, kPlain, 0x200), AF_LONG_TEXT(13, MEMO, 65537, kPlain, 0x400), AF_TIMESTAMP(14)});
}();

// Last table before the end entry of TableList, with the highest counter key, 1033. Its key name
// AFID_CLP is also an indexed column of dbEventXref, the one the event joins leave out. DATE and
// DATE2 have separate bits, and no column here has the indexed role.
constexpr TableDescriptor kClipboard = [] {
  using R = ClipboardEntryRecord;
  return Table(kTableClipboard, kTextClipboard, u"dbClipboard", sizeof(R), 1033,
               {AF_INT32(1, AFID_CLP, kKey, 0), AF_INT32(2, MODIFIED, kMask, 0), AF_INT16(3, TYPE, kPlain, 0x1),
                AF_TEXT(4, NAME, 256, kPlain, 0x2), AF_TEXT(5, DATE, 256, kPlain, 0x4),
                AF_TEXT(6, DATE2, 256, kPlain, 0x8), AF_INT32(7, AFID_LOC, kPlain, 0x10), AF_TIMESTAMP(8)});
}();

// Passing false skips the TIMESTAMP rules, since the last column here is LONGVALUE. The key,
// MODIFIED, ordinal and record-size rules still apply.
static_assert(IsWellFormedTable(kOptions, false));
// A new table has to be added here by hand, as well as to TableList and kFarmTableCount. The check
// accepts dbAnimals and dbEvent with their ordinals out of order, because it asks only that
// ordinals be unique and that TIMESTAMP come last with the highest. It does not compare change
// bits, some of which are shared, so a bit used twice by mistake has to be caught by reading the
// table.
static_assert(IsWellFormedTable(kCategories, true) && IsWellFormedTable(kCategoryXref, true) &&
              IsWellFormedTable(kLocations, true) && IsWellFormedTable(kAnimals, true) &&
              IsWellFormedTable(kSpecies, true) && IsWellFormedTable(kBreeds, true) &&
              IsWellFormedTable(kEventTypes, true) && IsWellFormedTable(kEventXref, true) &&
              IsWellFormedTable(kEvents, true) && IsWellFormedTable(kLists, true) &&
              IsWellFormedTable(kMedications, true) && IsWellFormedTable(kContacts, true) &&
              IsWellFormedTable(kContactXref, true) && IsWellFormedTable(kBreeding, true) &&
              IsWellFormedTable(kBreedingXref, true) && IsWellFormedTable(kIdTypes, true) &&
              IsWellFormedTable(kIdXref, true) && IsWellFormedTable(kIds, true) &&
              IsWellFormedTable(kNameTypes, true) && IsWellFormedTable(kNameXref, true) &&
              IsWellFormedTable(kNames, true) && IsWellFormedTable(kCharacteristics, true) &&
              IsWellFormedTable(kObjects, true) && IsWellFormedTable(kMilking, true) &&
              IsWellFormedTable(kReminders, true) && IsWellFormedTable(kMedicalInventory, true) &&
              IsWellFormedTable(kEggs, true) && IsWellFormedTable(kIncubation, true) &&
              IsWellFormedTable(kIncubationXref, true) && IsWellFormedTable(kCurrency, true) &&
              IsWellFormedTable(kFinAccounts, true) && IsWellFormedTable(kFinCategories, true) &&
              IsWellFormedTable(kFinancial, true) && IsWellFormedTable(kClipboard, true));

}  // namespace schema_tables
