/*
 * Shows the media items of one owner in a modal dialog: a list, the fields and metadata of the
 * selected item, and a preview. The list holds only keys and cell texts; showPreview and the
 * actions fetch the full item through itemAt, so they work on what the database holds at that
 * moment. An action changes the database first and touches the list only on success. Thumbnails
 * are loaded through previews_, and previewCursor_ remembers whether their wait cursor is on. A
 * new selection leads to showPreview, which cancels the load under way before it starts another.
 */
#include "media/MediaListDlg.h"

#include "core/AppInfo.h"
#include "core/AppMessage.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/rows/RowAccess.h"
#include "media/EditMediaDlg.h"
#include "media/MediaFiles.h"
#include "media/MediaPlayback.h"
#include "media/PictureBox.h"
#include "media/PictureLibrary.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/PromptSettingsUi.h"
#include "ui/RunModal.h"
#include "ui/desktop/ShellOpen.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kItemSlot = 1;
constexpr int kMetadataSlot = 2;

QString OriginalOf(const MediaItem& item) { return QString::fromUtf16(item.row.ORIGINAL); }

// The column of the primary item's mark.
constexpr int kPrimaryColumn = 0;
// Columns 0 to 4, as rowText numbers them; a column added there needs this count raised, or
// listedItem will not fill it.
constexpr int kItemColumns = 5;

}  // namespace

// Key 0 stands for no location and is answered without a query. A failed read and a missing row
// also give an empty name, so the cell is blank.
QString MediaLocationName(DbHandle database, int32_t locationKey) {
  if (locationKey == 0) return {};
  auto location = std::make_unique<LocationRecord>();
  LocationRecord* slot = location.get();
  if (!ReadLocation(database, locationKey, &slot) || location->AFID_LOC == 0) return {};
  return QString::fromUtf16(location->NAME);
}

QString MediaDateText(const QString& storedDate) {
  return FormatStoredDate(storedDate, 0x1 | (IsRegionalDateDisplay() ? 0x2 : 0));
}

QString MediaKindText(MediaKind kind) {
  switch (kind) {
    case MediaKind::Picture: return Text(kTextImage);
    case MediaKind::Video: return Text(kTextVideo);
    case MediaKind::Document: return Text(kTextDocument);
    case MediaKind::Other: break;
  }
  return Text(kTextUnknown);
}

