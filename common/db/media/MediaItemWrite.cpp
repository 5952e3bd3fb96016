#include "db/media/MediaItemWrite.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/RowAccess.h"

DbResult WriteMediaItem(DbHandle database, MediaObjectRecord& item) {
  GetNowTimestamp(item.TIMESTAMP);
  if (!WriteMediaObject(database, item, false)) return DbLastFailure(database);
  return DbSuccess();
}
