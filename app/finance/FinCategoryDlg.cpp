/*
 * Edits one financial category, an expense or income heading with a tax flag, and serves the
 * category list and combo box. The dialog shows the caller's record, and accept() checks a changed
 * copy before it is saved. CategoryRow turns a record into the key and texts that the list keeps,
 * for a fill as well as after adding or editing. The other list callbacks start from the selected
 * row and use its key to reach the database.
 */
#include "finance/FinCategoryDlg.h"

#include "db/finance/FinanceSave.h"
#include "db/finance/FinanceRows.h"
#include "details/ReferenceRows.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Keeps a reference to the caller's record, which must outlive the dialog. A key of 0 means a new
// category and also chooses the word in the title.
FinCategoryDlg::FinCategoryDlg(DbHandle database, FinCategoryRecord& record, QWidget* parent)
    : QDialog(parent), database_(database), record_(record), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("FinCategoryDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextFinancialCategory) + QStringLiteral(" (") +
                 (record.AFID_FNC != 0 ? Text(kTextEdit) : Text(kTextNew)) + QStringLiteral(")"));
  auto* nameLabel = new QLabel(Text(kTextName), this);
  name_ = new QLineEdit(Str(record_.NAME), this);
  name_->setMaxLength(255);
  name_->setMinimumWidth(280);
  auto* descriptionLabel = new QLabel(Text(kTextDescription), this);
  description_ = new QLineEdit(Str(record_.DESCRIPTION), this);
  description_->setMaxLength(255);
  auto* type = new QGroupBox(Text(kTextType), this);
  // Both radios have the group box as parent, which makes them exclusive in Qt. Any TYPE other
  // than income checks the expense radio, so one of them is always on and accept() needs to ask
  // only income_.
  expense_ = new QRadioButton(Text(kTextExpense), type);
  income_ = new QRadioButton(Text(kTextIncome), type);
  auto* typeRow = new QHBoxLayout(type);
  typeRow->addWidget(expense_);
  typeRow->addWidget(income_);
  typeRow->addStretch(1);
  taxes_ = new QCheckBox(Text(kTextTaxes), this);
  (record_.TYPE == kFinancialIncome ? income_ : expense_)->setChecked(true);
  taxes_->setChecked((record_.OPTIONS & kCategoryTaxes) != 0);
  const QString helpTopic = QStringLiteral("::/html/AFFinancial.htm#Category");
  for (auto [id, widget] : std::initializer_list<std::pair<int, QWidget*>>{
           {kNameLabel, nameLabel}, {kName, name_}, {kDescriptionLabel, descriptionLabel},
           {kDescription, description_}, {kTypeGroup, type}, {kExpense, expense_}, {kIncome, income_},
           {kTaxes, taxes_}})
    layout_->registerControl(id, widget, kAnchorNone);

  auto* grid = new QGridLayout;
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(descriptionLabel, 1, 0);
  grid->addWidget(description_, 1, 1);
  grid->addWidget(type, 2, 1);
  grid->addWidget(taxes_, 3, 1);
  FinishFinanceDialog(this, layout_, grid, helpTopic);
  layout_->ready = true;
}

// Works on a copy, so a refused name or a failed save leaves record_ as it was and the dialog open
// for correction.
void FinCategoryDlg::accept() {
  auto entered = std::make_unique<FinCategoryRecord>(record_);
  // Trimmed before the uniqueness check, so the name that is checked is the same text that is
  // stored; names differing only in outer spaces count as equal.
  const QString name = LeftWhole(name_->text().trimmed(), 255);
  CopyToField(entered->NAME, name);
  CopyToField(entered->DESCRIPTION, LeftWhole(description_->text().trimmed(), 255));
  entered->TYPE = income_->isChecked() ? kFinancialIncome : kFinancialExpense;
  // Replaces the whole of OPTIONS: the tax flag is the only bit that can be set after OK.
  entered->OPTIONS = taxes_->isChecked() ? kCategoryTaxes : 0;
  // The category's own key goes along so that an edited row can be told from another one with the
  // same name.
  if (!AcceptUniqueName<FinCategoryRecord>(this, name_, database_, name, record_.AFID_FNC, FindFinCategoryByName))
    return;
  bool written = false;
  // Key 0 asks for a new row, any other key for a change to the existing one. The old and the
  // entered record are both passed, so that the two can be compared.
  if (!CheckDbResult(this, SaveEnteredRow(database_, kTableFinCategories, record_.AFID_FNC == 0, record_, *entered,
                                            FinCategoryChanges, WriteFinCategory, &written)))
    return;
  // OK ends with 1 whether or not `written` was set.
  done(1);
}

void FinCategoryDlg::reject() { done(2); }

// ---- The list ----

