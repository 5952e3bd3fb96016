/*
 * Writes a media item's row, either stamping it with the current time first or keeping the stamp
 * it already carries.
 */
#include "db/media/MediaItemWrite.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/RowAccess.h"

DbResult WriteMediaItem(DbHandle database, MediaObjectRecord& item) {
  GetNowTimestamp(item.TIMESTAMP);
  return WriteStampedMediaItem(database, item);
}

DbResult WriteStampedMediaItem(DbHandle database, MediaObjectRecord& item) {
  if (!WriteMediaObject(database, item, false)) return DbLastFailure(database);
  return DbSuccess();
}
