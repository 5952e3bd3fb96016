/*
 * Sets the slot's sort state and arrow first, since an empty list ends there and the compare
 * function takes its direction from that state; only then are the rows sorted.
 */
#include "ui/lists/ListFill.h"

#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include <QDialog>

void SortFilledList(QWidget* dialog, RecordListView* view, int slot, const ListCompare& compare) {
  SetListSortFirstColumn(DialogLayout::Of(dialog), slot);
  SetListSortArrow(view, 0, 1);
  if (view->records()->count() == 0) return;
  if (compare) {
    auto* owner = qobject_cast<QDialog*>(dialog);
    const auto comparator = [compare, owner](const void* first, const void* second) {
      return compare(first, second, owner);
    };
    view->setSorting(slot, comparator);
    view->records()->sortRows(comparator);
  }
  view->setEnabled(true);
}
