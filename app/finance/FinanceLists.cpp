/*
 * Backs the finance dialogs and lists with entry fields built on a DialogLayout, combo box
 * filling, and an adapter that runs the generic list dialog on a set of finance callbacks. A list
 * run goes from RunFinanceList through its lambdas to those callbacks; the fill templates in the
 * header leave the database handle on the dialog as a property, where later calls find it. A
 * two-part number remembers the value and the texts it last showed, so an untouched field gives
 * back exactly what was stored. FinishFinanceDialog installs the dialog's main layout, so the
 * dialog must not have one yet.
 */
#include "finance/FinanceLists.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/QuantityEntry.h"
#include "core/AppMessage.h"
#include "core/texts/CaseFold.h"
#include "core/finance/MoneyText.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/KeyCounters.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DatePickers.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/OkCancelRow.h"
#include "ui/RunModal.h"
#include "ui/KeyFilters.h"
#include "ui/prompts/Prompt.h"
#include "ui/quantities/NumberRow.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/editors/DigitsValidator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// Counts the closing null, so a cell shows at most 511 characters.
constexpr int kCellCapacity = 512;
constexpr size_t kLongTextLimit = 65536;

// Cuts before folding, so text past the first 65536 characters is never searched.
std::u16string Upper(const char16_t* text) {
  return FoldCaseForFind(std::u16string_view(text).substr(0, kLongTextLimit));
}

QLineEdit* DigitsEdit(QWidget* parent, int digits) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(DigitsFieldLength(digits));
  edit->setValidator(NewDigitsValidator(edit));
  edit->setAlignment(Qt::AlignRight);
  // Room for two zeros more than the digits asked for, plus 12 pixels, measured in the edit's own
  // font.
  const int width = edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'0'));
  edit->setFixedWidth(width + 12);
  return edit;
}

}  // namespace

int CompareSortNumbers(int64_t first, int64_t second, QDialog* dialog) {
  return CompareCellNumbers(first, second, dialog);
}

// An empty `find` is contained in every text, so it matches as soon as one of `texts` is not null;
// a null `find` matches nothing.
int TextsContain(const char16_t* find, std::initializer_list<const char16_t*> texts) {
  if (!find) return 0;
  const std::u16string wanted = Upper(find);
  for (const char16_t* text : texts)
    if (text && Upper(text).find(wanted) != std::u16string::npos) return 1;
  return 0;
}

QString FinanceCellText(CellTextFunction cellText, QDialog* dialog, const void* row, int column) {
  // Zero-filled, so a callback that writes nothing yields an empty cell.
  char16_t buffer[kCellCapacity] = {};
  cellText(dialog, row, column, buffer, kCellCapacity);
  return QString::fromUtf16(buffer);
}

QString FinanceListedText(const void* row, int column) { return ListedRowText(row, column).left(kCellCapacity - 1); }

namespace {
constexpr char kDatabaseProperty[] = "financeDatabase";
}

void RememberListDatabase(QWidget* dialog, DbHandle database) {
  if (dialog) dialog->setProperty(kDatabaseProperty, database);
}

// A dialog whose property was never set gives an invalid QVariant, which toInt turns into 0.
DbHandle ListDatabase(const QWidget* dialog) {
  return dialog ? dialog->property(kDatabaseProperty).toInt() : 0;
}

// This and the small wrappers below are called by the templates in the header, which therefore
// need not include the message box and dialog headers themselves.
void ReportFinanceDbError(QWidget* dialog, DbHandle database, const char16_t* module, int line) {
  ReportDbError(dialog, database, module, line);
}

QString ComboText(const QComboBox* combo) {
  return combo && combo->currentIndex() >= 0 ? combo->currentText().trimmed() : QString();
}

bool TwoPartEdits::empty() const { return whole->text().trimmed().isEmpty() && fraction->text().trimmed().isEmpty(); }

std::optional<int32_t> TwoPartEdits::value(int scale) const {
  // Must come before the digit and range checks: a stored negative or overlong number would fail
  // them, yet has to come back unchanged when nobody edited it.
  if (shownValue && whole->text() == shownWhole && fraction->text() == shownFraction) return shownValue;
  if (AsciiDigits(whole->text().trimmed()).size() > wholeDigits ||
      AsciiDigits(fraction->text().trimmed()).size() > fractionDigits)
    return {};
  // The fraction "5" means different things here: as an exchange rate it is .5, so 1 and "5" give
  // 15000 ten-thousandths, while with a scale of 100 the other branch gives 1 * 100 + 5 = 105.
  const int64_t number = holdsExchangeRate ? ExchangeRateFromParts(whole->text(), fraction->text())
                                           : TwoPartNumber(whole->text(), fraction->text(), scale);
  // Computed in 64 bits so that an overflow is seen here: with a scale of 100, 21474836 and 47
  // still fit, 21474836 and 48 give no value.
  if (number < 0 || number > std::numeric_limits<int32_t>::max()) return {};
  return static_cast<int32_t>(number);
}

