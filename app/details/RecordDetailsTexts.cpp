/*
 * Turns a row of the first details list into its cell texts. Details1ListText picks a column
 * function, that function switches on the row's kind, and whatever the row names by key is fetched
 * through the DetailRecordReader. The reader has one slot per record type, and each slot reuses a
 * single read buffer, so a returned reference can change with the next read of that type. While a
 * memo is open the slots answer repeated keys from memory; closing the outermost memo empties
 * them.
 */
#include "details/RecordDetailsTexts.h"

#include "core/breeding/BreedingDates.h"
#include "core/dates/DateArithmetic.h"
#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityText.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/breeding/BreedingResults.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

// ---- Reader ----

// The record of one kind: the last one read, and while a memo is open (`keepAll`) every
// one read.
template <class Record>
class DetailRecordReader::Slot {
 public:
  using Reader = int (*)(DbHandle, RecordId, Record**, PrivateHeap*);
  Slot(Reader read, bool keepAll) : read_(read), keepAll_(keepAll) {}

  // Looks at the last record, then at the kept ones, and reads into the shared buffer only when
  // both miss. A reference to that buffer shows another record after the next read: with a =
  // get(1) and then b = get(2), both freshly read, a shows record 2 as well. Copy what must
  // outlive the next call.
  const Record& get(DbHandle database, RecordId key, bool memo) {
    if (!last_) last_ = std::make_unique<Record>();
    // lastKey_ starts at 0, so without lastValid_ a first request for key 0 would match a buffer
    // that was never filled.
    if (memo && lastValid_ && lastKey_ == key) return *last_;
    if (memo) {
      if (auto found = kept_.find(key); found != kept_.end()) return *found->second;
    }
    Record* record = last_.get();
    // Key 0 is never looked up. When the read returns 0 the buffer is cleared, so the previous
    // record does not show through, and inside a memo the blank result is remembered like a found
    // one.
    if (key == 0 || !read_(database, key, &record, nullptr)) ClearRecord(*last_);
    lastKey_ = key;
    // A record read outside a memo is marked invalid at once, so a memo opened later reads it
    // again instead of taking over an old value.
    lastValid_ = memo;
    // The map gets its own copy, since last_ is overwritten by the next read.
    if (memo && keepAll_) kept_.emplace(key, std::make_unique<Record>(*last_));
    return *last_;
  }

  // The read buffer stays allocated; clearing the flag is enough to stop its content from being
  // reused.
  void forget() {
    kept_.clear();
    lastValid_ = false;
  }

 private:
  Reader read_;
  bool keepAll_;
  std::unique_ptr<Record> last_;
  RecordId lastKey_ = 0;
  bool lastValid_ = false;
  // References to these copies stay valid until forget, unlike those to last_.
  std::unordered_map<RecordId, std::unique_ptr<Record>> kept_;
};

// Events: only what the rows show is kept, of the last one read and, while a memo is
// open, of every one the caller hands over (their dates one after another in `dates_`).
class DetailRecordReader::EventSlot {
 public:
  // Returns a small view by value, but its DATE points into dates_ or into the read buffer, so the
  // text must be used before another event is read or kept. An event not handed to keep is
  // remembered only as the last one read.
  DetailEvent get(DbHandle database, RecordId key, bool memo) {
    if (memo) {
      if (auto found = kept_.find(key); found != kept_.end()) {
        const Kept& kept = found->second;
        // The address is computed at each call because dates_ may move when it grows.
        return DetailEvent{key, kept.type, kept.location, dates_.data() + kept.date};
      }
    }
    // Reads again unless a memo is open and the buffer already holds this key.
    if (!memo || !lastValid_ || lastKey_ != key) {
      if (!read_) read_ = std::make_unique<EventRecord>();
      EventRecord* record = read_.get();
      if (key == 0 || !ReadEvent(database, key, &record, nullptr)) ClearRecord(*read_);
      lastKey_ = key;
      lastValid_ = memo;
    }
    // The key comes from the record, so an event that was not found reports key 0, not the key
    // asked for.
    return DetailEvent{read_->AFID_EVT, read_->AFID_ETY, read_->AFID_LOC, read_->DATE};
  }

