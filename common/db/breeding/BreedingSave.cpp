#include "db/breeding/BreedingSave.h"

#include "core/texts/TextBuffer.h"
#include "db/breeding/BreedingDeletes.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/reference/ContactLinks.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/events/EventLifeCycle.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/rows/StoredRows.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kBreedingSaveModule[] = u"ACFMBreeding";
// Contact link kinds: a breeding's sire and a result's dam, each in the owner role.
constexpr int kTargetBreeding = 3;
constexpr int kTargetBreedingResult = 4;
constexpr int kLinkTargetAnimal = 1;
constexpr int kOwnerRole = 1;

// Inserts `record` under a new key of `tableId`, or
// updates the columns of `changes`; nothing is written without a change.
template <class Record>
int InsertOrUpdate(DbHandle database, int tableId, Record& record, bool stored, int32_t changes,
                   int (*write)(DbHandle, Record&, bool)) {
  if (stored && changes == 0) return 1;
  if (!stored) {
    SetRecordKey(FarmTable(tableId), record, NewRecordId(database, tableId, 1));
    record.MODIFIED = kNewRow;
  } else {
    record.MODIFIED = changes | kChangedTimestamp;
  }
  GetNowTimestamp(record.TIMESTAMP);
  return write(database, record, false);
}

// The born event of an offspring and its link, written when they changed. An event
// without an event type is never written.
int WriteBornEvent(DbHandle database, BreedingOffspring& entry) {
  BornEvent& born = entry.bornEvent;
  if (born.AFID_ETY == 0) return 1;
  auto event = std::make_unique<EventRecord>();
  PutBornEvent(born, *event);
  auto stored = std::make_unique<EventRecord>();
  if (!ReadRecordInto(database, event->AFID_EVT, *stored, ReadEvent)) return 0;
  const bool exists = stored->AFID_EVT != 0;
  int32_t changes = 0;
  if (exists) {
    // The born event's editor changes only these; the rest of the row stays as stored.
    changes = ChangedColumns(FarmTable(kTableEvents), *event, *stored) &
              (kEventTypeIdBit | kEventDateBit | kEventLocationBit);
  }
  if (!InsertOrUpdate(database, kTableEvents, *event, exists, changes, WriteEvent)) return 0;
  // The key, change mask and time stamp the write gave it.
  born.AFID_EVT = event->AFID_EVT;
  born.MODIFIED = event->MODIFIED;
  std::copy(std::begin(event->TIMESTAMP), std::end(event->TIMESTAMP), born.TIMESTAMP);

  EventXrefRecord& link = entry.bornLink;
  auto storedLink = std::make_unique<EventXrefRecord>();
  if (!ReadRecordInto(database, link.AFID_EVX, *storedLink, ReadEventXref)) return 0;
  link.AFID_EVT = born.AFID_EVT;
  link.AFID_ANI = entry.animal.AFID_ANI;
  const bool linkExists = storedLink->AFID_EVX != 0;
  int32_t linkChanges = 0;
  if (linkExists) {
    linkChanges = ChangedColumns(FarmTable(kTableEventXref), link, *storedLink) &
                  (kEventXrefEventBit | kEventXrefAnimalBit);
  }
  return InsertOrUpdate(database, kTableEventXref, link, linkExists, linkChanges, WriteEventXref);
}

// Links an offspring to the result; its recorded parents give way to the breeding's.
int LinkOffspring(DbHandle database, BreedingOffspring& entry, RecordId result) {
  auto stored = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database, entry.animal.AFID_ANI, *stored, ReadAnimal)) return 0;
  if (stored->AFID_ANI == 0 || stored->AFID_BRX == result) return 1;
  auto animal = std::make_unique<AnimalRecord>();
  animal->AFID_ANI = stored->AFID_ANI;
  animal->AFID_BRX = result;
  animal->MODIFIED = kAnimalBreedingResultBit | kChangedTimestamp;
  if (stored->AFID_FATHER) animal->MODIFIED |= kAnimalFatherBit;
  if (stored->AFID_MOTHER) animal->MODIFIED |= kAnimalMotherBit;
  GetNowTimestamp(animal->TIMESTAMP);
  if (!WriteAnimal(database, *animal, false)) return 0;
  entry.animal.AFID_BRX = result;
  entry.animal.AFID_FATHER = 0;
  entry.animal.AFID_MOTHER = 0;
  return 1;
}

