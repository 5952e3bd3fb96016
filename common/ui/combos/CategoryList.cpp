#include "ui/combos/CategoryList.h"

#include "core/texts/Texts.h"
#include "db/records/AnimalRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/rows/StoredRows.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListView.h"

#include <QDialog>

namespace {

constexpr int kCategoryCellCapacity = 512;

const CategoryRecord* AsCategory(const void* row) { return static_cast<const CategoryRecord*>(row); }

QString CategoryCellText(QDialog* dialog, const void* row, int column) {
  char16_t buffer[kCategoryCellCapacity] = {};
  CategoryListGetText(dialog, row, column, buffer, kCategoryCellCapacity);
  return QString::fromUtf16(buffer);
}

}  // namespace

int CategoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, RecordId selectedId, int checkState) {
  if (!list) return 0;
  auto* owner = qobject_cast<QDialog*>(dialog);
  list->setUpdatesEnabled(false);
  list->records()->clear();
  list->records()->setTextFunction([owner](const void* row, int column) { return CategoryCellText(owner, row, column); });

  bool selected = false;
  int listed = 0;
  const int result = ForEachStoredRow<CategoryRecord>(database, kTableCategories, Conditions{}, [&](const CategoryRecord& category) {
                                  const bool select = selectedId != 0 && category.AFID_CAT == selectedId;
                                  InsertListItem(list, 0, category, select, checkState != 0);
                                  selected = selected || select;
                                  ++listed;
                                });
  if (withSpecialRow && listed > 0) InsertListItem(list, 0, CategoryRecord{}, !selected, false);

  SortFilledList(dialog, list, sortSlot, compare);
  if (list->currentIndex().isValid()) list->scrollTo(list->currentIndex());
  if (!result) ReportDbError(dialog, database, u"ACFMCategory", __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int CategoryListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  const CategoryRecord* category = AsCategory(row);
  const bool special = category->AFID_CAT == 0;
  switch (column) {
    case 0:
      PutCellText(special ? Text(kTextAllInList) : QString::fromUtf16(category->NAME), buffer, capacity);
      break;
    case 1:
      PutCellText(special ? QString() : QString::fromUtf16(category->DESCRIPTION), buffer, capacity);
      break;
    default: break;
  }
  return 1;
}

int CategoryListCompare(const void* first, const void* second, QDialog* dialog) {
  if (AsCategory(first)->AFID_CAT == 0) return -1;
  if (AsCategory(second)->AFID_CAT == 0) return 1;
  const int column = SortColumn(dialog);
  if (column != 0 && column != 1) return 0;
  return CompareCellTexts(CategoryCellText(dialog, first, column), CategoryCellText(dialog, second, column), dialog);
}

int CategoryListFind(const char16_t* text, const void* row) {
  return RowTextContains(text, AsCategory(row)->NAME, AsCategory(row)->DESCRIPTION);
}

std::vector<RecordId> CheckedCategoryKeys(const RecordListView* list) {
  std::vector<RecordId> keys;
  const RecordListModel* rows = list->records();
  for (int row = 0; row < rows->count(); ++row) {
    const CategoryRecord* category = rows->recordAt<CategoryRecord>(row);
    if (rows->isChecked(row) && category && category->AFID_CAT != 0) keys.push_back(category->AFID_CAT);
  }
  return keys;
}

int CheckAnimalCategories(QWidget* dialog, DbHandle database, RecordListView* list, RecordId animal, int* firstIndex) {
  if (firstIndex) *firstIndex = -1;
  if (!list) return 0;
  RecordListModel* rows = list->records();
  const int result = ForEachStoredRow<CategoryXrefRecord>(database, kTableCategoryXref, Conditions{Int32Condition(TableOrdinal(kTableCategoryXref, u"AFID_ANI"), animal)}, [&](const CategoryXrefRecord& xref) {
        for (int row = 0; row < rows->count(); ++row) {
          const CategoryRecord* category = rows->recordAt<CategoryRecord>(row);
          if (!category || category->AFID_CAT != xref.AFID_CAT) continue;
          rows->setChecked(row, true);
          if (firstIndex && *firstIndex < 0) *firstIndex = row;
          break;
        }
      });
  if (!result) ReportDbError(dialog, database, u"ACFMCategory", __LINE__);
  return result ? 1 : 0;
}