  // Dates are packed one behind the other: texts of 8 and 10 characters start at 0 and 9, and the
  // next one at 20. Keeping the same event again replaces its entry, while its earlier date text
  // stays in the buffer until forget.
  void keep(const EventRecord& event) {
    // Taken before the append, when the current size is where the new date will start.
    const auto date = static_cast<uint32_t>(dates_.size());
    dates_.append(event.DATE, BoundedLength(event.DATE, std::size(event.DATE)));
    // The view hands out a bare pointer, so each date needs its own terminator to end before the
    // next one.
    dates_ += u'\0';
    kept_[event.AFID_EVT] = Kept{event.AFID_ETY, event.AFID_LOC, date};
  }

  void forget() {
    kept_.clear();
    dates_.clear();
    lastValid_ = false;
  }

 private:
  struct Kept {
    RecordId type;
    RecordId location;
    uint32_t date;  // where its date starts in dates_
  };

  // Stops at the terminator or at capacity - 1, so a full field without a terminator is not read
  // past its end: four characters in a field of four give 3.
  static size_t BoundedLength(const char16_t* text, size_t capacity) {
    size_t length = 0;
    while (length + 1 < capacity && text[length]) ++length;
    return length;
  }

  // Allocated at the first read by key; a fill whose events were all handed to keep does not need
  // it.
  std::unique_ptr<EventRecord> read_;
  RecordId lastKey_ = 0;
  bool lastValid_ = false;
  std::unordered_map<RecordId, Kept> kept_;
  std::u16string dates_;
};

// The flag given to each slot is its keepAll. No record buffer is allocated here; a slot creates
// its own at the first get.
DetailRecordReader::DetailRecordReader(DbHandle database)
    : database_(database),
      // Reference records (types, locations, breedings with several results) recur on
      // many rows or cells: keep them all. The others belong to one row each: keep the
      // last.
      events_(std::make_unique<EventSlot>()),
      eventTypes_(std::make_unique<Slot<EventTypeRecord>>(&ReadEventType, true)),
      locations_(std::make_unique<Slot<LocationRecord>>(&ReadLocation, true)),
      identifiers_(std::make_unique<Slot<IdentifierRecord>>(&ReadIdentifier, false)),
      idTypes_(std::make_unique<Slot<IdTypeRecord>>(&ReadIdType, true)),
      altNames_(std::make_unique<Slot<AltNameRecord>>(&ReadAltName, false)),
      nameTypes_(std::make_unique<Slot<NameTypeRecord>>(&ReadNameType, true)),
      breedings_(std::make_unique<Slot<BreedingRecord>>(&ReadBreeding, true)),
      species_(std::make_unique<Slot<SpecieRecord>>(&ReadSpecie, true)),
      breeds_(std::make_unique<Slot<BreedRecord>>(&ReadBreed, true)),
      animals_(std::make_unique<Slot<AnimalRecord>>(&ReadAnimal, true)),
      breedingResults_(std::make_unique<Slot<BreedingXrefRecord>>(&ReadBreedingXref, true)),
      contacts_(std::make_unique<Slot<ContactRecord>>(&ReadContact, true)),
      listEntries_(std::make_unique<Slot<ListEntryRecord>>(&ReadListEntry, true)),
      medications_(std::make_unique<Slot<MedicationRecord>>(&ReadMedication, true)),
      medInventory_(std::make_unique<Slot<MedInventoryRecord>>(&ReadMedInventory, true)),
      clipboardEntries_(std::make_unique<Slot<ClipboardEntryRecord>>(&ReadClipboardEntry, true)) {}

// Defined here because the unique_ptr members need the complete Slot and EventSlot classes, which
// the header only declares.
DetailRecordReader::~DetailRecordReader() = default;

