#include "reference/Categories.h"

#include "core/TextBuffer.h"
#include "details/ReferenceRows.h"

#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/StoredRows.h"
#include "db/ChangeTracking.h"
#include "db/ColumnChanges.h"
#include "db/KeyCounters.h"
#include "db/Queries.h"
#include "db/QueryIo.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/ListFill.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/NameDescDlg.h"
#include "ui/NameDescSave.h"
#include "ui/ReferenceEditing.h"

#include <QComboBox>
#include <QDialog>

#include <memory>
#include <string_view>

namespace {

constexpr int kCategoryCellCapacity = 512;

const CategoryRecord* AsCategory(const void* row) { return static_cast<const CategoryRecord*>(row); }

QString CategoryCellText(QDialog* dialog, const void* row, int column) {
  char16_t buffer[kCategoryCellCapacity] = {};
  CategoryListGetText(dialog, row, column, buffer, kCategoryCellCapacity);
  return QString::fromUtf16(buffer);
}

// The dialog's texts into `category`; the change mask, 0 when nothing differs.
int32_t TakeEnteredTexts(CategoryRecord& category, const char16_t* name, const char16_t* description) {
  CategoryRecord entered = category;
  CopyToField(entered.NAME, name);
  CopyToField(entered.DESCRIPTION, description);
  const int32_t changes = ChangedColumns(FarmTable(kTableCategories), entered, category);
  if (changes == 0) return 0;
  category = entered;
  category.MODIFIED = changes | kChangedTimestamp;
  return changes;
}

NameDescParams CategoryParams(DbHandle database, TextId title) {
  NameDescParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  params.nameLimit = 50;
  params.nameLabelId = kTextCategory.number;
  CopyToField(params.nameLabel, kTextCategory.text);
  params.descriptionLimit = 255;
  params.descriptionLabelId = kTextDescription.number;
  CopyToField(params.descriptionLabel, kTextDescription.text);
  CopyToField(params.helpTopic, u"::/html/AFCategories.htm");
  params.save = [](QDialog* dialog, NameDescParams* p, const char16_t* name, const char16_t* description, int) {
    return CategoryEditSave(dialog, p, name, description);
  };
  return params;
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

RecordId CategoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int checkState) {
  NameDescParams params = CategoryParams(database, kTextNew);
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  const RecordId added = params.recordId;
  auto category = std::make_unique<CategoryRecord>();
  CategoryRecord* slot = category.get();
  if (!ReadCategory(database, added, &slot)) {
    ShowDbError(dialog, DbLastFailure(database));
  } else if (category->AFID_CAT != 0 && list) {
    InsertListItem(list, 0, *category, selectNew != 0, checkState != 0);
  }
  return added;
}

int CategoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  CategoryRecord* category = row < 0 ? nullptr : list->records()->recordAt<CategoryRecord>(row);
  if (!category || category->AFID_CAT == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  NameDescParams params = CategoryParams(database, kTextEdit);
  params.recordId = category->AFID_CAT;
  CopyToField(params.name, category->NAME);
  CopyToField(params.description, category->DESCRIPTION);
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  CopyToField(category->NAME, params.name);
  CopyToField(category->DESCRIPTION, params.description);
  list->records()->refreshRow(row);
  return 1;
}

int CategoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const CategoryRecord* category = SelectedRecord<CategoryRecord>(list);
  return DeleteUnreferencedRow(dialog, database, list, category ? category->AFID_CAT : 0,
                               CountCategoryXrefsByCategory, DeleteCategoryRow, u"ACFMCategory");
}

int CategoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  return SelectedItemUsage(dialog, database, list, kTableCategories, &CategoryRecord::AFID_CAT);
}

int CategoryEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t* description) {
  NamedReferenceRows<CategoryRecord> rows;
  rows.table = kTableCategories;
  rows.key = &CategoryRecord::AFID_CAT;
  rows.findByName = FindCategoryByName;
  rows.read = [](DbHandle database, RecordId key, CategoryRecord** slot) { return ReadCategory(database, key, slot); };
  rows.write = WriteCategory;
  rows.takeEntered = [&](CategoryRecord& category) { return TakeEnteredTexts(category, name, description); };
  rows.fillNew = [&](CategoryRecord& category) {
    CopyToField(category.NAME, name);
    CopyToField(category.DESCRIPTION, description);
  };
  return SaveNamedReference(dialog, params, name, rows);
}

int FillCategoryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selectedId,
                      int withAll, int withBlank) {
  if (!combo) return 0;
  combo->clear();
  QString chosen;
  if (withBlank) combo->addItem(QString());
  if (withAll) {
    combo->addItem(Text(kTextAllInList), RecordId{0});
    if (selectedId == 0) chosen = combo->itemText(combo->count() - 1);
  }
  const int result = ForEachStoredRow<CategoryRecord>(database, kTableCategories, Conditions{}, [&](CategoryRecord& category) {
        TrimText(u'B', category.NAME);
        combo->addItem(QString::fromUtf16(category.NAME), category.AFID_CAT);
        if (selectedId != 0 && category.AFID_CAT == selectedId) chosen = QString::fromUtf16(category.NAME);
      }, TableOrdinal(kTableCategories, u"NAME"));
  if (!result && dialog) ReportDbError(dialog, database, u"ACFMCategory", __LINE__);
  combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findText(chosen, Qt::MatchFixedString));
  return result ? 1 : 0;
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

int ShowCategoriesList(QWidget* window, DbHandle database) {
  ReferenceManager manager{};
  manager.titleId = kTextCategories.number;
  manager.title = u"Categories";
  manager.columnListId = 1015;
  manager.fill = [](QWidget* dialog, DbHandle db, RecordListView* list, int special, const ListCompare& compare,
                    int sortSlot, int checkState) {
    return CategoryListFill(dialog, db, list, special, compare, sortSlot, 0, checkState);
  };
  manager.cellText = CategoryListGetText;
  manager.compare = CategoryListCompare;
  manager.findMatch = CategoryListFind;
  manager.add = [](QWidget* dialog, DbHandle db, RecordListView* list) {
    return static_cast<int>(CategoryListAdd(dialog, db, list, 1));
  };
  manager.edit = CategoryListEdit;
  manager.remove = CategoryListDelete;
  manager.usage = CategoryListUsage;
  return RunReferenceManager(window, database, manager);
}
