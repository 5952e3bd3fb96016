// The multimedia list of one record (dialog 1424): its items with a preview, and the
// commands add, edit, delete, make primary and open. A row keeps the item's key and the
// texts of its columns; the item itself is read again to be shown or acted on.
#pragma once

#include "media/MediaItems.h"
#include "media/MediaWorker.h"
#include "ui/lists/ListedRow.h"

#include <QDialog>

class DialogLayout;
class PictureBox;
class QLineEdit;
class QToolButton;
class RecordListView;

// Control ids of the multimedia dialogs.
enum MediaControl : int {
  kMediaItemList = 1147,
  kMediaMetadataList = 1148,
  kMediaPicture = 1259,
  kMediaLocation = 1280,
  kMediaAdd = 1476,
  kMediaEdit = 1477,
  kMediaDelete = 1478,
  kMediaPrimary = 1479,
  kMediaLaunch = 1480,
  kMediaClose = 1475,
  kMediaPreview = 2012,
  kMediaDate = 1272,
  kMediaComment = 1273,
  kMediaOriginal = 1274,
  kMediaCalendar = 1055,
  kMediaNewLocation = 1057,
  kMediaCalculator = 1060,
};

class MultimediaListDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 1424;
  MultimediaListDlg(QWidget* parent, const MediaOwner& owner);
  ~MultimediaListDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* itemList() const { return items_; }
  PictureBox* picture() const { return picture_; }
  // The key of the item of a list row, 0 when none.
  RecordId keyAt(int row) const;
  // The item of a list row as stored now, null when none (or it is gone, or the read
  // failed: reported).
  std::unique_ptr<MediaItem> itemAt(int row);

  // When the owner has no item yet, the editor opens at once for a new primary item;
  // a list still empty afterwards ends the dialog. Runs once, after the dialog shows
  // (with items it previews the selected one at the size shown).
  void startEmpty();

  void addItem();
  void editItem();
  void deleteItem();
  void makePrimary();
  void openItem();
  void closeList();
  // Whether the thumbnail of the selected picture is still being rendered (off the
  // window's thread, under the busy cursor).
  bool previewing() const { return previews_.busy(); }

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void reject() override { closeList(); }

 private:
  void fillItems();
  void showPreview();
  void previewPicture(const QString& path);
  int selectedRow() const;
  QString rowText(const MediaItem& item, int column) const;
  // The row of `item`: its key and the texts of its columns (locations read through
  // `locations`, the mark and the kind shared through `shared`, when given).
  ListedRow listedItem(const MediaItem& item, NamesByKey* locations = nullptr, SharedTexts* shared = nullptr) const;
  int compareRows(const ListedRow& a, const ListedRow& b) const;

  MediaOwner owner_;
  DialogLayout* layout_;
  RecordListView* items_;
  RecordListView* metadata_;
  PictureBox* picture_;
  QLineEdit* date_;
  QLineEdit* location_;
  QLineEdit* comment_;
  QLineEdit* original_;
  QToolButton* editButton_ = nullptr;
  QToolButton* deleteButton_ = nullptr;
  QToolButton* primaryButton_ = nullptr;
  bool started_ = false;
  // The wait cursor while a thumbnail is rendered; its own, so that it stays up after a
  // command's busy cursor that started the preview has gone.
  void setPreviewCursor(bool on);
  bool previewCursor_ = false;
  // One render at a time, the newest; last: its render abandoned before the rest goes.
  MediaWorker previews_{this};
};

// Runs the list modally for an owner; answers 1.
int RunMultimediaList(QWidget* parent, const MediaOwner& owner);

// The location name of a key ("" for none).
QString MediaLocationName(DbHandle database, int32_t locationKey);
// The display form of a stored date as the media lists show it.
QString MediaDateText(const QString& storedDate);
// The type text of an item ("Image", "Video", "Document", "Unknown").
QString MediaKindText(MediaKind kind);
