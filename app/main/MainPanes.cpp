#include "main/MainPanes.h"

#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/settings/WindowPlacement.h"
#include "ui/DialogLayout.h"

#include <QSplitter>
#include <QWidget>

namespace {

constexpr const char16_t* kPaneNames[kPaneCount] = {u"MainCatagory", u"MainAnimal", u"MainGraphics", u"MainDetails",
                                                     u"MainDetails2"};

QSplitter* NewSplitter(Qt::Orientation orientation, QWidget* first, QWidget* second, int firstStretch) {
  auto* splitter = new QSplitter(orientation);
  splitter->addWidget(first);
  splitter->addWidget(second);
  splitter->setChildrenCollapsible(false);
  // The panes follow only when the button is released; meanwhile a bar shows where.
  splitter->setOpaqueResize(false);
  splitter->setStretchFactor(0, firstStretch);
  splitter->setStretchFactor(1, 1 - firstStretch);
  return splitter;
}

uint32_t ReadValue(const QString& name) {
  uint32_t value = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, Utf16Chars(name), &value);
  return value;
}

void WriteValue(const QString& name, uint32_t value) {
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, Utf16Chars(name), value);
}

// Gives the first widget of a two-pane splitter `size` pixels, the second the rest.
void SetFirstSize(QSplitter* splitter, int size) {
  const QList<int> sizes = splitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total <= 0 || size <= 0) return;
  splitter->setSizes({size, qMax(0, total - size)});
}

}  // namespace

MainPanes BuildMainPanes(QWidget* window, QWidget* categories, QWidget* animals, QWidget* picture,
                         QWidget* details1, QWidget* details2) {
  MainPanes panes;
  panes.panes[kPaneCategories] = categories;
  panes.panes[kPaneAnimals] = animals;
  panes.panes[kPanePicture] = picture;
  panes.panes[kPaneDetails1] = details1;
  panes.panes[kPaneDetails2] = details2;

  categories->setMinimumWidth(kMinCategoriesWidth);
  animals->setMinimumSize(kMinAnimalsWidth, kMinTopRowHeight);
  picture->setMinimumSize(kMinPictureWidth, kMinTopRowHeight);
  details1->setMinimumSize(kMinDetailsWidth, kMinDetails1Height);
  details2->setMinimumSize(kMinDetailsWidth, kMinDetails1Height);

  panes.top = NewSplitter(Qt::Horizontal, animals, picture, 0);
  panes.bottom = NewSplitter(Qt::Horizontal, details1, details2, 0);
  panes.rows = NewSplitter(Qt::Vertical, panes.top, panes.bottom, 0);
  panes.columns = NewSplitter(Qt::Horizontal, categories, panes.rows, 0);
  for (QSplitter* splitter : {panes.columns, panes.top, panes.rows, panes.bottom}) {
    QObject::connect(splitter, &QSplitter::splitterMoved, window, [window, panes] { SaveMainPaneLayout(window, panes); });
  }
  return panes;
}

QString PaneValueName(int pane) { return QString::fromUtf16(kPaneNames[pane]); }

void RestoreMainPaneLayout(QWidget* window, const MainPanes& panes, const QString& sizeValueName,
                           const QString& positionValueName) {
  // A window that has no placement yet keeps the one it opened with, saved by its
  // DialogLayout once the window manager has framed it (read now, the position would
  // still name the inside of the window).
  if (ReadValue(sizeValueName) == 0 || ReadValue(positionValueName) == 0) {
    if (DialogLayout* layout = DialogLayout::Of(window)) layout->savePlacementSoon();
  }

  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (ReadValue(PaneValueName(pane) + QStringLiteral("Pos")) == 0) continue;
    const PlacementPair size = UnpackPlacement(ReadValue(PaneValueName(pane) + QStringLiteral("Size")));
    // Each splitter takes the size of the pane before it; the others follow the window.
    switch (pane) {
      case kPaneCategories:
        SetFirstSize(panes.columns, size.low);
        break;
      case kPaneAnimals:
        SetFirstSize(panes.top, size.low);
        SetFirstSize(panes.rows, size.high);
        break;
      case kPaneDetails1:
        SetFirstSize(panes.bottom, size.low);
        break;
      default:
        break;
    }
  }
}

void SaveMainPaneLayout(QWidget* window, const MainPanes& panes) {
  // The client area's offset inside the outer window rectangle (the frame).
  const QPoint frameOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
  RegistryWriteBatch batch;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const QWidget* widget = panes.panes[pane];
    const QPoint topLeft = widget->mapTo(window, QPoint(0, 0)) + frameOffset;
    WriteValue(PaneValueName(pane) + QStringLiteral("Pos"), PackPlacement(topLeft.x(), topLeft.y()));
    WriteValue(PaneValueName(pane) + QStringLiteral("Size"), PackPlacement(widget->width(), widget->height()));
  }
  batch.End();
}