// A failure of the row's own statements is logged here; one of the contact links or the
// unlinking was logged where it happened and is handed up as it is.
DbResult SaveDamRow(DbHandle database, const BreedingRecord& breeding, BreedingResultEntry& row) {
  const auto fail = [&](int line) { return DbFailure(database, kBreedingSaveModule, line); };
  BreedingXrefRecord& result = row.result;
  auto stored = std::make_unique<BreedingXrefRecord>();
  if (!ReadRecordInto(database, result.AFID_BRX, *stored, ReadBreedingXref)) return fail(__LINE__);
  const bool exists = stored->AFID_BRX != 0;
  result.AFID_BRD = breeding.AFID_BRD;
  const int32_t changes = exists ? ChangedColumns(FarmTable(kTableBreedingXref), result, *stored) : 0;
  if (!InsertOrUpdate(database, kTableBreedingXref, result, exists, changes, WriteBreedingXref)) return fail(__LINE__);
  if (!exists || changes != 0) UpdateBreedingReminders(database, result, row.dam, breeding, 1);
  if (DbResult links = WriteContactLinks(database, row.owners, result.AFID_BRX, kTargetBreedingResult, kOwnerRole);
      !links)
    return links;
  if (DbResult unlinked = UnlinkOffspring(database, result.AFID_BRX, &row.offspring); !unlinked) return unlinked;
  for (BreedingOffspring& entry : row.offspring)
    if (!WriteBornEvent(database, entry) || !LinkOffspring(database, entry, result.AFID_BRX)) return fail(__LINE__);
  return DbSuccess();
}

// What a save writes into the caller's dam rows besides what the user entered: keys,
// change masks, timestamps and the links it makes. Kept for each row the save reaches, so
// that a failed save can give the rows back as they were without holding a second copy of
// every row (a dam row with its offspring is tens of kilobytes of fixed-size records).
struct RowWrites {
  template <class Record>
  struct Stamp {
    int32_t key = 0;
    int32_t modified = 0;
    char16_t timestamp[15] = {};
    void keep(const Record& record, int32_t recordKey) {
      key = recordKey;
      modified = record.MODIFIED;
      std::copy(std::begin(record.TIMESTAMP), std::end(record.TIMESTAMP), timestamp);
    }
    void restore(Record& record, int32_t& recordKey) const {
      recordKey = key;
      record.MODIFIED = modified;
      std::copy(std::begin(timestamp), std::end(timestamp), record.TIMESTAMP);
    }
  };
  struct Offspring {
    int32_t breedingResult = 0, father = 0, mother = 0;
    Stamp<BornEvent> event;
    Stamp<EventXrefRecord> link;
    int32_t linkEvent = 0, linkAnimal = 0;
  };
  RecordId key = 0;  // the row's result key
  Stamp<BreedingXrefRecord> result;
  int32_t breeding = 0;
  std::vector<Offspring> offspring;

  // Of a row whose entry is not held only its key: what the save read of it is gone.
  explicit RowWrites(const BreedingDamRow& damRow) : key(damRow.result) {
    if (!damRow.entry) return;
    const BreedingResultEntry& row = *damRow.entry;
    result.keep(row.result, row.result.AFID_BRX);
    breeding = row.result.AFID_BRD;
    offspring.reserve(row.offspring.size());
    for (const BreedingOffspring& entry : row.offspring) {
      Offspring& kept = offspring.emplace_back();
      kept.breedingResult = entry.animal.AFID_BRX;
      kept.father = entry.animal.AFID_FATHER;
      kept.mother = entry.animal.AFID_MOTHER;
      kept.event.keep(entry.bornEvent, entry.bornEvent.AFID_EVT);
      kept.link.keep(entry.bornLink, entry.bornLink.AFID_EVX);
      kept.linkEvent = entry.bornLink.AFID_EVT;
      kept.linkAnimal = entry.bornLink.AFID_ANI;
    }
  }
  void restore(BreedingDamRow& damRow) const {
    damRow.result = key;
    if (!damRow.entry) return;
    BreedingResultEntry& row = *damRow.entry;
    result.restore(row.result, row.result.AFID_BRX);
    row.result.AFID_BRD = breeding;
    for (size_t n = 0; n < offspring.size() && n < row.offspring.size(); ++n) {
      const Offspring& kept = offspring[n];
      BreedingOffspring& entry = row.offspring[n];
      entry.animal.AFID_BRX = kept.breedingResult;
      entry.animal.AFID_FATHER = kept.father;
      entry.animal.AFID_MOTHER = kept.mother;
      kept.event.restore(entry.bornEvent, entry.bornEvent.AFID_EVT);
      kept.link.restore(entry.bornLink, entry.bornLink.AFID_EVX);
      entry.bornLink.AFID_EVT = kept.linkEvent;
      entry.bornLink.AFID_ANI = kept.linkAnimal;
    }
  }
};

