/*
 * Creates tab pages from table rows and switches between them. ShowTabPage() sees only rows whose
 * page is already set, as AddTabPage() does; it finds the wanted page first, then moves the tab
 * bar, and last shows or hides the pages and posts them the news.
 */
#include "ui/editors/TabPages.h"

#include "core/AppMessage.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QWidget>

QWidget* AddTabPage(TabPageEntry& entry, QTabWidget* tabs) {
  if (!entry.createPage || !tabs) return nullptr;
  entry.page = entry.createPage(tabs);
  if (!entry.page) return nullptr;
  ScrollWhenSqueezed(entry.page);
  tabs->addTab(entry.page, Text(entry.titleTextNumber, entry.defaultTitle));
  return entry.page;
}

QWidget* ShowTabPage(TabPageEntry* table, QTabWidget* tabs, int n, intptr_t lParam, intptr_t wParam) {
  if (!table) return nullptr;
  QWidget* shown = nullptr;
  int counted = 0;
  for (TabPageEntry* entry = table; entry->marker != kTabTableEnd; ++entry) {
    // With pages created for rows 1 and 3 only, n = 2 finds row 3; its tab index is 1, because row
    // 2 added no tab.
    if (entry->page && ++counted == n) shown = entry->page;
  }
  if (shown && tabs) {
    // The editor's own tab-change handler calls this function; it must not run again
    // for a switch made here.
    const QSignalBlocker blocker(tabs);
    tabs->setCurrentIndex(n - 1);
  }
  for (TabPageEntry* entry = table; entry->marker != kTabTableEnd; ++entry) {
    if (!entry->page) continue;
    if (entry->page == shown) {
      entry->page->show();
      PostAppMessage(entry->page, kMsgPageShown, wParam, lParam);
    } else {
      entry->page->hide();
      PostAppMessage(entry->page, kMsgPageHidden, wParam, lParam);
    }
  }
  return shown;
}