// Creates the controls, registers them with layout_, sets up the two lists and connects the
// signals before it restores the placement and fills the list. fillItems needs all of this: it
// uses the text and sort functions and the saved sort order, and through showPreview it writes to
// the fields.
MultimediaListDlg::MultimediaListDlg(QWidget* parent, const MediaOwner& owner)
    : QDialog(parent), owner_(owner), layout_(new DialogLayout(this)) {
  setWindowTitle(ProgramName() + QStringLiteral(" - ") + Text(kTextMultimedia));

  items_ = new RecordListView(this);
  metadata_ = new RecordListView(this);
  picture_ = new PictureBox(this);
  picture_->setMinimumSize(220, 180);
  date_ = new QLineEdit(this);
  location_ = new QLineEdit(this);
  comment_ = new QLineEdit(this);
  original_ = new QLineEdit(this);
  for (QLineEdit* field : {date_, location_, comment_, original_}) field->setReadOnly(true);

  auto* buttons = new QHBoxLayout;
  auto addButton = [&](int id, int bitmap, int pressed, TextId tipDefault) {
    QToolButton* button = layout_->addBitmapButton(id, bitmap, pressed, kAnchorNone);
    layout_->setTip(id, tipDefault);
    buttons->addWidget(button);
    return button;
  };
  QToolButton* add = addButton(kMediaAdd, 162, 161, kTextAddItemToList);
  // This button and the next two are members because showPreview hides them while there is no item
  // to act on; adding stays possible.
  editButton_ = addButton(kMediaEdit, 166, 165, kTextEditItemInList);
  deleteButton_ = addButton(kMediaDelete, 164, 163, kTextDeleteItemInList);
  primaryButton_ = addButton(kMediaPrimary, 374, 375, kTextMarkAsThePrimaryItem);
  buttons->addStretch(1);

  auto* preview = new QPushButton(Text(kTextPreview), this);
  QToolButton* launch = layout_->addBitmapButton(kMediaLaunch, 328, 330, kAnchorNone);
  layout_->setTip(kMediaLaunch, kTextLaunchDefaultProgramForFileType);
  auto* close = new QPushButton(Text(kTextClose), this);

  auto* fields = new QGridLayout;
  const TextId labels[] = {kTextOriginal, kTextDate, kTextLocation, kTextComment};
  QLineEdit* const edits[] = {original_, date_, location_, comment_};
  for (int i = 0; i < 4; ++i) {
    fields->addWidget(new QLabel(Text(labels[i]), this), i, 0);
    fields->addWidget(edits[i], i, 1);
  }

  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(picture_, 1);
  auto* previewButtons = new QHBoxLayout;
  previewButtons->addWidget(preview);
  previewButtons->addWidget(launch);
  previewButtons->addStretch(1);
  previewColumn->addLayout(previewButtons);

  auto* listColumn = new QVBoxLayout;
  listColumn->addLayout(buttons);
  listColumn->addWidget(items_, 1);
  listColumn->addLayout(fields);
  listColumn->addWidget(metadata_, 1);

  auto* top = new QHBoxLayout;
  top->addLayout(listColumn, 3);
  top->addLayout(previewColumn, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top, 1);
  main->addLayout(bottom);

  layout_->registerControl(kMediaItemList, items_, kAnchorGrow);
  layout_->registerControl(kMediaMetadataList, metadata_, kAnchorGrow);
  layout_->registerControl(kMediaPicture, picture_, kAnchorGrow);
  layout_->registerControl(kMediaPreview, preview);
  layout_->registerControl(kMediaClose, close, kAnchorBottomRight);
  layout_->registerControl(kMediaDate, date_, kAnchorGrowWidth);
  layout_->registerControl(kMediaLocation, location_, kAnchorGrowWidth);
  layout_->registerControl(kMediaComment, comment_, kAnchorGrowWidth);
  layout_->registerControl(kMediaOriginal, original_, kAnchorGrowWidth);

  items_->records()->setTextFunction(ListedRowText);
  items_->records()->setTextsOnDemand(true);
  PrepareListView(items_, 1200, 0);
  items_->setSorting(kItemSlot, [this](const void* a, const void* b) { return compareRows(AsListedRow(a), AsListedRow(b)); });
  ResetListSort(layout_, kItemSlot);
  // The cast holds because showPreview puts only MetadataEntry records into this list.
  metadata_->records()->setTextFunction([](const void* record, int column) {
    return MetadataEntryText(*static_cast<const MetadataEntry*>(record), column);
  });
  PrepareListView(metadata_, 1210, 0);
  items_->watchColumnChanges(1200);
  metadata_->watchColumnChanges(1210);

  // A change of selection refreshes the preview; an action that changes the selected item without
  // moving the selection has to call showPreview itself.
  connect(items_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showPreview(); });
  connect(add, &QToolButton::clicked, this, &MultimediaListDlg::addItem);
  connect(editButton_, &QToolButton::clicked, this, &MultimediaListDlg::editItem);
  connect(deleteButton_, &QToolButton::clicked, this, &MultimediaListDlg::deleteItem);
  connect(primaryButton_, &QToolButton::clicked, this, &MultimediaListDlg::makePrimary);
  connect(preview, &QPushButton::clicked, this, &MultimediaListDlg::openItem);
  connect(launch, &QToolButton::clicked, this, &MultimediaListDlg::openItem);
  connect(picture_, &PictureBox::clicked, this, &MultimediaListDlg::openItem);
  connect(close, &QPushButton::clicked, this, &MultimediaListDlg::closeList);

  layout_->restorePlacement(QStringLiteral("ListObjectSize"), QStringLiteral("ListObjectPos"));
  fillItems();
  layout_->ready = true;
}

