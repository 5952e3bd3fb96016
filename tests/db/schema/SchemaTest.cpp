/*
 * Pins down the descriptor lists of the database's tables, joins and old layouts, then the change
 * tracking and timestamp functions. The helpers turn descriptors into text or ordinals, so that a
 * mismatch reads as names and numbers. Tables are compared with a checked-in listing, and joins
 * are then checked against those tables column by column, so a wrong table descriptor can also
 * show up as a join failure. The lists carry no length: walks end at the entry whose id is
 * kDescriptorListEnd.
 */
#include "db/rows/ChangeTracking.h"
#include "db/records/JoinRecords.h"
#include "db/schema/Schema.h"

#include "core/dates/Clock.h"
#include "support/TestEnv.h"
#include "db/records/MediaRecords.h"
#include "db/records/OptionRecords.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

QString NameText(const char16_t* s) { return QString::fromUtf16(s); }

// An integer shows its size only when it is not the usual one, so a 4-byte int32 prints "int32"
// while one of size 8 would print "int32(8)" and differ from the listing. An unknown type prints
// its number instead of being dropped.
QString TypeText(const ColumnDescriptor& c) {
  switch (c.type) {
    case kColumnInt32: return c.size == 4 ? "int32" : QString("int32(%1)").arg(c.size);
    case kColumnInt16: return c.size == 2 ? "int16" : QString("int16(%1)").arg(c.size);
    case kColumnText: return QString("text(%1)").arg(c.size);
    case kColumnLongText: return QString("longtext(%1)").arg(c.size);
    default: return QString("type%1").arg(c.type);
  }
}

// Compares the whole value, not single bits: a value equal to none of the four constants prints as
// "role" and its number.
QString RoleText(int16_t role) {
  switch (role) {
    case kRolePrimaryKey: return "key";
    case kRoleChangeMask: return "mask";
    case kRoleIndexed: return "indexed";
    case kRoleNone: return "-";
    default: return QString("role%1").arg(role);
  }
}

// The table list written out in the form of the checked-in listing of format "0025".
QString TableListText() {
  // Every line ends in a newline, so splitting the result leaves one empty string at the end; the
  // checked-in file has to end the same way for the line counts to agree.
  QString out;
  for (const TableDescriptor* t = TableList; t->id != kDescriptorListEnd; ++t) {
    out += QString("table %1 id=%2 text=%3 \"%4\" counter=%5\n")
               .arg(NameText(t->sqlName))
               .arg(t->id)
               .arg(t->displayTextNumber)
               .arg(NameText(t->displayName))
               .arg(t->counterOptionKey);
    for (int i = 0; i < ColumnCount(*t); ++i) {
      const ColumnDescriptor& c = t->columns[i];
      // Prints the column's own ordinal, not its place i, because the two can differ. A change bit
      // prints in hex, as in 0x100, and a column without one prints a plain 0.
      out += QString("  %1 %2 %3 %4 %5\n")
                 .arg(c.ordinal)
                 .arg(NameText(c.name), TypeText(c), RoleText(c.roleFlags))
                 .arg(c.changeBit ? QString("0x%1").arg(c.changeBit, 0, 16) : QString("0"));
    }
  }
  return out;
}

// Takes no capacity, so the list must hold an entry with ordinal 0; without one the loop would run
// past the array.
std::vector<int> Ordinals(const ColumnBinding* bindings) {
  std::vector<int> out;
  for (; bindings->ordinal != 0; ++bindings) out.push_back(bindings->ordinal);
  return out;
}

// Needs both names, since a join can hold columns of the same name from two tables, such as
// TIMESTAMP. Columns of a plain table have an empty source, so they are found with u"". Answers
// null when nothing matches.
const ColumnDescriptor* ColumnNamed(const TableDescriptor& d, const char16_t* source, const char16_t* name) {
  for (int i = 0; i < ColumnCount(d); ++i)
    if (NameText(d.columns[i].name) == NameText(name) && NameText(d.columns[i].sourceTable) == NameText(source))
      return &d.columns[i];
  return nullptr;
}

}  // namespace

