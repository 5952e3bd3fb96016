/*
 * Edits and lists currencies whose exchange rates are measured against one default currency. The
 * default is kept as an option, not in the currency rows, so saving a currency as the new default
 * takes two writes. The list functions read the option before the editor opens and again after it
 * ends; when it has moved, the rates are blanked, because they referred to the former default. The
 * list dialog carries a copy of the default code as a property, from which the cell texts are
 * made.
 */
#include "finance/CurrencyDlg.h"

#include "db/rows/StoredRows.h"
#include "db/finance/FinanceSave.h"
#include "db/finance/FinanceRows.h"
#include "details/ReferenceRows.h"

#include "core/finance/Currencies.h"
#include "core/finance/MoneyText.h"
#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/options/FarmOptions.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DatePickers.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Property of the list dialog holding the default code. CurrencyListFill and ApplyDefaultChange
// set it and CurrencyListText reads it, so drawing a cell needs no database query.
constexpr char kDefaultCodeProperty[] = "defaultCurrencyCode";
// Rates are whole numbers counting ten-thousandths: 1.25 is stored as 12500.
constexpr int kRateScale = 10000;

// An unchecked cast: it holds only for rows of the currency list, which are the CurrencyRecords
// themselves.
const CurrencyRecord* AsCurrency(const void* row) { return static_cast<const CurrencyRecord*>(row); }

// For the default code USD this gives "= 1.0000 USD", shown to the right of the rate being
// entered.
QString RateAgainstText(const QString& defaultCode) { return QStringLiteral("= 1.0000 %1").arg(defaultCode); }

// After the currency dialog ended with 1: when the default moved, every rate is blanked
// (the list's rows, which are every currency, or else the stored rows).
void ApplyDefaultChange(QWidget* dialog, DbHandle database, RecordListView* list, const QString& before) {
  // Read afresh, because the editor may have written the option. `before` must therefore come from
  // a read made before the editor opened.
  const QString after = ReadDefaultCurrencyCode(database);
  if (SameCurrencyCode(before, after)) return;
  if (!list) {
    BlankCurrencyRates(database);
    return;
  }
  for (int row = 0; row < list->records()->count(); ++row)
    if (CurrencyRecord* currency = list->records()->recordAt<CurrencyRecord>(row)) BlankCurrencyRate(database, *currency);
  // Set before the refresh, since the column that marks the default currency is worked out from
  // this property.
  if (dialog) dialog->setProperty(kDefaultCodeProperty, after);
  list->records()->refreshAll();
}

}  // namespace

