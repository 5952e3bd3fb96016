/*
 * Lets the user pick a date, and a time where the field has one, and writes the choice back to the
 * field that launched it. Both launchers turn their field into CalendarParams through
 * CalendarParamsFor, run the dialog on that block and convert the result back, one to display text
 * and the other to stored values. The dialog holds the block by reference, so it must outlive the
 * dialog. OK and Clear both end with result 1; an all-zero date in the block is what tells Clear
 * apart. With any other result the launchers leave the field alone.
 */
#include "ui/dates/CalendarDlg.h"

#include "core/dates/DateCalculator.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Enter presses the button that has the focus, as in every other window; where none
// has it, the window's default.
QPushButton* AddButton(DialogLayout* layout, QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(true);
  layout->registerControl(id, button, kAnchorNone);
  return button;
}

QTime TimeOf(const SystemTime& value) { return QTime(value.hour, value.minute, value.second); }

// The time is not looked at: a date counts as cleared only when year, month and day are all 0.
bool HasDate(const SystemTime& value) { return value.year != 0 || value.month != 0 || value.day != 0; }

QString StoredDateOf(const SystemTime& value) { return ExactStoredDate(QDate(value.year, value.month, value.day)); }

// The limits and the starting value of a launcher; the time is read only when it is
// wanted and the date came from the field.
CalendarParams CalendarParamsFor(const char16_t* storedDate, bool timeWanted, bool timeGiven, int32_t storedTime,
                                 const char16_t* minimumDate, int32_t minimumTime, const char16_t* maximumDate,
                                 int32_t maximumTime) {
  CalendarParams params;
  params.timeWanted = timeWanted ? 1 : 0;
  bool fromField = false;
  params.value = StartDateOfField(storedDate, DateLauncher::Calendar, &fromField);
  // When the date did not come from the field, noTime stays 0 and the value keeps the time
  // StartDateOfField gave it.
  if (timeWanted && fromField) {
    if (timeGiven && storedTime > 0) {
      params.value.hour = uint16_t(StoredTimeHour24(storedTime));
      // Minute and second are cut out by decimal position: 1430250 / 1000 % 100 gives minute 30,
      // and 1430250 / 10 % 100 gives second 25.
      params.value.minute = uint16_t(storedTime / 1000 % 100);
      params.value.second = uint16_t(storedTime / 10 % 100);
    } else {
      // A field with a date but no readable time, or a stored time of 0, opens with the time
      // empty.
      params.noTime = 1;
    }
  }
  // The null test comes first so that a missing limit is never converted. A limit whose year is 0
  // after conversion counts as none.
  params.hasMinimum = minimumDate && StoredDateToDateTime(minimumDate, minimumTime, &params.minimum) &&
                      params.minimum.year != 0;
  params.hasMaximum = maximumDate && StoredDateToDateTime(maximumDate, maximumTime, &params.maximum) &&
                      params.maximum.year != 0;
  return params;
}

}  // namespace

// `opened_` copies the block before anything can change it; resetChoice restores from that copy,
// while clear and accept write to `params_`, the caller's own block.
CalendarDlg::CalendarDlg(CalendarParams& params, QWidget* parent)
    : QDialog(parent),
      params_(params),
      opened_(params),
      layout_(new DialogLayout(this)),
      calendar_(new QCalendarWidget(this)),
      time_(new TimePicker(this)) {
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextSelectDateViaCalendar));
  calendar_->setLocale(RegionalLocale());
  calendar_->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
  // A general lower bound, replaced by the caller's minimum when there is one.
  calendar_->setMinimumDate(FirstCalculatedDate());
  if (params_.hasMinimum) calendar_->setMinimumDate(QDate(params_.minimum.year, params_.minimum.month, params_.minimum.day));
  if (params_.hasMaximum) calendar_->setMaximumDate(QDate(params_.maximum.year, params_.maximum.month, params_.maximum.day));
  layout_->registerControl(kCalendar, calendar_, kAnchorNone);
  layout_->registerControl(kTime, time_, kAnchorNone);

  auto* reset = AddButton(layout_, this, kReset, Text(kTextReset));
  auto* clear = AddButton(layout_, this, kClear, Text(kTextClear));
  auto* ok = AddButton(layout_, this, kOk, Text(kTextOK));
  auto* cancel = AddButton(layout_, this, kCancel, Text(kTextCancel));
  // Enter goes to Cancel when neither a button nor the days take it, which leaves the field
  // unchanged.
  cancel->setDefault(true);

  auto* column = new QVBoxLayout(this);
  column->addWidget(calendar_);
  column->addWidget(time_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  // The window keeps the size its layout asks for and cannot be resized by the user.
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(reset, &QPushButton::clicked, this, &CalendarDlg::resetChoice);
  connect(clear, &QPushButton::clicked, this, &CalendarDlg::clear);
  connect(ok, &QPushButton::clicked, this, &CalendarDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CalendarDlg::reject);
  // Enter on the days (or a double click) picks the day shown.
  connect(calendar_, &QCalendarWidget::activated, this, &CalendarDlg::accept);
  resetChoice();
  time_->setEnabled(params_.timeWanted != 0);
  layout_->ready = true;
}