// 0 means there is no such row, and itemAt turns it into a null item.
RecordId MultimediaListDlg::keyAt(int row) const {
  const ListedRow* listed = items_->records()->recordAt<ListedRow>(row);
  return listed ? listed->key : 0;
}

// Reads the database on each call, so the caller owns a fresh item. Null covers a missing row, an
// item deleted meanwhile and a database failure (ReadMediaItem gives 0 or -1), so callers must
// test for it.
std::unique_ptr<MediaItem> MultimediaListDlg::itemAt(int row) {
  const RecordId key = keyAt(row);
  if (key == 0) return nullptr;
  auto item = NewMediaItem();
  if (ReadMediaItem(this, owner_, key, *item) <= 0) return nullptr;
  return item;
}

int MultimediaListDlg::selectedRow() const { return GetSelectedListItem(items_); }

QString MultimediaListDlg::rowText(const MediaItem& item, int column) const {
  switch (column) {
    case 0: return (item.row.FLAGS & kMediaPrimaryFlag) ? QStringLiteral("*") : QString();
    case 1: return MediaKindText(MediaKindOf(OriginalOf(item)));
    case 2: return MediaDateText(QString::fromUtf16(item.row.DATE));
    case 3: return MediaLocationName(owner_.database, item.row.AFID_LOC);
    case 4: return QString::fromUtf16(item.row.COMMENT);
  }
  return {};
}

// fillItems passes locations and shared because many rows repeat the same texts, and because
// rowText reads the database for each location. A single row is made without them.
ListedRow MultimediaListDlg::listedItem(const MediaItem& item, NamesByKey* locations, SharedTexts* shared) const {
  ListedRow row;
  row.key = item.row.AFID_OBJ;
  for (int column = kItemColumns - 1; column >= 0; --column) {
    QString text = column == 3 && locations ? (*locations)(item.row.AFID_LOC) : rowText(item, column);
    // Columns 0 and 1 hold few different texts, the "*" and the names of the kinds, so the rows
    // can share them.
    if (shared && column <= 1) text = (*shared)(std::move(text));
    // An empty text is not set; makePrimary finds the former primary by its mark cell not being
    // empty.
    if (!text.isEmpty()) row.setText(column, std::move(text));
  }
  return row;
}

// Without a chosen column the rows go by kind, then date, then location, and the first difference
// decides. With one, the order is multiplied by the direction, so 1 becomes -1 for a direction of
// -1. Both ways compare the texts of the cells, not the stored values.
int MultimediaListDlg::compareRows(const ListedRow& a, const ListedRow& b) const {
  const ListSortState& sort = layout_->sort;
  if (sort.column < 0) {
    for (int column : {1, 2, 3}) {
      const int order = CompareListTexts(a.text(column), b.text(column));
      if (order != 0) return order;
    }
    return 0;
  }
  return CompareListTexts(a.text(sort.column), b.text(sort.column)) * sort.direction;
}

void MultimediaListDlg::fillItems() {
  RecordListModel* model = items_->records();
  model->clear();
  // A row keeps the key and the texts of the item; the rest (the metadata above all) is
  // read again when the item is shown or acted on. Each location is read once a fill.
  NamesByKey locations([this](RecordId key) { return MediaLocationName(owner_.database, key); });
  SharedTexts shared;
  std::vector<std::unique_ptr<ListedRow>> rows;
  ForEachMediaItem(this, owner_.database, owner_.ownerKey, owner_.ownerKind, [&](const MediaItem& item) {
    rows.push_back(std::make_unique<ListedRow>(listedItem(item, &locations, &shared)));
  });
  model->appendRecords(std::move(rows));
  // compareRows reads layout_->sort, so it has to be set before the rows are sorted.
  layout_->sort = layout_->lists[kItemSlot - 1];
  model->sortRows([this](const void* a, const void* b) { return compareRows(AsListedRow(a), AsListedRow(b)); });
  if (model->count() > 0) SelectListRow(items_, 0);
  // An empty list selects nothing, yet its fields must be cleared and its buttons hidden.
  showPreview();
}

void MultimediaListDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the window is shown again; only the first one may lead to
  // startEmpty.
  if (started_) return;
  started_ = true;
  // The editor of a first item opens once the list is on the screen.
  QTimer::singleShot(0, this, &MultimediaListDlg::startEmpty);
}

bool MultimediaListDlg::event(QEvent* event) {
  // Each AppMessageEvent is taken for a change of list columns, so another use of that event here
  // would first have to be told apart.
  if (event->type() == AppMessageEvent::Type()) {
    HandleListColumnsChanged(this, *static_cast<AppMessageEvent*>(event));
    return true;
  }
  return QDialog::event(event);
}

// With no items yet, goes straight to the editor for the first one. If the user leaves it without
// a new item, the list is still empty and the dialog closes.
void MultimediaListDlg::startEmpty() {
  if (items_->records()->count() > 0) {
    showPreview();  // the thumbnail again, now that the picture has its size on the screen
    return;
  }
  auto item = NewMediaItem();
  item->ownerKey = owner_.ownerKey;
  item->ownerKind = owner_.ownerKind;
  // The first item is to be the primary one, since closeList refuses to close while there are
  // items but no primary.
  item->makePrimary = 1;
  if (RunEditMultimedia(this, owner_, *item) == 1) {
    // The editor's busy cursor stays up until the item is listed; its thumbnail keeps a
    // wait cursor of its own.
    const BusyCursorScope busy(this);
    layout_->changed = true;
    SelectListRow(items_, InsertListItem(items_, items_->records()->count(), listedItem(*item)));
  }
  if (items_->records()->count() == 0) done(1);
}

void MultimediaListDlg::showPreview() {
  // A thumbnail still on its way belongs to the item shown before: its render is asked
  // to stop and dropped without waiting for it, and nothing of that item's picture shows
  // beside this one's fields meanwhile.
  previews_.cancel();
  // The cancelled load will not report back, so its wait cursor is taken off here.
  setPreviewCursor(false);
  picture_->clearPicture();
  const int row = selectedRow();
  const std::unique_ptr<MediaItem> item = itemAt(row);
  for (QToolButton* button : {editButton_, deleteButton_, primaryButton_}) {
    button->setVisible(item != nullptr);
    button->setEnabled(item != nullptr);
  }
  metadata_->records()->clear();
  // Emptied before the early returns, so that with no item, or one without a file, no path of the
  // item before is left.
  picture_->setPicturePath(QString());
  if (!item) {
    for (QLineEdit* field : {date_, location_, comment_, original_}) field->clear();
    return;
  }
  date_->setText(rowText(*item, 2));
  location_->setText(rowText(*item, 3));
  comment_->setText(QString::fromUtf16(item->row.COMMENT));
  original_->setText(OriginalOf(*item));
  for (const MetadataEntry& entry : ParseMetadataXml(QString::fromUtf16(item->row.METADATA)))
    InsertListItem(metadata_, metadata_->records()->count(), entry);

  if (OriginalOf(*item).isEmpty()) {
    picture_->showIcon(IconForBitmap(180));
    return;
  }
  // The kind comes from the original's name, the path from the program's copy: item 7 with the
  // original "barn.jpg" is a picture loaded from 00000007.BMP. The path is set for the other kinds
  // too.
  picture_->setPicturePath(MediaItemCopyPath(owner_.farmName, item->row));
  switch (MediaKindOf(OriginalOf(*item))) {
    case MediaKind::Picture: previewPicture(picture_->picturePath()); break;
    case MediaKind::Video: picture_->showIcon(IconForBitmap(368)); break;
    case MediaKind::Document: picture_->showIcon(IconForBitmap(369)); break;
    case MediaKind::Other: picture_->showIcon(IconForBitmap(371)); break;
  }
}