// SaveBreeding's one transaction over the caller's dam rows; what it is about to change
// in each row is kept in `undo` first.
DbResult WriteBreedingWithDams(DbHandle database, BreedingRecord& written, const std::vector<RecordId>& sireOwners,
                               BreedingDams& dams, std::vector<RowWrites>& undo) {
  const auto fail = [&](int line) { return DbFailure(database, kBreedingSaveModule, line); };
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return fail(__LINE__);

  auto stored = std::make_unique<BreedingRecord>();
  if (!ReadRecordInto(database, written.AFID_BRD, *stored, ReadBreeding)) return fail(__LINE__);
  const bool exists = stored->AFID_BRD != 0;
  const int32_t changes = exists ? ChangedColumns(FarmTable(kTableBreeding), written, *stored) : 0;
  if (!InsertOrUpdate(database, kTableBreeding, written, exists, changes, WriteBreeding)) return fail(__LINE__);
  if (DbResult links = WriteContactLinks(database, sireOwners, written.AFID_BRD, kTargetBreeding, kOwnerRole); !links)
    return links;

  // Results no longer listed go with their reminders; their offspring are unlinked.
  if (exists) {
    std::vector<RecordId> storedKeys;
    RecordId key = 0;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = 1;
    const int t = kTableBreedingXref;
    if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_BRD"), written.AFID_BRD)},
                    bindings, &key, [&](RecordId each) { storedKeys.push_back(each); }))
      return fail(__LINE__);
    std::vector<RecordId> listed;
    listed.reserve(dams.rows.size());
    for (const BreedingDamRow& row : dams.rows) listed.push_back(row.result);
    std::sort(listed.begin(), listed.end());
    for (RecordId result : storedKeys)
      if (!std::binary_search(listed.begin(), listed.end(), result) && !DeleteBreedingResult(database, result))
        return fail(__LINE__);
  }
  undo.reserve(dams.rows.size());
  // The rows whose entry is not held are read one at a time into this one.
  std::unique_ptr<BreedingResultEntry> read;
  for (BreedingDamRow& row : dams.rows) {
    undo.emplace_back(row);
    BreedingResultEntry* entry = row.entry.get();
    if (!entry) {
      // A stored result the user left alone changes only by following the breeding's
      // dates or its delivery; without either the save would write nothing of it.
      if (row.result != 0 && !dams.gestationsFollowBreeding && !row.bornEventsDiffer) continue;
      if (!read) read = std::make_unique<BreedingResultEntry>();
      if (DbResult loaded = ReadDamEntry(database, written, dams, row, read.get()); !loaded) return loaded;
      entry = read.get();
    }
    if (DbResult saved = SaveDamRow(database, written, *entry); !saved) return saved;
    row.result = entry->result.AFID_BRX;
  }
  if (!transaction.Commit()) return fail(__LINE__);
  return DbSuccess();
}

}  // namespace

DbResult LoadOffspringWithBirthEvents(DbHandle database, BreedingResultEntry& row) {
  row.offspring.clear();
  row.bornEventsDiffer = 0;
  if (row.result.AFID_BRX == 0) return DbSuccess();
  std::vector<RecordId> born;
  {
    RecordId key = 0;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = 1;
    const int t = kTableAnimals;
    if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_BRX"), row.result.AFID_BRX)},
                    bindings, &key, [&](RecordId each) { born.push_back(each); })) {
      row.bornEventsDiffer = 1;
      return DbFailure(database, kBreedingSaveModule, __LINE__);
    }
  }
  for (RecordId animal : born) {
    BreedingOffspring& entry = row.offspring.emplace_back();
    if (!ReadBreedingAnimal(database, animal, entry.animal)) {
      row.bornEventsDiffer = 1;
      return DbLastFailure(database);
    }
    if (DbResult found = FindOffspringBornEvent(database, animal, entry); !found) {
      row.bornEventsDiffer = 1;
      return found;
    }
    // Only an animal with a born event has one to align.
    if (entry.bornEvent.AFID_EVT == 0) continue;
    if (!SameText(entry.bornEvent.DATE, row.result.DLVDATE) || entry.bornEvent.AFID_LOC != row.result.LOCATION) {
      std::memcpy(entry.bornEvent.DATE, row.result.DLVDATE, sizeof row.result.DLVDATE);
      entry.bornEvent.AFID_LOC = row.result.LOCATION;
      row.bornEventsDiffer = 1;
    }
  }
  return DbSuccess();
}

