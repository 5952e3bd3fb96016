/*
 * Loads a breeding's dam rows for editing and saves the breeding with all that hangs on it:
 * results, owners, offspring and born events. LoadDamRows reads each stored result and lets
 * LoadOffspringWithBirthEvents bring its born events into line in memory, while NewDamRow prepares
 * a row without a key. SaveBreeding then writes everything in one transaction, the breeding first
 * because its key goes into the results, whose keys go into the offspring. Each write reads the
 * stored row again and sends just the columns that differ. The caller's records change after the
 * commit and not before.
 */
#include "db/BreedingSave.h"

#include "db/BreedingDeletes.h"
#include "db/ChangeTracking.h"
#include "db/ContactLinks.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/EventLifeCycle.h"
#include "db/KeyCounters.h"
#include "db/QueryIo.h"
#include "db/RecordReminders.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Handed to DbFailure with a line number, so a logged failure can be traced to its statement here.
constexpr char16_t kBreedingSaveModule[] = u"ACFMBreeding";
// Contact link kinds: a breeding's sire and a result's dam, each in the owner role.
constexpr int kTargetBreeding = 3;
constexpr int kTargetBreedingResult = 4;
// NewDamRow reads the animal's own owners under this kind. Once the row is saved they are kept
// under the result's key, as kTargetBreedingResult.
constexpr int kLinkTargetAnimal = 1;
constexpr int kOwnerRole = 1;

// Both arrays must have the same capacity, or the call does not compile.
template <size_t N>
bool Differs(const char16_t (&a)[N], const char16_t (&b)[N]) {
  // The views end at the first terminator, so leftover characters behind it do not count as a
  // change. Both texts must be terminated.
  return std::u16string_view(a) != std::u16string_view(b);
}

// The change bits of the breeding's columns that differ from the stored row.
int32_t BreedingChanges(const BreedingRecord& now, const BreedingRecord& stored) {
  // The bits add up: a new date and a new fee give 0x8 | 0x100 = 0x108. TIMESTAMP is left out, so
  // a breeding saved untouched gives 0 and is not written.
  int32_t bits = 0;
  if (now.AFID_SIRE != stored.AFID_SIRE) bits |= 0x1;
  if (now.TYPE != stored.TYPE) bits |= 0x2;
  if (now.LOCATION != stored.LOCATION) bits |= 0x4;
  if (Differs(now.DATE, stored.DATE)) bits |= 0x8;
  if (now.TIME != stored.TIME) bits |= 0x10;
  if (Differs(now.RMVDATE, stored.RMVDATE)) bits |= 0x20;
  if (now.RMVTIME != stored.RMVTIME) bits |= 0x40;
  if (now.FEETYPE != stored.FEETYPE) bits |= 0x80;
  if (Differs(now.FEE, stored.FEE)) bits |= 0x100;
  if (Differs(now.BEHAVIOR, stored.BEHAVIOR)) bits |= 0x200;
  if (Differs(now.COMMENTS, stored.COMMENTS)) bits |= 0x400;
  return bits;
}

// The same for a breeding result, with bits of its own: TYPE is 0x200 here but 0x2 in a breeding,
// so the two sets must not be mixed. AFID_BRD must be filled in before the call.
int32_t ResultChanges(const BreedingXrefRecord& now, const BreedingXrefRecord& stored) {
  int32_t bits = 0;
  if (now.AFID_BRD != stored.AFID_BRD) bits |= 0x1;
  if (now.AFID_ANI != stored.AFID_ANI) bits |= 0x2;
  if (now.FLAGS != stored.FLAGS) bits |= 0x4;
  if (Differs(now.DLVDATE, stored.DLVDATE)) bits |= 0x8;
  if (now.DLVTIME != stored.DLVTIME) bits |= 0x10;
  if (now.LOCATION != stored.LOCATION) bits |= 0x20;
  if (now.GESTATION != stored.GESTATION) bits |= 0x40;
  if (now.STILLBORN != stored.STILLBORN) bits |= 0x80;
  if (Differs(now.COMMENTS, stored.COMMENTS)) bits |= 0x100;
  if (now.TYPE != stored.TYPE) bits |= 0x200;
  if (Differs(now.CONCPTNDATE, stored.CONCPTNDATE)) bits |= 0x400;
  if (now.CONCPTNTIME != stored.CONCPTNTIME) bits |= 0x800;
  if (Differs(now.HEAT1, stored.HEAT1)) bits |= 0x1000;
  if (Differs(now.HEAT2, stored.HEAT2)) bits |= 0x2000;
  if (Differs(now.HEAT3, stored.HEAT3)) bits |= 0x4000;
  if (Differs(now.HEAT4, stored.HEAT4)) bits |= 0x8000;
  if (Differs(now.HEAT5, stored.HEAT5)) bits |= 0x10000;
  return bits;
}

