/*
 * Checks the row readers and writers of the farm database by storing records through them and
 * comparing what comes back, or what plain SQL finds in the table. The widest test runs one
 * generic body over a list of type-erased cases. It uses the column descriptors to fill a record,
 * write it, read it into a second record and name the columns that differ. A record needs a
 * nonzero key and a nonzero change mask before it is written, because a writer skips it otherwise
 * and still returns 1. The remaining tests pin down slot reuse, mask merging, options, key
 * counters and the old event layout.
 */
#include "db/FarmFixture.h"

#include "db/rows/ChangeTracking.h"
#include "db/records/JoinRecords.h"
#include "db/options/Options.h"
#include "db/rows/RowAccess.h"

#include "core/PrivateHeap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Reads up to the terminating null, so comparisons made through it ignore whatever lies behind the
// terminator in a text field.
QString Text(const char16_t* s) { return QString::fromUtf16(s); }

// One member of the read and write family, with the record type erased.
struct TableCase {
  int tableId;
  // False for writers that take no clear argument; the round trip then skips the check that the
  // record was emptied.
  bool hasClearFlag;
  // Names of text columns whose emptied value is expected back as one blank instead of an empty
  // string.
  std::vector<QString> untrimmed;
  // The record comes from the heap passed in, so callers hold a plain pointer and never delete it.
  std::function<void*(PrivateHeap&)> make;
  std::function<int(DbHandle, RecordId, void*)> read;  // into the given record
  std::function<int(DbHandle, void*, bool)> write;
};

// R is deduced from the reader and writer passed in, so a pair that belongs to two different
// record types does not compile. The lambdas cast the void pointer back to R, which is valid only
// for records made by the same case's make.
template <class R>
TableCase Case(int tableId, int (*read)(DbHandle, RecordId, R**, PrivateHeap*), int (*write)(DbHandle, R&, bool),
               std::vector<QString> untrimmed = {}) {
  return {tableId, true, std::move(untrimmed), [](PrivateHeap& heap) -> void* { return heap.New<R>(); },
          [read](DbHandle db, RecordId key, void* record) {
            // The reader wants the address of a slot. A local slot that already points at the
            // record, together with a null heap, makes it fill that record in place.
            R* slot = static_cast<R*>(record);
            return read(db, key, &slot, nullptr);
          },
          [write](DbHandle db, void* record, bool clear) { return write(db, *static_cast<R*>(record), clear); }};
}

// Chosen when the writer has no clear parameter.
template <class R>
TableCase Case(int tableId, int (*read)(DbHandle, RecordId, R**, PrivateHeap*), int (*write)(DbHandle, R&)) {
  // The cast picks the other overload; a bare nullptr would fit both and be ambiguous. The null
  // writer captured there is never called, because write is replaced below before the case is
  // returned.
  TableCase c = Case<R>(tableId, read, static_cast<int (*)(DbHandle, R&, bool)>(nullptr));
  c.hasClearFlag = false;
  c.write = [write](DbHandle db, void* record, bool) { return write(db, *static_cast<R*>(record)); };
  return c;
}

