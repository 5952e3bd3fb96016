/*
 * Fills a list with the stored categories and supplies what is needed to show, sort and search
 * them, plus the tick marks that tie an animal to its categories. CategoryListFill() runs first,
 * since CheckAnimalCategories() and CheckedCategoryKeys() work on the rows it put into the model.
 * Key 0 marks the special row throughout: it sorts first, gets no tick from the fill and is left
 * out of the checked keys.
 */
#include "ui/combos/CategoryList.h"

#include "core/texts/Texts.h"
#include "db/records/AnimalRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/rows/StoredRows.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListedRow.h"
#include "ui/lists/ListView.h"

#include <QDialog>

#include <algorithm>
#include <memory>

ListedRow ListedCategory(const CategoryRecord& category) {
  ListedRow row;
  row.key = category.AFID_CAT;
  if (category.DESCRIPTION[0] != 0) row.setText(1, QString::fromUtf16(category.DESCRIPTION));
  row.setText(0, QString::fromUtf16(category.NAME));
  return row;
}

int CategoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, RecordId selectedId, int checkState) {
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  RecordListModel* model = list->records();
  model->clear();
  model->setTextFunction(ListedRowText);
  model->setTextsOnDemand(true);

  std::vector<std::unique_ptr<ListedRow>> rows;
  const int result = ForEachStoredRow<CategoryRecord>(database, kTableCategories, Conditions{},
                                                      [&](const CategoryRecord& category) {
                                                        rows.push_back(std::make_unique<ListedRow>(ListedCategory(category)));
                                                      });
  // The rows stand in the reverse of the order they are stored in, the special row first.
  std::reverse(rows.begin(), rows.end());
  // The search runs before the special row is inserted, so the index is shifted afterwards: a
  // category found at 2 ends up at 3, and -1 becomes 0, the special row itself.
  int selected = -1;
  for (size_t n = 0; n < rows.size() && selectedId != 0 && selected < 0; ++n)
    if (rows[n]->key == selectedId) selected = int(n);
  const size_t listed = rows.size();
  if (withSpecialRow && listed > 0) {
    auto all = std::make_unique<ListedRow>();
    all->setText(0, Text(kTextAllInList));
    rows.insert(rows.begin(), std::move(all));
    selected = selected < 0 ? 0 : selected + 1;
  }
  model->appendRecords(std::move(rows));
  if (checkState != 0)
    for (int row = withSpecialRow && listed > 0 ? 1 : 0; row < model->count(); ++row) model->setChecked(row, true);
  if (selected >= 0) list->setCurrentIndex(model->index(selected, 0));

  SortFilledList(dialog, list, sortSlot, compare);
  // The sort may have moved the current row, so its place is looked up again only now.
  if (list->currentIndex().isValid()) list->scrollTo(list->currentIndex());
  if (!result) ReportDbError(dialog, database, u"ACFMCategory", __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int CategoryListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(column == 0 || column == 1 ? AsListedRow(row).text(column) : QString(), buffer, capacity);
  return 1;
}

int CategoryListCompare(const void* first, const void* second, QDialog* dialog) {
  // These tests come before the column is looked up, so the special row is placed even for a
  // column that leaves all other rows equal: key 0 against key 7 gives -1, the other way round 1.
  if (AsListedRow(first).key == 0) return -1;
  if (AsListedRow(second).key == 0) return 1;
  const int column = SortColumn(dialog);
  if (column != 0 && column != 1) return 0;
  return CompareListedRows(first, second, dialog);
}

int CategoryListFind(const char16_t* text, const void* row) { return ListedRowTextContains(text, row, 0, 1); }

std::vector<RecordId> CheckedCategoryKeys(const RecordListView* list) {
  std::vector<RecordId> keys;
  const RecordListModel* rows = list->records();
  for (int row = 0; row < rows->count(); ++row) {
    const ListedRow* category = rows->recordAt<ListedRow>(row);
    if (rows->isChecked(row) && category && category->key != 0) keys.push_back(category->key);
  }
  return keys;
}

int CheckAnimalCategories(QWidget* dialog, DbHandle database, RecordListView* list, RecordId animal, int* firstIndex) {
  if (firstIndex) *firstIndex = -1;
  if (!list) return 0;
  RecordListModel* rows = list->records();
  // Each link is matched to a row by the category's key, and a link whose category is not listed
  // is skipped. Ticks are only added, so those set earlier remain. *firstIndex keeps the row of
  // the first matching link read, which need not be the topmost: links to row 5 and then row 2
  // leave 5.
  const int result = ForEachStoredRow<CategoryXrefRecord>(database, kTableCategoryXref, Conditions{Int32Condition(TableOrdinal(kTableCategoryXref, u"AFID_ANI"), animal)}, [&](const CategoryXrefRecord& xref) {
        for (int row = 0; row < rows->count(); ++row) {
          const ListedRow* category = rows->recordAt<ListedRow>(row);
          if (!category || category->key != xref.AFID_CAT) continue;
          rows->setChecked(row, true);
          if (firstIndex && *firstIndex < 0) *firstIndex = row;
          break;
        }
      });
  if (!result) ReportDbError(dialog, database, u"ACFMCategory", __LINE__);
  return result ? 1 : 0;
}
