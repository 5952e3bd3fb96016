/*
 * Lets the user edit one media item and writes it to the farm's database, with its file copied
 * into the farm's media folder. A chosen file goes from browse() or reload() through
 * loadMediaFile() to showLoadedFile(), pictures by way of a background preparation step. On OK,
 * save() gathers the fields into a copy of the item, stages the file on the worker if it has to be
 * copied, and writeItem() stores the row. The dialog has one worker for both jobs, so busy()
 * guards each entry point that would start another. The caller's item takes the edited values only
 * after the row is written.
 */
#include "media/EditMediaDlg.h"

#include "core/files/ApplicationFolder.h"
#include "core/AppInfo.h"
#include "core/AppMessage.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmAccess.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/KeyCounters.h"
#include "db/media/MediaItemWrite.h"
#include "db/schema/Schema.h"
#include "media/MediaFiles.h"
#include "media/MediaItems.h"
#include "media/PictureLibrary.h"
#include "media/PictureBox.h"
#include "media/PreparedPicture.h"
#include "media/StagedMediaCopy.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/FileChooser.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListView.h"
#include "ui/combos/LocationCombo.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>


namespace {

constexpr int kBrowse = 3;
constexpr int kReload = 4;
constexpr int kDeleteMetadata = 2013;

// N is deduced from the array, so the capacity handed to CopyToBuffer always matches the field.
// Passing a plain pointer does not compile, which keeps a wrong size from slipping in.
template <size_t N>
void SetField(char16_t (&field)[N], const QString& text) {
  CopyToBuffer(text, field, int(N));
}

// Builds the filter string in Qt's form, where entries are separated by ";;" and patterns by
// spaces. The pattern constants are separated by semicolons, so a list such as "*.aa;*.bb" becomes
// "(*.aa *.bb)". Empty parts are skipped, so a trailing semicolon adds no blank pattern.
QString FileFilter() {
  auto patterns = [](const char16_t* list) { return QString::fromUtf16(list).split(u';', Qt::SkipEmptyParts).join(u' '); };
  return Text(kTextImage) + QStringLiteral(" (") + patterns(kPicturePatterns) + QStringLiteral(");;") +
         Text(kTextVideo) + QStringLiteral(" (") + patterns(kVideoPatterns) + QStringLiteral(");;") +
         Text(kTextDocument) + QStringLiteral(" (") + patterns(kDocumentPatterns) + QStringLiteral(");;") +
         Text(kTextAllFiles) + QStringLiteral(" (*)");
}

// The refusal of the file the user chose, with why.
QString CannotBeAdded(const QString& chosen, const QString& why) {
  return FillNumbered(QStringLiteral("The file %1 cannot be added: %2"), {chosen, why});
}

// Where the chooser opens: the folder last used, else the user's pictures (or home), as
// the program's own working folder means nothing to a user.
QString MediaStartFolder(const QString& lastFolder) {
  // The remembered folder may have been deleted or be on a drive that is no longer mounted, so it
  // is used only while it still is a directory.
  if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

}  // namespace

// The item is held by reference and written back on success, so the caller must keep it alive as
// long as the dialog. An AFID_OBJ of 0 marks a new item, and much of the dialog's behaviour turns
// on that test.
EditMultimediaDlg::EditMultimediaDlg(QWidget* parent, const MediaOwner& owner, MediaItem& item)
    : QDialog(parent), owner_(owner), item_(item), layout_(new DialogLayout(this)) {
  // Cleared at the start because save() treats a set flag as a changed file; one left from an
  // earlier run would copy the file again for nothing.
  item_.reloaded = 0;
  setWindowTitle(ProgramName() + QStringLiteral(" - ") + Text(kTextMultimedia));
  date_ = new QLineEdit(this);
  date_->setMaxLength(255);
  location_ = new QComboBox(this);
  comment_ = new QLineEdit(this);
  comment_->setMaxLength(255);
  original_ = new QLineEdit(this);
  original_->setReadOnly(true);
  reload_ = new QPushButton(Text(kTextReload), this);
  browse_ = new QPushButton(Text(kTextBrowse), this);
  picture_ = new PictureBox(this);
  picture_->setMinimumSize(200, 160);
  metadata_ = new RecordListView(this);
  auto [bottom, ok, cancel] = MakeOkCancelRow(layout_, this, IDOK, IDCANCEL, kAnchorBottomRight);
  ok_ = ok;

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(Text(kTextOriginal), this), 0, 0);
  fields->addWidget(original_, 0, 1);
  fields->addWidget(reload_, 0, 2);
  fields->addWidget(browse_, 0, 3);
  calendar_ = layout_->addBitmapButton(kMediaCalendar, kBitmapCalendar, kBitmapCalendarPressed, kAnchorNone);
  calculator_ = layout_->addBitmapButton(kMediaCalculator, kBitmapCalculator, kBitmapCalculatorPressed, kAnchorNone);
  newLocation_ = layout_->addBitmapButton(kMediaNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorNone);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(date_, 1);
  dateRow->addWidget(calendar_);
  dateRow->addWidget(calculator_);
  auto* locationRow = new QHBoxLayout;
  locationRow->addWidget(location_, 1);
  locationRow->addWidget(newLocation_);
  fields->addWidget(new QLabel(Text(kTextDate), this), 1, 0);
  fields->addLayout(dateRow, 1, 1, 1, 3);
  fields->addWidget(new QLabel(Text(kTextLocation), this), 2, 0);
  fields->addLayout(locationRow, 2, 1, 1, 3);
  fields->addWidget(new QLabel(Text(kTextComment), this), 3, 0);
  fields->addWidget(comment_, 3, 1, 1, 3);
  auto* top = new QHBoxLayout;
  top->addLayout(fields, 3);
  top->addWidget(picture_, 2);
  QToolButton* deleteMetadata = layout_->addBitmapButton(kDeleteMetadata, 164, 163, kAnchorNone);
  deleteMetadata_ = deleteMetadata;
  auto* metadataRow = new QHBoxLayout;
  metadataRow->addWidget(metadata_, 1);
  metadataRow->addWidget(deleteMetadata, 0, Qt::AlignTop);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(metadataRow, 1);
  main->addLayout(bottom);

