// The texts of the first details list: per row kind a short kind code, the type, the
// date and the details, including the summaries of milking and egg date groups and the
// state of a breeding result.
#pragma once

#include "core/texts/TextTable.h"
#include "details/DetailNodes.h"

#include "db/options/FarmOptions.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ClipboardRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <memory>
#include <unordered_map>

class RecordListView;

// What the lists show of an event: its type, its location and its date (valid until the
// reader's next call). A list keeps these of thousands of events; an editor reads the
// whole event by its key.
struct DetailEvent {
  RecordId AFID_EVT = 0;
  RecordId AFID_ETY = 0;
  RecordId AFID_LOC = 0;
  const char16_t* DATE = u"";
};

// Reads the records that detail texts name by key. Between beginMemo and endMemo (one
// fill of a list) it keeps what it read, so that a list of 2,000 events reads each event
// type and location once and each event once for its four cells; outside a memo every
// call reads again, so texts computed after an edit show the stored values. A record
// that is not there (or key 0) comes back all zero.
class DetailRecordReader {
 public:
  explicit DetailRecordReader(DbHandle database = 0);
  ~DetailRecordReader();
  DetailRecordReader(const DetailRecordReader&) = delete;
  DetailRecordReader& operator=(const DetailRecordReader&) = delete;

  void setDatabase(DbHandle database);
  DbHandle database() const { return database_; }

  void beginMemo();
  void endMemo();

  DetailEvent event(RecordId key);
  // Keeps what the lists show of an event the caller read (with its links) for the rest
  // of the memo; nothing outside a memo.
  void keepEvent(const EventRecord& event);
  const EventTypeRecord& eventType(RecordId key);
  const LocationRecord& location(RecordId key);
  const IdentifierRecord& identifier(RecordId key);
  const IdTypeRecord& idType(RecordId key);
  const AltNameRecord& altName(RecordId key);
  const NameTypeRecord& nameType(RecordId key);
  const BreedingRecord& breeding(RecordId key);
  const SpecieRecord& species(RecordId key);
  const BreedRecord& breed(RecordId key);
  const AnimalRecord& animal(RecordId key);
  const BreedingXrefRecord& breedingResult(RecordId key);
  const ContactRecord& contact(RecordId key);
  const ListEntryRecord& listEntry(RecordId key);
  const MedicationRecord& medication(RecordId key);
  const MedInventoryRecord& medInventory(RecordId key);
  const ClipboardEntryRecord& clipboardEntry(RecordId key);
  // The farm's egg settings (size scheme, custom names, weights with the size).
  const EggSettings& eggSettings();
  // The date display flags of the lists (numeric dates when the regional setting is on).
  uint32_t dateFlags();
  // The program's text `number` (Text), looked up once per memo.
  QString text(TextId text);

 private:
  template <class Record>
  class Slot;
  class EventSlot;

  void forget();

  DbHandle database_ = 0;
  int memoDepth_ = 0;
  int dateFlags_ = -1;
  std::unique_ptr<EventSlot> events_;
  std::unique_ptr<Slot<EventTypeRecord>> eventTypes_;
  std::unique_ptr<Slot<LocationRecord>> locations_;
  std::unique_ptr<Slot<IdentifierRecord>> identifiers_;
  std::unique_ptr<Slot<IdTypeRecord>> idTypes_;
  std::unique_ptr<Slot<AltNameRecord>> altNames_;
  std::unique_ptr<Slot<NameTypeRecord>> nameTypes_;
  std::unique_ptr<Slot<BreedingRecord>> breedings_;
  std::unique_ptr<Slot<SpecieRecord>> species_;
  std::unique_ptr<Slot<BreedRecord>> breeds_;
  std::unique_ptr<Slot<AnimalRecord>> animals_;
  std::unique_ptr<Slot<BreedingXrefRecord>> breedingResults_;
  std::unique_ptr<Slot<ContactRecord>> contacts_;
  std::unique_ptr<Slot<ListEntryRecord>> listEntries_;
  std::unique_ptr<Slot<MedicationRecord>> medications_;
  std::unique_ptr<Slot<MedInventoryRecord>> medInventory_;
  std::unique_ptr<Slot<ClipboardEntryRecord>> clipboardEntries_;
  std::unique_ptr<EggSettings> eggSettings_;
  std::unordered_map<int, QString> texts_;
};

// Keeps a reader's memo open for a scope (null: nothing).
class DetailMemoScope {
 public:
  explicit DetailMemoScope(DetailRecordReader* reader) : reader_(reader) {
    if (reader_) reader_->beginMemo();
  }
  ~DetailMemoScope() {
    if (reader_) reader_->endMemo();
  }
  DetailMemoScope(const DetailMemoScope&) = delete;
  DetailMemoScope& operator=(const DetailMemoScope&) = delete;

 private:
  DetailRecordReader* reader_;
};

// Writes the text of column 0 to 3 of a Details-1 row into `buffer` (cut to `capacity`
// characters, terminator included); an unknown kind or column gives an empty text.
// Returns 1.
int Details1ListGetText(DetailRecordReader& reader, const ListNode* node, int column, char16_t* buffer,
                        int capacity);
QString Details1ListText(DetailRecordReader& reader, const ListNode* node, int column);

// The expected delivery of a Details-1 breeding-result row of the animal as dam
// (confirmed results), as a StoredDate; empty when the gestation gives none.
QString BreedingResultDueDate(DetailRecordReader& reader, const BreedingResultBlock& block);

// The summary of a milking group: its total in the unit most of its records use (ties go
// to the first of pounds and ounces, gallons, quarts, kilograms, litres), short words,
// whole whatever its size.
QString MilkingGroupQuantityText(const MilkingGroup& group);
// What a milking group leaves out of its total: the count of its records in units the
// program does not know and their codes; empty when there are none.
QString MilkingGroupUnknownUnitsText(const MilkingGroup& group);
// The unit code that summary uses.
int MilkingGroupDisplayUnit(const MilkingGroup& group);

// Makes `list` ask Details1ListGetText for its cells, through `reader`.
void SetDetails1ListTexts(RecordListView* list, std::shared_ptr<DetailRecordReader> reader);
