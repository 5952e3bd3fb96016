// The rows of the main window's two details lists and of the Usage list: every row is a
// ListNode that names what it stands for (its kind, a key, a field bit, a result number)
// and holds copies of the records it shows. Texts and the in-place editing work from the
// node alone and read further records only by the keys it holds.
//
// Ownership: a list's model owns its nodes; a node shares its record blocks with the
// other rows of the same record (all Details-2 rows of one record edit one copy). A
// block goes when the last row that holds it goes, so a refill frees everything the
// previous fill made.
#pragma once

#include "db/animals/AnimalLists.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/RecordTables.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

#include <cstdint>
#include <memory>

class QWidget;
class RecordListView;

// Row kinds: the table id of the record a row shows, or one of two kinds of their own.
enum DetailRowKind : int16_t {
  kRowAnimal = 4,
  kRowSpecies = 6,
  kRowEventType = 8,
  kRowEventLink = 9,
  kRowEvent = 10,
  kRowContact = 13,
  kRowContactLink = 14,
  kRowBreeding = 15,
  kRowBreedingResult = 16,
  kRowIdLink = 18,
  kRowIdentifier = 19,
  kRowNameLink = 21,
  kRowAltName = 22,
  kRowCharacteristic = 23,
  kRowMediaObject = 24,
  kRowMilking = 25,
  kRowEggs = 28,
  kRowFinancial = 34,
  kRowPedigree = 256,   // the pedigree (Details 1) or one ancestor slot (Details 2)
  kRowOffspring = 257,  // an animal born from a delivered breeding result (Details 2)
};

// The change bit of TIMESTAMP: the "last update" row of every record.
constexpr int32_t kTimestampField = kChangedTimestamp;
// The lot or medication key of an event whose lot is chosen but not yet saved.
constexpr int32_t kNoLotYet = -1;

// ---- Record blocks ----
//
// The record each kind's block holds (the same for a kind in every list):
//   4, 256, 257   AnimalRecord            15   BreedingRecord
//   6             SpecieRecord            16   BreedingResultBlock
//   8             EventTypeRecord         18   IdXrefRecord     19  IdentifierRecord
//   9             EventXrefRecord         21   NameXrefRecord   22  AltNameRecord
//   10            EventRecord             23   CharacteristicRecord
//   13            ContactBlock            24   MediaObjectRecord
//   14            ContactXrefRecord       25   MilkingBlock     28  EggBlock
//   34            FinTransactionRecord
// Second blocks: the event rows of a medication hold the event's MedInventoryRecord (when
// its AFID_MIN is set) or its MedicationRecord; the rows of a breeding result hold the
// result's BreedingRecord.

// The group fields of a Details-1 milking row (zero in every other milking row). Totals
// and counts are 64-bit: a lifetime of records is summed whole.
struct MilkingGroup {
  int32_t count;
  char16_t firstDate[256];
  char16_t lastDate[256];
  int64_t unitCounts[5];  // records per QUANTITY unit code 0 to 4
  int64_t total;          // sum of the quantities in whole ounces
  // The amounts summed per unit code, each in that unit's own base, so that a group
  // shown in the unit its records were entered in shows their exact sum (the whole
  // ounces of `total` are up to half an ounce off per record).
  int64_t unitAmounts[5];
  // Records whose unit code is none of 0 to 4: left out of the totals, and which codes
  // they had (bit n of unknownUnits[n / 64] for code n, 5 to 99).
  int64_t unknownCount;
  uint64_t unknownUnits[2];
};
// Counts one record's QUANTITY into a milking group.
void AddToMilkingGroup(MilkingGroup& group, uint32_t quantity);
struct MilkingBlock {
  MilkingRecord milking;  // in Details 1: the group's first record
  MilkingGroup group;
};

struct EggGroup {
  int32_t count;
  char16_t firstDate[256];
  char16_t lastDate[256];
  int64_t totalEggs;  // sum of QUANTITY read as unsigned 16-bit numbers
};
struct EggBlock {
  EggRecord egg;
  EggGroup group;
};

// A breeding result with the records of its animal (the dam, or in the Details-1 row of
// the result an animal was born from, that animal), its species and its breed; a record
// that could not be read stays zero.
struct BreedingResultBlock {
  BreedingXrefRecord result;
  AnimalRecord animal;
  SpecieRecord species;
  BreedRecord breed;
};

// A contact linked to a record, with the label of its role; a row for a role with no
// contact holds the label alone.
constexpr int kContactLabelCapacity = 17;
struct ContactBlock {
  ContactRecord contact;
  char16_t label[kContactLabelCapacity];
};

// The key of the record a block holds: its record's own, or for a block of several
// records, the key of the first.
template <class Record>
RecordId BlockKey(const Record& record) {
  return KeyOfRecord(record);
}
inline RecordId BlockKey(const ContactBlock& block) { return KeyOfRecord(block.contact); }
inline RecordId BlockKey(const MilkingBlock& block) { return KeyOfRecord(block.milking); }
inline RecordId BlockKey(const EggBlock& block) { return KeyOfRecord(block.egg); }
inline RecordId BlockKey(const BreedingResultBlock& block) { return KeyOfRecord(block.result); }