// The same key can mean another record in another database, so everything remembered is dropped,
// even inside an open memo. The memo depth stays, and caching goes on with the new database.
void DetailRecordReader::setDatabase(DbHandle database) {
  database_ = database;
  forget();
}

// Memos nest by counting: after two begins, the first end leaves depth 1 and keeps the records,
// and the second reaches 0 and drops them.
void DetailRecordReader::beginMemo() { ++memoDepth_; }

// An end without a begin is ignored, so the depth cannot become negative.
void DetailRecordReader::endMemo() {
  if (memoDepth_ > 0 && --memoDepth_ == 0) forget();
}

// A cache added to the reader must be emptied here too, or its values would outlive the memo and a
// change of database.
void DetailRecordReader::forget() {
  dateFlags_ = -1;
  events_->forget();
  eventTypes_->forget();
  locations_->forget();
  identifiers_->forget();
  idTypes_->forget();
  altNames_->forget();
  nameTypes_->forget();
  breedings_->forget();
  species_->forget();
  breeds_->forget();
  animals_->forget();
  breedingResults_->forget();
  contacts_->forget();
  listEntries_->forget();
  medications_->forget();
  medInventory_->forget();
  clipboardEntries_->forget();
  eggSettings_.reset();
  texts_.clear();
}

DetailEvent DetailRecordReader::event(RecordId key) { return events_->get(database_, key, memoDepth_ > 0); }
// An event stored outside a memo would still be there when the next one opens, and would then hide
// a later edit.
void DetailRecordReader::keepEvent(const EventRecord& event) {
  if (memoDepth_ > 0) events_->keep(event);
}
const EventTypeRecord& DetailRecordReader::eventType(RecordId key) {
  return eventTypes_->get(database_, key, memoDepth_ > 0);
}
const LocationRecord& DetailRecordReader::location(RecordId key) {
  return locations_->get(database_, key, memoDepth_ > 0);
}
const IdentifierRecord& DetailRecordReader::identifier(RecordId key) {
  return identifiers_->get(database_, key, memoDepth_ > 0);
}
const IdTypeRecord& DetailRecordReader::idType(RecordId key) { return idTypes_->get(database_, key, memoDepth_ > 0); }
const AltNameRecord& DetailRecordReader::altName(RecordId key) {
  return altNames_->get(database_, key, memoDepth_ > 0);
}
const NameTypeRecord& DetailRecordReader::nameType(RecordId key) {
  return nameTypes_->get(database_, key, memoDepth_ > 0);
}
const BreedingRecord& DetailRecordReader::breeding(RecordId key) {
  return breedings_->get(database_, key, memoDepth_ > 0);
}

const SpecieRecord& DetailRecordReader::species(RecordId key) { return species_->get(database_, key, memoDepth_ > 0); }
const BreedRecord& DetailRecordReader::breed(RecordId key) { return breeds_->get(database_, key, memoDepth_ > 0); }
const AnimalRecord& DetailRecordReader::animal(RecordId key) { return animals_->get(database_, key, memoDepth_ > 0); }
const BreedingXrefRecord& DetailRecordReader::breedingResult(RecordId key) {
  return breedingResults_->get(database_, key, memoDepth_ > 0);
}
const ContactRecord& DetailRecordReader::contact(RecordId key) { return contacts_->get(database_, key, memoDepth_ > 0); }
const ListEntryRecord& DetailRecordReader::listEntry(RecordId key) {
  return listEntries_->get(database_, key, memoDepth_ > 0);
}
const MedicationRecord& DetailRecordReader::medication(RecordId key) {
  return medications_->get(database_, key, memoDepth_ > 0);
}
const MedInventoryRecord& DetailRecordReader::medInventory(RecordId key) {
  return medInventory_->get(database_, key, memoDepth_ > 0);
}
const ClipboardEntryRecord& DetailRecordReader::clipboardEntry(RecordId key) {
  return clipboardEntries_->get(database_, key, memoDepth_ > 0);
}

