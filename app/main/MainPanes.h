// The five panes of the main window and the four splitters between them: the category
// list on the left; the animal list and the picture side by side at the top right; the
// two details lists side by side below them. The left column and the top row keep their
// sizes when the window grows. Each pane's place and size are saved under
// Options\Windows when a splitter was moved and restored at the next start.
#pragma once

#include <QString>

class QSplitter;
class QWidget;

enum MainPane : int { kPaneCategories, kPaneAnimals, kPanePicture, kPaneDetails1, kPaneDetails2, kPaneCount };

// Smallest pane sizes, in pixels.
inline constexpr int kMinCategoriesWidth = 120;
inline constexpr int kMinAnimalsWidth = 200;
inline constexpr int kMinTopRowHeight = 100;
inline constexpr int kMinPictureWidth = 100;
inline constexpr int kMinDetailsWidth = 250;
inline constexpr int kMinDetails1Height = 150;

struct MainPanes {
  QSplitter* columns = nullptr;  // categories | the rest (splitter 1)
  QSplitter* top = nullptr;      // animals | picture (splitter 2)
  QSplitter* rows = nullptr;     // top row / details (splitter 3)
  QSplitter* bottom = nullptr;   // details 1 | details 2 (splitter 4)
  QWidget* panes[kPaneCount] = {};
};

// Puts the five panes into their splitters; the result's `columns` goes into the
// window's layout. Moving a splitter saves the pane layout of `window`.
MainPanes BuildMainPanes(QWidget* window, QWidget* categories, QWidget* animals, QWidget* picture,
                         QWidget* details1, QWidget* details2);

// The value names of a pane: "<name>Pos" and "<name>Size".
QString PaneValueName(int pane);

// Writes the window's own size and position values when they are missing, then gives
// every pane whose values are stored its saved size. Call once the window has its size.
void RestoreMainPaneLayout(QWidget* window, const MainPanes& panes, const QString& sizeValueName,
                           const QString& positionValueName);
// Writes the ten pane values: each pane's left and top edge measured from the window's
// outer top-left corner, and its size, in pixels.
void SaveMainPaneLayout(QWidget* window, const MainPanes& panes);