DbResult FindOffspringBornEvent(DbHandle database, RecordId animal, BreedingOffspring& entry) {
  auto event = std::make_unique<EventRecord>();
  const DbResult found = FindBornEvent(database, animal, &entry.bornLink, event.get());
  entry.bornEvent = KeptBornEvent(*event);
  return found;
}

int NewDamRow(DbHandle database, RecordId dam, BreedingResultEntry* row) {
  *row = BreedingResultEntry{};
  row->result.AFID_ANI = dam;
  if (!ReadBreedingAnimal(database, dam, row->dam.dam) ||
      !ReadRecordInto(database, row->dam.dam.AFID_SPE, row->dam.species, ReadSpecie) ||
      !ReadRecordInto(database, row->dam.dam.AFID_BRE, row->dam.breed, ReadBreed))
    return 0;
  row->owners = GetLinkedContactIds(database, dam, kLinkTargetAnimal, kOwnerRole);
  return 1;
}

int NewBreedingDamRow(DbHandle database, RecordId dam, BreedingDamRow* row) {
  *row = BreedingDamRow{};
  return ReadBreedingAnimal(database, dam, row->listed);
}

DbResult LoadDamRows(DbHandle database, RecordId breeding, BreedingDams* dams) {
  dams->rows.clear();
  dams->gestationsFollowBreeding = false;
  std::vector<RecordId> results;
  {
    RecordId key = 0;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = 1;
    const int t = kTableBreedingXref;
    if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_BRD"), breeding)}, bindings, &key,
                    [&](RecordId each) { results.push_back(each); }))
      return DbFailure(database, kBreedingSaveModule, __LINE__);
  }
  dams->rows.reserve(results.size());
  // Each result is read into this one entry, to find whether her offspring's born events
  // follow her delivery; the row keeps only what the dams list shows.
  auto read = std::make_unique<BreedingResultEntry>();
  for (RecordId key : results) {
    BreedingDamRow& row = dams->rows.emplace_back();
    row.result = key;
    if (!ReadRecordInto(database, key, read->result, ReadBreedingXref) ||
        !ReadBreedingAnimal(database, read->result.AFID_ANI, row.listed))
      return DbFailure(database, kBreedingSaveModule, __LINE__);
    if (DbResult offspring = LoadOffspringWithBirthEvents(database, *read); !offspring) return offspring;
    row.bornEventsDiffer = read->bornEventsDiffer;
  }
  return DbSuccess();
}

DbResult ReadDamEntry(DbHandle database, const BreedingRecord& breeding, const BreedingDams& dams,
                      const BreedingDamRow& row, BreedingResultEntry* entry) {
  if (row.result == 0) {
    if (!NewDamRow(database, row.listed.AFID_ANI, entry)) return DbFailure(database, kBreedingSaveModule, __LINE__);
  } else {
    *entry = BreedingResultEntry{};
    BreedingResultDam& dam = entry->dam;
    if (!ReadRecordInto(database, row.result, entry->result, ReadBreedingXref) ||
        !ReadBreedingAnimal(database, entry->result.AFID_ANI, dam.dam) ||
        !ReadRecordInto(database, dam.dam.AFID_SPE, dam.species, ReadSpecie) ||
        !ReadRecordInto(database, dam.dam.AFID_BRE, dam.breed, ReadBreed))
      return DbFailure(database, kBreedingSaveModule, __LINE__);
    entry->owners = GetLinkedContactIds(database, row.result, kTargetBreedingResult, kOwnerRole);
    if (DbResult offspring = LoadOffspringWithBirthEvents(database, *entry); !offspring) return offspring;
  }
  // A gestation too long was refused when the dates were picked.
  if (dams.gestationsFollowBreeding) (void)StoreElapsedGestation(breeding, entry->result);
  return DbSuccess();
}