// Inserts `record` (whose key is its first member) under a new key of `tableId`, or
// updates the columns of `changes`; nothing is written without a change.
template <class Record>
int InsertOrUpdate(DbHandle database, int tableId, Record& record, bool stored, int32_t changes,
                   int (*write)(DbHandle, Record&, bool)) {
  // Holds only while the 32-bit key stays the first member of each record type passed in.
  auto* key = reinterpret_cast<int32_t*>(&record);
  // Leaves before the timestamp is touched, so an unchanged row keeps its old one.
  if (stored && changes == 0) return 1;
  if (!stored) {
    *key = NewRecordId(database, tableId, 1);
    // A new row is marked as a whole; `changes` plays no part.
    record.MODIFIED = kNewRow;
  } else {
    // The timestamp bit joins the others so that the new time below is written with them.
    record.MODIFIED = changes | kChangedTimestamp;
  }
  GetNowTimestamp(record.TIMESTAMP);
  return write(database, record, false);
}

// The born event of an offspring and its link, written when they changed. An event
// without an event type is never written.
int WriteBornEvent(DbHandle database, BreedingOffspring& entry) {
  // The link is skipped too when there is no event type, and the result is still 1.
  EventRecord& event = entry.bornEvent;
  if (event.AFID_ETY == 0) return 1;
  auto stored = std::make_unique<EventRecord>();
  if (!ReadRecordInto(database, event.AFID_EVT, *stored, ReadEvent)) return 0;
  // A missing row is no failure: the stored record keeps key 0, and the event is inserted instead
  // of updated.
  const bool exists = stored->AFID_EVT != 0;
  // Type, date and location are the columns compared; a change to another column of an existing
  // event does not lead to a write.
  int32_t changes = 0;
  if (exists) {
    if (event.AFID_ETY != stored->AFID_ETY) changes |= 0x1;
    if (Differs(event.DATE, stored->DATE)) changes |= 0x2;
    if (event.AFID_LOC != stored->AFID_LOC) changes |= 0x8;
  }
  if (!InsertOrUpdate(database, kTableEvents, event, exists, changes, WriteEvent)) return 0;

  // The event has to be written first: a new one gets its key in InsertOrUpdate, and the link
  // carries that key.
  EventXrefRecord& link = entry.bornLink;
  auto storedLink = std::make_unique<EventXrefRecord>();
  if (!ReadRecordInto(database, link.AFID_EVX, *storedLink, ReadEventXref)) return 0;
  link.AFID_EVT = event.AFID_EVT;
  link.AFID_ANI = entry.animal.AFID_ANI;
  const bool linkExists = storedLink->AFID_EVX != 0;
  int32_t linkChanges = 0;
  if (linkExists) {
    if (link.AFID_EVT != storedLink->AFID_EVT) linkChanges |= 0x1;
    if (link.AFID_ANI != storedLink->AFID_ANI) linkChanges |= 0x2;
  }
  return InsertOrUpdate(database, kTableEventXref, link, linkExists, linkChanges, WriteEventXref);
}

