#include "ui/icons/DeferredIcon.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The picture of a number as the theme or the style gives it, made here directly.
QIcon ThemeOrStyleIcon(int bitmapId, QStyle::StandardPixmap fallback) {
  const QString name = ThemeNameForBitmap(bitmapId);
  return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QApplication::style()->standardIcon(fallback);
}

QImage Painted(const QIcon& icon, QSize canvas, QIcon::Mode mode) {
  QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, QRect(QPoint(0, 0), canvas), Qt::AlignCenter, mode);
  painter.end();
  return image;
}

}  // namespace

TEST(Icons, ABitmapDrawsWhatTheThemeOrTheStyleGivesInEverySizeAndMode) {
  struct Case {
    int bitmap;
    QStyle::StandardPixmap fallback;
  };
  const Case cases[] = {
      {162, QStyle::SP_FileDialogNewFolder}, {161, QStyle::SP_FileDialogNewFolder},  // a pair shows one picture
      {364, QStyle::SP_ArrowBack},           {336, QStyle::SP_CommandLink},
      {180, QStyle::SP_FileIcon},
  };
  for (const Case& c : cases) {
    const QIcon icon = IconForBitmap(c.bitmap);
    const QIcon expected = ThemeOrStyleIcon(c.bitmap, c.fallback);
    for (int extent : {16, 22, 32, 64}) {
      for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(icon.actualSize(QSize(extent, extent), mode), expected.actualSize(QSize(extent, extent), mode))
            << c.bitmap << " at " << extent;
        EXPECT_EQ(icon.pixmap(extent, mode).toImage(), expected.pixmap(extent, mode).toImage())
            << c.bitmap << " at " << extent << " in mode " << mode;
      }
    }
    // A rectangle of another shape: the picture sits in its middle, as the style draws it.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
      EXPECT_EQ(Painted(icon, QSize(23, 18), mode), Painted(expected, QSize(23, 18), mode)) << c.bitmap;
  }
}

namespace {

// A dialog with two bitmap buttons side by side, the second hidden.
struct TwoButtons {
  QDialog dialog;
  QToolButton* first;
  QToolButton* second;

  TwoButtons(int firstBitmap, int secondBitmap) {
    DialogLayout* layout = CreateDialogLayout(&dialog);
    first = layout->addBitmapButton(1, firstBitmap, 0, kAnchorNone);
    second = layout->addBitmapButton(2, secondBitmap, 0, kAnchorNone);
    second->setVisible(false);
    auto* row = new QHBoxLayout(&dialog);
    row->addWidget(first);
    row->addWidget(second);
    dialog.resize(120, 40);
    row->activate();
  }
  QImage shown() {
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().toImage();
  }
  QImage withSecondShown() {
    second->setVisible(true);
    QApplication::processEvents();
    return dialog.grab().toImage();
  }
};

}  // namespace

// Runs before the test that reads every picture, for a run of the whole program in one
// process; no other test of this program uses these two numbers.
TEST(Icons, ABitmapButtonReadsItsPictureWhenItIsFirstPaintedAndLooksAsBefore) {
  constexpr int kShownBitmap = 374;
  constexpr int kHiddenBitmap = 376;
  ASSERT_FALSE(BitmapIconRead(kShownBitmap));
  ASSERT_FALSE(BitmapIconRead(kHiddenBitmap));

  TwoButtons deferred(kShownBitmap, kHiddenBitmap);
  EXPECT_FALSE(deferred.first->icon().isNull());
  EXPECT_EQ(deferred.first->sizeHint(), deferred.second->sizeHint());
  EXPECT_FALSE(BitmapIconRead(kShownBitmap)) << "made, sized and laid out without reading a picture";
  const QImage firstPaint = deferred.shown();
  EXPECT_TRUE(BitmapIconRead(kShownBitmap));
  EXPECT_FALSE(BitmapIconRead(kHiddenBitmap)) << "a hidden button reads nothing";
  const QImage secondPaint = deferred.withSecondShown();
  EXPECT_TRUE(BitmapIconRead(kHiddenBitmap));

  // The same buttons with the pictures made at once, painted as often (an icon chooses
  // among its sizes by what it was asked before).
  TwoButtons atOnce(kShownBitmap, kHiddenBitmap);
  atOnce.first->setIcon(ThemeOrStyleIcon(kShownBitmap, QStyle::SP_DialogApplyButton));
  atOnce.second->setIcon(ThemeOrStyleIcon(kHiddenBitmap, QStyle::SP_DialogResetButton));
  EXPECT_EQ(atOnce.shown(), firstPaint);
  EXPECT_EQ(atOnce.withSecondShown(), secondPaint);
}

TEST(Icons, EveryKnownBitmapHasAPictureAndAnUnknownOneNone) {
  int known = 0;
  for (int bitmap = 1; bitmap < 1000; ++bitmap) {
    const QIcon icon = IconForBitmap(bitmap);
    if (ThemeNameForBitmap(bitmap).isEmpty()) {
      EXPECT_TRUE(icon.isNull()) << bitmap;
      continue;
    }
    ++known;
    // The icon answers "not null" before reading anything: every number must keep that promise.
    EXPECT_FALSE(icon.isNull()) << bitmap;
    EXPECT_FALSE(icon.pixmap(16).isNull()) << bitmap;
    EXPECT_TRUE(BitmapIconRead(bitmap)) << bitmap;
  }
  EXPECT_GT(known, 30);
}

TEST(DeferredIconTest, MadeOnceOnTheFirstQuestionToAnyCopy) {
  int made = 0;
  QPixmap red(16, 16);
  red.fill(Qt::red);
  const QIcon icon = DeferredIcon([&] {
    ++made;
    return QIcon(red);
  });
  const QIcon copy = icon;
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(made, 0) << "made only when asked something";
  EXPECT_EQ(copy.pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
  EXPECT_EQ(made, 1);
}