DbResult HoldDamEntry(DbHandle database, const BreedingRecord& breeding, const BreedingDams& dams,
                      BreedingDamRow& row) {
  if (row.entry) return DbSuccess();
  auto entry = std::make_unique<BreedingResultEntry>();
  if (DbResult read = ReadDamEntry(database, breeding, dams, row, entry.get()); !read) return read;
  row.entry = std::move(entry);
  return DbSuccess();
}

namespace {

// Whether the save writes the same of two entries of one dam: her result's columns, her
// owners, and her offspring with their born events and links.
bool SameDamEntry(const BreedingResultEntry& a, const BreedingResultEntry& b) {
  if (a.result.AFID_BRX != b.result.AFID_BRX || ChangedColumns(FarmTable(kTableBreedingXref), a.result, b.result) != 0 ||
      a.owners != b.owners || a.offspring.size() != b.offspring.size())
    return false;
  for (size_t n = 0; n < a.offspring.size(); ++n) {
    const BreedingOffspring& x = a.offspring[n];
    const BreedingOffspring& y = b.offspring[n];
    const BornEvent& e = x.bornEvent;
    const BornEvent& f = y.bornEvent;
    if (x.animal.AFID_ANI != y.animal.AFID_ANI || x.bornLink.AFID_EVX != y.bornLink.AFID_EVX ||
        e.AFID_EVT != f.AFID_EVT || e.AFID_ETY != f.AFID_ETY || !SameText(e.DATE, f.DATE) ||
        e.AFID_LOC != f.AFID_LOC || !SameText(e.COMMENT, f.COMMENT) || e.WEIGHT != f.WEIGHT)
      return false;
  }
  return true;
}

}  // namespace

DbResult ReleaseDamEntry(DbHandle database, const BreedingRecord& breeding, const BreedingDams& dams,
                         BreedingDamRow& row) {
  if (!row.entry) return DbSuccess();
  auto again = std::make_unique<BreedingResultEntry>();
  if (DbResult read = ReadDamEntry(database, breeding, dams, row, again.get()); !read) return read;
  if (SameDamEntry(*row.entry, *again)) row.entry.reset();
  return DbSuccess();
}

DbResult StoreDamGestations(DbHandle database, const BreedingRecord& breeding, BreedingDams& dams, bool* fit) {
  dams.gestationsFollowBreeding = true;
  *fit = true;
  std::vector<RecordId> notHeld;
  for (BreedingDamRow& row : dams.rows) {
    if (row.entry)
      *fit = StoreElapsedGestation(breeding, row.entry->result) && *fit;
    else if (row.result != 0)
      notHeld.push_back(row.result);
  }
  if (notHeld.empty()) return DbSuccess();
  // The breeding's stored results in one pass; those of dams no longer listed are left out.
  std::sort(notHeld.begin(), notHeld.end());
  const int t = kTableBreedingXref;
  if (!ForEachStoredRow<BreedingXrefRecord>(
          database, t, {Int32Condition(TableOrdinal(t, u"AFID_BRD"), breeding.AFID_BRD)},
          [&](BreedingXrefRecord& result) {
            if (std::binary_search(notHeld.begin(), notHeld.end(), result.AFID_BRX))
              *fit = StoreElapsedGestation(breeding, result) && *fit;
          }))
    return DbFailure(database, kBreedingSaveModule, __LINE__);
  return DbSuccess();
}

DbResult SaveBreeding(DbHandle database, BreedingRecord& breeding, const std::vector<RecordId>& sireOwners,
                      BreedingDams& dams) {
  // The breeding is written from a working copy, the dam rows in place with what the
  // save changes in them kept aside: a failed save leaves the caller's records as the
  // user left them.
  auto written = std::make_unique<BreedingRecord>(breeding);
  std::vector<RowWrites> undo;
  if (DbResult saved = WriteBreedingWithDams(database, *written, sireOwners, dams, undo); !saved) {
    for (size_t n = 0; n < undo.size(); ++n) undo[n].restore(dams.rows[n]);
    return saved;
  }
  breeding = *written;
  return DbSuccess();
}
