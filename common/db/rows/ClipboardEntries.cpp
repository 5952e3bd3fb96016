/*
 * Checks, inserts, saves, unlinks and deletes events clipboard entries, and sweeps out nameless
 * ones that no event link uses. An entry begins as a row that InsertEventsClipboardEntry writes
 * under a new key, and SaveEventsClipboardEntry later updates that row. Saving doesn't run
 * CheckEventsClipboardEntry, so a caller has to check first. The MODIFIED mask tells a write what
 * to send and is cleared once an insert or save succeeds.
 */
#include "db/rows/ClipboardEntries.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "core/texts/TextBuffer.h"

#include <QStringView>

#include <memory>
#include <vector>

namespace {

constexpr char16_t kClipboardEntriesModule[] = u"ACFMClipboardEvents";

// The order decides which refusal is answered: an entry without name and date is refused for its
// name. The location counts only when it is tracked, and key 0 means none was chosen.
const FieldRule<EventsClipboardInput> kEventsClipboardRules[] = {
    {[](const EventsClipboardInput& in) { return in.entry.NAME[0] == 0; },
     {static_cast<int32_t>(EventsClipboardField::kName), kTextName, kTextErrorMissingInformation}},
    {[](const EventsClipboardInput& in) { return in.entry.DATE[0] == 0; },
     {static_cast<int32_t>(EventsClipboardField::kStartDate), kTextStartDate, kTextErrorMissingInformation}},
    {[](const EventsClipboardInput& in) { return in.locationTracked && in.entry.AFID_LOC == 0; },
     {static_cast<int32_t>(EventsClipboardField::kLocation), kTextLocation, kTextErrorMissingInformation}},
};

}  // namespace

FieldCheck CheckEventsClipboardEntry(const EventsClipboardInput& input) {
  return FirstRefusal(kEventsClipboardRules, input);
}

int SweepUnsavedEventsClipboardEntries(DbHandle database) {
  const int t = kTableClipboard;
  auto row = std::make_unique<ClipboardEntryRecord>();
  // Two columns are read; the third slot stays zero because an ordinal of 0 ends a column list.
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = 1;
  bindings[1].ordinal = TableOrdinal(t, u"NAME");
  std::vector<RecordId> nameless;
  const int read = ForEachRow(database, TableList, t,
                              Conditions{IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, kClipboardEvents)},
                              bindings, row.get(), [&](ClipboardEntryRecord& entry) {
                                // Keys are only collected here and deleted after the read, so the
                                // table doesn't change under its own cursor. Clearing the record
                                // keeps one row's values from passing for the next row's.
                                if (QStringView(entry.NAME).trimmed().isEmpty()) nameless.push_back(entry.AFID_CLP);
                                *row = ClipboardEntryRecord{};
                              });
  if (!read) {
    LogDbFailure(database, kClipboardEntriesModule, __LINE__);
    return -1;
  }
  int swept = 0;
  const int x = kTableEventXref;
  for (RecordId entry : nameless) {
    int32_t links = 0;
    // A count that fails ends the sweep, since the entry might have links. No transaction is
    // opened here, so this return doesn't undo earlier deletions.
    if (!CountRows(database, x, {Int32Condition(TableOrdinal(x, u"AFID_CLP"), entry)}, &links)) {
      LogDbFailure(database, kClipboardEntriesModule, __LINE__);
      return -1;
    }
    if (links != 0) continue;
    if (!DeleteClipboardEntryRow(database, entry)) return -1;
    ++swept;
  }
  return swept;
}

namespace {

constexpr int32_t kLinkClipboardBit = ColumnBit(schema_tables::kEventXref, u"AFID_CLP");

}  // namespace

DbResult UnlinkClipboardEvents(DbHandle database, RecordId entry) {
  const int t = kTableEventXref;
  // The links are gathered before any is written, because the write changes the very column the
  // condition selects by.
  std::vector<EventXrefRecord> links;
  auto row = std::make_unique<EventXrefRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  if (!ForEachRow(database, TableList, t, Conditions{Int32Condition(TableOrdinal(t, u"AFID_CLP"), entry)}, bindings,
                  row.get(), [&](const EventXrefRecord& link) { links.push_back(link); }))
    return DbFailure(database, kClipboardEntriesModule, __LINE__);
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbFailure(database, kClipboardEntriesModule, __LINE__);
  for (EventXrefRecord& link : links) {
    link.AFID_CLP = 0;
    // The mask names just the clipboard key and the time stamp, the two fields changed here.
    link.MODIFIED = kChangedTimestamp | kLinkClipboardBit;
    GetNowTimestamp(link.TIMESTAMP);
    if (!WriteEventXref(database, link, false)) return DbFailure(database, kClipboardEntriesModule, __LINE__);
  }
  if (!transaction.Commit()) return DbFailure(database, kClipboardEntriesModule, __LINE__);
  return DbSuccess();
}

DbResult DeleteEventsClipboardEntry(DbHandle database, RecordId entry) {
  // Opened before the unlinking, whose own transaction then runs inside this one. If the links
  // were committed first, a failed delete would leave an entry stripped of its events.
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbFailure(database, kClipboardEntriesModule, __LINE__);
  if (DbResult unlinked = UnlinkClipboardEvents(database, entry); !unlinked) return unlinked;
  if (!DeleteClipboardEntryRow(database, entry) || !transaction.Commit())
    return DbFailure(database, kClipboardEntriesModule, __LINE__);
  return DbSuccess();
}

DbResult InsertEventsClipboardEntry(DbHandle database, ClipboardEntryRecord& entry) {
  entry.AFID_CLP = NewRecordId(database, kTableClipboard, 1);
  entry.MODIFIED = kNewRow;
  entry.TYPE = kClipboardEvents;
  GetNowTimestamp(entry.TIMESTAMP);
  // Key 0 means no key could be had, and then nothing is written.
  if (entry.AFID_CLP == 0 || !WriteClipboardEntry(database, entry, false))
    return DbFailure(database, kClipboardEntriesModule, __LINE__);
  // SaveEventsClipboardEntry builds on these bits, so a leftover kNewRow would end up in the mask
  // of the next save.
  entry.MODIFIED = 0;
  return DbSuccess();
}

DbResult SaveEventsClipboardEntry(DbHandle database, ClipboardEntryRecord& entry) {
  // The write works on a copy, so after a failure the entry keeps its old stamp and its change
  // bits, and a second try marks the same columns.
  auto written = std::make_unique<ClipboardEntryRecord>(entry);
  written->MODIFIED = entry.MODIFIED | kChangedTimestamp;
  GetNowTimestamp(written->TIMESTAMP);
  if (!WriteClipboardEntry(database, *written, false)) return DbFailure(database, kClipboardEntriesModule, __LINE__);
  CopyToField(entry.TIMESTAMP, written->TIMESTAMP);
  entry.MODIFIED = 0;
  return DbSuccess();
}