TEST(Schema, TableListIsTheCheckedInFormat0025Listing) {
  QFile file(TestDataPath("db/farm-schema-0025.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString expected = QString::fromUtf8(file.readAll());
  const QStringList want = expected.split('\n');
  const QStringList got = TableListText().split('\n');
  // Stops at the first difference, because one inserted line would make all the following ones
  // differ too. The loop covers only the shorter text, which leaves extra lines to the size check
  // below.
  for (int i = 0; i < std::min(want.size(), got.size()); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), want.size());
}

TEST(Schema, DescriptorsCarryTheFixedHeaderFields) {
  int tables = 0;
  for (const TableDescriptor* t = TableList; t->id != kDescriptorListEnd; ++t, ++tables) {
    EXPECT_EQ(t->kind, kDescriptorTable);
    EXPECT_EQ(NameText(t->owner), "dbo");
    // The last slot has to stay blank, so even the longest table keeps an empty entry after its
    // columns.
    EXPECT_EQ(t->columns[kDescriptorColumnSlots - 1].name[0], 0);
    for (int i = 0; i < ColumnCount(*t); ++i) {
      EXPECT_EQ(t->columns[i].variableLength, 0);
      EXPECT_EQ(t->columns[i].indicatorOffset, 0u);
      // The join test depends on this: it looks up a table's own columns by an empty source name.
      EXPECT_EQ(t->columns[i].sourceTable[0], 0);
    }
  }
  EXPECT_EQ(tables, 35);
  EXPECT_EQ(TableList[0].recordSize, sizeof(OptionRecord));
  EXPECT_EQ(FindDescriptor(TableList, kTableObjects)->recordSize, sizeof(MediaObjectRecord));
}

TEST(Schema, LookupWalksTheListInItsOwnOrder) {
  EXPECT_EQ(TableList[3].id, kTableLocations);
  EXPECT_EQ(TableList[4].id, kTableAnimals);
  const TableDescriptor* species = FindDescriptor(TableList, kTableSpecies);
  ASSERT_NE(species, nullptr);
  EXPECT_EQ(NameText(species->sqlName), "dbSpecies");
  // An id is found only in the list it belongs to. Old layouts and joins are absent from
  // TableList, and null is the normal answer for that, so callers must pick the right list.
  EXPECT_EQ(FindDescriptor(TableList, kOldLayoutAnimalOwners), nullptr);
  EXPECT_EQ(FindDescriptor(TableList, kJoinCategoryAnimal), nullptr);
  EXPECT_NE(FindDescriptor(OldLayoutList, kOldLayoutAnimalOwners), nullptr);
  EXPECT_EQ(FindDescriptor(JoinList, kJoinOldEventXrefEvent), nullptr);
  EXPECT_NE(FindDescriptor(SecondJoinList, kJoinOldEventXrefEvent), nullptr);
  EXPECT_EQ(FindColumn(*species, 22)->changeBit, 0x10000000u);
  EXPECT_EQ(FindColumn(*species, 23), nullptr);
}

TEST(Schema, JoinsListTheirColumnsAsDescribed) {
  struct Case {
    int id;
    const char16_t* firstTable;
    int columns;
    uint32_t recordSize;
  };
  // Kept in the order of JoinList, because the loop below pairs the cases with its entries by
  // position.
  const Case cases[] = {
      {kJoinCategoryAnimal, u"dbCatXref", 20, sizeof(CategoryAnimalJoinRecord)},
      {kJoinEventXrefEvent, u"dbEventXref", 33, sizeof(EventXrefEventJoinRecord)},
      {kJoinCategoryXrefCategory, u"dbCatXref", 10, sizeof(CategoryXrefCategoryJoinRecord)},
      {kJoinEventXrefAnimal, u"dbEventXref", 17, sizeof(EventXrefAnimalJoinRecord)},
      {kJoinBreedingResult, u"dbBreedingXref", 34, sizeof(BreedingResultJoinRecord)},
      {kJoinIdXrefIdentifier, u"dbIDXref", 11, sizeof(IdXrefIdentifierJoinRecord)},
      {kJoinNameXrefAltName, u"dbNameXref", 10, sizeof(NameXrefAltNameJoinRecord)},
      {kJoinContactEvent, u"dbContactXref", 40, sizeof(ContactEventJoinRecord)},
      {kJoinContactAnimal, u"dbContactXref", 22, sizeof(ContactAnimalJoinRecord)},
      {kJoinContactBreeding, u"dbContactXref", 21, sizeof(ContactBreedingJoinRecord)},
      {kJoinContactBreedingXref, u"dbContactXref", 27, sizeof(ContactBreedingXrefJoinRecord)},
      {kJoinMilkingAnimal, u"dbMilking", 26, sizeof(MilkingAnimalJoinRecord)},
      {kJoinAnimalBreedingXref, u"dbAnimals", 18, sizeof(AnimalBreedingXrefJoinRecord)},
      {kJoinMedInventoryEvent, u"dbMedicalInventory", 51, sizeof(MedInventoryEventJoinRecord)},
      {kJoinEggAnimal, u"dbEggs", 28, sizeof(EggAnimalJoinRecord)},
      {kJoinContactXrefContact, u"dbContactXref", 35, sizeof(ContactXrefContactJoinRecord)},
      {kJoinBreedSpecie, u"dbBreeds", 35, sizeof(BreedSpecieJoinRecord)},
  };
  int index = 0;
  for (const Case& c : cases) {
    const TableDescriptor& join = JoinList[index++];
    SCOPED_TRACE(join.id);
    ASSERT_EQ(join.id, c.id);
    EXPECT_EQ(join.kind, kDescriptorJoin);
    EXPECT_EQ(join.displayTextNumber, 0);
    // The number is the id less 999, padded to four digits: an id of 1000 gives "Join0001".
    EXPECT_EQ(NameText(join.displayName), QString("Join%1").arg(c.id - 999, 4, 10, QChar('0')));
    EXPECT_EQ(join.counterOptionKey, 0u);
    EXPECT_EQ(NameText(join.sqlName), NameText(c.firstTable));
    EXPECT_EQ(NameText(join.owner), "dbo");
    EXPECT_EQ(ColumnCount(join), c.columns);
    EXPECT_EQ(join.recordSize, c.recordSize);
    // Every column is its table's column (same type and size), unranked, with a unique
    // ordinal, and points into its own table's part of the record: one fixed distance
    // per table, parts in order and inside the record.
    std::map<int, int> seen;
    std::vector<std::pair<QString, int64_t>> parts;
    for (int i = 0; i < ColumnCount(join); ++i) {
      const ColumnDescriptor& column = join.columns[i];
      // A new map entry starts at 0, so the first sight of an ordinal compares 0 with 0 and a
      // repeat compares 1 with 0 and fails.
      EXPECT_EQ(seen[column.ordinal]++, 0) << "ordinal " << column.ordinal;
      EXPECT_EQ(column.roleFlags, 0);
      EXPECT_EQ(column.changeBit, 0u);
      const TableDescriptor* table = nullptr;
      for (const TableDescriptor* t = TableList; t->id != kDescriptorListEnd; ++t)
        if (NameText(t->sqlName) == NameText(column.sourceTable)) table = t;
      ASSERT_NE(table, nullptr) << NameText(column.sourceTable).toStdString();
      const ColumnDescriptor* own = ColumnNamed(*table, u"", column.name);
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(column.type, own->type);
      EXPECT_EQ(column.size, own->size);
      // How far the table's record is shifted inside the join's record: a field at 8 in its own
      // record and at 208 in the join gives 200. Signed, so that a column placed too early gives a
      // negative number instead of wrapping.
      const int64_t distance = int64_t(column.recordOffset) - int64_t(own->recordOffset);
      // A change of table name starts a new part, which must lie further on than the last. A table
      // whose columns came back after another table's would fail here, as its old distance is the
      // smaller one.
      if (parts.empty() || parts.back().first != NameText(table->sqlName)) {
        if (!parts.empty()) {
          EXPECT_GT(distance, parts.back().second);
        }
        parts.emplace_back(NameText(table->sqlName), distance);
      }
      EXPECT_EQ(distance, parts.back().second) << NameText(column.name).toStdString();
      // Text sizes count UTF-16 units of two bytes, so a text of 50 takes 100 bytes; integer sizes
      // are bytes already. The test relies on the text types being numbered from kColumnText
      // upwards. Ending exactly at the record's end is allowed.
      EXPECT_LE(column.recordOffset + (column.type >= kColumnText ? column.size * 2 : column.size), join.recordSize);
    }
    EXPECT_EQ(parts.front().second, 0);
  }
  // The 17 cases used entries 0 to 16, so the end entry here proves that no further join goes
  // unchecked.
  EXPECT_EQ(JoinList[17].id, kDescriptorListEnd);
}

TEST(Schema, JoinAndOldLayoutQuirks) {
  const TableDescriptor& join1000 = *FindDescriptor(JoinList, kJoinCategoryAnimal);
  // FindColumn goes by ordinal, not by array place: here ordinal 17 sits in slot 15 and FLAGS,
  // with ordinal 15, in the slot after it. Sorting the columns or indexing by ordinal would break
  // this.
  EXPECT_EQ(NameText(FindColumn(join1000, 15)->name), "FLAGS");
  EXPECT_EQ(NameText(join1000.columns[16].name), "FLAGS");  // after ANINOTE (17)
  EXPECT_EQ(FindColumn(join1000, 17), &join1000.columns[15]);

  const TableDescriptor& join1001 = *FindDescriptor(JoinList, kJoinEventXrefEvent);
  EXPECT_EQ(NameText(FindColumn(join1001, 15)->name), "AFID_MIN");
  EXPECT_EQ(NameText(FindColumn(join1001, 33)->name), "TIMESTAMP");
  // The join has two TIMESTAMP columns, ordinals 5 and 33, so the source table is needed to say
  // which one is meant.
  EXPECT_EQ(NameText(FindColumn(join1001, 5)->name), "TIMESTAMP");
  EXPECT_EQ(NameText(FindColumn(join1001, 5)->sourceTable), "dbEventXref");

  const TableDescriptor& join1999 = SecondJoinList[0];
  EXPECT_EQ(NameText(join1999.displayName), "Join0002");
  EXPECT_EQ(ColumnCount(join1999), 32);
  // The gap at 15 is kept and later ordinals are not moved down.
  EXPECT_EQ(FindColumn(join1999, 15), nullptr);
  EXPECT_EQ(NameText(FindColumn(join1999, 16)->name), "AFID_SM");

  const TableDescriptor& join1003 = *FindDescriptor(JoinList, kJoinEventXrefAnimal);
  EXPECT_EQ(ColumnNamed(join1003, u"dbAnimals", u"ANINOTE"), nullptr);
  // The expected offset is the start of the animal part plus the field's offset within
  // AnimalRecord.
  EXPECT_EQ(FindColumn(join1003, 15)->recordOffset, offsetof(EventXrefAnimalJoinRecord, animal) + offsetof(AnimalRecord, FLAGS));

  const TableDescriptor& join1012 = *FindDescriptor(JoinList, kJoinAnimalBreedingXref);
  EXPECT_EQ(NameText(FindColumn(join1012, 18)->name), "AFID_BRD");
  EXPECT_EQ(FindColumn(join1012, 18)->recordOffset,
            offsetof(AnimalBreedingXrefJoinRecord, breedingXref) + offsetof(BreedingXrefRecord, AFID_BRD));

  const TableDescriptor& owners = OldLayoutList[0];
  EXPECT_EQ(owners.id, kOldLayoutAnimalOwners);
  EXPECT_EQ(NameText(owners.sqlName), "dbAnimals");
  EXPECT_EQ(owners.counterOptionKey, 1003u);
  EXPECT_EQ(ColumnCount(owners), 3);
  EXPECT_EQ(FindColumn(owners, 3)->changeBit, 0x100u);
  EXPECT_EQ(FindColumn(owners, 3)->recordOffset, offsetof(OldAnimalOwnersRecord, AFID_BREEDER));

  const TableDescriptor& oldEvent = OldLayoutList[1];
  const TableDescriptor& events = *FindDescriptor(TableList, kTableEvents);
  EXPECT_EQ(oldEvent.id, kOldLayoutEvent);
  EXPECT_EQ(NameText(oldEvent.displayName), "Events");
  EXPECT_EQ(oldEvent.displayTextNumber, 10009);
  EXPECT_EQ(oldEvent.counterOptionKey, 1008u);
  EXPECT_EQ(ColumnCount(oldEvent), 27);
  EXPECT_EQ(FindColumn(oldEvent, 10), nullptr);
  for (int i = 0; i < ColumnCount(oldEvent); ++i) {
    const ColumnDescriptor& c = oldEvent.columns[i];
    // Paired by ordinal because the old layout lacks 10, so array places need not agree. Each old
    // ordinal must still exist in the current table, as the result is used without a null check.
    // Equal offsets let both layouts describe the same record fields.
    const ColumnDescriptor* current = FindColumn(events, c.ordinal);
    EXPECT_EQ(NameText(c.name), NameText(current->name));
    EXPECT_EQ(c.recordOffset, current->recordOffset);
    EXPECT_EQ(c.changeBit, current->changeBit);
    EXPECT_EQ(c.roleFlags, current->roleFlags);
  }
}

TEST(ChangeTracking, ChangedColumnListFollowsTheMask) {
  struct Case {
    int table;
    int32_t mask;
    std::vector<int> ordinals;
  };
  // For a listed table ordinal 2 leads the list, even with a mask of 0 or with kWriteMaskOnly,
  // which holds back the columns of the other bits. In the first case 0x4 adds column 5 and
  // 0x10000000 adds column 15.
  const Case cases[] = {
      {kTableAnimals, 0x10000004, {2, 5, 15}},
      {kTableAnimals, 0x10000200, {2, 10, 15}},           // FLAGS by its own bit
      {kTableEvents, 0x10000020, {2, 8, 28}},
      {kTableEvents, 0x1000000, {2, 10}},                 // AFID_MIN, listed near the end
      {kTableMilking, 0x2, {2, 4, 5}},                    // DATE and TIME share a bit
      {kTableSpecies, 0x400, {2, 14, 15}},
      {kTableFinAccounts, 0x10, {2, 7, 8}},
      {kTableOptions, 0x1, {2, 3, 4}},
      {kTableAnimals, kWriteMaskOnly | 0x1004, {2}},
      {kTableAnimals, 0, {2}},
      {kOldLayoutEvent, 0x1000000, {}},                   // not in the table list
  };
  for (const Case& c : cases) {
    ColumnBinding bindings[kDescriptorColumnSlots];
    // Filled with a nonzero ordinal so that the end entry has to come from the function itself,
    // also when the table is unknown and the list is empty.
    for (auto& b : bindings) b.ordinal = 99;
    const int count = BuildChangedColumnList(TableList, bindings, kDescriptorColumnSlots, c.table, c.mask);
    EXPECT_EQ(Ordinals(bindings), c.ordinals) << c.table << " mask " << std::hex << c.mask;
    // The count leaves out the end entry.
    EXPECT_EQ(count, static_cast<int>(c.ordinals.size()));
  }
  // The list stays inside its capacity and ends with an empty entry.
  ColumnBinding small[3];
  // The mask asks for more columns than fit. The capacity of 3 includes the end entry, so two
  // columns remain and the rest are cut off.
  BuildChangedColumnList(TableList, small, 3, kTableAnimals, 0x10000fff);
  EXPECT_EQ(Ordinals(small), (std::vector<int>{2, 3}));
}

TEST(ChangeTracking, TimestampsAreStampedAndShown) {
  // Single-digit parts on purpose, to show the zero padding: 5 March, 7:08:09 becomes 0305 and
  // 070809.
  SetClockForTests(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
  char16_t stamp[kTimestampCapacity];
  GetNowTimestamp(stamp);
  SetClockForTests(std::nullopt);
  EXPECT_EQ(NameText(stamp), "20240305070809");

  struct Case {
    const char16_t* stored;
    int capacity;
    const char* shown;
    int result;
  };
  // The capacity includes the terminator: the full text has 19 characters and just fits in 20.
  // With 11 only the 10 characters of the date fit, and the result is 0 although text was written.
  const Case cases[] = {
      {u"20240305143007", 32, "2024-03-05 14:30:07", 1},
      {u"20240305", 32, "2024-03-05", 1},
      {u"", 32, "", 0},
      {u"20240305143007", 20, "2024-03-05 14:30:07", 1},
      {u"20240305143007", 11, "2024-03-05", 0},
  };
  for (const Case& c : cases) {
    char16_t buffer[32];
    // Without this a terminator that was not written could go unnoticed, above all for the empty
    // text.
    for (auto& ch : buffer) ch = u'x';
    EXPECT_EQ(FormatStoredTimestamp(c.stored, buffer, c.capacity), c.result) << c.shown;
    EXPECT_EQ(NameText(buffer), QString(c.shown));
  }
}