// Builds the controls, connects them, fills them from the record and sets `ready` last. isNew_ is
// fixed here from the key, so it still tells a new currency during the save. The record is held by
// reference and must outlive the dialog.
CurrencyDlg::CurrencyDlg(DbHandle database, CurrencyRecord& record, QWidget* parent)
    : QDialog(parent), database_(database), record_(record), isNew_(record.AFID_CUR == 0),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("CurrencyDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextCurrency) + QStringLiteral(" (") +
                 (isNew_ ? Text(kTextNew) : Text(kTextEdit)) + QStringLiteral(")"));
  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto edit = [this](int id, int limit) {
    auto* widget = new QLineEdit(this);
    widget->setMaxLength(limit);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  QLabel* codeLabel = label(kCodeLabel, kTextCode);
  code_ = edit(kCode, 3);
  code_->setFixedWidth(code_->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 16);
  // textEdited comes from the user's typing and not from setText, so changing the text in the
  // handler does not call it again. setText moves the cursor to the end; without restoring it,
  // typing in the middle of a code would jump.
  connect(code_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int cursor = code_->cursorPosition();
    code_->setText(text.toUpper());
    code_->setCursorPosition(cursor);
  });
  QLabel* descriptionLabel = label(kDescriptionLabel, kTextDescription);
  description_ = edit(kDescription, 255);
  description_->setMinimumWidth(260);
  QLabel* symbolLabel = label(kSymbolLabel, kTextSymbol);
  symbol_ = edit(kSymbol, 4);
  symbol_->setFixedWidth(symbol_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 16);
  trails_ = new QCheckBox(Text(kTextTrailsAmountWhenDisplayed), this);
  layout_->registerControl(kTrails, trails_, kAnchorFixed);
  rateLabel_ = label(kRateLabel, kTextExchangeRate);
  // Five whole digits and four decimals: the largest entry, 99999.9999, becomes 999999999 at
  // kRateScale and still fits 32 bits.
  rate_ = MakeTwoPartEdits(layout_, kRateWhole, kRatePoint, kRateDecimals, 5, 4);
  rate_.holdsExchangeRate = true;
  // The text depends on the default currency, so it is set further down, once that has been read.
  against_ = label(kRateAgainst, {0, u""});
  against_->clear();
  dateLabel_ = label(kDateLabel, kTextExchangeDate);
  const DateField dateField = MakeDateField(layout_, kDate, kCalendar, kCalculator);
  date_ = dateField.edit;
  calendar_ = dateField.calendar;
  calculator_ = dateField.calculator;
  default_ = new QCheckBox(Text(kTextThisIsMyDefaultCurrency), this);
  layout_->registerControl(kDefault, default_, kAnchorFixed);
  const QString helpTopic = QStringLiteral("::/html/AFFinancial.htm#Currency");

  auto* grid = new QGridLayout;
  grid->addWidget(codeLabel, 0, 0);
  grid->addWidget(code_, 0, 1, Qt::AlignLeft);
  grid->addWidget(descriptionLabel, 1, 0);
  grid->addWidget(description_, 1, 1);
  auto* symbolRow = new QHBoxLayout;
  symbolRow->addWidget(symbol_);
  symbolRow->addSpacing(12);
  symbolRow->addWidget(trails_);
  symbolRow->addStretch(1);
  grid->addWidget(symbolLabel, 2, 0);
  grid->addLayout(symbolRow, 2, 1);
  auto* rateRow = new QHBoxLayout;
  rateRow->addWidget(rate_.row);
  rateRow->addSpacing(8);
  rateRow->addWidget(against_);
  rateRow->addStretch(1);
  grid->addWidget(rateLabel_, 3, 0);
  grid->addLayout(rateRow, 3, 1);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(date_, 1);
  dateRow->addWidget(calendar_);
  dateRow->addWidget(calculator_);
  grid->addWidget(dateLabel_, 4, 0);
  grid->addLayout(dateRow, 4, 1);
  grid->addWidget(default_, 5, 1);
  FinishFinanceDialog(this, layout_, grid, helpTopic);

  // clicked, not toggled: the setChecked calls in the constructor and in defaultToggled must not
  // bring up the question.
  connect(default_, &QCheckBox::clicked, this, &CurrencyDlg::defaultToggled);
  // textChanged also fires when the program sets the text, which is why rateEdited looks at
  // `ready` first.
  connect(rate_.whole, &QLineEdit::textChanged, this, &CurrencyDlg::rateEdited);
  connect(rate_.fraction, &QLineEdit::textChanged, this, &CurrencyDlg::rateEdited);
  // The decimals are decimal places: once typed they show as the four places they mean,
  // in the region's digits.
  connect(rate_.fraction, &QLineEdit::editingFinished, this,
          [this] { rate_.fraction->setText(AmountFieldText(FourRateDecimals(rate_.fraction->text()))); });

  // Read once; the checks and texts of this dialog go by the default as it was on opening.
  defaultCode_ = ReadDefaultCurrencyCode(database_);
  if (!isNew_) {
    // The code of a stored currency can't change, so readFields looks for duplicates and copies
    // the code only for a new one.
    code_->setEnabled(false);
    code_->setText(Str(record_.CODE));
    description_->setText(Str(record_.DESCRIPTION));
    symbol_->setText(Str(record_.SYMBOL));
    trails_->setChecked((record_.OPTIONS & kCurrencySymbolTrails) != 0);
    // A rate of 0 stands for no rate, so the fields stay empty.
    if (record_.XRATE != 0) rate_.show(record_.XRATE, kRateScale, 4);
    date_->setText(FormatStoredDate(Str(record_.XDATE), FieldDateDisplayFlags()));
    if (!SameCurrencyCode(Str(record_.CODE), defaultCode_)) {
      against_->setText(RateAgainstText(defaultCode_));
    } else {
      // The default currency can't be unticked here; the default moves only by ticking the box on
      // another currency. A rate against itself would say nothing, so those fields are hidden.
      default_->setChecked(true);
      default_->setEnabled(false);
      showRateFields(false);
    }
  } else {
    against_->setText(RateAgainstText(defaultCode_));
    date_->setText(TodayFieldText());
  }
  // From here on rateEdited reacts. Had it been on while the stored rate was shown, a currency
  // with an empty date would have been given today's.
  layout_->ready = true;
}