// Outside a memo each call replaces the object, which ends the life of a reference returned
// earlier. Without a database the settings keep their default values.
const EggSettings& DetailRecordReader::eggSettings() {
  if (!eggSettings_ || memoDepth_ == 0) {
    eggSettings_ = std::make_unique<EggSettings>();
    if (database_) LoadEggSettings(database_, *eggSettings_);
  }
  return *eggSettings_;
}

uint32_t DetailRecordReader::dateFlags() {
  // The test is >= 0 because 0 is a real answer (no numeric dates); -1 means not looked up yet.
  if (memoDepth_ > 0 && dateFlags_ >= 0) return static_cast<uint32_t>(dateFlags_);
  const uint32_t flags = IsRegionalDateDisplay() ? uint32_t{kDateNumeric} : 0u;
  if (memoDepth_ > 0) dateFlags_ = static_cast<int>(flags);
  return flags;
}

// Returns a QString by value, so unlike the record getters its result does not depend on later
// calls.
QString DetailRecordReader::text(TextId text) {
  if (memoDepth_ == 0) return Text(text);
  auto found = texts_.find(text.number);
  if (found == texts_.end()) found = texts_.emplace(text.number, Text(text)).first;
  return found->second;
}

// ---- Texts ----

namespace {

QString ShortDateText(DetailRecordReader& reader, const char16_t* storedDate) {
  return FormatStoredDate(Str(storedDate), reader.dateFlags());
}

// A breeding's date and removal date as one date: a single day or a range.
QString BreedingDates(const BreedingRecord& breeding) {
  // Starts zeroed, so the text is empty if no date is written.
  char16_t range[kStoredDateCapacity] = {};
  AddDayRangeToDate(breeding.DATE, breeding.RMVDATE, 0, 0, range, kStoredDateCapacity);
  return Str(range);
}

// First date, or "first to last" when the group spans two dates.
QString GroupDates(DetailRecordReader& reader, const char16_t* first, const char16_t* last) {
  QString text = ShortDateText(reader, first);
  // Compares the stored dates, not the formatted ones, and ignores letter case; a group whose
  // first and last date match shows that date once.
  if (Str(first).compare(Str(last), Qt::CaseInsensitive) != 0)
    text += u' ' + Text(kTextToInSentence) + u' ' + ShortDateText(reader, last);
  return text;
}

// A key equal to the result's animal marks the dam's row: key 7 with AFID_ANI 7 is the dam, key 9
// with AFID_ANI 7 the offspring.
bool IsOffspringRow(const ListNode& node, const BreedingXrefRecord& result) { return node.key != result.AFID_ANI; }

QString KindCode(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowAnimal: return Text(kTextAN);
    case kRowEventLink: {
      const auto* link = node.recordAs<EventXrefRecord>();
      if (!link) return {};
      // A missing event comes back zeroed, so its type key is 0, the event type is zeroed too, and
      // TYPE 0 ends in the question mark below.
      const int16_t classification = reader.eventType(reader.event(link->AFID_EVT).AFID_ETY).TYPE;
      // Thousands of event rows: their codes are looked up once a fill.
      if (classification >= 1 && classification <= 5) return reader.text(kTextLC);
      if (classification >= 6 && classification <= 10) return reader.text(kTextAC);
      return QStringLiteral("?");
    }
    case kRowBreeding:
    case kRowBreedingResult: return Text(kTextBR);
    case kRowIdLink:
    case kRowIdentifier: return Text(kTextIDRow);
    case kRowNameLink:
    case kRowAltName: return Text(kTextNM);
    case kRowCharacteristic: return Text(kTextCH);
    case kRowMilking: return Text(kTextMK);
    case kRowEggs: return Text(kTextEG);
    case kRowPedigree: return Text(kTextPD);
    default: return {};
  }
}

