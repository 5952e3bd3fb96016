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

namespace {

const FinCategoryRecord* AsFinCategory(const void* row) { return static_cast<const FinCategoryRecord*>(row); }

}  // namespace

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

void FinCategoryDlg::accept() {
  auto entered = std::make_unique<FinCategoryRecord>(record_);
  const QString name = LeftWhole(name_->text().trimmed(), 255);
  CopyToField(entered->NAME, name);
  CopyToField(entered->DESCRIPTION, LeftWhole(description_->text().trimmed(), 255));
  entered->TYPE = income_->isChecked() ? kFinancialIncome : kFinancialExpense;
  entered->OPTIONS = taxes_->isChecked() ? kCategoryTaxes : 0;
  if (!AcceptUniqueName<FinCategoryRecord>(this, name_, database_, name, record_.AFID_FNC, FindFinCategoryByName))
    return;
  bool written = false;
  if (!CheckDbResult(this, SaveEnteredRow(database_, kTableFinCategories, record_.AFID_FNC == 0, record_, *entered,
                                            FinCategoryChanges, WriteFinCategory, &written)))
    return;
  done(1);
}

void FinCategoryDlg::reject() { done(2); }

// ---- The list ----

int FinCategoryListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                        int sortSlot, RecordId preselected, int checkState) {
  return FillFinanceList<FinCategoryRecord>(
      dialog, database, list, kTableFinCategories, Conditions{}, FinCategoryListText, compare, sortSlot, checkState,
      [](FinCategoryRecord& category) {
        TrimText(u'B', category.NAME);
        TrimText(u'B', category.DESCRIPTION);
        TrimText(u'B', category.TIMESTAMP);
      },
      [preselected](const FinCategoryRecord& category) { return preselected != 0 && category.AFID_FNC == preselected; },
      u"ACFMFinancial");
}

int FinCategoryListText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  const FinCategoryRecord* category = AsFinCategory(row);
  QString text;
  switch (column) {
    case 0: text = Str(category->NAME); break;
    case 1: text = Str(category->DESCRIPTION); break;
    case 2: text = category->TYPE == kFinancialExpense ? Text(kTextExpense) : Text(kTextIncome); break;
    case 3:
      if (category->OPTIONS & kCategoryTaxes) text = Text(kTextTaxes);
      break;
    default: break;
  }
  PutCellText(text, buffer, capacity);
  return 1;
}

int FinCategoryListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first) return -1;
  if (!second) return 1;
  const int column = SortColumn(dialog);
  return CompareCellTexts(FinanceCellText(FinCategoryListText, dialog, first, column).left(255),
                          FinanceCellText(FinCategoryListText, dialog, second, column).left(255), dialog);
}

RecordId FinCategoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select) {
  return AddNewRow<FinCategoryDlg>(dialog, database, list, select, std::make_unique<FinCategoryRecord>());
}

int FinCategoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  return EditSelectedRow<FinCategoryDlg, FinCategoryRecord>(dialog, database, list) != 0 ? 1 : 0;
}

int FinCategoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const FinCategoryRecord* category = SelectedRecord<FinCategoryRecord>(list);
  return DeleteUnreferencedRow(dialog, database, list, category ? category->AFID_FNC : 0,
                               CountFinTransactionsByCategory, DeleteFinCategoryRow, u"ACFMFinancial");
}

int FinCategoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const FinCategoryRecord* category = SelectedRecord<FinCategoryRecord>(list);
  if (!category || category->AFID_FNC == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, Str(category->NAME), kTableFinCategories, category->AFID_FNC, 0);
  return 1;
}

int FinCategoryListMatch(const char16_t* text, const void* row) {
  return TextsContain(text, {AsFinCategory(row)->NAME, AsFinCategory(row)->DESCRIPTION});
}

int FinCategoryListSelect(QWidget* dialog, RecordListView* list) {
  return SelectedKeyOrAsk<FinCategoryRecord>(dialog, list);
}

RecordId ShowFinCategoryList(QWidget* window, DbHandle database, RecordId preselected, int select) {
  return RunFinanceList(window, database, kTextFinancialCategory, 1410, preselected, select,
                        {FinCategoryListFill, FinCategoryListText, FinCategoryListCompare, FinCategoryListAdd,
                         FinCategoryListEdit, FinCategoryListDelete, FinCategoryListUsage, FinCategoryListMatch,
                         FinCategoryListSelect});
}

int FillFinCategoryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                         int withEmpty) {
  return FillNameCombo<FinCategoryRecord>(dialog, combo, database, kTableFinCategories, key, withEmpty);
}

RecordId SelectedFinCategoryKey(DbHandle database, const QComboBox* combo) {
  return KeyOfComboText<FinCategoryRecord>(database, combo, FindFinCategoryByName);
}
