// The picture control of the main window and the multimedia dialogs: shows a picture
// file as a thumbnail fitted into the control, rendered in memory, or the picture of a
// bitmap id.
#pragma once

#include "media/MediaWorker.h"

#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QSize>


// Where a picture of `picture` size is drawn in `box`: fitted to the box's height or
// width (by the two orientations and ratios), never enlarged, centred.
QRect FittedPictureRect(QSize picture, const QRect& box);

class PictureBox : public QFrame {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  // A render on its way is left to end alone at its next step: the window that goes
  // never waits for it.
  ~PictureBox() override;

  // The file shown (a picture, or another file shown by its bitmap).
  void setPicturePath(const QString& path) { picturePath_ = path; }
  QString picturePath() const { return picturePath_; }

  // Renders the picture file as a thumbnail the size of the control (less its border),
  // in memory (no file is written for it), off the window's thread: meanwhile the box is
  // empty under the busy cursor (over the box alone) and the window goes on. A picture
  // that cannot be read, or is more than the program takes in, shows `fallback`, and
  // nothing is said. Only the latest request shows: another request, an icon, a
  // thumbnail or a clear drops the one on its way and asks its render to stop, without
  // waiting for it; one render runs at a time, and of the requests made meanwhile only
  // the newest is rendered after it.
  void loadThumbnailInBackground(const QIcon& fallback);
  // Whether a thumbnail asked for is still on its way.
  bool loadingThumbnail() const { return loading_; }
  // Whether a thumbnail is rendered, or on its way to the box, shown or dropped there.
  bool rendering() const { return thumbnails_.busy(); }
  // The box a thumbnail is rendered into.
  QSize thumbnailBox() const { return pictureArea().size(); }
  // Shows a thumbnail rendered for that box; for a null image the previous picture stays
  // and the result is false.
  bool showThumbnail(const QImage& thumbnail);
  // Shows an icon in place of a picture (video, document, no picture ...).
  void showIcon(const QIcon& icon);
  void clearPicture();
  const QPixmap& pixmap() const { return pixmap_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect pictureArea() const;

  struct ThumbnailRequest {
    QString path;
    QSize box;
  };
  void startThumbnail(const ThumbnailRequest& request);
  void thumbnailRendered(const QImage& thumbnail);
  void dropThumbnail();

  QString picturePath_;
  QPixmap pixmap_;
  bool loading_ = false;
  QIcon fallback_;                          // of the thumbnail on its way
  MediaWorker thumbnails_{this};            // last: its render abandoned before the rest goes
};

// Shows the file of a media item in `box`: a picture as its thumbnail, a video, a
// document or another file by its bitmap, and the "no picture" bitmap for no file.
void ShowMediaFile(PictureBox* box, const QString& path);
