/*
 * Lists the financial records of one owner, given by key and kind, and lets the user add, edit and
 * delete them. FinancialListFill reads the records and turns each into a ListedRow of display
 * texts and order values, which the text, compare and match callbacks then work on.
 * ShowFinancialList hands these functions to the list dialog; FinancialListPanel calls them from
 * its buttons, keys and refill(). Adding and editing go through FinancialDlg and rebuild the
 * affected row alone. The panel's constructor loads nothing: its rows appear after setOwner() or
 * refill().
 */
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
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListedRowFill.h"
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
constexpr char16_t kFinancialModule[] = u"ACFMFinancial";

// These numbers index the texts and order values of a ListedRow and are the columns asked for in
// FinancialListText, so they must agree with the column list kFinancialColumns.
enum FinancialColumn : int {
  kAccountColumn = 0,
  kCategoryColumn = 1,
  kTypeColumn = 2,
  kNumberColumn = 3,
  kDateColumn = 4,
  kAmountColumn = 5,
  kPayeeColumn = 6,
  kMemoColumn = 7,
};

// Serves accounts and categories, whose readers share one signature and fill the local record by
// way of `slot`. Key 0 or a failed read gives an empty name, so a missing account leaves a blank
// cell and does not stop the fill.
template <class Record>
QString NameOf(DbHandle database, RecordId key, int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) {
  if (!database || key == 0) return {};
  auto record = std::make_unique<Record>();
  Record* slot = record.get();
  if (!read(database, key, &slot, nullptr)) return {};
  return Str(record->NAME);
}

struct CurrencyShown {
  QString symbol;
  bool symbolTrails = false;
};

CurrencyShown CurrencyOf(DbHandle database, RecordId key) {
  CurrencyRecord currency{};
  CurrencyRecord* slot = &currency;
  if (!database || !ReadCurrency(database, key, &slot)) return {};
  return {Str(currency.SYMBOL), (currency.OPTIONS & kCurrencySymbolTrails) != 0};
}

// The rows of one fill: the names and currencies they show read once each, the dates
// shown as the settings said when the fill began.
class FinancialRows {
 public:
  // Names stay cached as long as this object lives: 500 records on 4 accounts cost 4 account
  // reads. An account renamed meanwhile would keep its old name, so a new fill needs a new object.
  explicit FinancialRows(DbHandle database)
      : dateFlags_(FieldDateDisplayFlags()),
        accounts_([database](RecordId key) { return NameOf<FinAccountRecord>(database, key, ReadFinAccount); }),
        categories_([database](RecordId key) { return NameOf<FinCategoryRecord>(database, key, ReadFinCategory); }),
        currencies_([database](RecordId key) { return CurrencyOf(database, key); }) {}

  // The row of `record`, its texts trimmed.
  std::unique_ptr<ListedRow> operator()(const FinTransactionRecord& record) {
    auto row = std::make_unique<ListedRow>();
    row->key = record.AFID_FIN;
    row->setText(kAccountColumn, accounts_(record.AFID_FNA));
    row->setText(kCategoryColumn, categories_(record.AFID_FNC));
    row->setText(kTypeColumn, record.TYPE == kFinancialIncome ? Text(kTextIncome) : Text(kTextExpense));
    row->setText(kNumberColumn, TrimmedText(u'B', Str(record.NUMBER)));
    const QString date = TrimmedText(u'B', Str(record.DATE));
    row->setText(kDateColumn, FormatStoredDate(date, dateFlags_));
    // Displayed dates do not sort by time as text: 02.01.2024 would come before 15.12.2023. The
    // order value is taken from the stored form instead.
    row->setOrderValue(kDateColumn, uint32_t(StoredDateSortKey(date, 0)));
    // A zero amount leaves the cell blank, while the order value below is set in either case, so
    // such rows still sort as 0.
    if (record.AMOUNT != 0) {
      const CurrencyShown& currency = currencies_(record.AFID_CUR);
      row->setText(kAmountColumn, FormatMoneyAmount(record.AMOUNT, currency.symbol, currency.symbolTrails));
    }
    // Sorting by number puts 900 before 1000; as texts, 10.00 would come before 9.00.
    row->setOrderValue(kAmountColumn, record.AMOUNT);
    row->setText(kPayeeColumn, TrimmedText(u'B', Str(record.PAYEE)));
    row->setText(kMemoColumn, TrimmedText(u'B', Str(record.MEMO)));
    return row;
  }

 private:
  uint32_t dateFlags_;
  NamesByKey accounts_;
  NamesByKey categories_;
  ReadOncePerKey<CurrencyShown> currencies_;
};

// The row of one record (after an edit), made alone.
ListedRow RowOfRecord(DbHandle database, const FinTransactionRecord& record) {
  // A fresh FinancialRows reads the names again, so the row can show an account or category
  // created in the dialog. The temporaries live to the end of the statement, after the row has
  // been moved into the result.
  return std::move(*FinancialRows(database)(record));
}

QToolButton* ListButton(QWidget* parent, int bitmap, TextId tip) {
  auto* button = new QToolButton(parent);
  button->setIcon(IconForBitmap(bitmap));
  button->setToolTip(Text(tip));
  return button;
}

}  // namespace

