/*
 * Collects the events clipboard entries with a blank name in one query, then counts the event
 * links of each and deletes those with none. The keys are gathered first, so no row is deleted
 * while the query is still running.
 */
#include "db/ClipboardEntries.h"

#include "db/DbError.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <QStringView>

#include <memory>
#include <vector>

namespace {

constexpr char16_t kClipboardEntriesModule[] = u"ACFMClipboardEvents";

}  // namespace

int SweepUnsavedEventsClipboardEntries(DbHandle database) {
  const int t = kTableClipboard;
  auto row = std::make_unique<ClipboardEntryRecord>();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = 1;
  bindings[1].ordinal = TableOrdinal(t, u"NAME");
  std::vector<RecordId> nameless;
  const int read = ForEachRow(database, TableList, t,
                              Conditions{IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, kClipboardEvents)},
                              bindings, row.get(), [&](ClipboardEntryRecord& entry) {
                                // A name of blanks alone counts as none. The shared row is then
                                // cleared, so nothing of this entry can show in the next.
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
    if (!CountRows(database, x, {Int32Condition(TableOrdinal(x, u"AFID_CLP"), entry)}, &links)) {
      LogDbFailure(database, kClipboardEntriesModule, __LINE__);
      return -1;
    }
    if (links != 0) continue;
    // No transaction is opened here, so -1 does not mean that nothing was deleted.
    if (!DeleteClipboardEntryRow(database, entry)) return -1;
    ++swept;
  }
  return swept;
}