// Changes only visibility and, for the rate and the two date buttons, enabling. The contents stay,
// and readFields reads hidden fields too, so a caller that wants them empty must clear them.
void CurrencyDlg::showRateFields(bool shown) {
  rateLabel_->setVisible(shown);
  rate_.setShown(shown);
  rate_.setEnabled(shown);
  against_->setVisible(shown);
  dateLabel_->setVisible(shown);
  date_->setVisible(shown);
  calendar_->setVisible(shown);
  calendar_->setEnabled(shown);
  calculator_->setVisible(shown);
  calculator_->setEnabled(shown);
}

// Puts in today's date when a rate is typed and the date is still empty; a date already there is
// kept. `text` is the part just changed, whole or decimals, and emptying it adds no date.
void CurrencyDlg::rateEdited(const QString& text) {
  if (!layout_->ready) return;
  if (date_->text().trimmed().isEmpty() && !text.trimmed().isEmpty()) date_->setText(TodayFieldText());
}

// Ticking asks first, and any answer but Yes takes the tick back with the rate untouched. Nothing
// is written here; accept() stores the default.
void CurrencyDlg::defaultToggled(bool on) {
  if (on) {
    if (MessageBox(this,
                   Text(kTextSettingANewDefaultCurrencyWill),
                   ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      default_->setChecked(false);
      return;
    }
    // The rate goes before the date. Clearing it calls rateEdited, but with empty text, so no new
    // date appears.
    rate_.clear();
    date_->clear();
    showRateFields(false);
    return;
  }
  // Reached only when a tick made in this dialog is taken back, because the box is disabled for
  // the current default. The stored option has not changed yet. The rate and date were cleared by
  // the tick and come back empty.
  MessageBox(this, FillPlaceholders(Text(kTextDefaultCurrencyOfWillRemainUnchanged), {defaultCode_}),
             ProductTitle(), MB_OK);
  against_->setText(RateAgainstText(defaultCode_));
  showRateFields(true);
}

// Reads the input into `entered`, which must start as a copy of the record so that the key and a
// stored currency's code are kept. Stops at the first field that fails, shows the error there and
// answers false; `entered` is then half filled and must be dropped.
bool CurrencyDlg::readFields(CurrencyRecord& entered, bool& makeDefault) {
  const QString code = LeftWhole(code_->text().trimmed(), 3);
  CopyToField(entered.DESCRIPTION, LeftWhole(description_->text().trimmed(), 255));
  CopyToField(entered.SYMBOL, LeftWhole(symbol_->text().trimmed(), 4));
  entered.OPTIONS = trails_->isChecked() ? kCurrencySymbolTrails : 0;
  // An unreadable rate is noted here but reported only after the code and symbol, so errors come
  // in the order of the fields.
  const std::optional<int32_t> rate = rate_.value(kRateScale);
  entered.XRATE = rate.value_or(0);
  const QString dateText = date_->text().trimmed();
  CopyToField(entered.XDATE, dateText.isEmpty() ? QString() : ParseDateText(dateText));
  makeDefault = default_->isChecked();

  if (code.isEmpty()) {
    ShowFieldError(this, code_, kFieldPlain, kTextCode, kTextErrorMissingInformation);
    return false;
  }
  if (!IsCurrencyCode(code)) {
    ShowFieldError(this, code_, kFieldPlain, kTextCode, kTextErrorInvalidCurrencyCodeMustBe);
    return false;
  }
  if (isNew_) {
    CurrencyRecord found{};
    const std::u16string wanted = code.toStdU16String();
    // A false result is a database failure. A code that isn't there is a success that leaves the
    // key at 0, which is what a new currency needs.
    if (!FindCurrencyByCode(database_, wanted.c_str(), &found)) {
      ShowDbError(this, DbLastFailure(database_));
      ShowFieldError(this, code_, kFieldPlain, kTextCode, kTextDatabaseError);
      return false;
    }
    if (found.AFID_CUR != 0) {
      ShowFieldError(this, code_, kFieldPlain, kTextCode, kTextThisValueAlreadyExistsInTheDatabase);
      return false;
    }
    CopyToField(entered.CODE, code);
  }
  if (entered.SYMBOL[0] == 0) {
    ShowFieldError(this, symbol_, kFieldPlain, kTextSymbol, kTextErrorMissingInformation);
    return false;
  }
  if (!rate) {
    ShowFieldError(this, rate_.whole, kFieldPlain, kTextExchangeRate, kTextErrorInvalidValue);
    return false;
  }
  // A date without a rate means nothing and is dropped, including the one a new currency starts
  // with. With a rate, say 12500 for 1.25, the date is required.
  if (entered.XRATE == 0) {
    entered.XDATE[0] = 0;
  } else if (entered.XDATE[0] == 0) {
    ShowFieldError(this, date_, kFieldPlain, kTextExchangeDate, kTextErrorMissingInformation);
    return false;
  }
  // Editing the current default finds the box ticked too; this leaves makeDefault true only for a
  // real change. It needs entered.CODE, so it must follow the copy made above for new currencies.
  makeDefault = makeDefault && !SameCurrencyCode(Str(entered.CODE), defaultCode_);
  if (makeDefault) {
    // The new default is what other rates are measured against and has none itself.
    entered.XRATE = 0;
    entered.XDATE[0] = 0;
  }
  return true;
}

// Saves the currency first and the default after it, so the option can't name a currency whose
// save failed. The input is collected in a copy, leaving record_ alone until the save.
void CurrencyDlg::accept() {
  auto entered = std::make_unique<CurrencyRecord>(record_);
  bool makeDefault = false;
  if (!readFields(*entered, makeDefault)) return;
  bool written = false;
  // After a failed write nothing was stored: the user's input stays, and so does the
  // default.
  if (!CheckDbResult(this, SaveEnteredRow(database_, kTableCurrency, isNew_, record_, *entered, CurrencyChanges,
                                            WriteCurrency, &written)))
    return;
  // For a new currency record_ has its code only after the save. If this write fails the dialog
  // still ends with 1, as the currency itself is stored; ApplyDefaultChange then reads the old
  // default and leaves the rates alone.
  if (makeDefault && !WriteOptionText(database_, kOptionDefaultCurrency, record_.CODE))
    ShowDbError(this, DbLastFailure(database_));
  done(1);
}

// Ends with 2 where QDialog would give 0, also when the dialog is left with Escape.
void CurrencyDlg::reject() { done(2); }

// ---- The list ----

int CurrencyListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                     int sortSlot, int checkState) {
  // Set before filling, because sorting by the default column compares texts made from this
  // property.
  if (dialog) dialog->setProperty(kDefaultCodeProperty, ReadDefaultCurrencyCode(database));
  return FillFinanceList<CurrencyRecord>(
      dialog, database, list, kTableCurrency, Conditions{}, CurrencyListText, compare, sortSlot, checkState,
      [](CurrencyRecord& currency) {
        TrimText(u'B', currency.CODE);
        TrimText(u'B', currency.DESCRIPTION);
        TrimText(u'B', currency.SYMBOL);
        TrimText(u'B', currency.TIMESTAMP);
      },
      [](const CurrencyRecord&) { return false; }, u"ACFMFinancial");
}

int CurrencyListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  const CurrencyRecord* currency = AsCurrency(row);
  QString text;
  switch (column) {
    case 0: text = Str(currency->CODE); break;
    case 1: text = Str(currency->DESCRIPTION); break;
    case 2: {
      // The mark is not part of the row: it comes from comparing the code with the dialog's
      // property. Without a dialog the cell stays empty.
      const QString defaultCode = dialog ? dialog->property(kDefaultCodeProperty).toString() : QString();
      if (!defaultCode.isEmpty() && SameCurrencyCode(Str(currency->CODE), defaultCode)) text = Text(kTextYes);
      break;
    }
    case 3: text = Str(currency->SYMBOL); break;
    case 4:
      if (currency->OPTIONS & kCurrencySymbolTrails) text = Text(kTextYes);
      break;
    case 5: text = FormatExchangeRate(currency->XRATE); break;
    case 6: text = FormatStoredDate(Str(currency->XDATE), IsRegionalDateDisplay() ? uint32_t(kDateNumeric) : 0u); break;
    default: break;
  }
  PutCellText(text, buffer, capacity);
  return 1;
}

// Rates and dates are compared by value, the other columns by the text shown, up to 255
// characters. As text, 10.0000 would sort before 9.0000; as 100000 and 90000 they fall in the
// right order. Dates go by a sort key because their text varies with the regional display.
int CurrencyListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first) return -1;
  if (!second) return 1;
  switch (const int column = SortColumn(dialog)) {
    case 5: return CompareSortNumbers(AsCurrency(first)->XRATE, AsCurrency(second)->XRATE, dialog);
    case 6:
      return CompareSortNumbers(uint32_t(StoredDateSortKey(AsCurrency(first)->XDATE, 0)),
                                uint32_t(StoredDateSortKey(AsCurrency(second)->XDATE, 0)), dialog);
    default:
      return CompareCellTexts(FinanceCellText(CurrencyListText, dialog, first, column).left(255),
                              FinanceCellText(CurrencyListText, dialog, second, column).left(255), dialog);
  }
}