// One record copy.
class RecordBlock {
 public:
  virtual ~RecordBlock() = default;
  virtual int32_t recordKey() const = 0;
};

template <class T>
class TypedRecordBlock final : public RecordBlock {
 public:
  TypedRecordBlock() = default;
  // A copy written once: records are large, and zeroing them first doubled the cost.
  explicit TypedRecordBlock(const T& record) : value(record) {}
  T value{};
  int32_t recordKey() const override { return BlockKey(value); }
};

using RecordBlockPtr = std::shared_ptr<RecordBlock>;

// A new block holding a copy of `record`.
template <class T>
std::shared_ptr<TypedRecordBlock<T>> MakeRecordBlock(const T& record) {
  return std::make_shared<TypedRecordBlock<T>>(record);
}
template <class T>
std::shared_ptr<TypedRecordBlock<T>> MakeEmptyRecordBlock() {
  return std::make_shared<TypedRecordBlock<T>>();
}

// The record of a block when it holds a T, else null.
template <class T>
T* BlockRecord(const RecordBlockPtr& block) {
  auto* typed = dynamic_cast<TypedRecordBlock<T>*>(block.get());
  return typed ? &typed->value : nullptr;
}

// ---- Nodes ----

struct ListNode {
  int16_t kind = 0;
  // Depends on the kind: the animal a row belongs to (Usage list, milking and egg rows,
  // breeding results), the key of the first-list row (Details 2), or 0.
  int32_t key = 0;
  // Details 2: the change bit of the column the row shows, or a pedigree relation code.
  // Details 1: the animal key of the pedigree row; 0 otherwise.
  int32_t field = 0;
  // For the rows of one breeding result listed under a breeding: its place 1, 2, ...
  int32_t resultNumber = 0;
  // Details 1: the row's date as a sort key (StoredDateSortKey), worked out by the fill.
  int32_t sortDate = 0;
  RecordBlockPtr record;
  RecordBlockPtr secondRecord;
  // An amount row (dose, cost, fee) whose record holds the text as the user typed it,
  // since it did not read as an amount; the save reads it again to refuse it.
  bool amountAsTyped = false;

  template <class T>
  T* recordAs() const {
    return BlockRecord<T>(record);
  }
  template <class T>
  T* secondRecordAs() const {
    return BlockRecord<T>(secondRecord);
  }
  // The first 32-bit field of the record block; 0 without one.
  int32_t recordKey() const { return record ? record->recordKey() : 0; }
};

// What an amount row (dose, cost, fee) shows of its record's `amount`, in the list and
// in its editor: a stored amount as the user's region writes numbers, a text kept as
// typed as it is.
QString DetailAmountText(const ListNode& node, const char16_t* amount);
// Whether `field` of a row of `rowKind` is such an amount.
bool IsDetailAmount(int rowKind, int32_t field);

// What the detail builders work with besides their list.
class DetailRecordReader;
struct DetailsContext {
  QWidget* window = nullptr;  // owner of the error boxes; may be null
  DbHandle database = 0;
  bool hideEmpty = false;  // the View option "Hide Unpopulated 'Detail 2 List' Fields"
  // The animal selected in the animals list (the pedigree rows' child of the parents).
  const ListedAnimal* selectedAnimal = nullptr;
  // The reader behind the Details-1 texts: it keeps what it reads while a fill runs.
  DetailRecordReader* reader = nullptr;
  // Deletes the selected row's record where its subsystem (milking, eggs ...) owns the
  // delete; answers 1 when done or nothing was to be done. The main window hands it in;
  // null: such rows are not deleted from the details lists.
  int (*deleteRecord)(int rowKind, QWidget* window, DbHandle database, RecordListView* list) = nullptr;
};

// The node of a row, or null (no such row, or a row of another type).
ListNode* DetailNodeAt(const RecordListView* list, int row);
// Inserts a row holding `node` at `position` (past the end: appended); answers its row.
int InsertDetailRow(RecordListView* list, int position, const ListNode& node, bool select = false);

// The index of the last row whose node has `kind` (compared as 16 bits) and exactly
// `field`, or -1.
int FindDetailRow(const RecordListView* list, int kind, int32_t field);
// Computes again the texts of every row whose node has `kind` and a field sharing a bit
// with `fieldMask`.
void RedrawDetailRows(RecordListView* list, int kind, int32_t fieldMask);

// Switches a list's drawing off for a scope.
class ListRedrawOff {
 public:
  explicit ListRedrawOff(RecordListView* list);
  ~ListRedrawOff();
  ListRedrawOff(const ListRedrawOff&) = delete;
  ListRedrawOff& operator=(const ListRedrawOff&) = delete;

 private:
  RecordListView* list_;
  bool wasEnabled_;
};

// The source module that database failures of the details code name.
inline constexpr char16_t kDetailsModule[] = u"ACFMDetails";
