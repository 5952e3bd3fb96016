/*
 * Calculates a date by adding or subtracting days, months and years, and also works backwards,
 * showing the distance between two picked dates. The launchers convert their field to or from a
 * stored date around RunCalculator, which runs the dialog on a local SystemTime. The dialog holds
 * that value by reference and overwrites it on OK, while its own copy serves Reset. The "+" and
 * "-" buttons go from start date and counts to the result; a click in either drop-down calendar
 * goes from the two dates to the counts.
 */
#include "ui/dates/DateCalculatorDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "core/dates/DateCalculator.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Limits each count box to 3 characters, so the largest entry is 999.
constexpr int kCountDigits = 3;

QPushButton* AddCalculatorButton(DialogLayout* layout, QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  // Without auto-default, Enter on a focused button goes to the dialog's default, OK, and not to
  // that button.
  button->setAutoDefault(false);
  layout->registerControl(id, button, kAnchorNone);
  return button;
}

QLineEdit* AddCount(DialogLayout* layout, QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(kCountDigits);
  edit->setValidator(NewDigitsValidator(edit));
  // Room for four digits plus 16 pixels, one digit more than can be entered.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
  layout->registerControl(id, edit, kAnchorNone);
  return edit;
}

int CountOf(const QLineEdit* edit) { return static_cast<int>(DigitsFieldNumber(edit->text())); }

// An unshown count gives an empty text, which keeps leading zero units out of the boxes.
QString CountText(int count, bool shown) { return shown ? DigitsFieldText(count) : QString(); }

// The calculator opens on the field's stored date, or today.
int RunCalculator(QWidget* parent, const char16_t* storedDate, QDate* chosen) {
  SystemTime date = StartDateOfField(storedDate, DateLauncher::Calculator);
  DateCalculatorDlg dialog(date, parent);
  // `date` is read only after result 1, when accept has put the result picker's date into it.
  if (RunModal(dialog) != 1) return 0;
  *chosen = QDate(date.year, date.month, date.day);
  // An invalid date is reported like Cancel, so the launchers do not write it to the field.
  return chosen->isValid() ? 1 : 0;
}

}  // namespace

// `date` must outlive the dialog, because accept writes through the reference. `start_` copies it
// first and keeps the opening date for resetCalculator.
DateCalculatorDlg::DateCalculatorDlg(SystemTime& date, QWidget* parent)
    : QDialog(parent),
      date_(date),
      start_(date),
      layout_(new DialogLayout(this)),
      startPicker_(new DatePicker(this)),
      resultPicker_(new DatePicker(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextDateCalculator));
  layout_->registerControl(kStart, startPicker_, kAnchorNone);
  layout_->registerControl(kResult, resultPicker_, kAnchorNone);
  days_ = AddCount(layout_, this, kDays);
  months_ = AddCount(layout_, this, kMonths);
  years_ = AddCount(layout_, this, kYears);
  auto* add = AddCalculatorButton(layout_, this, kAdd, QStringLiteral("+"));
  auto* subtract = AddCalculatorButton(layout_, this, kSubtract, QStringLiteral("-"));
  auto* reset = AddCalculatorButton(layout_, this, kReset, Text(kTextReset));
  auto* ok = AddCalculatorButton(layout_, this, kOk, Text(kTextOK));
  auto* cancel = AddCalculatorButton(layout_, this, kCancel, Text(kTextCancel));
  ok->setDefault(true);

  auto* counts = new QGridLayout;
  const struct {
    int labelId;
    TextId text;
    QLineEdit* edit;
  } rows[] = {{kDaysLabel, kTextDays, days_}, {kMonthsLabel, kTextMonths, months_},
              {kYearsLabel, kTextYears, years_}};
  for (int row = 0; row < 3; ++row) {
    auto* label = new QLabel(Text(rows[row].text), this);
    label->setBuddy(rows[row].edit);
    layout_->registerControl(rows[row].labelId, label, kAnchorNone);
    counts->addWidget(label, row, 0);
    counts->addWidget(rows[row].edit, row, 1);
  }
  auto* signs = new QVBoxLayout;
  signs->addWidget(add);
  signs->addWidget(subtract);
  signs->addStretch(1);
  // The sign buttons stand in column 2 beside all three count rows; the empty column 3 takes the
  // spare width, so the boxes stay next to their labels.
  counts->addLayout(signs, 0, 2, 3, 1);
  counts->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addWidget(startPicker_);
  column->addLayout(counts);
  column->addWidget(resultPicker_);
  column->addSpacing(6);
  column->addLayout(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(add, &QPushButton::clicked, this, [this] { calculate(true); });
  connect(subtract, &QPushButton::clicked, this, [this] { calculate(false); });
  connect(reset, &QPushButton::clicked, this, &DateCalculatorDlg::resetCalculator);
  connect(ok, &QPushButton::clicked, this, &DateCalculatorDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &DateCalculatorDlg::reject);
  // A date picked from either drop-down calendar: the distance between the two.
  for (DatePicker* picker : {startPicker_, resultPicker_})
    connect(picker->calendarWidget(), &QCalendarWidget::clicked, this, &DateCalculatorDlg::showDateDifference,
            Qt::QueuedConnection);
  // Called once the pickers and count boxes exist; it gives both pickers the opening date.
  resetCalculator();
  layout_->ready = true;
}