void MultimediaListDlg::previewPicture(const QString& path) {
  // The size is read here, and the loader holds it and the path by value, so it need not touch the
  // widget while the user works on in the dialog.
  const QSize box = picture_->thumbnailBox();
  setPreviewCursor(true);
  // It runs once the render moved on from has ended; should the user move on again
  // before, only the newest item's runs.
  previews_.startNewest<QImage>(
      [path, box](const std::atomic<bool>& cancelled) {
        return std::make_shared<QImage>(LoadPictureThumbnail(path, box.width(), box.height(), nullptr, &cancelled));
      },
      [this](std::shared_ptr<QImage> thumbnail) {
        setPreviewCursor(false);
        // An icon takes the place of a thumbnail that the box could not show.
        if (!picture_->showThumbnail(*thumbnail)) picture_->showIcon(IconForBitmap(366));
      });
}

void MultimediaListDlg::setPreviewCursor(bool on) {
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Without this
  // test a second true would leave a wait cursor behind, and a second false would take off a
  // cursor set elsewhere.
  if (on == previewCursor_) return;
  previewCursor_ = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

MultimediaListDlg::~MultimediaListDlg() {
  // The function that takes the thumbnail holds this dialog's pointer, so the load is given up
  // before the members go. The cursor is the whole application's and would outlast the dialog.
  previews_.abandon();
  setPreviewCursor(false);
}

void MultimediaListDlg::addItem() {
  ShowDuplicateMediaNotice(this);
  auto item = NewMediaItem();
  item->ownerKey = owner_.ownerKey;
  item->ownerKind = owner_.ownerKind;
  if (RunEditMultimedia(this, owner_, *item) != 1) return;
  const BusyCursorScope busy(this);
  layout_->changed = true;
  // The insertion runs first, as its result is the row to select. A single location read is enough
  // here, so listedItem gets no name cache.
  SelectListRow(items_, InsertListItem(items_, items_->records()->count(), listedItem(*item)));
}

void MultimediaListDlg::editItem() {
  const int row = selectedRow();
  // The editor opens the item as stored now.
  const std::unique_ptr<MediaItem> selected = itemAt(row);
  if (!selected) return;
  if (RunEditMultimedia(this, owner_, *selected) != 1) return;
  const BusyCursorScope busy(this);
  layout_->changed = true;
  *items_->records()->recordAt<ListedRow>(row) = listedItem(*selected);
  // The record was overwritten in place, so the model is told to redraw it. The selection has not
  // moved, hence the direct call of showPreview.
  items_->records()->refreshRow(row);
  showPreview();
}

void MultimediaListDlg::deleteItem() {
  const int row = selectedRow();
  if (row < 0) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  const std::unique_ptr<MediaItem> selected = itemAt(row);
  if (!selected) return;
  // A picture on a disk that is not there now could not go with its item.
  if (const FarmMediaFolderAccess media = OpenFarmMediaFolder(owner_.farmName, false);
      media.unreachable || media.notFollowed) {
    MessageBox(this,
               FillPlaceholders(Text(media.unreachable ? kTextPictureOnADiskNotThere : kTextPictureBehindALinkNotFollowed),
                                {media.refusal}),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  if (MessageBox(this, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const bool wasPrimary = selected->row.FLAGS & kMediaPrimaryFlag;
  // The row goes only once the database row is gone.
  if (!DeleteMediaItem(owner_.database, owner_.farmName, selected->row)) {
    ReportDbError(this, owner_.database, u"ACFMGraphics", __LINE__);
    return;
  }
  layout_->changed = true;
  items_->records()->removeRecordAt(row);
  // The next row moves into the gap and is selected. Of four rows, deleting row 1 selects row 1
  // again; deleting the last, row 3, selects min(3, 2) = 2.
  if (items_->records()->count() > 0) SelectListRow(items_, std::min(row, items_->records()->count() - 1));
  showPreview();
  // No other item is promoted by itself; the user is told, and closeList asks for a primary again.
  if (wasPrimary && items_->records()->count() > 0)
    MessageBox(this,
               Text(kTextThePrimaryHasBeenDeletedYou),
               ProductTitle(), MB_OK | MB_ICONWARNING);
}

void MultimediaListDlg::makePrimary() {
  const int row = selectedRow();
  if (row < 0) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  const std::unique_ptr<MediaItem> selected = itemAt(row);
  if (!selected) return;
  if (selected->row.FLAGS & kMediaPrimaryFlag) {
    MessageBox(this, Text(kTextThisItemIsAlreadyThePrimary), ProductTitle(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (MessageBox(this, Text(kTextDoYouWishToMakeThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The row marked primary; its item as stored now.
  RecordListModel* model = items_->records();
  // The former primary is found by the mark in its cell. After the primary was deleted there is
  // none, -1 remains, and MakePrimaryMediaItem is given a null.
  int formerRow = -1;
  for (int r = 0; r < model->count(); ++r)
    if (r != row && !model->recordAt<ListedRow>(r)->text(kPrimaryColumn).isEmpty()) formerRow = r;
  const std::unique_ptr<MediaItem> former = formerRow >= 0 ? itemAt(formerRow) : nullptr;
  if (!CheckDbResult(this, MakePrimaryMediaItem(owner_.database, selected->row, former ? &former->row : nullptr)))
    return;
  // The marks are drawn from FLAGS in the two records as MakePrimaryMediaItem left them, so these
  // must be the same records that were passed to it.
  layout_->changed = true;
  *model->recordAt<ListedRow>(row) = listedItem(*selected);
  model->refreshRow(row);
  if (former) {
    *model->recordAt<ListedRow>(formerRow) = listedItem(*former);
    model->refreshRow(formerRow);
  }
}

void MultimediaListDlg::openItem() {
  const std::unique_ptr<MediaItem> item = itemAt(selectedRow());
  if (!item || OriginalOf(*item).isEmpty()) return;
  const QString copy = MediaItemCopyPath(owner_.farmName, item->row);
  // A video is only played. The other kinds open in a program that may edit the copy, so the
  // notice before and the message after are for them alone.
  if (MediaKindOf(OriginalOf(*item)) == MediaKind::Video) {
    PlayMediaFile(this, copy);
    return;
  }
  ShowEditMediaNotice(this);
  OpenWithShell(reinterpret_cast<const char16_t*>(copy.utf16()));
  MessageBox(this,
             Text(kTextCompleteAnyEditingActionsBeforePressing),
             ProductTitle(), MB_OK | MB_ICONINFORMATION);
  // The message box has been answered by now, so the copy is loaded again with whatever was
  // changed in it.
  showPreview();
}

void MultimediaListDlg::closeList() {
  // An empty list needs no primary and closes without asking the database. Otherwise the list
  // stays open until an item has been marked, for which the user has makePrimary.
  if (items_->records()->count() > 0 && OwnerNeedsPrimary(this, owner_)) {
    MessageBox(this,
               Text(kTextThePrimaryHasBeenDeletedYou),
               ProductTitle(), MB_OK | MB_ICONWARNING);
    return;
  }
  done(1);
}

// Returns 1 however the dialog ended, so the result tells nothing of what was changed.
int RunMultimediaList(QWidget* parent, const MediaOwner& owner) {
  MultimediaListDlg dialog(parent, owner);
  RunModal(dialog);
  return 1;
}