RecordId CurrencyListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select) {
  // Must be read before the editor opens, since its accept() may write a new default.
  const QString before = ReadDefaultCurrencyCode(database);
  const RecordId added = AddNewRow<CurrencyDlg>(dialog, database, list, select, std::make_unique<CurrencyRecord>());
  if (added) ApplyDefaultChange(dialog, database, list, before);
  return added;
}

int CurrencyListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  const QString before = ReadDefaultCurrencyCode(database);
  const int edited = EditSelectedRow<CurrencyDlg, CurrencyRecord>(dialog, database, list);
  // Rates are looked at only after a positive result. A negative one is still passed on as 1.
  if (edited > 0) ApplyDefaultChange(dialog, database, list, before);
  return edited != 0 ? 1 : 0;
}

// The default currency is refused before uses are counted, with a message of its own.
int CurrencyListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const CurrencyRecord* currency = SelectedRecord<CurrencyRecord>(list);
  if (!currency) {
    ShowSelectItem(dialog);
    return 0;
  }
  if (currency->AFID_CUR == 0) return 0;
  if (SameCurrencyCode(Str(currency->CODE), ReadDefaultCurrencyCode(database))) {
    MessageBox(dialog,
               Text(kTextYouCannotDeleteTheDefaultCurrency),
               ProductTitle(), MB_OK | MB_ICONWARNING);
    return 0;
  }
  // An account's starting balance names its currency too: deleting that currency would
  // leave the balance without one.
  const auto countUses = [](DbHandle db, RecordId key, int* inUse) {
    const int counted = CountFinTransactionsByCurrency(db, key, inUse);
    if (!counted || *inUse) return counted;
    return CountFinAccountsByCurrency(db, key, inUse);
  };
  return DeleteUnreferencedRow(dialog, database, list, currency->AFID_CUR, countUses, DeleteCurrencyRow,
                               u"ACFMFinancial");
}

int CurrencyListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const CurrencyRecord* currency = SelectedRecord<CurrencyRecord>(list);
  // A row without a key is treated like no selection, since there is nothing to look up uses for.
  if (!currency || currency->AFID_CUR == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, Str(currency->CODE), kTableCurrency, currency->AFID_CUR, 0);
  return 1;
}

// Looks in the code and the description only; a symbol, rate or date is not found.
int CurrencyListMatch(const char16_t* text, const void* row) {
  return RowTextContains(text, AsCurrency(row)->CODE, AsCurrency(row)->DESCRIPTION);
}

int CurrencyListSelect(QWidget* dialog, RecordListView* list) { return SelectedKeyOrAsk<CurrencyRecord>(dialog, list); }

namespace {

// The currency list's fill does not preselect a row.
int FillWithoutPreselection(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                            int sortSlot, RecordId, int checkState) {
  return CurrencyListFill(dialog, database, list, compare, sortSlot, checkState);
}

}  // namespace

RecordId ShowCurrencyList(QWidget* window, DbHandle database, RecordId preselected, int select) {
  // The callbacks are matched by position, so their order must stay that of the structure they
  // fill. `preselected` is handed over, but the fill used here ignores it.
  return RunFinanceList(window, database, kTextCurrency, 1390, preselected, select,
                        {FillWithoutPreselection, CurrencyListText, CurrencyListCompare, CurrencyListAdd,
                         CurrencyListEdit, CurrencyListDelete, CurrencyListUsage, CurrencyListMatch,
                         CurrencyListSelect});
}

int FillCurrencyCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                      const QString& code, int withEmpty) {
  return FillComboFromNames(dialog, combo, database, withEmpty,
                            [&](const std::function<void(const QString&, bool)>& add) {
                              return ForEachStoredRow<CurrencyRecord>(
                                  database, kTableCurrency, Conditions{},
                                  [&](CurrencyRecord& currency) {
                                    const QString text = Str(currency.CODE).trimmed();
                                    // A currency is chosen by key or by code, whichever the caller
                                    // has: key 0 with "EUR" chooses EUR. The two guards keep key 0
                                    // and an empty code from choosing anything.
                                    add(text, (key != 0 && currency.AFID_CUR == key) ||
                                                  (!code.isEmpty() && SameCurrencyCode(text, code)));
                                  },
                                  TableOrdinal(kTableCurrency, u"CODE"));
                            });
}

// The combo holds codes without keys, so the key is looked up in the database by the text.
RecordId SelectedCurrencyKey(DbHandle database, const QComboBox* combo) {
  return KeyOfComboText<CurrencyRecord>(database, combo, FindCurrencyByCode);
}