// Setting the pickers from code does not emit the calendars' clicked signal, so the cleared counts
// stay empty.
void DateCalculatorDlg::resetCalculator() {
  for (QLineEdit* edit : {days_, months_, years_}) edit->clear();
  SetPickerDate(startPicker_, start_);
  SetPickerDate(resultPicker_, start_);
}

// Always starts from the start picker, so pressing "+" twice gives the same result and does not
// add the counts twice.
void DateCalculatorDlg::calculate(bool add) {
  SystemTime date = SystemTimeOf(startPicker_->date());
  // If AddToDate fails, the start date is fetched again, so the result picker shows the unchanged
  // start and nothing half calculated.
  if (!AddToDate(&date, CountOf(years_), CountOf(months_), CountOf(days_), add ? 1 : 0))
    date = SystemTimeOf(startPicker_->date());
  resultPicker_->setDate(QDate(date.year, date.month, date.day));
}

// Reached through a queued connection, so the picker has finished handling the click and both
// dates are current when they are compared.
void DateCalculatorDlg::showDateDifference() {
  const DateDistance distance = DateDifference(startPicker_->date(), resultPicker_->date());
  years_->setText(CountText(distance.years, distance.years != 0));
  // A smaller unit is shown once a larger one is not 0. For 2 years, 0 months and 3 days the
  // months count is passed on as 0; for 0, 0 and 3 just the days box is filled, and equal dates
  // leave all three empty.
  months_->setText(CountText(distance.months, distance.months != 0 || distance.years != 0));
  days_->setText(CountText(distance.days, distance.days != 0 || distance.months != 0 || distance.years != 0));
}

// Takes the result picker as it stands, so a date set there directly counts even if no calculation
// was made.
void DateCalculatorDlg::accept() {
  date_ = SystemTimeOf(resultPicker_->date());
  done(1);
}

void DateCalculatorDlg::reject() { done(0); }

int ShowDateCalculator(QWidget* parent, QString& dateText) {
  const QString stored = ParseDateText(dateText);
  QDate chosen;
  // `stored` owns the characters handed over and stays alive while the dialog runs. On 0 the
  // function returns before `dateText` is touched.
  if (!RunCalculator(parent, reinterpret_cast<const char16_t*>(stored.utf16()), &chosen)) return 0;
  dateText = FormatStoredDate(ExactStoredDate(chosen), FieldDateDisplayFlags());
  return 1;
}

int ShowDateCalculatorForDate(QWidget* parent, char16_t* storedDate, int capacity) {
  QDate chosen;
  if (!RunCalculator(parent, storedDate, &chosen)) return 0;
  // The buffer is written only after a valid choice; `capacity` limits the copy.
  CopyToBuffer(ExactStoredDate(chosen), storedDate, capacity);
  return 1;
}
