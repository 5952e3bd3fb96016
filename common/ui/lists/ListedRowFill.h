// Filling a list with ListedRow rows made from the stored rows of a table.
#pragma once

#include "db/rows/StoredRows.h"
#include "ui/lists/ListedRow.h"
#include "ui/lists/ListView.h"

#include <memory>
#include <vector>

// Empties `list` and fills it with the row `makeRow` makes of each stored row of
// `tableId` that meets `conditions` (a null row leaves the record out), as one insertion;
// the texts of a row are taken from it when the row is first shown, through `text`. The
// row of `preselected` (0: none) is selected; with `checked` every row is ticked. The
// library's result: 0 after a failure.
template <class Record, class MakeRow>
int FillListedRows(RecordListView* list, DbHandle database, int tableId, const Conditions& conditions,
                   MakeRow makeRow, RecordListModel::TextFunction text, RecordId preselected = 0,
                   bool checked = false) {
  RecordListModel* model = list->records();
  model->clear();
  model->setTextFunction(std::move(text));
  model->setTextsOnDemand(true);
  std::vector<std::unique_ptr<ListedRow>> rows;
  const int result = ForEachStoredRow<Record>(database, tableId, conditions, [&](Record& record) {
    if (std::unique_ptr<ListedRow> row = makeRow(record)) rows.push_back(std::move(row));
  });
  int selected = -1;
  for (size_t n = 0; n < rows.size() && preselected != 0 && selected < 0; ++n)
    if (rows[n]->key == preselected) selected = int(n);
  model->appendRecords(std::move(rows));
  if (checked)
    for (int row = 0; row < model->count(); ++row) model->setChecked(row, true);
  if (selected >= 0) list->setCurrentIndex(model->index(selected, 0));
  return result;
}