// Returns 1 when the rows were read and 0 on failure, which is reported to the user here; a null
// list gives 0 without a message.
int FinancialListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, RecordId ownerKey, int16_t ownerKind, int checkState) {
  if (!list) return 0;
  // Both conditions are needed: the key alone does not tell what kind of owner it belongs to,
  // which TARGET holds.
  const Conditions owner{UInt32Condition(TableOrdinal(kTableFinancial, u"AFID_XXX"), ownerKey),
                         IntCondition(TableOrdinal(kTableFinancial, u"TARGET"), kValueInt16, ownerKind)};
  const BusyCursorScope busy(list);
  RememberListDatabase(dialog, database);
  // Repainting is off while rows come in and are sorted. A return added before
  // setUpdatesEnabled(true) would leave the list frozen.
  list->setUpdatesEnabled(false);
  FinancialRows rows(database);
  const int result = FillListedRows<FinTransactionRecord>(
      list, database, kTableFinancial, owner, [&rows](const FinTransactionRecord& record) { return rows(record); },
      FinanceListedText, 0,
      checkState != 0);
  if (result)
    SortFilledList(dialog, list, sortSlot, compare);
  else
    ReportFinanceDbError(dialog, database, kFinancialModule, __LINE__);
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int FinancialListText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(ListedRowText(row, column), buffer, capacity);
  return 1;
}

int FinancialListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareListedRows(first, second, dialog);
}

// make_unique zeroes the new record, and its AFID_FIN of 0 makes FinancialDlg treat it as new; the
// owner is all that has to be set here. add() takes a result of 0 as nothing added.
RecordId FinancialListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int, RecordId ownerKey,
                          int16_t ownerKind) {
  auto record = std::make_unique<FinTransactionRecord>();
  record->AFID_XXX = ownerKey;
  record->TARGET = ownerKind;
  return AddListedRow<FinancialDlg>(dialog, database, list, 0, std::move(record),
                                    [database](const FinTransactionRecord& added) { return RowOfRecord(database, added); });
}

int FinancialListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  // The record is read again by its key, since the listed row holds display texts and not the
  // fields the dialog edits. A failed read is reported here, with the dialog as parent.
  const auto read = [dialog, database](RecordId key, FinTransactionRecord& record) {
    FinTransactionRecord* slot = &record;
    if (ReadFinTransaction(database, key, &slot)) return true;
    ReportFinanceDbError(dialog, database, kFinancialModule, __LINE__);
    return false;
  };
  return EditListedRow<FinancialDlg, FinTransactionRecord>(
             dialog, database, list, read,
             [database](const FinTransactionRecord& edited) { return RowOfRecord(database, edited); }) != 0
             ? 1
             : 0;
}

int FinancialListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* row = list ? SelectedRecord<ListedRow>(list) : nullptr;
  // Nothing refers to a financial record.
  return DeleteUnreferencedRow(
      dialog, database, list, row ? row->key : 0,
      [](DbHandle, RecordId, int* inUse) {
        *inUse = 0;
        return 1;
      },
      DeleteFinTransactionRow, kFinancialModule);
}

// Searches the number, payee and memo texts; a word that occurs just in the account or category
// name is not found.
int FinancialListMatch(const char16_t* text, const void* row) {
  return ListedRowContains(text, row, {kNumberColumn, kPayeeColumn, kMemoColumn});
}

int ShowFinancialList(QWidget* window, DbHandle database, RecordId ownerKey, int16_t ownerKind, TextId title) {
  ListDialogParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  // The default title steps in when the caller gave neither a number nor a text; either one alone
  // is kept.
  if (title.number == 0 && params.title[0] == 0) {
    params.titleId = kTextFinancial.number;
    CopyToField(params.title, kTextFinancial.text);
  }
  // Owner key and kind come back as arguments of the fill and onNew callbacks, whose lambdas
  // capture nothing. The kind travels as uint16_t and is cast back, so -1 goes as 65535 and
  // returns as -1.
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
  // Bound to the selection model the view has at this point. Giving the view another model would
  // replace that object, and the buttons would stop following the selection.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &FinancialListPanel::updateButtons);
  list_->installEventFilter(this);
  updateButtons();
}

// The keys do what the buttons do and follow the same enabled state. They count as handled even
// when the button is disabled; otherwise Return would pass on to the dialog and could press its
// default button.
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
  // Records of the farm need no key, so for that kind 0 is a valid owner. For other kinds 0 means
  // there is no owner yet, and New is disabled so that no record is added without one.
  const bool owned = ownerKey_ != 0 || ownerKind_ == kFinancialTargetFarm;
  new_->setEnabled(owned);
  const bool selected = GetSelectedListItem(list_) >= 0;
  edit_->setEnabled(selected);
  delete_->setEnabled(selected);
}

void FinancialListPanel::add() {
  const RecordId added = FinancialListAdd(host(), database_, list_, 0, ownerKey_, ownerKind_);
  // Relies on the new row being the last one: with 5 rows after the add, index 4 is selected.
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
