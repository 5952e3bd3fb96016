#include "db/MediaItemWrite.h"

#include "db/ChangeTracking.h"
#include "db/RowAccess.h"

DbResult WriteMediaItem(DbHandle database, MediaObjectRecord& item) {
  GetNowTimestamp(item.TIMESTAMP);
  if (!WriteMediaObject(database, item, false)) return DbLastFailure(database);
  return DbSuccess();
}
