// The editor of one media item (dialog 1382): its file, date, location, comment and
// picture metadata.
#pragma once

#include "media/MediaListDlg.h"

#include <QDialog>

#include <memory>

class PreparedPicture;
class QComboBox;
class QPushButton;
class QToolButton;

class EditMultimediaDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 1382;
  EditMultimediaDlg(QWidget* parent, const MediaOwner& owner, MediaItem& item);
  ~EditMultimediaDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  // Takes a chosen file into the editor (preview, metadata, date and comment). A picture
  // that cannot be prepared for the farm is named in a message and changes nothing:
  // false.
  bool loadMediaFile(const QString& path);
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
  PictureBox* picture_;
  RecordListView* metadata_;
  // What OK copies into the farm: the picture prepared from the chosen file, another
  // chosen file itself, or the item's own copy.
  QString previewFile_;
  std::unique_ptr<PreparedPicture> prepared_;
  bool started_ = false;
};

// Runs the editor on `item`; 1 after OK (the item then holds what was written), else 2.
int RunEditMultimedia(QWidget* parent, const MediaOwner& owner, MediaItem& item);
