/*
 * Moves the primary flag from one media item to another by writing both rows inside one
 * transaction. The flags are changed in the caller's records before each write, so their old
 * values are kept aside and put back on failure.
 */
#include "db/media/MediaPrimary.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"

namespace {

constexpr char16_t kMediaPrimaryModule[] = u"ACFMGraphics";
constexpr int32_t kFlagsChangeBit = ColumnBit(schema_tables::kObjects, u"FLAGS");

// Writes FLAGS of `row` with its new value: only that column and the time stamp.
int WritePrimaryFlag(DbHandle database, MediaObjectRecord& row, bool primary) {
  row.FLAGS = primary ? (row.FLAGS | kMediaPrimaryFlag) : (row.FLAGS & ~kMediaPrimaryFlag);
  row.MODIFIED = kChangedTimestamp | kFlagsChangeBit;
  GetNowTimestamp(row.TIMESTAMP);
  return WriteMediaObject(database, row, false);
}

}  // namespace

DbResult MakePrimaryMediaItem(DbHandle database, MediaObjectRecord& item, MediaObjectRecord* formerPrimary) {
  DbTransaction transaction(database);
  const int32_t itemFlags = item.FLAGS;
  // The same item may arrive as a second record with an equal key; clearing that one would undo
  // the flag just set.
  const bool clearsFormer = formerPrimary && formerPrimary != &item && formerPrimary->AFID_OBJ != item.AFID_OBJ;
  const int32_t formerFlags = clearsFormer ? formerPrimary->FLAGS : 0;
  // The commit is reached only when each needed write succeeded.
  if (WritePrimaryFlag(database, item, true) && (!clearsFormer || WritePrimaryFlag(database, *formerPrimary, false)) &&
      transaction.Commit())
    return DbSuccess();
  item.FLAGS = itemFlags;
  if (clearsFormer) formerPrimary->FLAGS = formerFlags;
  return DbFailure(database, kMediaPrimaryModule, __LINE__);
}
