/*
 * Connects the stored categories with the generic list manager, the name-and-description dialog
 * and a combo box. Adding and editing both prepare the dialog through CategoryParams, whose save
 * callback leads to CategoryEditSave and on to the shared saving code; the list is touched only
 * after the dialog has ended with IDOK. ShowCategoriesList hands these commands to the manager as
 * callbacks.
 */
#include "reference/Categories.h"

#include "core/texts/TextBuffer.h"
#include "ui/combos/ComboNames.h"
#include "details/ReferenceRows.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/combos/CategoryList.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/reference/NameDescSave.h"
#include "ui/reference/ReferenceEditing.h"

#include <QComboBox>
#include <QDialog>

#include <memory>
#include <string_view>

namespace {

// The dialog's texts into `category`; the change mask, 0 when nothing differs.
int32_t TakeEnteredTexts(CategoryRecord& category, const char16_t* name, const char16_t* description) {
  // The texts go into a copy first, because the comparison needs the old and the new values side
  // by side; without a difference `category` stays untouched.
  CategoryRecord entered = category;
  CopyToField(entered.NAME, name);
  CopyToField(entered.DESCRIPTION, description);
  const int32_t changes = ChangedColumns(FarmTable(kTableCategories), entered, category);
  if (changes == 0) return 0;
  category = entered;
  // The stored mask also carries the timestamp bit, while the returned one holds just the
  // differing columns.
  category.MODIFIED = changes | kChangedTimestamp;
  return changes;
}

// Leaves recordId, name and description alone: the add command passes them on as they are, the
// edit command fills them in. The save callback captures nothing, so it stays valid when the
// parameters are returned by value.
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

RecordId CategoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int checkState) {
  NameDescParams params = CategoryParams(database, kTextNew);
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  const RecordId added = params.recordId;
  auto category = std::make_unique<CategoryRecord>();
  CategoryRecord* slot = category.get();
  // Reads the new row back so that the list shows what is stored. The category is already saved at
  // this point, so a failed read costs only the list row: the error is shown and the key is still
  // returned.
  if (!ReadCategory(database, added, &slot)) {
    ShowDbError(dialog, DbLastFailure(database));
  } else if (category->AFID_CAT != 0 && list) {
    InsertListItem(list, 0, ListedCategory(*category), selectNew != 0, checkState != 0);
  }
  return added;
}

int CategoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  // The dialog opens the category as stored now.
  auto category = std::make_unique<CategoryRecord>();
  int row = -1;
  // `listed` points at the list's own row data and `row` receives its index; both are needed after
  // the dialog to change that row in place and redraw it.
  ListedRow* listed = ReadSelectedListedRecord(dialog, database, list, *category, &CategoryRecord::AFID_CAT,
                                               &ReadCategory, u"ACFMCategory", &row);
  if (!listed) return 0;
  NameDescParams params = CategoryParams(database, kTextEdit);
  params.recordId = category->AFID_CAT;
  CopyToField(params.name, category->NAME);
  CopyToField(params.description, category->DESCRIPTION);
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  // The accepted texts come back in `params`, so the list row is rebuilt from them without a
  // second read.
  CopyToField(category->NAME, params.name);
  CopyToField(category->DESCRIPTION, params.description);
  *listed = ListedCategory(*category);
  list->records()->refreshRow(row);
  return 1;
}

int CategoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  // Without a selection the key passed on is 0.
  const ListedRow* category = SelectedRecord<ListedRow>(list);
  return DeleteUnreferencedRow(dialog, database, list, category ? category->key : 0, CountCategoryXrefsByCategory,
                               DeleteCategoryRow, u"ACFMCategory");
}

int CategoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  return SelectedItemUsage(dialog, database, list, kTableCategories);
}

int CategoryEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t* description) {
  NamedReferenceRows<CategoryRecord> rows;
  rows.table = kTableCategories;
  rows.key = &CategoryRecord::AFID_CAT;
  rows.findByName = FindCategoryByName;
  rows.read = [](DbHandle database, RecordId key, CategoryRecord** slot) { return ReadCategory(database, key, slot); };
  rows.write = WriteCategory;
  // Used for a row that exists already and reports which columns changed; fillNew just sets the
  // two texts. Both lambdas refer to this function's arguments, so `rows` must not outlive the
  // call.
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
    // The choice is remembered as text, not as a position, because the sort below can move the
    // entries.
    if (selectedId == 0) chosen = combo->itemText(combo->count() - 1);
  }
  const int result = ForEachStoredRow<CategoryRecord>(database, kTableCategories, Conditions{}, [&](CategoryRecord& category) {
        // Trimmed in the record itself, so the entry's text and `chosen` are the same string and
        // the search at the end finds it.
        TrimText(u'B', category.NAME);
        combo->addItem(QString::fromUtf16(category.NAME), category.AFID_CAT);
        if (selectedId != 0 && category.AFID_CAT == selectedId) chosen = QString::fromUtf16(category.NAME);
      }, TableOrdinal(kTableCategories, u"NAME"));
  if (!result && dialog) ReportDbError(dialog, database, u"ACFMCategory", __LINE__);
  // The second argument is the number of fixed entries at the top that stay out of the sort: with
  // both the empty item and "<< All >>" it is 2, and the names start at index 2. After a failed
  // read the entries added so far are still sorted and kept.
  SortComboNames(combo, (withBlank ? 1 : 0) + (withAll ? 1 : 0));
  // With nothing chosen, such as a `selectedId` of 0 without "<< All >>" or a key that was not
  // found, the combo is left without a current entry, even if it has an empty item.
  combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findText(chosen, Qt::MatchFixedString));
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
  // Selects the new row and returns its key as the result, so 0 means that nothing was added.
  manager.add = [](QWidget* dialog, DbHandle db, RecordListView* list) {
    return static_cast<int>(CategoryListAdd(dialog, db, list, 1));
  };
  manager.edit = CategoryListEdit;
  manager.remove = CategoryListDelete;
  manager.usage = CategoryListUsage;
  return RunReferenceManager(window, database, manager);
}