// Link rows hold just a key, so the name is found in two steps, from link to record to type. A
// record missing on the way comes back zeroed and leaves the name blank.
QString TypeText(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowAnimal: return Text(kTextAnimal);
    case kRowEventLink:
      if (const auto* link = node.recordAs<EventXrefRecord>())
        return Str(reader.eventType(reader.event(link->AFID_EVT).AFID_ETY).NAME);
      return {};
    case kRowBreeding: return Text(kTextAsSire);
    case kRowBreedingResult:
      if (const auto* block = node.recordAs<BreedingResultBlock>())
        return IsOffspringRow(node, block->result) ? Text(kTextAsOffspring) : Text(kTextAsDam);
      return {};
    case kRowIdLink:
      if (const auto* link = node.recordAs<IdXrefRecord>())
        return Str(reader.idType(reader.identifier(link->AFID_IDV).AFID_IDT).NAME);
      return {};
    case kRowNameLink:
      if (const auto* link = node.recordAs<NameXrefRecord>())
        return Str(reader.nameType(reader.altName(link->AFID_NMV).AFID_NMT).NAME);
      return {};
    case kRowCharacteristic: return Text(kTextCharacteristics);
    case kRowMilking: return Text(kTextMilking);
    case kRowEggs: return Text(kTextEggs);
    case kRowPedigree: return Text(kTextPedigree);
    default: return {};
  }
}

// The date of a breeding-result row as a StoredDate; *due is set to whether it is the
// expected delivery of a confirmed result.
QString BreedingResultDate(DetailRecordReader& reader, const ListNode& node, const BreedingResultBlock& block,
                           bool* due) {
  *due = false;
  const BreedingXrefRecord& result = block.result;
  // For the born animal the delivery date is shown whatever the result's TYPE.
  if (IsOffspringRow(node, result)) return Str(result.DLVDATE);
  // BreedingResultDueDate below asks for the same breeding key, so this reference still shows the
  // same breeding when the fallback uses it.
  const BreedingRecord& breeding = reader.breeding(result.AFID_BRD);
  switch (result.TYPE) {
    case 0: return BreedingDates(breeding);
    case 1: {
      // TYPE 1 tries three dates in turn: the expected delivery, the conception date, the breeding
      // dates. With no gestation and an empty CONCPTNDATE the breeding dates are shown and *due
      // stays false.
      const QString expected = BreedingResultDueDate(reader, block);
      if (!expected.isEmpty()) {
        *due = true;
        return expected;
      }
      return result.CONCPTNDATE[0] ? Str(result.CONCPTNDATE) : BreedingDates(breeding);
    }
    // These outcomes share DLVDATE as their date, whichever of them ended the pregnancy or the
    // check.
    case 2:
    case 3:
    case 4:
    case 5: return Str(result.DLVDATE);
    default: return {};
  }
}

// Kinds without a case here, such as the animal, pedigree, identifier and name rows, have an empty
// date cell.
QString DateColumn(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowEventLink:
      // The event's DATE is valid only until the next event call; it is formatted within this
      // expression, and dateFlags does not touch the event slot.
      if (const auto* link = node.recordAs<EventXrefRecord>()) return ShortDateText(reader, reader.event(link->AFID_EVT).DATE);
      return {};
    case kRowBreeding:
      if (const auto* breeding = node.recordAs<BreedingRecord>())
        return FormatStoredDate(BreedingDates(*breeding), reader.dateFlags());
      return {};
    case kRowBreedingResult:
      if (const auto* block = node.recordAs<BreedingResultBlock>()) {
        bool due = false;
        return FormatStoredDate(BreedingResultDate(reader, node, *block, &due), reader.dateFlags());
      }
      return {};
    case kRowCharacteristic:
      if (const auto* record = node.recordAs<CharacteristicRecord>()) return ShortDateText(reader, record->DATE);
      return {};
    case kRowMilking:
      if (const auto* block = node.recordAs<MilkingBlock>())
        return GroupDates(reader, block->group.firstDate, block->group.lastDate);
      return {};
    case kRowEggs:
      if (const auto* block = node.recordAs<EggBlock>())
        return GroupDates(reader, block->group.firstDate, block->group.lastDate);
      return {};
    default: return {};
  }
}

