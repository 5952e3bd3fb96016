/*
 * Shows one pixmap, an icon or a picture's thumbnail, centred in a white frame and shrunk to fit
 * when painted. Thumbnails are rendered on the worker's thread and come back through
 * thumbnailRendered; loading_ marks the time between. Showing or clearing something goes through
 * dropThumbnail first, so a late render cannot replace newer content.
 */
#include "media/PictureBox.h"

#include "media/MediaItems.h"
#include "media/PictureLibrary.h"

#include "ui/icons/Icons.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

constexpr int kBorder = 1;  // one border width; the picture keeps 8 of them clear

}  // namespace

// Shrinks but never enlarges: 4000x3000 in a 200x100 box has the smaller ratio (1.33 against 2),
// so the height rules and the result is 133x100, 33 in from the left. An empty picture or box
// gives a null rectangle.
QRect FittedPictureRect(QSize picture, const QRect& box) {
  if (picture.isEmpty() || box.isEmpty()) return {};
  const bool pictureLandscape = picture.width() > picture.height();
  const bool boxLandscape = box.width() > box.height();
  bool fitHeight;
  if (pictureLandscape != boxLandscape) {
    // With different orientations the picture's longer side is the one that limits it; a square
    // counts as not landscape.
    fitHeight = !pictureLandscape;
  } else {
    fitHeight = double(picture.width()) / picture.height() < double(box.width()) / box.height();
  }
  QSize size = picture;
  if (fitHeight && picture.height() > box.height()) {
    // The product is taken in 64 bits because width times height of large pictures can overflow an
    // int.
    size = QSize(int(qint64(picture.width()) * box.height() / picture.height()), box.height());
  } else if (!fitHeight && picture.width() > box.width()) {
    size = QSize(box.width(), int(qint64(picture.height()) * box.width() / picture.width()));
  }
  size = size.boundedTo(box.size());
  const QPoint topLeft(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2);
  return QRect(topLeft, size);
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setMinimumSize(120, 90);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
}

QRect PictureBox::pictureArea() const {
  return QRect(2 * kBorder, 2 * kBorder, width() - 8 * kBorder, height() - 8 * kBorder);
}

void PictureBox::loadThumbnailInBackground(const QIcon& fallback) {
  dropThumbnail();
  pixmap_ = QPixmap();  // nothing of the picture before shows meanwhile
  update();
  if (picturePath_.isEmpty()) {
    showIcon(fallback);
    return;
  }
  loading_ = true;
  fallback_ = fallback;
  setCursor(Qt::WaitCursor);
  startThumbnail(ThumbnailRequest{picturePath_, thumbnailBox()});
}

// Abandoning lets the box go without waiting for a render, which works on its own copy of the
// request; the result, whose callback holds this box, is then dropped.
PictureBox::~PictureBox() { thumbnails_.abandon(); }

void PictureBox::startThumbnail(const ThumbnailRequest& request) {
  thumbnails_.startNewest<QImage>(
      [request](const std::atomic<bool>& cancelled) {
        if (cancelled) return std::shared_ptr<QImage>();
        return std::make_shared<QImage>(
            LoadPictureThumbnail(request.path, request.box.width(), request.box.height(), nullptr, &cancelled));
      },
      [this](std::shared_ptr<QImage> thumbnail) { thumbnailRendered(thumbnail ? *thumbnail : QImage()); });
}

void PictureBox::thumbnailRendered(const QImage& thumbnail) {
  if (!loading_) return;  // something else was shown meanwhile
  // Copied first, since dropThumbnail clears fallback_.
  const QIcon fallback = fallback_;
  dropThumbnail();
  if (!showThumbnail(thumbnail)) showIcon(fallback);
}

void PictureBox::dropThumbnail() {
  // Without a render pending, the cursor is left alone and repeated calls do nothing.
  if (!loading_) return;
  thumbnails_.cancel();
  loading_ = false;
  fallback_ = QIcon();
  unsetCursor();
}

// A null image leaves the pixmap as it was and returns false, so that the caller can show an icon
// instead.
bool PictureBox::showThumbnail(const QImage& thumbnail) {
  dropThumbnail();
  if (!thumbnail.isNull()) pixmap_ = QPixmap::fromImage(thumbnail);
  update();
  return !thumbnail.isNull();
}

void PictureBox::showIcon(const QIcon& icon) {
  dropThumbnail();
  pixmap_ = icon.pixmap(64, 64);
  update();
}

void PictureBox::clearPicture() {
  dropThumbnail();
  pixmap_ = QPixmap();
  update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (pixmap_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(FittedPictureRect(pixmap_.size(), pictureArea()), pixmap_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // A press dragged out of the box before release is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void ShowMediaFile(PictureBox* box, const QString& path) {
  enum : int { kNoPicture = 180, kVideo = 367, kDocument = 370, kOtherFile = 371 };
  if (path.isEmpty()) {
    box->showIcon(IconForBitmap(kNoPicture));
    return;
  }
  switch (MediaKindOf(path)) {
    // The icon passed here appears only if the render yields no image.
    case MediaKind::Picture: box->loadThumbnailInBackground(IconForBitmap(kOtherFile)); break;
    case MediaKind::Video: box->showIcon(IconForBitmap(kVideo)); break;
    case MediaKind::Document: box->showIcon(IconForBitmap(kDocument)); break;
    case MediaKind::Other: box->showIcon(IconForBitmap(kOtherFile)); break;
  }
}