  layout_->registerControl(kMediaDate, date_, kAnchorGrowWidth);
  layout_->registerControl(kMediaLocation, location_, kAnchorGrowWidth);
  layout_->registerControl(kMediaComment, comment_, kAnchorGrowWidth);
  layout_->registerControl(kMediaOriginal, original_, kAnchorGrowWidth);
  layout_->registerControl(kMediaPicture, picture_, kAnchorFixed);
  layout_->registerControl(kMediaMetadataList, metadata_, kAnchorGrow);
  layout_->registerControl(kBrowse, browse_);
  layout_->registerControl(kReload, reload_);
  layout_->setTip(kMediaNewLocation, kTextCreateNewItemInList, kTextNew);
  layout_->setTip(kMediaCalendar, kTextSelectTheDateFromACalendar, kTextCalendar);
  layout_->setTip(kMediaCalculator, kTextCalculateDateByAddingOrSubtracting, kTextCalculator);

  // The list hands back untyped records, and this cast holds only because every insertion into
  // metadata_ passes a MetadataEntry. Another record type must not be put into this list.
  metadata_->records()->setTextFunction([](const void* record, int column) {
    return MetadataEntryText(*static_cast<const MetadataEntry*>(record), column);
  });
  PrepareListView(metadata_, 1210, 0);
  metadata_->watchColumnChanges(1210);

  FillLocationCombo(this, location_, owner_.database, item_.row.AFID_LOC, 1);

  connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
  connect(calendar_, &QToolButton::clicked, this, &EditMultimediaDlg::pickDateFromCalendar);
  connect(calculator_, &QToolButton::clicked, this, &EditMultimediaDlg::calculateDate);
  connect(newLocation_, &QToolButton::clicked, this, &EditMultimediaDlg::addLocation);
  connect(deleteMetadata, &QToolButton::clicked, this, &EditMultimediaDlg::deleteMetadataRow);
  connect(reload_, &QPushButton::clicked, this, &EditMultimediaDlg::reload);
  connect(ok, &QPushButton::clicked, this, &EditMultimediaDlg::accept);
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });

  layout_->restorePlacement(QStringLiteral("EditObjectSize"), QStringLiteral("EditObjectPos"));
  showItem();
  layout_->ready = true;
}

