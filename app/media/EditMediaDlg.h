// The editor of one media item (dialog 1382): its file, date, location, comment and
// picture metadata.
#pragma once

#include "media/MediaListDlg.h"
#include "media/MediaWorker.h"
#include "media/PreparedPicture.h"

#include <QDialog>

#include <memory>

class BusyCursorScope;
class QComboBox;
class QPushButton;
class QToolButton;
class StagedMediaCopy;

class EditMultimediaDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 1382;
  EditMultimediaDlg(QWidget* parent, const MediaOwner& owner, MediaItem& item);
  ~EditMultimediaDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  // Takes a chosen file into the editor (preview, metadata, date and comment). A picture
  // is first prepared for the farm off the window's thread, under the busy cursor: true
  // once that has begun, and the editor takes the picture when it is done. A picture that
  // cannot be prepared is named in a message then and changes nothing (the editor of a
  // new item that has no file yet closes); false when its preparation cannot begin.
  bool loadMediaFile(const QString& path);
  // Whether a picture is being prepared or a file copied into the farm: the fields and
  // commands take no input meanwhile, and closing the editor (Cancel, Escape, the close
  // button, its destruction) stops the work at its next step and drops what it made.
  bool busy() const { return worker_.busy(); }
  // Browse: the file chooser; a permitted file is loaded.
  bool browse();
  void reload();
  void accept() override;
  // Closing, whichever way, removes the picture prepared for the farm.
  void done(int result) override;
  // Removes the selected metadata row (asks for a selection when there is none).
  void deleteMetadataRow();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void showItem();
  void enableFields(bool on);
  // Calendar and Calculator beside the date field; New beside the location combo.
  void pickDateFromCalendar();
  void calculateDate();
  void addLocation();
  int save();
  // The copy of the file staged for the item being saved, handed from the worker: it
  // goes with this object unless the item's row was written and it was put in place.
  struct StagedCopyResult {
    std::unique_ptr<StagedMediaCopy> staged;
    QString why;  // when not staged
  };
  int writeItem(MediaItem& edited, StagedMediaCopy* copy, const QString& oldCopy);
  void takePreparedPicture(std::shared_ptr<PreparedPicture::Job> job);
  // The chosen file's texts and fields, once it is taken (a picture: with its metadata).
  void showLoadedFile(const QString& path, MediaKind kind, const QString& metadataXml);
  // The busy cursor over the window, and the commands that would start other work off,
  // while the worker runs.
  void setBusy(bool on);

  MediaOwner owner_;
  MediaItem& item_;
  DialogLayout* layout_;
  QLineEdit* date_;
  QToolButton* calendar_;
  QToolButton* calculator_;
  QComboBox* location_;
  QToolButton* newLocation_;
  QLineEdit* comment_;
  QLineEdit* original_;
  QPushButton* reload_;
  QPushButton* browse_;
  QToolButton* deleteMetadata_;
  PictureBox* picture_;
  RecordListView* metadata_;
  // What OK copies into the farm: the picture prepared from the chosen file, another
  // chosen file itself, or the item's own copy.
  QString previewFile_;
  std::unique_ptr<PreparedPicture> prepared_;
  QPushButton* ok_;
  std::unique_ptr<BusyCursorScope> busyCursor_;
  bool reloadPending_ = false;  // the file being taken is the original loaded again
  bool started_ = false;
  MediaWorker worker_{this};  // last: stopped and joined before the rest goes
};

// Runs the editor on `item`; 1 after OK (the item then holds what was written), else 2.
int RunEditMultimedia(QWidget* parent, const MediaOwner& owner, MediaItem& item);