QString BreedingResultDetails(DetailRecordReader& reader, const ListNode& node, const BreedingResultBlock& block) {
  const BreedingXrefRecord& result = block.result;
  if (IsOffspringRow(node, result)) return Text(kTextDelivered);
  switch (result.TYPE) {
    case 0: return Text(kTextBred);
    case 1: {
      bool due = false;
      // Called for `due` alone; the date is dropped. Asking the function behind the date column
      // keeps the label in step with the date shown: due date, then conception, then bred.
      BreedingResultDate(reader, node, block, &due);
      if (due) return Text(kTextDueDate);
      return result.CONCPTNDATE[0] ? Text(kTextConception) : Text(kTextBred);
    }
    case 2: return Text(kTextDelivered);
    case 3: return Text(kTextMiscarried);
    case 4: return Text(kTextAborted);
    case 5: return Text(kTextNotPregnant);
    default: return {};
  }
}

QString DetailsColumn(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowAnimal:
    case kRowPedigree:
      if (const auto* animal = node.recordAs<AnimalRecord>()) return Str(animal->NAME);
      return {};
    case kRowEventLink:
      if (const auto* link = node.recordAs<EventXrefRecord>())
        return Str(reader.location(reader.event(link->AFID_EVT).AFID_LOC).NAME);
      return {};
    case kRowBreeding: return Text(kTextBred);
    case kRowBreedingResult:
      if (const auto* block = node.recordAs<BreedingResultBlock>()) return BreedingResultDetails(reader, node, *block);
      return {};
    case kRowIdLink:
      if (const auto* link = node.recordAs<IdXrefRecord>()) return Str(reader.identifier(link->AFID_IDV).IDVVALUE);
      return {};
    case kRowNameLink:
      if (const auto* link = node.recordAs<NameXrefRecord>()) return Str(reader.altName(link->AFID_NMV).NMVVALUE);
      return {};
    case kRowCharacteristic:
      if (const auto* record = node.recordAs<CharacteristicRecord>()) return Str(record->COMMENT);
      return {};
    case kRowMilking:
      if (const auto* block = node.recordAs<MilkingBlock>()) {
        // The count shown is the number of records in the group, whatever units they were entered
        // in.
        QString text = QStringLiteral("%1, %2 %3")
                           .arg(MilkingGroupQuantityText(block->group))
                           .arg(block->group.count)
                           .arg(Text(kTextRecordS));
        if (const QString unknown = MilkingGroupUnknownUnitsText(block->group); !unknown.isEmpty())
          text += QStringLiteral(", ") + unknown;
        return text;
      }
      return {};
    case kRowEggs:
      if (const auto* block = node.recordAs<EggBlock>())
        return QStringLiteral("%1 %2, %3 %4")
            .arg(block->group.totalEggs)
            .arg(Text(kTextEggS))
            .arg(block->group.count)
            .arg(Text(kTextRecordS));
      return {};
    default: return {};
  }
}

}  // namespace

// The gestation is worked out from the animal, species and breed already in the block, so only the
// breeding is read. The result's TYPE is not checked here; BreedingResultDate calls this for TYPE
// 1 alone.
QString BreedingResultDueDate(DetailRecordReader& reader, const BreedingResultBlock& block) {
  const BreedingRecord& breeding = reader.breeding(block.result.AFID_BRD);
  auto dam = std::make_unique<BreedingResultDam>();
  dam->dam = ListAnimal(block.animal);
  dam->species = block.species;
  dam->breed = block.breed;
  const int32_t gestation = DamGestationTriple(*dam);
  // Zeroed so that a gestation that yields no date gives an empty text, which BreedingResultDate
  // takes as the sign to fall back.
  char16_t due[kStoredDateCapacity] = {};
  DueDateFromGestation(breeding.DATE, breeding.RMVDATE, block.result.CONCPTNDATE, gestation, 1, due,
                       kStoredDateCapacity);
  return Str(due);
}

