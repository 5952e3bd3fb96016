/*
 * Wraps a function that makes an icon in an icon engine, which forwards what it is asked to the
 * icon made. The engine reaches that icon through a shared MadeOnce, and clone() hands on the same
 * one, so a cloned engine neither repeats the work nor holds a second set of pictures.
 */
#include "ui/icons/DeferredIcon.h"

#include <QIconEngine>

#include <memory>
#include <utility>

namespace {

class MadeOnce {
 public:
  explicit MadeOnce(std::function<QIcon()> make) : make_(std::move(make)) {}
  const QIcon& icon() {
    if (make_) {
      icon_ = make_();
      // An empty function marks the icon as made; clearing it also frees whatever the function had
      // captured.
      make_ = nullptr;
    }
    return icon_;
  }

 private:
  std::function<QIcon()> make_;
  QIcon icon_;
};

class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::shared_ptr<MadeOnce> made) : made_(std::move(made)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    made_->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return made_->icon().actualSize(size, mode, state);
  }
  // The size asked for is in device pixels already.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return made_->icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    if (scale <= 1.0) return pixmap(size, mode, state);
    // The size is in device pixels, but QIcon::pixmap() with a ratio takes a logical size: 64 x 64
    // at scale 2 becomes 32 x 32 at ratio 2, which is 64 pixels again.
    return made_->icon().pixmap(size / scale, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return made_->icon().availableSizes(mode, state);
  }
  QString iconName() override { return made_->icon().name(); }
  // Answered without calling icon(), so a mere null test, such as IconForBitmap() does on its
  // stored icons, does not set off the making.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("AcreDeferred"); }
  QIconEngine* clone() const override { return new DeferredIconEngine(made_); }
  void virtual_hook(int id, void* data) override {
    // Qt can put these two questions as hook numbers too, with the answer written through data;
    // passing them to the overrides above gives the same answer by either route.
    switch (id) {
      case IsNullHook: *static_cast<bool*>(data) = isNull(); break;
      case ScaledPixmapHook: {
        auto* argument = static_cast<ScaledPixmapArgument*>(data);
        argument->pixmap = scaledPixmap(argument->size, argument->mode, argument->state, argument->scale);
        break;
      }
      default: QIconEngine::virtual_hook(id, data); break;
    }
  }

 private:
  std::shared_ptr<MadeOnce> made_;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
  return QIcon(new DeferredIconEngine(std::make_shared<MadeOnce>(std::move(make))));
}
