/*
 * Reads, lists and deletes the media rows of an owner, and finds or writes the program's copy that
 * belongs to each. Listing runs through ForEachMediaItem, and ReadMediaItem fetches one row afresh
 * by its key. The path of a copy is not stored but worked out from the farm name, the row's key
 * and the extension of ORIGINAL, so a changed extension can make the row name another file.
 */
#include "media/MediaItems.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/WholeFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/rows/ChangeTracking.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "media/MediaCopySweep.h"
#include "media/MediaFiles.h"

#include <QFile>
#include <QFileInfo>



namespace {

constexpr char16_t kModule[] = u"ACFMGraphics";

enum ObjectColumn : int16_t { kColumnOwner = 3, kColumnTarget = 4 };

}  // namespace

std::unique_ptr<MediaItem> NewMediaItem() { return std::make_unique<MediaItem>(); }

std::unique_ptr<MediaItem> CopyMediaItem(const MediaItem& item) {
  auto copy = std::make_unique<MediaItem>();
  *copy = item;
  return copy;
}

// Other covers both a name without a dot and an extension that is in none of the three lists, such
// as "zip".
MediaKind MediaKindOf(const QString& original) {
  QString extension;
  if (!GetFileExtension(original, &extension)) return MediaKind::Other;
  if (IsPictureFile(extension)) return MediaKind::Picture;
  if (IsVideoFile(extension)) return MediaKind::Video;
  if (IsDocumentFile(extension)) return MediaKind::Document;
  return MediaKind::Other;
}

QString GetMediaCopyPath(const QString& farmName, int32_t key, const QString& extension) {
  const QString folder = ApplicationFolderPath();
  // With an empty folder BuildMediaCopyPath would give a path from the root, "/Media/...".
  if (folder.isEmpty()) return {};
  return BuildMediaCopyPath(folder, farmName, key, extension);
}

QString MediaItemCopyPath(const QString& farmName, const MediaObjectRecord& row) {
  // Trimmed as the dialogs read the row, so that a row read as stored names the same copy
  // as the item shown from it (the sweep of unnamed copies deletes any other).
  QString extension;
  GetFileExtension(TrimmedText(u'B', FieldText(row.ORIGINAL)), &extension);
  return GetMediaCopyPath(farmName, row.AFID_OBJ, extension);
}

QString WriteMediaCopy(const QString& farmName, const QString& file, const QString& copy) {
  // The cleaning and the copying both work through the descriptor held in media, so it must live
  // until they are done.
  const FarmMediaFolderAccess media = OpenFarmMediaFolder(farmName, true);
  if (!media.folder.valid()) return media.refusal;
  RemoveAbandonedCopyScratch(media.folder.get());
  // The copy belongs to the farm, not to the file it came from: whoever may read the
  // farm may show it and back it up, however private the user's own file was, and
  // nobody else, however open it was.
  QString why;
  if (CopyWholeFile(file, copy, &why, FileAccess::FarmFile, media.folder.get(), media.fileMode)) return {};
  return copy + QStringLiteral(": ") + why;
}

namespace {

void TrimItemTexts(MediaObjectRecord& row) {
  TrimText(u'B', row.DATE);
  TrimText(u'B', row.COMMENT);
  TrimText(u'B', row.ORIGINAL);
  TrimText(u'B', row.ORIGTS);
  TrimText(u'B', row.TIMESTAMP);
}

}  // namespace

int ForEachMediaItem(QWidget* window, DbHandle database, int32_t ownerKey, int16_t ownerKind,
                     const std::function<void(const MediaItem& item)>& visit) {
  const Conditions conditions{Int32Condition(kColumnOwner, ownerKey), IntCondition(kColumnTarget, kValueInt16, ownerKind)};
  // One item serves the whole walk and is overwritten for the next row, so a visitor that keeps it
  // must copy it, as FillMediaItems does.
  auto item = NewMediaItem();
  item->ownerKey = ownerKey;
  item->ownerKind = ownerKind;
  const int result = ForEachStoredRow<MediaObjectRecord>(
      database, kTableObjects, conditions, [&](const MediaObjectRecord& row) {
        item->row = row;
        TrimItemTexts(item->row);
        visit(*item);
      });
  if (!result) ReportDbError(window, database, kModule, __LINE__);
  return result;
}

int FillMediaItems(QWidget* window, DbHandle database, int32_t ownerKey, int16_t ownerKind,
                   std::vector<std::unique_ptr<MediaItem>>* items) {
  items->clear();
  return ForEachMediaItem(window, database, ownerKey, ownerKind,
                          [&](const MediaItem& item) { items->push_back(CopyMediaItem(item)); });
}

int ReadMediaItem(QWidget* window, const MediaOwner& owner, RecordId key, MediaItem& item) {
  // Cleared first, so that nothing of an earlier item remains when the key has no row.
  ClearRecord(item.row);
  item.makePrimary = 0;
  item.reloaded = 0;
  MediaObjectRecord* slot = &item.row;
  if (!ReadMediaObject(owner.database, key, &slot)) {
    ReportDbError(window, owner.database, kModule, __LINE__);
    return -1;
  }
  // Key 0 is tested by itself, since the key of an empty record would equal it.
  if (key == 0 || item.row.AFID_OBJ != key) return 0;
  TrimItemTexts(item.row);
  item.ownerKey = owner.ownerKey;
  item.ownerKind = owner.ownerKind;
  return 1;
}

int DeleteMediaItem(DbHandle database, const QString& farmName, const MediaObjectRecord& item) {
  // The row goes first: should that fail, its file is still there. The path is worked out from the
  // item passed in, which outlives the row.
  if (!DeleteMediaObjectRow(database, item.AFID_OBJ)) return 0;
  const QString copy = MediaItemCopyPath(farmName, item);
  if (!copy.isEmpty()) RemoveFarmMediaFiles({copy});
  return 1;
}

bool OwnerNeedsPrimary(QWidget* window, const MediaOwner& owner) {
  // The key of a new item is 0 and stays so when no default row is found, which is what the return
  // tests.
  auto primary = NewMediaItem();
  CheckDbResult(window, FindDefaultMediaObject(owner.database, owner.ownerKey, owner.ownerKind, &primary->row));
  return primary->row.AFID_OBJ == 0;
}