// Chooses by number of records, not by amount. The comparison is strict, so a tie keeps the
// earlier unit: 3 records in pounds and ounces and 3 in gallons give pounds and ounces, while 4 in
// kilograms beat both. A group without counts also gives pounds and ounces.
int MilkingGroupDisplayUnit(const MilkingGroup& group) {
  // The order of this array is the tie rule; reordering it changes the unit shown for tied groups.
  static constexpr int kTieOrder[] = {kUnitPoundsOunces, kUnitGallons, kUnitQuarts, kUnitKilograms, kUnitLiters};
  int chosen = kTieOrder[0];
  for (int unit : kTieOrder)
    if (group.unitCounts[unit] > group.unitCounts[chosen]) chosen = unit;
  return chosen;
}

QString MilkingGroupQuantityText(const MilkingGroup& group) {
  const int unit = MilkingGroupDisplayUnit(group);
  uint64_t amount = 0;
  // All five sums must be zero to get here; a single nonzero one means the group total is not used
  // at all.
  if (std::all_of(group.unitAmounts, group.unitAmounts + 5, [](int64_t sum) { return sum == 0; })) {
    // A group that carries only its ounces.
    amount = ConvertWideAmount(static_cast<uint64_t>(std::max<int64_t>(group.total, 0)), kUnitPoundsOunces, unit);
  } else {
    // The records entered in the shown unit count as entered; only the others are converted.
    for (int from = 0; from < 5; ++from) {
      // A negative sum counts as 0; cast to unsigned as it is, it would become a huge amount.
      const auto sum = static_cast<uint64_t>(std::max<int64_t>(group.unitAmounts[from], 0));
      // With gallons shown, the gallon sum is added untouched and the litre sum is converted
      // first, so amounts already in the shown unit pick up no rounding.
      amount += from == unit ? sum : ConvertWideAmount(sum, from, unit);
    }
  }
  return QuantityTotalText(amount, unit, 0);
}

// unknownUnits is a bit set in 64-bit words, one bit per unit code: code 70 is bit 6 of word 1.
// Codes are listed in ascending order from the one after kUnitLiters up to 99.
QString MilkingGroupUnknownUnitsText(const MilkingGroup& group) {
  if (group.unknownCount == 0) return {};
  QStringList codes;
  for (int code = kUnitLiters + 1; code < 100; ++code)
    if (group.unknownUnits[code / 64] & (uint64_t{1} << (code % 64))) codes << QString::number(code);
  // The placeholders are filled in this order: the record count first, then the list of codes.
  return FillPlaceholders(Text(kTextNotInTheTotalUnknownUnit),
                          {QString::number(group.unknownCount), codes.join(QStringLiteral(", "))});
}

// Opens no memo itself. A caller that asks for many cells should hold a DetailMemoScope, or the
// records behind each cell are read again.
QString Details1ListText(DetailRecordReader& reader, const ListNode* node, int column) {
  if (!node) return {};
  switch (column) {
    case 0: return KindCode(reader, *node);
    case 1: return TypeText(reader, *node);
    case 2: return DateColumn(reader, *node);
    case 3: return DetailsColumn(reader, *node);
    default: return {};
  }
}

int Details1ListGetText(DetailRecordReader& reader, const ListNode* node, int column, char16_t* buffer,
                        int capacity) {
  // With no room for even a terminator nothing is written, and the result is still 1.
  if (!buffer || capacity <= 0) return 1;
  CopyToBuffer(Details1ListText(reader, node, column), buffer, capacity);
  return 1;
}

void SetDetails1ListTexts(RecordListView* list, std::shared_ptr<DetailRecordReader> reader) {
  // The lambda holds a shared pointer, so the reader lives as long as the text function does. The
  // cast relies on the list's model holding ListNode records.
  list->records()->setTextFunction([reader](const void* record, int column) {
    return Details1ListText(*reader, static_cast<const ListNode*>(record), column);
  });
}
