// Tabbed editors describe their pages in a static table of TabPageEntry rows; each
// editor copies its table, creates the pages its record needs (one tab per created page,
// in table order) and switches pages with ShowTabPage, which tells every page whether
// it was just shown (kMsgPageShown) or hidden (kMsgPageHidden).
#pragma once

#include <cstdint>

class QTabWidget;
class QWidget;

// Creates the widget of one page, as a child of `parent`.
using TabPageFactory = QWidget* (*)(QWidget* parent);

inline constexpr int16_t kTabTableEnd = -1;

struct TabPageEntry {
  int16_t marker = 0;          // 0 for a page row, kTabTableEnd ends the table
  int32_t pageNumber = 0;      // 1, 2, 3 ... in tab order
  QWidget* page = nullptr;     // set when the page is created; null: no page, no tab
  int16_t titleTextNumber = 0;
  char16_t defaultTitle[30] = {};
  uint16_t dialogTemplate = 0;
  TabPageFactory createPage = nullptr;
};

// Creates the page of `entry` through its factory and adds its tab, titled by the
// entry's text number and default, to `tabs`. Returns the page (null without a factory).
QWidget* AddTabPage(TabPageEntry& entry, QTabWidget* tabs);

// Shows the n-th created page of the table (counted from 1, rows without a page
// skipped), selects its tab (n - 1) and hides the others. The shown page is posted
// kMsgPageShown, every other created page kMsgPageHidden, both with wParam and lParam.
// Returns the shown page, or null when fewer than n pages were created (all hidden).
QWidget* ShowTabPage(TabPageEntry* table, QTabWidget* tabs, int n, intptr_t lParam, intptr_t wParam);