std::vector<TableCase> AllTables() {
  return {
      Case(kTableCategories, ReadCategory, WriteCategory),
      Case(kTableCategoryXref, ReadCategoryXref, WriteCategoryXref),
      Case(kTableLocations, ReadLocation, WriteLocation),
      Case(kTableAnimals, ReadAnimal, WriteAnimal),
      Case(kTableSpecies, ReadSpecie, WriteSpecie, {"TIMESTAMP"}),
      Case(kTableBreeds, ReadBreed, WriteBreed),
      Case(kTableEventTypes, ReadEventType, WriteEventType),
      Case(kTableEventXref, ReadEventXref, WriteEventXref),
      Case(kTableEvents, ReadEvent, WriteEvent),
      Case(kTableLists, ReadListEntry, WriteListEntry),
      Case(kTableMedications, ReadMedication, WriteMedication),
      Case(kTableContacts, ReadContact, WriteContact),
      Case(kTableContactXref, ReadContactXref, WriteContactXref),
      Case(kTableBreeding, ReadBreeding, WriteBreeding),
      Case(kTableBreedingXref, ReadBreedingXref, WriteBreedingXref),
      Case(kTableIdTypes, ReadIdType, WriteIdType),
      Case(kTableIdXref, ReadIdXref, WriteIdXref),
      Case(kTableIds, ReadIdentifier, WriteIdentifier),
      Case(kTableNameTypes, ReadNameType, WriteNameType),
      Case(kTableNameXref, ReadNameXref, WriteNameXref),
      Case(kTableNames, ReadAltName, WriteAltName),
      Case(kTableCharacteristics, ReadCharacteristic, WriteCharacteristic),
      Case(kTableObjects, ReadMediaObject, WriteMediaObject, {"METADATA"}),
      Case(kTableMilking, ReadMilking, WriteMilking),
      Case(kTableReminders, ReadReminder, WriteReminder, {"DATE", "RESULT"}),
      Case(kTableMedicalInventory, ReadMedInventory, WriteMedInventory, {"QUANTITY", "REMAINING"}),
      Case(kTableEggs, ReadEgg, WriteEgg),
      Case(kTableIncubation, ReadIncubation, WriteIncubation),
      Case(kTableIncubationXref, ReadIncubationXref, WriteIncubationXref),
      Case(kTableCurrency, ReadCurrency, WriteCurrency),
      Case(kTableFinAccounts, ReadFinAccount, WriteFinAccount),
      Case(kTableFinCategories, ReadFinCategory, WriteFinCategory),
      Case(kTableFinancial, ReadFinTransaction, WriteFinTransaction),
      Case(kTableClipboard, ReadClipboardEntry, WriteClipboardEntry),
  };
}

bool IsText(const ColumnDescriptor& c) { return c.type == kColumnText || c.type == kColumnLongText; }
bool IsTimestamp(const ColumnDescriptor& c) { return Text(c.name) == "TIMESTAMP"; }