// Defined here and not in the header, because the header only forward-declares BusyCursorScope and
// the unique_ptr needs the complete type to delete it.
EditMultimediaDlg::~EditMultimediaDlg() = default;

// Switches just the input fields. OK, Browse, Reload and the metadata delete button are switched
// by setBusy(), so that a new item without a file can still browse.
void EditMultimediaDlg::enableFields(bool on) {
  for (QWidget* field : std::initializer_list<QWidget*>{date_, calendar_, calculator_, location_, newLocation_,
                                                        comment_, metadata_})
    field->setEnabled(on);
}

// The launchers leave the text alone when the user cancels.
void EditMultimediaDlg::pickDateFromCalendar() {
  QString text = date_->text();
  if (ShowCalendar(this, text, nullptr)) date_->setText(text);
}

void EditMultimediaDlg::calculateDate() {
  QString text = date_->text();
  if (ShowDateCalculator(this, text)) date_->setText(text);
}

void EditMultimediaDlg::addLocation() {
  // A zero id means nothing was added, and the combo then keeps its present list and selection.
  const RecordId added = LocationListAdd(this, owner_.database, nullptr, 0);
  if (added) FillLocationCombo(this, location_, owner_.database, added, 1);
}

// Fills the fields from the stored row. For an existing item, previewFile_ becomes the farm's own
// copy, which is how save() can tell that there is nothing to copy; for a new item it stays empty
// until a file is taken.
void EditMultimediaDlg::showItem() {
  const QString original = QString::fromUtf16(item_.row.ORIGINAL);
  date_->setText(FormatStoredDate(QString::fromUtf16(item_.row.DATE), 0x1));
  comment_->setText(QString::fromUtf16(item_.row.COMMENT));
  original_->setText(original);
  for (const MetadataEntry& entry : ParseMetadataXml(QString::fromUtf16(item_.row.METADATA)))
    InsertListItem(metadata_, metadata_->records()->count(), entry);
  if (item_.row.AFID_OBJ == 0) {
    picture_->showIcon(IconForBitmap(366));
    return;
  }
  previewFile_ = MediaItemCopyPath(owner_.farmName, item_.row);
  picture_->setPicturePath(previewFile_);
  switch (MediaKindOf(original)) {
    case MediaKind::Picture:
      picture_->loadThumbnailInBackground(IconForBitmap(366));
      break;
    case MediaKind::Video: picture_->showIcon(IconForBitmap(367)); break;
    case MediaKind::Document: picture_->showIcon(IconForBitmap(370)); break;
    case MediaKind::Other: picture_->showIcon(IconForBitmap(371)); break;
  }
}

// Qt sends a show event each time the window is shown, so started_ limits the opening steps to the
// first one.
void EditMultimediaDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  if (item_.row.AFID_OBJ != 0) {
    QString stamp, date;
    // Warns when the original on disk no longer has the timestamp stored with the item. Nothing is
    // reloaded by itself; the user decides with Reload. An original that cannot be read, or an
    // item without one, gives no message.
    if (item_.row.ORIGINAL[0] && GetFileTimestamps(QString::fromUtf16(item_.row.ORIGINAL), &stamp, &date) &&
        stamp != QString::fromUtf16(item_.row.ORIGTS)) {
      MessageBox(this,
                 Text(kTextOriginalFileHasChangedSinceA),
                 ProductTitle(), MB_OK | MB_ICONINFORMATION);
    }
    enableFields(true);
    date_->setFocus();
    return;
  }
  // A new item has nothing to edit until it has a file: the fields stay off, and Reload is hidden
  // because there is no original to load again.
  enableFields(false);
  reload_->hide();
  browse_->setFocus();
  // The zero timer puts the chooser off until the event loop runs again, after this show event has
  // been handled. If no file is taken the dialog closes as cancelled. For a picture, true means
  // only that preparation has begun; a later failure is handled in takePreparedPicture().
  QTimer::singleShot(0, this, [this] {
    if (!browse()) done(2);
  });
}