namespace {

// These numbers address the texts of a ListedRow, both where CategoryRow sets them and where the
// search and the usage title read them.
enum CategoryColumn : int { kCategoryNameColumn, kCategoryDescriptionColumn, kCategoryTypeColumn, kCategoryTaxesColumn };

// A list row keeps the category's key and the texts it shows, not the whole record.
ListedRow CategoryRow(const FinCategoryRecord& category) {
  ListedRow row;
  row.key = category.AFID_FNC;
  row.setText(kCategoryNameColumn, TrimmedText(u'B', Str(category.NAME)));
  row.setText(kCategoryDescriptionColumn, TrimmedText(u'B', Str(category.DESCRIPTION)));
  row.setText(kCategoryTypeColumn, category.TYPE == kFinancialExpense ? Text(kTextExpense) : Text(kTextIncome));
  // Without the flag the cell gets no text, so the column shows "Taxes" only for categories that
  // carry it.
  if (category.OPTIONS & kCategoryTaxes) row.setText(kCategoryTaxesColumn, Text(kTextTaxes));
  return row;
}

// Null both without a list and without a selection, so callers need a single test.
const ListedRow* SelectedCategory(RecordListView* list) { return list ? SelectedRecord<ListedRow>(list) : nullptr; }

}  // namespace

int FinCategoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                        int sortSlot, RecordId preselected, int checkState) {
  return FillFinanceListedRows<FinCategoryRecord>(dialog, database, list, kTableFinCategories, CategoryRow, compare,
                                                  sortSlot, preselected, checkState);
}

// The texts were made when the row was built, so drawing a cell needs no database access.
int FinCategoryListText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(ListedRowText(row, column), buffer, capacity);
  return 1;
}

int FinCategoryListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareListedRows(first, second, dialog);
}

// Starts from a zeroed record, whose key of 0 makes the dialog treat it as new.
RecordId FinCategoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select) {
  return AddListedRow<FinCategoryDlg>(dialog, database, list, select, std::make_unique<FinCategoryRecord>(),
                                      CategoryRow);
}

int FinCategoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  // The list row holds only a key and display texts, so the full record is read again before
  // editing. On failure the error is shown here and false stops the edit.
  const auto read = [dialog, database](RecordId key, FinCategoryRecord& category) {
    FinCategoryRecord* slot = &category;
    if (ReadFinCategory(database, key, &slot)) return true;
    ReportFinanceDbError(dialog, database, u"ACFMFinancial", __LINE__);
    return false;
  };
  // Reduces whatever nonzero result comes back to 1, the success value of this callback.
  return EditListedRow<FinCategoryDlg, FinCategoryRecord>(dialog, database, list, read, CategoryRow) != 0 ? 1 : 0;
}

// With nothing selected the key passed is 0. The count of financial records in this category
// decides whether the row may be deleted.
int FinCategoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* category = SelectedCategory(list);
  return DeleteUnreferencedRow(dialog, database, list, category ? category->key : 0,
                               CountFinTransactionsByCategory, DeleteFinCategoryRow, u"ACFMFinancial");
}

// Needs a selected row with a key; otherwise the user is asked to select an item and 0 is
// returned. The name shown in the list becomes the title text for the usage display.
int FinCategoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* category = SelectedCategory(list);
  if (!category || category->key == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, category->text(kCategoryNameColumn), kTableFinCategories, category->key, 0);
  return 1;
}

// Only the name and description are searched, so typing "income" does not find a category by its
// type.
int FinCategoryListMatch(const char16_t* text, const void* row) {
  return ListedRowContains(text, row, {kCategoryNameColumn, kCategoryDescriptionColumn});
}

// Returns the key of the picked category. Since 0 means no choice, a row with key 0 is refused
// like a missing selection.
int FinCategoryListSelect(QWidget* dialog, RecordListView* list) {
  const ListedRow* category = SelectedCategory(list);
  if (!category || category->key == 0) {
    ShowSelectItemBox(dialog);
    return 0;
  }
  return category->key;
}

RecordId ShowFinCategoryList(QWidget* window, DbHandle database, RecordId preselected, int select) {
  // The callbacks go by position, and edit, delete and usage share one signature, so the compiler
  // would not notice a swap. The lambda bridges the QDialog pointer it is given and the QWidget
  // pointer that FinCategoryListFill takes.
  return RunFinanceList(window, database, kTextFinancialCategory, 1410, preselected, select,
                        {[](QDialog* dialog, DbHandle db, RecordListView* list, const ListCompare& compare, int slot,
                            RecordId preset, int checkState) {
                           return FinCategoryListFill(dialog, db, list, compare, slot, preset, checkState);
                         },
                         FinCategoryListText, FinCategoryListCompare, FinCategoryListAdd,
                         FinCategoryListEdit, FinCategoryListDelete, FinCategoryListUsage, FinCategoryListMatch,
                         FinCategoryListSelect});
}

int FillFinCategoryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                         int withEmpty) {
  return FillNameCombo<FinCategoryRecord>(dialog, combo, database, kTableFinCategories, key, withEmpty);
}

// Looks the category up by the name shown in the combo, so the result depends on names being
// unique, as accept() checks.
RecordId SelectedFinCategoryKey(DbHandle database, const QComboBox* combo) {
  return KeyOfComboText<FinCategoryRecord>(database, combo, FindFinCategoryByName);
}
