// The media items of one owner record (dbObjects rows) as the multimedia dialogs handle
// them: loading, the primary item, deleting with the program's copy, and the copy
// paths. No widgets; `window` only names the owner of a database-error box.
#pragma once

#include "db/media/MediaPrimary.h"
#include "db/records/MediaRecords.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// Owner kind of an animal.
constexpr int16_t kMediaOwnerAnimal = 1;

// Who the items belong to, and where they are kept.
struct MediaOwner {
  DbHandle database = 0;
  QString farmName;
  int32_t ownerKey = 0;
  int16_t ownerKind = kMediaOwnerAnimal;
};

// A dbObjects row with what the dialogs hand along but never store: the owner a new
// item takes, whether it becomes primary, and whether its file was loaded again from
// the original. Large (the metadata): always on the heap.
struct MediaItem {
  MediaObjectRecord row{};
  int32_t ownerKey = 0;
  int16_t ownerKind = 0;
  int32_t makePrimary = 0;
  int32_t reloaded = 0;
};
std::unique_ptr<MediaItem> NewMediaItem();
std::unique_ptr<MediaItem> CopyMediaItem(const MediaItem& item);

enum class MediaKind { Picture, Video, Document, Other };
// The kind of an item by the extension of its original.
MediaKind MediaKindOf(const QString& original);

// The program's copy of item `key` of the farm `farmName` whose original has `extension`
// (BuildMediaCopyPath in the application folder); empty when the name is refused.
QString GetMediaCopyPath(const QString& farmName, int32_t key, const QString& extension);
// The copy of a stored row (by the extension of its ORIGINAL).
QString MediaItemCopyPath(const QString& farmName, const MediaObjectRecord& row);
// Writes `file` whole as the program's copy `copy` (a path from GetMediaCopyPath) in the
// media folder of `farmName`, replacing the one there, with the mode of the farm's own
// files (FarmFileMode) whatever the mode of `file` or of the copy replaced; first
// clears the folder of the scratch files of copies a crash ended. The folder is made when
// missing and used only when it may hold the farm's pictures (FarmMediaFolder.h), through
// the descriptor it was proven on. Empty, or why the copy was not written (naming the
// folder or the file).
QString WriteMediaCopy(const QString& farmName, const QString& file, const QString& copy);

// The items of an owner in database order, texts trimmed. Returns 1, or 0 after a
// database failure (reported with the module "ACFMGraphics"). ForEachMediaItem hands
// each to `visit` in turn, in one buffer: no more than one item is held at a time.
int FillMediaItems(QWidget* window, DbHandle database, int32_t ownerKey, int16_t ownerKind,
                   std::vector<std::unique_ptr<MediaItem>>* items);
int ForEachMediaItem(QWidget* window, DbHandle database, int32_t ownerKey, int16_t ownerKind,
                     const std::function<void(const MediaItem& item)>& visit);
// The item `key` of `owner` as stored now, texts trimmed, into `item`: 1; 0 when it is
// gone; -1 after a database failure (reported).
int ReadMediaItem(QWidget* window, const MediaOwner& owner, RecordId key, MediaItem& item);


// Deletes the row of an item and then the program's copy of its file. Returns 1, or 0
// when the row could not be deleted (the file then stays).
int DeleteMediaItem(DbHandle database, const QString& farmName, const MediaObjectRecord& item);

// Whether the owner has no primary item in the farm (asked of the database).
bool OwnerNeedsPrimary(QWidget* window, const MediaOwner& owner);
