#include "finance/FinancialLists.h"

#include "core/texts/TextBuffer.h"
#include "finance/FinancialDlg.h"
#include "db/finance/FinanceRows.h"
#include "details/ReferenceRows.h"

#include "core/AppMessage.h"
#include "core/finance/MoneyText.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/DbError.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/DatePickers.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kFinancialColumns = 1420;

const FinTransactionRecord* AsFinTransaction(const void* row) { return static_cast<const FinTransactionRecord*>(row); }

template <class Record>
QString NameOf(DbHandle database, RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  if (!database || key == 0) return {};
  auto record = std::make_unique<Record>();
  Record* slot = record.get();
  if (!read(database, key, &slot, nullptr)) return {};
  return Str(record->NAME);
}

QString AmountText(DbHandle database, const FinTransactionRecord& record) {
  if (record.AMOUNT == 0) return {};
  CurrencyRecord currency{};
  CurrencyRecord* slot = &currency;
  if (database && record.AFID_CUR != 0 && !ReadCurrency(database, record.AFID_CUR, &slot)) currency = {};
  return FormatMoneyAmount(record.AMOUNT, Str(currency.SYMBOL), (currency.OPTIONS & kCurrencySymbolTrails) != 0);
}

QToolButton* ListButton(QWidget* parent, int bitmap, TextId tip) {
  auto* button = new QToolButton(parent);
  button->setIcon(IconForBitmap(bitmap));
  button->setToolTip(Text(tip));
  return button;
}

}  // namespace

int FinancialListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, RecordId ownerKey, int16_t ownerKind, int checkState) {
  const Conditions owner{UInt32Condition(TableOrdinal(kTableFinancial, u"AFID_XXX"), ownerKey),
                         IntCondition(TableOrdinal(kTableFinancial, u"TARGET"), kValueInt16, ownerKind)};
  return FillFinanceList<FinTransactionRecord>(
      dialog, database, list, kTableFinancial, owner, FinancialListText, compare, sortSlot, checkState,
      [](FinTransactionRecord& record) {
        TrimText(u'B', record.NUMBER);
        TrimText(u'B', record.DATE);
        TrimText(u'B', record.PAYEE);
        TrimText(u'B', record.MEMO);
        TrimText(u'B', record.TIMESTAMP);
      },
      [](const FinTransactionRecord&) { return false; }, u"ACFMFinancial");
}

int FinancialListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  const FinTransactionRecord* record = AsFinTransaction(row);
  const DbHandle database = ListDatabase(dialog);
  QString text;
  switch (column) {
    case 0: text = NameOf<FinAccountRecord>(database, record->AFID_FNA, ReadFinAccount); break;
    case 1: text = NameOf<FinCategoryRecord>(database, record->AFID_FNC, ReadFinCategory); break;
    case 2: text = record->TYPE == kFinancialIncome ? Text(kTextIncome) : Text(kTextExpense); break;
    case 3: text = Str(record->NUMBER); break;
    case 4: text = FormatStoredDate(Str(record->DATE), FieldDateDisplayFlags()); break;
    case 5: text = AmountText(database, *record); break;
    case 6: text = Str(record->PAYEE); break;
    case 7: text = Str(record->MEMO); break;
    default: break;
  }
  PutCellText(text, buffer, capacity);
  return 1;
}

int FinancialListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first) return -1;
  if (!second) return 1;
  switch (const int column = SortColumn(dialog)) {
    case 4:
      return CompareSortNumbers(uint32_t(StoredDateSortKey(AsFinTransaction(first)->DATE, 0)),
                                uint32_t(StoredDateSortKey(AsFinTransaction(second)->DATE, 0)), dialog);
    case 5: return CompareSortNumbers(AsFinTransaction(first)->AMOUNT, AsFinTransaction(second)->AMOUNT, dialog);
    default:
      return CompareCellTexts(FinanceCellText(FinancialListText, dialog, first, column).left(255),
                              FinanceCellText(FinancialListText, dialog, second, column).left(255), dialog);
  }
}

RecordId FinancialListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int, RecordId ownerKey,
                          int16_t ownerKind) {
  auto record = std::make_unique<FinTransactionRecord>();
  record->AFID_XXX = ownerKey;
  record->TARGET = ownerKind;
  return AddNewRow<FinancialDlg>(dialog, database, list, 0, std::move(record));
}

int FinancialListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  return EditSelectedRow<FinancialDlg, FinTransactionRecord>(dialog, database, list) != 0 ? 1 : 0;
}

int FinancialListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const FinTransactionRecord* record = SelectedRecord<FinTransactionRecord>(list);
  // Nothing refers to a financial record.
  return DeleteUnreferencedRow(
      dialog, database, list, record ? record->AFID_FIN : 0,
      [](DbHandle, RecordId, int* inUse) {
        *inUse = 0;
        return 1;
      },
      DeleteFinTransactionRow, u"ACFMFinancial");
}

int FinancialListMatch(const char16_t* text, const void* row) {
  return TextsContain(text, {AsFinTransaction(row)->NUMBER, AsFinTransaction(row)->PAYEE, AsFinTransaction(row)->MEMO});
}

int ShowFinancialList(QWidget* window, DbHandle database, RecordId ownerKey, int16_t ownerKind, TextId title) {
  ListDialogParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  if (title.number == 0 && params.title[0] == 0) {
    params.titleId = kTextFinancial.number;
    CopyToField(params.title, kTextFinancial.text);
  }
  params.context1 = ownerKey;
  params.kind = uint16_t(ownerKind);
  params.columnListId = kFinancialColumns;
  params.sortSlot = 1;
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t owner, int32_t, int32_t, uint16_t kind, int32_t, int32_t checkBoxes) {
    return FinancialListFill(dialog, db, list, compare, sortSlot,
                             owner, int16_t(kind), checkBoxes);
  };
  params.cellText = FinancialListText;
  params.compare = FinancialListCompare;
  params.findMatch = FinancialListMatch;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int select, int32_t owner, int32_t, int32_t,
                    uint16_t kind) { return static_cast<int>(FinancialListAdd(dialog, db, list, select, owner, int16_t(kind))); };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return FinancialListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return FinancialListDelete(dialog, db, list);
  };
  return RunListDialog(window, params);
}

// ---- The panel ----

FinancialListPanel::FinancialListPanel(DbHandle database, RecordId ownerKey, int16_t ownerKind, int sortSlot,
                                       QWidget* parent)
    : QWidget(parent), database_(database), ownerKey_(ownerKey), ownerKind_(ownerKind), sortSlot_(sortSlot),
      list_(new RecordListView(this)), new_(ListButton(this, 162, kTextCreateNewItemInList)),
      edit_(ListButton(this, 166, kTextEditItemInList)),
      delete_(ListButton(this, 164, kTextDeleteItemInList)) {
  PrepareListView(list_, kFinancialColumns, 0);
  list_->watchColumnChanges(kFinancialColumns);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(new_);
  buttons->addWidget(edit_);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(list_, 1);
  main->addLayout(buttons);
  connect(new_, &QToolButton::clicked, this, &FinancialListPanel::add);
  connect(edit_, &QToolButton::clicked, this, &FinancialListPanel::edit);
  connect(delete_, &QToolButton::clicked, this, &FinancialListPanel::remove);
  connect(list_, &QAbstractItemView::doubleClicked, this, &FinancialListPanel::edit);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &FinancialListPanel::updateButtons);
  list_->installEventFilter(this);
  updateButtons();
}

bool FinancialListPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Insert:
        if (new_->isEnabled()) add();
        return true;
      case Qt::Key_Delete:
        if (delete_->isEnabled()) remove();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (edit_->isEnabled()) edit();
        return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QDialog* FinancialListPanel::host() const { return qobject_cast<QDialog*>(window()); }

int FinancialListPanel::refill() {
  const int result = FinancialListFill(host(), database_, list_, FinancialListCompare, sortSlot_, ownerKey_,
                                       ownerKind_, 0);
  updateButtons();
  return result;
}

void FinancialListPanel::setOwner(RecordId ownerKey) {
  ownerKey_ = ownerKey;
  refill();
}

void FinancialListPanel::updateButtons() {
  const bool owned = ownerKey_ != 0 || ownerKind_ == kFinancialTargetFarm;
  new_->setEnabled(owned);
  const bool selected = GetSelectedListItem(list_) >= 0;
  edit_->setEnabled(selected);
  delete_->setEnabled(selected);
}

void FinancialListPanel::add() {
  const RecordId added = FinancialListAdd(host(), database_, list_, 0, ownerKey_, ownerKind_);
  if (added) SelectListRow(list_, list_->records()->count() - 1);
  updateButtons();
}

void FinancialListPanel::edit() {
  FinancialListEdit(host(), database_, list_);
  updateButtons();
}

void FinancialListPanel::remove() {
  FinancialListDelete(host(), database_, list_);
  updateButtons();
}