// Example with scale 100 and two fraction digits: 1205 shows as "12" and "05", -5 as "-0" and
// "05". The sign is added to the text separately because a whole part of 0 could not carry it.
void TwoPartEdits::show(int32_t value, int scale, int fractionDigits) {
  // The sign goes before the whole part; both parts show the digits of the magnitude.
  const int64_t number = value;
  // Negated as a 64-bit number, since the smallest int32_t has no positive counterpart in 32 bits.
  const uint64_t magnitude = static_cast<uint64_t>(number < 0 ? -number : number);
  // In the region's digits and minus sign, as the amount fields show theirs.
  const QString wholeText = AmountFieldText((number < 0 ? QStringLiteral("-") : QString()) +
                                            QString::number(magnitude / uint64_t(scale)));
  // Widened before the text is set, because QLineEdit cuts text to its maximum length and a stored
  // value may be longer than what can be typed.
  whole->setMaxLength(std::max<int>(DigitsFieldLength(wholeDigits), int(wholeText.size())));
  whole->setText(wholeText);
  fraction->setText(AmountFieldText(QStringLiteral("%1").arg(magnitude % uint64_t(scale), fractionDigits, 10, QChar(u'0'))));
  shownValue = value;
  // Read back from the edits rather than kept from the strings above, so that value() compares
  // against what the widgets really hold.
  shownWhole = whole->text();
  shownFraction = fraction->text();
}

void TwoPartEdits::clear() {
  // Forgets the stored value and takes back the extra length show() may have given, so the field
  // is again limited to what may be typed.
  shownValue.reset();
  whole->setMaxLength(DigitsFieldLength(wholeDigits));
  whole->clear();
  fraction->clear();
}

void TwoPartEdits::setShown(bool shown) {
  for (QWidget* widget : {row, static_cast<QWidget*>(whole), static_cast<QWidget*>(point), static_cast<QWidget*>(fraction)})
    widget->setVisible(shown);
}

void TwoPartEdits::setEnabled(bool enabled) {
  whole->setEnabled(enabled);
  fraction->setEnabled(enabled);
}

TwoPartEdits MakeTwoPartEdits(DialogLayout* layout, int wholeId, int pointId, int fractionId, int wholeDigits,
                              int fractionDigits) {
  QWidget* dialog = layout->dialog();
  TwoPartEdits edits;
  edits.wholeDigits = wholeDigits;
  edits.fractionDigits = fractionDigits;
  edits.whole = DigitsEdit(dialog, wholeDigits);
  edits.point = new QLabel(PairSeparatorText(u'.'), dialog);
  edits.fraction = DigitsEdit(dialog, fractionDigits);
  edits.fraction->setAlignment(Qt::AlignLeft);
  edits.row = NumberRow(dialog, {edits.whole, edits.point, edits.fraction});
  layout->registerControl(wholeId, edits.whole, kAnchorFixed);
  layout->registerControl(pointId, edits.point, kAnchorFixed);
  layout->registerControl(fractionId, edits.fraction, kAnchorFixed);
  SubclassNumericEdit(edits.whole);
  // The handler captures the two widget pointers, not `edits`, which is a local returned by value
  // and gone when the message arrives.
  QLineEdit* whole = edits.whole;
  QLineEdit* fraction = edits.fraction;
  layout->onMessage(kMsgDecimalSeparator, [whole, fraction](intptr_t, intptr_t) {
    // Leaves the focus alone when the decimal mark was typed anywhere but in this whole part.
    if (!whole->hasFocus()) return;
    fraction->setFocus();
    fraction->selectAll();
  });
  return edits;
}

void ShowNameMissing(QWidget* dialog, QWidget* field) {
  ShowFieldError(dialog, field, kFieldPlain, kTextName, kTextErrorMissingInformation);
}

// Shows two messages in turn: the database failure itself, then the error on the name field.
void ShowNameLookupFailed(QWidget* dialog, QWidget* field, DbHandle database) {
  ShowDbError(dialog, DbLastFailure(database));
  ShowFieldError(dialog, field, kFieldPlain, kTextName, kTextDatabaseError);
}

void ShowNameExists(QWidget* dialog, QWidget* field) {
  ShowFieldError(dialog, field, kFieldPlain, kTextName, kTextThisValueAlreadyExistsInTheDatabase);
}