char16_t* TextAt(void* record, const ColumnDescriptor& c) {
  return reinterpret_cast<char16_t*>(static_cast<char*>(record) + c.recordOffset);
}
// The descriptor's size decides the width: 2 means a 16-bit member, which is sign-extended, and
// other sizes are read as 32 bits. The copy through memcpy avoids alignment and aliasing trouble
// at a raw byte offset.
int32_t IntAt(const void* record, const ColumnDescriptor& c) {
  const char* at = static_cast<const char*>(record) + c.recordOffset;
  if (c.size == 2) {
    int16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
  int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
void SetInt(void* record, const ColumnDescriptor& c, int32_t value) {
  char* at = static_cast<char*>(record) + c.recordOffset;
  if (c.size == 2) {
    // Keeps only the low 16 bits, so test values for such columns must stay within 32767 to read
    // back equal.
    const int16_t v = static_cast<int16_t>(value);
    std::memcpy(at, &v, 2);
  } else {
    std::memcpy(at, &value, 4);
  }
}

// A text of exactly `length` characters that no blank-trimming may change but a wrong
// quote, escape or conversion would: quotes, an SQL comment, a tab at the start, a
// newline at the end, and Cyrillic, Greek, CJK and a character outside the BMP.
std::u16string Awkward(int length, int seed) {
  static const std::u16string pattern = u"O'Brien \"Zé\" ''; DROP TABLE x; -- Жук λ 中文 𝄞 \\n %s ";
  std::u16string out;
  if (length <= 0) return out;
  out.push_back(u'\t');
  // Each seed starts seven units further into the pattern, so seed 1 begins at index 7 and seed 2
  // at index 14. Neighbouring columns thus get different texts, and a mix-up between them shows.
  size_t at = size_t(seed) * 7 % pattern.size();
  while (int(out.size()) < length - 1) {
    char16_t c = pattern[at % pattern.size()];
    ++at;
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (low) continue;  // its high half was skipped
    if (high) {
      // A pair is added only if both halves fit before the closing newline. With length 10 the
      // body ends at 9 units, so at 7 the pair still fits, while at 8 it is passed over and the
      // next character fills the place. Half a pair would not survive a conversion to UTF-8.
      if (int(out.size()) + 2 > length - 1) continue;
      out.push_back(c);
      out.push_back(pattern[at % pattern.size()]);
      ++at;
      continue;
    }
    out.push_back(c);
  }
  if (length >= 2) out.push_back(u'\n');
  return out.substr(0, size_t(length));
}

// Fills every column but the key and MODIFIED; texts to their full capacity, or empty.
void Fill(const TableDescriptor& t, void* record, int seed, bool emptyTexts = false) {
  // Columns 0 and 1 are the key and MODIFIED, which SetKeyAndMask sets, so the two calls can come
  // in either order.
  for (int i = 2; i < ColumnCount(t); ++i) {
    const ColumnDescriptor& c = t.columns[i];
    if (IsTimestamp(c)) {
      // Thirteen fixed digits and the seed as the last one: seed 1 gives 20240101120001. The seed
      // must be a single digit from 0 to 9.
      const std::u16string stamp = u"2024010112000" + std::u16string(1, char16_t(u'0' + seed));
      std::memcpy(TextAt(record, c), stamp.c_str(), (stamp.size() + 1) * 2);
    } else if (IsText(c)) {
      // The size of a text column counts its terminator, so the longest text is one unit shorter.
      const std::u16string text = emptyTexts ? u"" : Awkward(int(c.size) - 1, seed + i);
      std::memcpy(TextAt(record, c), text.c_str(), (text.size() + 1) * 2);
    } else {
      // Mixes seed and ordinal so that both a stale value and a swapped column are noticed:
      // ordinal 10 holds 110 under seed 1 and 210 under seed 2.
      SetInt(record, c, seed * 100 + c.ordinal);
    }
  }
}

// The columns whose values differ between two records of table t.
QStringList Differences(const TableDescriptor& t, void* a, void* b) {
  QStringList out;
  for (int i = 0; i < ColumnCount(t); ++i) {
    const ColumnDescriptor& c = t.columns[i];
    const bool same = IsText(c) ? Text(TextAt(a, c)) == Text(TextAt(b, c)) : IntAt(a, c) == IntAt(b, c);
    if (!same) out << Text(c.name);
  }
  return out;
}

void SetKeyAndMask(const TableDescriptor& t, void* record, RecordId key, int32_t mask) {
  SetInt(record, t.columns[0], key);
  SetInt(record, t.columns[1], mask);
}

// Columns may share a bit, hence the OR rather than a sum.
uint32_t AllChangeBits(const TableDescriptor& t) {
  uint32_t bits = 0;
  for (int i = 0; i < ColumnCount(t); ++i) bits |= t.columns[i].changeBit;
  return bits;
}

}  // namespace

using RowAccess = FarmDbTest;

// For every table: a full record (texts at full capacity) reads back equal; an update of
// one column writes only MODIFIED, that column (and any sharing its bit) and TIMESTAMP;
// emptied texts read back empty, or as one blank where the reader does not trim.
TEST_F(RowAccess, EveryTableRoundTrips) {
  PrivateHeap heap;
  for (const TableCase& table : AllTables()) {
    const TableDescriptor& t = *FindDescriptor(TableList, table.tableId);
    SCOPED_TRACE(Text(t.sqlName).toStdString());

    void* written = table.make(heap);
    const RecordId key = NewRecordId(db_, table.tableId, 1);
    ASSERT_GT(key, 0);
    SetKeyAndMask(t, written, key, kNewRow);
    Fill(t, written, 1);
    // Written without clearing, because the record is compared with what is read back.
    ASSERT_EQ(table.write(db_, written, false), 1);

    void* read = table.make(heap);
    ASSERT_EQ(table.read(db_, key, read), 1);
    EXPECT_EQ(Differences(t, written, read), QStringList());
    EXPECT_EQ(IntAt(read, t.columns[1]), kNewRow);

    // Edit the third column; every member changes in the record, one column is marked.
    const ColumnDescriptor& edited = t.columns[2];
    void* edit = table.make(heap);
    Fill(t, edit, 2);
    // The whole record now holds seed 2 values but only one column and TIMESTAMP are marked, so a
    // writer that stores an unmarked column is caught by the comparison below.
    SetKeyAndMask(t, edit, key, int32_t(edited.changeBit) | kChangedTimestamp);
    ASSERT_EQ(table.write(db_, edit, table.hasClearFlag), 1);
    if (table.hasClearFlag) {
      // Compares every byte, padding included, with a newly made record.
      EXPECT_EQ(std::memcmp(edit, table.make(heap), t.recordSize), 0) << "record not cleared";
    }
    ASSERT_EQ(table.read(db_, key, read), 1);
    // The row keeps its new-row bit: the writer adds the bits of the edit to the stored mask
    // instead of replacing it.
    EXPECT_EQ(IntAt(read, t.columns[1]), int32_t(kNewRow | edited.changeBit | kChangedTimestamp));
    void* expected = table.make(heap);
    Fill(t, expected, 1);
    void* second = table.make(heap);
    Fill(t, second, 2);
    // Builds the expected row from seed 1 values and takes seed 2 values for each column whose bit
    // was marked, which includes columns that share the edited column's bit.
    for (int i = 2; i < ColumnCount(t); ++i) {
      const ColumnDescriptor& c = t.columns[i];
      if (!(c.changeBit & (edited.changeBit | kChangedTimestamp))) continue;
      if (IsText(c)) std::memcpy(TextAt(expected, c), TextAt(second, c), c.size * 2);
      else SetInt(expected, c, IntAt(second, c));
    }
    // The mask was checked above, so it is copied here to leave only the data columns to compare.
    SetKeyAndMask(t, expected, key, IntAt(read, t.columns[1]));
    EXPECT_EQ(Differences(t, expected, read), QStringList());

    // Empty every text but TIMESTAMP through an update of every column.
    void* emptied = table.make(heap);
    Fill(t, emptied, 3, true);
    SetKeyAndMask(t, emptied, key, int32_t(AllChangeBits(t)));
    ASSERT_EQ(table.write(db_, emptied, false), 1);
    ASSERT_EQ(table.read(db_, key, read), 1);
    for (int i = 2; i < ColumnCount(t); ++i) {
      const ColumnDescriptor& c = t.columns[i];
      // Fill gives TIMESTAMP a stamp even when the texts are emptied, so it is not expected to be
      // empty.
      if (!IsText(c) || IsTimestamp(c)) continue;
      const bool trimmed = !std::count(table.untrimmed.begin(), table.untrimmed.end(), Text(c.name));
      EXPECT_EQ(Text(TextAt(read, c)), trimmed ? QString() : QString(" ")) << Text(c.name).toStdString();
    }
  }
}

TEST_F(RowAccess, ReaderFillsAndReusesItsSlotAndReportsMissingRowsAsKeyZero) {
  PrivateHeap heap;
  AnimalRecord* slot = nullptr;
  // A missing row is no error: the call returns 1, takes a record from the heap for the empty slot
  // and leaves its key 0. Callers must test the key, not the return value.
  EXPECT_EQ(ReadAnimal(db_, 12345, &slot, &heap), 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->AFID_ANI, 0);
  AnimalRecord* first = slot;

  AnimalRecord* animal = heap.New<AnimalRecord>();
  animal->AFID_ANI = NewRecordId(db_, kTableAnimals, 1);
  animal->MODIFIED = kNewRow;
  // The surrounding blanks must be gone when the name is read back.
  std::u16string name = u"  Müller  ";
  std::memcpy(animal->NAME, name.c_str(), (name.size() + 1) * 2);
  GetNowTimestamp(animal->TIMESTAMP);
  ASSERT_EQ(WriteAnimal(db_, *animal, true), 1);
  EXPECT_EQ(animal->AFID_ANI, 0);  // cleared by the writer

  EXPECT_EQ(ReadAnimal(db_, 2, &slot, &heap), 1);
  EXPECT_EQ(slot, first);
  EXPECT_EQ(slot->AFID_ANI, 2);
  EXPECT_EQ(Text(slot->NAME), "Müller");
  // One block is the record made above and the other came from the first read; the second read
  // reused the slot and took none.
  EXPECT_EQ(heap.BlockCount(), 2u);

  // A slot with no record and no heap cannot be filled.
  CategoryRecord* none = nullptr;
  EXPECT_EQ(ReadCategory(db_, 2, &none, nullptr), 0);
}

TEST_F(RowAccess, WriterSkipsKeyZeroAndMaskZero) {
  PrivateHeap heap;
  EventRecord* event = heap.New<EventRecord>();
  event->MODIFIED = kNewRow;
  event->COMMENT[0] = u'x';
  // Key 0 stores nothing, yet the call succeeds and still clears the record as asked.
  EXPECT_EQ(WriteEvent(db_, *event, true), 1);
  EXPECT_EQ(event->COMMENT[0], 0);
  // The clear above also zeroed MODIFIED, so this record has a key but an empty mask, and it is
  // skipped as well.
  event->AFID_EVT = 7;
  EXPECT_EQ(WriteEvent(db_, *event, false), 1);
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbEvent"), "0");
}

TEST_F(RowAccess, EditMergesTheStoredMaskAndWritesOnlyTheChangedColumns) {
  PrivateHeap heap;
  EventRecord* event = heap.New<EventRecord>();
  event->AFID_EVT = NewRecordId(db_, kTableEvents, 1);
  event->MODIFIED = kNewRow;
  // The byte counts in these copies include the terminator: seven letters and a null are 8 units,
  // or 16 bytes.
  std::memcpy(event->REASON, u"checked", 16);
  std::memcpy(event->TIMESTAMP, u"20240101120000", 30);
  ASSERT_EQ(WriteEvent(db_, *event, false), 1);

  std::memcpy(event->COMMENT, u"O'Brien", 16);
  std::memcpy(event->REASON, u"not written", 24);
  std::memcpy(event->TIMESTAMP, u"20240102120000", 30);
  // Marks COMMENT and TIMESTAMP but not REASON, so the changed REASON in the record must not reach
  // the row.
  event->MODIFIED = 0x20 | kChangedTimestamp;
  ASSERT_EQ(WriteEvent(db_, *event, false), 1);
  // The merged mask is put back into the record: the new-row and timestamp bits make 0x30000000,
  // and 0x20 is added for COMMENT. The statement below shows the same value in decimal, 805306400.
  EXPECT_EQ(event->MODIFIED, 0x30000020);
  EXPECT_EQ(LastStatement(),
            "UPDATE dbEvent SET MODIFIED = '805306400', COMMENT = 'O''Brien', TIMESTAMP = '20240102120000' "
            "WHERE AFID_EVT = 2");
  EXPECT_EQ(QueryOne("SELECT MODIFIED, REASON, COMMENT FROM dbEvent"), "805306400|checked|O'Brien");

  // With kWriteMaskOnly only MODIFIED is written, as given and not merged.
  event->MODIFIED = kWriteMaskOnly | 0x10;
  ASSERT_EQ(WriteEvent(db_, *event, false), 1);
  EXPECT_EQ(QueryOne("SELECT MODIFIED, REASON FROM dbEvent"), QString("%1|checked").arg(kWriteMaskOnly | 0x10));
}

TEST_F(RowAccess, DbOptionsIsStoredAndReadBackAsItWas) {
  OptionRecord option{};
  option.OPTKEY = kOptionDefaultCurrency;
  std::memcpy(option.TEXTVALUE, u"€'s", 8);
  EXPECT_EQ(WriteOption(db_, option), 1);
  // The writer sets MODIFIED itself: kNewRow when it adds the row, and 1 when it updates the one
  // already there.
  EXPECT_EQ(option.MODIFIED, kNewRow);
  option.LONGVALUE = 5;
  EXPECT_EQ(WriteOption(db_, option), 1);
  EXPECT_EQ(option.MODIFIED, 1);
  EXPECT_EQ(QueryOne("SELECT count(*), MODIFIED, TEXTVALUE, LONGVALUE FROM dbOptions WHERE OPTKEY = 2030"),
            "1|1|€'s|5");

  OptionRecord read{};
  read.OPTKEY = kOptionDefaultCurrency;
  // Starts at a value the reader does not report, so the check fails if it is left untouched.
  int found = -1;
  EXPECT_EQ(ReadOption(db_, read, &found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(Text(read.TEXTVALUE), "€'s");
  EXPECT_EQ(read.LONGVALUE, 5);

  // A missing option leaves the caller's defaults.
  OptionRecord missing{};
  missing.OPTKEY = kOptionFirstEggOption;
  missing.LONGVALUE = 42;
  std::memcpy(missing.TEXTVALUE, u"default", 16);
  // A missing option also returns 1; only the found argument tells it from a stored one, and that
  // argument may be null.
  EXPECT_EQ(ReadOption(db_, missing, &found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(missing.LONGVALUE, 42);
  EXPECT_EQ(Text(missing.TEXTVALUE), "default");
  EXPECT_EQ(ReadOption(db_, missing, nullptr), 1);
}

TEST_F(RowAccess, KeyCountersContinueAcrossAReopen) {
  // The stored counter is the next key to hand out, so it reads 3 once key 2 is taken.
  EXPECT_EQ(NewRecordId(db_, kTableAnimals, 1), 2);
  EXPECT_EQ(QueryOne("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = 1003"), "3");
  EXPECT_EQ(NewRecordId(db_, kTableAnimals, 1), 3);
  EXPECT_EQ(QueryOne("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = 1003"), "4");
  EXPECT_EQ(NewRecordId(db_, kTableClipboard, 1), 2);
  EXPECT_EQ(QueryOne("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = 1033"), "3");

  Close();
  Open();
  // The first key after an open lies one above the stored counter: 4 was stored, so 5 is handed
  // out and 6 is stored. Keys can have gaps but do not repeat.
  EXPECT_EQ(NewRecordId(db_, kTableAnimals, 1), 5);
  EXPECT_EQ(QueryOne("SELECT LONGVALUE FROM dbOptions WHERE OPTKEY = 1003"), "6");
  EXPECT_EQ(NewRecordId(db_, kTableCategories, 1), 2);

  // Not in the table list.
  EXPECT_EQ(NewRecordId(db_, kOldLayoutAnimalOwners, 1), 0);
}

// The old layout reads and writes events of a dbEvent that has no AFID_MIN yet.
TEST_F(RowAccess, OldLayoutEventWorksWithoutTheMedicalInventoryColumn) {
  // Dropping this column first brings the table into the old layout that the rest of the test
  // depends on.
  ColumnBinding drop[2] = {};
  drop[0].ordinal = 10;
  ASSERT_EQ(fnODBCProcessRecord(db_, u"", kTableEvents, kOpDropColumn, TableList, drop, nullptr, 0, 0, 0, nullptr,
                                nullptr),
            1);
  PrivateHeap heap;
  EventRecord* event = heap.New<EventRecord>();
  event->AFID_EVT = 9;
  event->MODIFIED = kNewRow;
  // Has no column to go to, so it must be lost without failing the write and read back as 0.
  event->AFID_MIN = 77;
  std::memcpy(event->COMMENT, u"old", 8);
  ASSERT_EQ(WriteOldLayoutEvent(db_, *event, true), 1);
  EXPECT_EQ(event->AFID_EVT, 0);

  EventRecord* slot = nullptr;
  ASSERT_EQ(ReadOldLayoutEvent(db_, 9, &slot, &heap), 1);
  EXPECT_EQ(slot->AFID_EVT, 9);
  EXPECT_EQ(slot->AFID_MIN, 0);
  EXPECT_EQ(Text(slot->COMMENT), "old");

  // The old layout's writer merges masks just as the current one does: the row ends with the
  // new-row bit as well as these two.
  slot->MODIFIED = 0x10 | kChangedTimestamp;
  std::memcpy(slot->REASON, u"new", 8);
  ASSERT_EQ(WriteOldLayoutEvent(db_, *slot, false), 1);
  EXPECT_EQ(QueryOne("SELECT MODIFIED, REASON FROM dbEvent"), QString::number(kNewRow | 0x10 | kChangedTimestamp) + "|new");

  // The current reader cannot read this table; it reports and leaves the record cleared.
  EventRecord* current = nullptr;
  // Even on failure the slot receives a record from the heap, which is why its key can be read
  // below.
  EXPECT_EQ(ReadEvent(db_, 9, &current, &heap), 0);
  EXPECT_EQ(current->AFID_EVT, 0);
}