bool EditMultimediaDlg::browse() {
  if (busy()) return false;
  const QString path =
      ChooseOpenFile(this, Text(kTextMultimedia), MediaStartFolder(LocationSetting(u"LastObject")), FileFilter());
  if (path.isEmpty()) return false;
  const QString appFolder = ApplicationFolderPath();
  if (!appFolder.isEmpty() && path.startsWith(appFolder, Qt::CaseInsensitive)) {
    MessageBox(this, Text(kTextPathNotPermittedForThisAction).replace(QStringLiteral("%s"), Text(kTextMultimedia)),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  // The item keeps where its file came from in a field of fixed width, which the farm's
  // databases on other engines hold no longer either: a longer path is refused whole
  // rather than kept cut, and nothing is written for it.
  if (const qsizetype keeps = qsizetype(std::size(item_.row.ORIGINAL)) - 1; path.size() > keeps) {
    MessageBox(this,
               CannotBeAdded(path, QStringLiteral("its path has %1 characters, and a multimedia item keeps at most %2 "
                                                  "of the path of its file. Move the file to a folder with a shorter "
                                                  "path, then add it from there.")
                                       .arg(path.size())
                                       .arg(keeps)),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  // Picking a file is not a reload, even when the same path is picked, so the flag must be down
  // before the load begins.
  reloadPending_ = false;
  return loadMediaFile(path);
}

// Loads the stored original again, from the path in the item's row and not from the one shown in
// the field. The flag is raised before the call because a file other than a picture is taken, and
// the flag consumed, before loadMediaFile() returns. A picture consumes it later, in
// takePreparedPicture().
void EditMultimediaDlg::reload() {
  if (busy()) return;
  reloadPending_ = true;
  if (!loadMediaFile(QString::fromUtf16(item_.row.ORIGINAL))) reloadPending_ = false;
}

void EditMultimediaDlg::setBusy(bool on) {
  // A repeated call keeps the existing cursor scope instead of stacking a second one. Switching
  // off when not busy is harmless, which done() relies on.
  if (on && !busyCursor_) busyCursor_ = std::make_unique<BusyCursorScope>(this);
  if (!on) busyCursor_.reset();
  for (QWidget* command : std::initializer_list<QWidget*>{ok_, browse_, reload_, deleteMetadata_})
    command->setEnabled(!on);
  // What the work takes or writes is what the fields show: they take no input meanwhile,
  // and open again as they were (a new item's only once it has a file).
  enableFields(!on && (item_.row.AFID_OBJ != 0 || !original_->text().isEmpty()));
}

bool EditMultimediaDlg::loadMediaFile(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  // The folder is remembered before the file is known to be usable, so the next chooser opens
  // there even if this file is refused.
  WriteRegistryString(0, ProductKeyPath, u"LastObject", u"Options\\Locations",
                      reinterpret_cast<const char16_t*>(folder.utf16()));
  const MediaKind kind = MediaKindOf(path);
  if (kind != MediaKind::Picture) {
    // A file that is not a picture is copied from where it lies, so a picture prepared for an
    // earlier choice is no longer needed.
    prepared_.reset();
    showLoadedFile(path, kind, QString());
    return true;
  }
  if (!prepared_) prepared_ = std::make_unique<PreparedPicture>();
  QString why;
  std::shared_ptr<PreparedPicture::Job> job = prepared_->newJob(path, picture_->thumbnailBox(), &why);
  if (!job) {
    MessageBox(this, CannotBeAdded(path, why), ProductTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  setBusy(true);
  // The first function runs off the window's thread and therefore captures only the job, no widget
  // and not the dialog. The second one may touch the dialog, as it takes the finished job back.
  worker_.start<PreparedPicture::Job>(
      [job](const std::atomic<bool>& cancelled) {
        job->run(cancelled);
        return job;
      },
      [this](std::shared_ptr<PreparedPicture::Job> done) { takePreparedPicture(std::move(done)); });
  return true;
}

void EditMultimediaDlg::takePreparedPicture(std::shared_ptr<PreparedPicture::Job> job) {
  setBusy(false);
  // Read and cleared in one step, so a failed reload does not leave the flag up for the next file.
  const bool reloading = std::exchange(reloadPending_, false);
  if (!job->ready()) {
    const QString& chosen = job->chosen();
    const QSize size = job->tooLarge();
    // A valid size means the picture was refused for its pixel count, and the message states the
    // limit in millions: a limit of 50,000,000 pixels would be shown as 50. Other failures carry
    // their own reason.
    const QString text =
        size.isValid() ? FillPlaceholders(Text(kTextPictureTooLargeToTakeIn),
                                          {chosen, QString::number(size.width()), QString::number(size.height()),
                                           QString::number(kMaxPicturePixels / 1'000'000)})
                       : CannotBeAdded(chosen, job->why());
    MessageBox(this, text, ProductTitle(), MB_OK | MB_ICONERROR);
    // The editor of a new item opened for the file chosen first.
    if (item_.row.AFID_OBJ == 0 && original_->text().isEmpty()) done(2);
    return;
  }
  // The job's result must be taken over before showLoadedFile(), which reads the prepared file's
  // path from prepared_.
  prepared_->take(*job);
  picture_->showThumbnail(job->thumbnail());
  showLoadedFile(job->chosen(), MediaKind::Picture, job->metadataXml());
  // Makes save() copy the file again even when path, timestamp and fields are all the same as
  // before.
  if (reloading) item_.reloaded = 1;
}

// Puts a taken file into the editor without overwriting what the user typed: date and comment are
// filled only where they are empty or, for the comment, still the old file's name. The metadata
// list is always replaced, since its rows describe the former file.
void EditMultimediaDlg::showLoadedFile(const QString& path, MediaKind kind, const QString& metadataXml) {
  metadata_->records()->clear();
  // Read before original_ is overwritten below. If the old file was a.jpg and the comment still
  // says "a.jpg", choosing b.jpg changes it to "b.jpg"; a comment the user wrote stays.
  const QString previousName = QFileInfo(original_->text()).fileName();
  picture_->setPicturePath(path);
  switch (kind) {
    case MediaKind::Picture: {
      previewFile_ = prepared_->readPath();
      QString exifDate;
      for (const MetadataEntry& entry : ParseMetadataXml(metadataXml, &exifDate))
        InsertListItem(metadata_, metadata_->records()->count(), entry);
      // The date from the picture's metadata has precedence; the file's own timestamp further down
      // is used only if the field is still empty after this.
      if (date_->text().trimmed().isEmpty() && !exifDate.isEmpty()) date_->setText(FormatStoredDate(exifDate, 0x1));
      break;
    }
    case MediaKind::Video:
      previewFile_ = path;
      picture_->showIcon(IconForBitmap(367));
      break;
    case MediaKind::Document:
      previewFile_ = path;
      picture_->showIcon(IconForBitmap(370));
      break;
    case MediaKind::Other:
      previewFile_ = path;
      picture_->showIcon(IconForBitmap(371));
      break;
  }
  const QString comment = comment_->text().trimmed();
  if (comment.isEmpty() || comment == previousName) comment_->setText(QFileInfo(path).fileName());
  original_->setText(path);
  // Needed for the first file of a new item: setBusy(false) ran while original_ was still empty
  // and left the fields off, and files other than pictures do not pass through setBusy() at all.
  enableFields(true);
  if (date_->text().trimmed().isEmpty()) {
    QString stamp, storedDate;
    if (GetFileTimestamps(path, &stamp, &storedDate)) date_->setText(FormatStoredDate(storedDate, 0x1));
  }
  if (kind != MediaKind::Picture && reloadPending_) {
    reloadPending_ = false;
    item_.reloaded = 1;
  }
}

// Column changes of the metadata list arrive as the program's own event type and are consumed
// here; everything else must go on to QDialog or the window stops reacting.
bool EditMultimediaDlg::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    HandleListColumnsChanged(this, *static_cast<AppMessageEvent*>(event));
    return true;
  }
  return QDialog::event(event);
}

void EditMultimediaDlg::deleteMetadataRow() {
  const int row = GetSelectedListItem(metadata_);
  if (row < 0) {
    MessageBox(this, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  metadata_->records()->removeRecordAt(row);
}

// Replaces QDialog::accept(), so OK closes the dialog only when save() is finished. With 0 the
// user corrects the input; with -1 the worker's callback closes it later.
void EditMultimediaDlg::accept() {
  if (busy()) return;
  if (save() == 1) done(1);
}

void EditMultimediaDlg::done(int result) {
  // A picture still being prepared or copied is dropped before its file goes.
  worker_.stop();
  setBusy(false);
  prepared_.reset();
  QDialog::done(result);
}

// Writes the item: 1 when the dialog may close with OK, 0 when it stays open with the
// user's input, -1 while the file is being copied into the farm (the dialog closes when
// the item is written).
int EditMultimediaDlg::save() {
  // A farm this user may only view: refused before a copy of the file is written.
  if (!CheckDbResult(this, MayChangeFarm(owner_.database))) return 0;
  // All edits go into a copy, so a refused or failed save leaves the caller's item as it was and
  // can be tried again.
  auto edited = CopyMediaItem(item_);
  MediaObjectRecord& row = edited->row;
  SetField(row.DATE, ParseDateText(date_->text().trimmed()));
  row.AFID_LOC = SelectedLocationKey(location_);
  SetField(row.COMMENT, comment_->text().trimmed());
  const QString original = original_->text().trimmed();
  SetField(row.ORIGINAL, original);
  QString stamp, unusedDate;
  GetFileTimestamps(original, &stamp, &unusedDate);
  // These pointers refer to the list's own records, so the list must not change before the XML has
  // been built from them.
  std::vector<const MetadataEntry*> entries;
  for (int r = 0; r < metadata_->records()->count(); ++r)
    entries.push_back(metadata_->records()->recordAt<MetadataEntry>(r));
  // The size of the field is passed along so that the XML is built with the room of the column in
  // mind.
  SetField(row.METADATA, MetadataEntriesToXml(entries, int(std::size(row.METADATA))));

  const bool isNew = item_.row.AFID_OBJ == 0;
  const QString oldCopy = isNew ? QString() : MediaItemCopyPath(owner_.farmName, item_.row);
  bool fileChanged = isNew || item_.reloaded;
  if (isNew) {
    // The id has to be drawn before the copy's path is asked for further down, because that path
    // is made from the row.
    row.AFID_OBJ = NewRecordId(owner_.database, kTableObjects, 1);
    row.MODIFIED = kNewRow;
    row.AFID_XXX = item_.ownerKey;
    row.TARGET = item_.ownerKind;
    row.FLAGS = item_.makePrimary ? kMediaPrimaryFlag : 0;
    SetField(row.ORIGTS, stamp);
  } else {
    // Collects one bit per changed column. If only date and comment differ, the mask holds those
    // two bits, and kChangedTimestamp is added to it before the write.
    int32_t changes = 0;
    // Compares the texts up to their terminating zero, so leftover characters behind it do not
    // count as a change.
    auto differs = [](const char16_t* a, const char16_t* b) { return QString::fromUtf16(a) != QString::fromUtf16(b); };
    if (differs(row.DATE, item_.row.DATE)) changes |= ColumnBit(schema_tables::kObjects, u"DATE");
    if (row.AFID_LOC != item_.row.AFID_LOC) changes |= ColumnBit(schema_tables::kObjects, u"AFID_LOC");
    if (differs(row.COMMENT, item_.row.COMMENT)) changes |= ColumnBit(schema_tables::kObjects, u"COMMENT");
    if (differs(row.ORIGINAL, item_.row.ORIGINAL)) {
      changes |= ColumnBit(schema_tables::kObjects, u"ORIGINAL");
      fileChanged = true;
    }
    // The stored timestamp follows the file, not the edit. Someone who changes only the comment of
    // an item whose original has changed meanwhile keeps the old stamp, and the notice in
    // showEvent() appears again next time.
    if (fileChanged && stamp != QString::fromUtf16(item_.row.ORIGTS)) {
      SetField(row.ORIGTS, stamp);
      changes |= ColumnBit(schema_tables::kObjects, u"ORIGTS");
    }
    if (differs(row.METADATA, item_.row.METADATA)) changes |= ColumnBit(schema_tables::kObjects, u"METADATA");
    // With nothing changed, OK succeeds without touching the database. A reloaded file goes on
    // even with an empty mask, because its copy must be replaced.
    if (changes == 0 && !item_.reloaded) return 1;
    row.MODIFIED = changes | kChangedTimestamp;
  }
  // The copy first, off the window's thread, beside the one it replaces: the item's row
  // and its copy change together or not at all (StagedMediaCopy.h).
  GetNowTimestamp(row.TIMESTAMP);
  if (fileChanged && !previewFile_.isEmpty()) {
    const QString copy = MediaItemCopyPath(owner_.farmName, row);
    // Equal paths mean the source already is the farm's copy, and copying it onto itself would
    // gain nothing.
    if (!copy.isEmpty() && copy != previewFile_) {
      // Ownership moves to a shared pointer that lives as long as the worker's functions. From
      // here on edited is empty, so this branch has to return without reaching the last line of
      // the method.
      std::shared_ptr<MediaItem> item = std::move(edited);
      setBusy(true);
      // The worker's function takes its values by copy and does not use the dialog. The second
      // function does, which is why done() stops the worker before the dialog goes.
      worker_.start<StagedCopyResult>(
          [farmName = owner_.farmName, source = previewFile_, copy, item](const std::atomic<bool>& cancelled) {
            auto result = std::make_shared<StagedCopyResult>();
            result->staged = StagedMediaCopy::Write(farmName, source, copy, item->row, cancelled, &result->why);
            return result;
          },
          [this, item, oldCopy](std::shared_ptr<StagedCopyResult> copied) {
            setBusy(false);
            if (!copied->staged) {
              MessageBox(this, CannotBeAdded(original_->text().trimmed(), copied->why), ProductTitle(),
                         MB_OK | MB_ICONERROR);
              return;  // the user's input stays
            }
            // If the row is not written, the dialog stays open with the input, and the staged copy
            // goes away together with the result object.
            if (writeItem(*item, copied->staged.get(), oldCopy)) done(1);
          });
      return -1;
    }
  }
  return writeItem(*edited, nullptr, oldCopy);
}

// Stores the row together with its staged copy, or alone when copy is null. Once the row is
// written the answer is 1 even if the copy could not be put in place: the user gets a warning, and
// the copy waits for SettleStagedMediaCopies() to place it at a later open.
int EditMultimediaDlg::writeItem(MediaItem& edited, StagedMediaCopy* copy, const QString& oldCopy) {
  MediaObjectRecord& row = edited.row;
  // A copy staged for the row is removed with it when the row is not written.
  const MediaItemSave saved = SaveMediaItemWithCopy(owner_.database, row, copy, oldCopy);
  if (!CheckDbResult(this, saved.row)) {
    comment_->setFocus();
    return 0;  // the user's input stays
  }
  if (!saved.copyNotPlaced.isEmpty())
    MessageBox(this, FillPlaceholders(Text(kTextMediaCopyNotPutInPlace), {saved.copyNotPlaced}), ProductTitle(),
               MB_OK | MB_ICONWARNING);
  // The change mask is cleared before the item is handed back, so the caller does not receive a
  // row that still looks unsaved.
  row.MODIFIED = 0;
  item_ = edited;
  return 1;
}

int RunEditMultimedia(QWidget* parent, const MediaOwner& owner, MediaItem& item) {
  EditMultimediaDlg dialog(parent, owner, item);
  // Closing by Escape or the window's button gives Qt's own result code, so everything except 1 is
  // folded into 2.
  return RunModal(dialog) == 1 ? 1 : 2;
}