// Touches the controls alone; `params_` changes only when the dialog is closed by OK or Clear.
void CalendarDlg::resetChoice() {
  SetPickerDate(calendar_, opened_.value);
  if (opened_.timeWanted && !opened_.noTime) time_->setTime(TimeOf(opened_.value));
  else time_->setNoTime();
}

// Ends with the same result as OK, so the launchers recognise clearing by the zeroed value and
// then empty the date and the time.
void CalendarDlg::clear() {
  params_.value = SystemTime{};
  if (params_.timeWanted) params_.noTime = 1;
  done(1);
}

void CalendarDlg::accept() {
  SystemTime chosen = SystemTimeOf(calendar_->selectedDate());
  if (params_.timeWanted) {
    // An empty time is reported through noTime, because the time members of the value cannot
    // express it.
    params_.noTime = time_->hasTime() ? 0 : 1;
    if (time_->hasTime()) {
      chosen.hour = uint16_t(time_->time().hour());
      chosen.minute = uint16_t(time_->time().minute());
      chosen.second = uint16_t(time_->time().second());
    }
  }
  chosen.milliseconds = 0;
  params_.value = chosen;
  // Without a valid selected date the dialog ends like Cancel, so the launchers never format an
  // invalid date.
  done(calendar_->selectedDate().isValid() ? 1 : 0);
}

void CalendarDlg::reject() { done(0); }

int ShowCalendar(QWidget* parent, QString& dateText, QString* timeText, const char16_t* minimumDate,
                 int32_t minimumTime, const char16_t* maximumDate, int32_t maximumTime) {
  const QString stored = ParseDateText(dateText);
  int32_t time = 0;
  const bool timeRead = timeText && ParseTimeText(*timeText, &time);
  // `stored` owns the characters passed here, so it has to live until the call returns.
  CalendarParams params =
      CalendarParamsFor(reinterpret_cast<const char16_t*>(stored.utf16()), timeText != nullptr, timeRead, time,
                        minimumDate, minimumTime, maximumDate, maximumTime);
  CalendarDlg dialog(params, parent);
  if (RunModal(dialog) != 1) return 0;
  if (!HasDate(params.value)) {
    dateText.clear();
    if (timeText) timeText->clear();
    return 1;
  }
  dateText = FormatStoredDate(StoredDateOf(params.value), FieldDateDisplayFlags());
  if (timeText) *timeText = params.noTime ? QString() : FormatTime(PackTime(&params.value));
  return 1;
}

int ShowCalendarForDate(QWidget* parent, char16_t* storedDate, int capacity, int32_t* storedTime,
                        const char16_t* minimumDate, int32_t minimumTime, const char16_t* maximumDate,
                        int32_t maximumTime) {
  // `timeGiven` is plainly true, since a stored time needs no parsing; a null `storedTime` already
  // switches the time off through `timeWanted`.
  CalendarParams params = CalendarParamsFor(storedDate, storedTime != nullptr, true, storedTime ? *storedTime : 0,
                                            minimumDate, minimumTime, maximumDate, maximumTime);
  CalendarDlg dialog(params, parent);
  if (RunModal(dialog) != 1) return 0;
  if (!HasDate(params.value)) {
    CopyToBuffer({}, storedDate, capacity);
    if (storedTime) *storedTime = 0;
    return 1;
  }
  CopyToBuffer(StoredDateOf(params.value), storedDate, capacity);
  if (storedTime) *storedTime = params.noTime ? 0 : PackTime(&params.value);
  return 1;
}
