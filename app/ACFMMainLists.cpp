#include "ACFMMainLists.h"

#include "ACFMMainDlg.h"
#include "PictureBox.h"

#include "ui/ListView.h"

#include <QWidget>

namespace {

constexpr int kListIds[4] = {MainDlg::kCategories, MainDlg::kAnimals, MainDlg::kDetails1, MainDlg::kDetails2};

// Empties the lists from the first one that `level` refills, drawing switched off.
void EmptyLists(MainDlg* window, int level) {
  for (int i = level - 1; i < 4; ++i) {
    RecordListView* view = window->list(kListIds[i]);
    view->setUpdatesEnabled(false);
    view->records()->clear();
  }
  if (level <= kRefillDetails1) window->currentDetails1Row = nullptr;
}

}  // namespace

int RefillMainLists(MainDlg* window, DbHandle db, int level, const MainSelection&, int) {
  if (level < kRefillAll || level > kRefillDetails2) return 0;
  for (int id : kListIds) window->list(id)->setEnabled(false);
  EmptyLists(window, level);
  // The fills of the lists' rows come with the lists' owners; with a farm open the
  // categories list is ready for them.
  if (db) window->list(MainDlg::kCategories)->setEnabled(true);
  for (int i = level - 1; i < 4; ++i) window->list(kListIds[i])->setUpdatesEnabled(true);
  return 1;
}

MainSelection GetMainSelection(MainDlg*) { return MainSelection{}; }

int ClearMainLists(MainDlg* window) {
  for (int id : kListIds) window->list(id)->setEnabled(false);
  EmptyLists(window, kRefillAll);
  for (int id : kListIds) window->list(id)->setUpdatesEnabled(true);
  if (auto* picture = window->findChild<PictureBox*>()) picture->clearPicture();
  return 1;
}

int OnMainSelectionChanged(MainDlg*, QWidget*) { return 1; }
int AddInFocusedList(MainDlg*, QWidget*) { return 1; }
int EditInFocusedList(MainDlg*, QWidget*) { return 1; }
int DeleteInFocusedList(MainDlg*, QWidget*) { return 1; }