// Links an offspring to the result; its recorded parents give way to the breeding's.
int LinkOffspring(DbHandle database, BreedingOffspring& entry, RecordId result) {
  auto stored = std::make_unique<AnimalRecord>();
  if (!ReadRecordInto(database, entry.animal.AFID_ANI, *stored, ReadAnimal)) return 0;
  // An animal that no longer exists is passed over without failing the save, and one already
  // linked to this result keeps its recorded parents.
  if (stored->AFID_ANI == 0 || stored->AFID_BRX == result) return 1;
  // Starts from an empty record, since MODIFIED names the columns to write. The father and mother
  // marked below are thus overwritten with 0.
  auto animal = std::make_unique<AnimalRecord>();
  animal->AFID_ANI = stored->AFID_ANI;
  animal->AFID_BRX = result;
  // With both parents recorded the column bits become 0x80 | 0x40 | 0x20 = 0xE0; with neither,
  // just 0x80.
  animal->MODIFIED = 0x80 | kChangedTimestamp;
  if (stored->AFID_FATHER) animal->MODIFIED |= 0x40;
  if (stored->AFID_MOTHER) animal->MODIFIED |= 0x20;
  GetNowTimestamp(animal->TIMESTAMP);
  if (!WriteAnimal(database, *animal, false)) return 0;
  // The entry follows the row, so that after the commit the caller's list shows the link and the
  // cleared parents.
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
  // Set before the comparison, because the breeding may have received its key only moments ago in
  // this save.
  result.AFID_BRD = breeding.AFID_BRD;
  const int32_t changes = exists ? ResultChanges(result, *stored) : 0;
  if (!InsertOrUpdate(database, kTableBreedingXref, result, exists, changes, WriteBreedingXref)) return fail(__LINE__);
  // Comes after the write, as a new result has no key until then. An unchanged result leaves its
  // reminders alone.
  if (!exists || changes != 0) UpdateBreedingReminders(database, result, row.dam, breeding, 1);
  if (DbResult links = WriteContactLinks(database, row.owners, result.AFID_BRX, kTargetBreedingResult, kOwnerRole);
      !links)
    return links;
  // Runs before the linking below, so LinkOffspring reads each animal as the unlinking left it.
  if (DbResult unlinked = UnlinkOffspring(database, result.AFID_BRX, &row.offspring); !unlinked) return unlinked;
  for (BreedingOffspring& entry : row.offspring)
    if (!WriteBornEvent(database, entry) || !LinkOffspring(database, entry, result.AFID_BRX)) return fail(__LINE__);
  return DbSuccess();
}

}  // namespace

// Fills row.offspring from the animals linked to the result. bornEventsDiffer ends as 1 when an
// event was changed in memory or when the loading failed.
DbResult LoadOffspringWithBirthEvents(DbHandle database, BreedingResultEntry& row) {
  row.offspring.clear();
  row.bornEventsDiffer = 0;
  // A result not yet saved has key 0; the query would otherwise look for animals whose AFID_BRX is
  // 0, which belong to no result.
  if (row.result.AFID_BRX == 0) return DbSuccess();
  std::vector<RecordId> born;
  {
    // The keys are gathered first and the animals read afterwards, so no other query runs inside
    // this one.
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
    // The reference holds for this pass only: the next emplace_back may move the entries.
    BreedingOffspring& entry = row.offspring.emplace_back();
    if (!ReadRecordInto(database, animal, entry.animal, ReadAnimal)) {
      row.bornEventsDiffer = 1;
      return DbLastFailure(database);
    }
    if (DbResult found = FindBornEvent(database, animal, &entry.bornLink, &entry.bornEvent); !found) {
      row.bornEventsDiffer = 1;
      return found;
    }
    // Only an animal with a born event has one to align.
    if (entry.bornEvent.AFID_EVT == 0) continue;
    // The result's delivery date and location win over those of the event. Nothing is written yet;
    // WriteBornEvent finds the difference from the stored row when the breeding is saved.
    if (Differs(entry.bornEvent.DATE, row.result.DLVDATE) || entry.bornEvent.AFID_LOC != row.result.LOCATION) {
      // Both arrays are equally long, or Differs above would not compile.
      std::memcpy(entry.bornEvent.DATE, row.result.DLVDATE, sizeof row.result.DLVDATE);
      entry.bornEvent.AFID_LOC = row.result.LOCATION;
      row.bornEventsDiffer = 1;
    }
  }
  return DbSuccess();
}