// Names added before `walk` fails stay in the combo, and the selection is still set; only the
// result of 0 tells the caller that the list may be incomplete.
int FillComboFromNames(QWidget* dialog, QComboBox* combo, DbHandle database, int withEmpty,
                       const std::function<int(const std::function<void(const QString&, bool)>&)>& walk) {
  if (!combo) return 0;
  combo->clear();
  if (withEmpty) combo->addItem(QString());
  QString chosen;
  const int result = walk([&](const QString& name, bool select) {
    combo->addItem(name);
    if (select) chosen = name;
  });
  if (!result && dialog) ReportDbError(dialog, database, u"ACFMFinancial", __LINE__);
  // MatchFixedString alone ignores case, so the second flag is needed to tell apart names that
  // differ only in case. Of identical names the first entry is selected.
  int index = chosen.isNull() ? -1 : combo->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  // Without an empty entry the index stays -1, which leaves the combo with no selection.
  if (index < 0 && withEmpty) index = 0;
  combo->setCurrentIndex(index);
  return result ? 1 : 0;
}

void MarkListChanged(QWidget* dialog) {
  MarkDialogChanged(dialog);
}

void ShowSelectItemBox(QWidget* dialog) { ShowSelectItem(dialog); }

int RunEditor(QDialog& editor) { return RunModal(editor); }

RecordId RunFinanceList(QWidget* window, DbHandle database, TextId title, int columnSet,
                        RecordId preselected, int select, const FinanceListCallbacks& callbacks) {
  ListDialogParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  params.context1 = preselected;
  params.columnListId = uint32_t(columnSet);
  params.sortSlot = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  // The lambdas hold copies of the function pointers, so they do not depend on the lifetime of
  // `callbacks`. They also drop the arguments of the generic dialog that finance lists do not use.
  const FinanceListCallbacks c = callbacks;
  params.fill = [c](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                    int32_t preselect, int32_t, int32_t, uint16_t, int32_t, int32_t checkBoxes) {
    return c.fill(dialog, db, list, compare, sortSlot, preselect,
                  checkBoxes);
  };
  params.cellText = c.cellText;
  params.compare = c.compare;
  params.findMatch = c.match;
  params.onNew = [c](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    // The 1 asks for the new row to be selected; the new key, or 0 when nothing was stored, goes
    // back to the list dialog.
    return static_cast<int>(c.add(dialog, db, list, 1));
  };
  params.onEdit = [c](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return c.edit(dialog, db, list);
  };
  params.onDelete = [c](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return c.remove(dialog, db, list);
  };
  params.onUsage = [c](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return c.usage(dialog, db, list);
  };
  // Set in select mode only; the picked key is then read from `result1` once the dialog has run.
  if (select) params.select1 = [c](QDialog* dialog, RecordListView* list) { return c.select(dialog, list); };
  RunListDialog(window, params);
  return select ? params.result1 : 0;
}

QString TodayFieldText() {
  char16_t today[16] = {};
  GetTodayStoredDate(today, 16);
  return FormatStoredDate(QString::fromUtf16(today), FieldDateDisplayFlags());
}

DateField MakeDateField(DialogLayout* layout, int editId, int calendarId, int calculatorId) {
  QWidget* dialog = layout->dialog();
  DateField field;
  field.edit = new QLineEdit(dialog);
  // The user cannot type here, so the text changes only through the buttons below or through
  // setText in code.
  field.edit->setReadOnly(true);
  layout->registerControl(editId, field.edit, kAnchorNone);
  const DateButtons buttons = AddDateButtons(layout, calendarId, calculatorId, kAnchorFixed);
  field.calendar = buttons.calendar;
  field.calculator = buttons.calculator;
  QLineEdit* edit = field.edit;
  QObject::connect(field.calendar, &QToolButton::clicked, dialog, [dialog, edit] {
    QString text = edit->text().trimmed();
    // The picker works on a copy of the text, which is put into the edit only when the call
    // answers non-zero.
    if (ShowCalendar(dialog, text, nullptr)) edit->setText(text);
  });
  QObject::connect(field.calculator, &QToolButton::clicked, dialog, [dialog, edit] {
    QString text = edit->text().trimmed();
    if (ShowDateCalculator(dialog, text)) edit->setText(text);
  });
  return field;
}

void FinishFinanceDialog(QDialog* dialog, DialogLayout* layout, QGridLayout* fields, const QString& helpTopic) {
  QToolButton* help = layout->addBitmapButton(6, kBitmapHelp, kBitmapHelpPressed, kAnchorFixed);
  layout->setHelpTopic(helpTopic, 6);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout, dialog, 1, 2, kAnchorFixed);
  buttons->insertWidget(0, help);
  // accept() and reject() are virtual, so a dialog's own overrides, such as those of
  // FinCategoryDlg, run on these clicks.
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
  // Column 1 takes the spare width, and the stretch below takes the spare height, which keeps the
  // fields together at the top.
  fields->setColumnStretch(1, 1);
  auto* main = new QVBoxLayout(dialog);
  main->addLayout(fields);
  main->addStretch(1);
  main->addLayout(buttons);
  layout->setResizable(false, false);
}
