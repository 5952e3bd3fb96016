/*
 * Writes breedings and breeding results edited in memory back to the database. Both functions
 * write a copy stamped with the change bits and a new time, and hand it back to the caller's
 * record only after success. Saving a result first brings its dependents into line, either the
 * born events or the offspring links and then the reminders, all in one transaction with the
 * result.
 */
#include "db/breeding/BreedingEdits.h"

#include "core/breeding/BreedingVocabulary.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/queries/Queries.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"

#include <memory>

namespace {

constexpr char16_t kBreedingEditsModule[] = u"ACFMBreeding";

}  // namespace

DbResult WriteBreedingEdits(DbHandle database, BreedingRecord& breeding, int32_t changed) {
  auto written = std::make_unique<BreedingRecord>(breeding);
  written->MODIFIED = changed | kChangedTimestamp;
  GetNowTimestamp(written->TIMESTAMP);
  if (!WriteBreeding(database, *written, false)) return DbLastFailure(database);
  // The changes are stored now, so the caller gets a record with none pending.
  written->MODIFIED = 0;
  breeding = *written;
  return DbSuccess();
}

DbResult SaveBreedingResultEdits(DbHandle database, BreedingResultEntry& entry, int32_t changed) {
  BreedingXrefRecord& result = entry.result;
  const bool keepsOffspring = ResultKeepsOffspring(result.TYPE);
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbFailure(database, kBreedingEditsModule, __LINE__);
  // The events' new date and location must already be in `child.bornEvent`; this loop only marks
  // and writes them.
  if (keepsOffspring && entry.bornEventsDiffer) {
    // The delivery date and location are the born event's date and location.
    const int32_t eventBits = ((changed & 0x8) ? 0x2 : 0) | ((changed & 0x20) ? 0x8 : 0);
    auto event = std::make_unique<EventRecord>();
    for (BreedingOffspring& child : entry.offspring) {
      if (eventBits == 0 || child.bornEvent.AFID_EVT == 0) continue;
      child.bornEvent.MODIFIED = eventBits | kChangedTimestamp;
      GetNowTimestamp(child.bornEvent.TIMESTAMP);
      PutBornEvent(child.bornEvent, *event);
      if (!WriteEvent(database, *event, false)) return DbLastFailure(database);
    }
  }
  // Relies on the loaded list: if the offspring were not read beforehand, it is empty and the
  // animals keep their link.
  if (!keepsOffspring && !entry.offspring.empty() && !UnlinkAnimalsFromBreedingXref(database, result.AFID_BRX))
    return DbFailure(database, kBreedingEditsModule, __LINE__);
  auto breeding = std::make_unique<BreedingRecord>();
  if (!ReadRecordInto(database, result.AFID_BRD, *breeding, ReadBreeding)) return DbLastFailure(database);
  if (!UpdateBreedingReminders(database, result, entry.dam, *breeding, 1)) return DbLastFailure(database);
  auto written = std::make_unique<BreedingXrefRecord>(result);
  written->MODIFIED = changed | kChangedTimestamp;
  GetNowTimestamp(written->TIMESTAMP);
  if (!WriteBreedingXref(database, *written, false)) return DbLastFailure(database);
  if (!transaction.Commit()) return DbFailure(database, kBreedingEditsModule, __LINE__);
  written->MODIFIED = 0;
  // Done only after the commit, so a failure leaves `entry.result` with its old timestamp.
  result = *written;
  return DbSuccess();
}