// The result keeps key 0, which makes SaveDamRow insert it. Returns 0 when a read fails, with the
// row partly filled.
int NewDamRow(DbHandle database, RecordId dam, BreedingResultEntry* row) {
  *row = BreedingResultEntry{};
  row->result.AFID_ANI = dam;
  // The order matters: the keys of the species and the breed come from the animal read first.
  if (!ReadRecordInto(database, dam, row->dam.dam, ReadAnimal) ||
      !ReadRecordInto(database, row->dam.dam.AFID_SPE, row->dam.species, ReadSpecie) ||
      !ReadRecordInto(database, row->dam.dam.AFID_BRE, row->dam.breed, ReadBreed))
    return 0;
  row->owners = GetLinkedContactIds(database, dam, kLinkTargetAnimal, kOwnerRole);
  return 1;
}

// On a failure `rows` keeps what was read so far, the last entry perhaps incomplete.
DbResult LoadDamRows(DbHandle database, RecordId breeding, std::vector<BreedingResultEntry>* rows) {
  rows->clear();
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
  // Makes room at once, so the large entries are not moved while the list grows.
  rows->reserve(results.size());
  for (RecordId key : results) {
    BreedingResultEntry& row = rows->emplace_back();
    if (!ReadRecordInto(database, key, row.result, ReadBreedingXref) ||
        !ReadRecordInto(database, row.result.AFID_ANI, row.dam.dam, ReadAnimal) ||
        !ReadRecordInto(database, row.dam.dam.AFID_SPE, row.dam.species, ReadSpecie) ||
        !ReadRecordInto(database, row.dam.dam.AFID_BRE, row.dam.breed, ReadBreed))
      return DbFailure(database, kBreedingSaveModule, __LINE__);
    // Owners come from the result's own links, not from the dam's, so they can differ from the
    // animal's present owners.
    row.owners = GetLinkedContactIds(database, key, kTargetBreedingResult, kOwnerRole);
    if (DbResult offspring = LoadOffspringWithBirthEvents(database, row); !offspring) return offspring;
  }
  return DbSuccess();
}

// Every failure returns before the commit, leaving `breeding` and `dams` untouched.
DbResult SaveBreeding(DbHandle database, BreedingRecord& breeding, const std::vector<RecordId>& sireOwners,
                      std::vector<BreedingResultEntry>& dams) {
  // Working copies: a failed save leaves the caller's records as the user left them.
  auto written = std::make_unique<BreedingRecord>(breeding);
  std::vector<BreedingResultEntry> rows = dams;
  const auto fail = [&](int line) { return DbFailure(database, kBreedingSaveModule, line); };
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return fail(__LINE__);

  auto stored = std::make_unique<BreedingRecord>();
  if (!ReadRecordInto(database, written->AFID_BRD, *stored, ReadBreeding)) return fail(__LINE__);
  const bool exists = stored->AFID_BRD != 0;
  // Must come before the links and results, which use the key that a new breeding receives here.
  if (!InsertOrUpdate(database, kTableBreeding, *written, exists, exists ? BreedingChanges(*written, *stored) : 0,
                      WriteBreeding))
    return fail(__LINE__);
  if (DbResult links = WriteContactLinks(database, sireOwners, written->AFID_BRD, kTargetBreeding, kOwnerRole); !links)
    return links;

  // Results no longer listed go with their reminders; their offspring are unlinked.
  if (exists) {
    // Read before the loop below inserts new results, so these are just the ones from earlier
    // saves.
    std::vector<RecordId> storedKeys;
    RecordId key = 0;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = 1;
    const int t = kTableBreedingXref;
    if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_BRD"), written->AFID_BRD)},
                    bindings, &key, [&](RecordId each) { storedKeys.push_back(each); }))
      return fail(__LINE__);
    for (RecordId result : storedKeys) {
      // With 5, 6 and 7 stored and 5, 7 and 0 listed, 6 is deleted; the 0 is a new row, matches no
      // stored key and is inserted below.
      const bool listed = std::any_of(rows.begin(), rows.end(),
                                      [&](const BreedingResultEntry& row) { return row.result.AFID_BRX == result; });
      if (!listed && !DeleteBreedingResult(database, result)) return fail(__LINE__);
    }
  }
  for (BreedingResultEntry& row : rows)
    if (DbResult saved = SaveDamRow(database, *written, row); !saved) return saved;
  if (!transaction.Commit()) return fail(__LINE__);
  // Copied back only now, so that the new keys and timestamps reach the caller once they are
  // really stored. A second save then updates instead of inserting.
  breeding = *written;
  dams = std::move(rows);
  return DbSuccess();
}
