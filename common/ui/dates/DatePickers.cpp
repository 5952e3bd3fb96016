/*
 * Sets up the date and time controls in the regional locale and turns dates into the forms that
 * pickers and storage take. In the time picker the check box alone says whether a time is set. The
 * edit keeps its old value while disabled, so time() means something only when hasTime() is true.
 */
#include "ui/dates/DatePickers.h"

#include "core/dates/Clock.h"
#include "core/dates/DateCalculator.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QTimeEdit>

namespace {

// The locale's long time form without the time zone.
QString TimeDisplayFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  // Drops each "t", the zone mark: "HH:mm:ss t" becomes "HH:mm:ss ", and the trim takes the space
  // left at the end.
  format.remove(u't');
  return format.trimmed();
}

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  const QLocale locale = RegionalLocale();
  setLocale(locale);
  setDisplayFormat(locale.dateFormat(QLocale::LongFormat));
  setCalendarPopup(true);
  setMinimumDate(FirstCalculatedDate());
  setDate(ClockToday());
}

TimePicker::TimePicker(QWidget* parent) : QWidget(parent), check_(new QCheckBox(this)), edit_(new QTimeEdit(this)) {
  const QLocale locale = RegionalLocale();
  edit_->setLocale(locale);
  edit_->setDisplayFormat(TimeDisplayFormat(locale));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(check_);
  row->addWidget(edit_, 1);
  connect(check_, &QCheckBox::toggled, edit_, &QWidget::setEnabled);
  setNoTime();
}

bool TimePicker::hasTime() const { return check_->isChecked(); }
QTime TimePicker::time() const { return edit_->time(); }

void TimePicker::setTime(const QTime& time) {
  edit_->setTime(time);
  check_->setChecked(true);
  edit_->setEnabled(true);
}

void TimePicker::setNoTime() {
  check_->setChecked(false);
  // Needed besides the toggled connection: a new check box is already unchecked, so the
  // constructor's call emits no signal and the edit would stay enabled.
  edit_->setEnabled(false);
}

void SetPickerDate(QWidget* control, const SystemTime& date) {
  const QDate shown = PickerDate(date, ClockToday());
  if (!shown.isValid()) return;
  // The two classes are unrelated, so each is tried in turn; a control of another class is left
  // alone.
  if (auto* calendar = qobject_cast<QCalendarWidget*>(control)) {
    calendar->setSelectedDate(shown);
  } else if (auto* picker = qobject_cast<QDateEdit*>(control)) {
    picker->setDate(shown);
  }
}

// 5 March 2024 gives "a20240305": the zero padding keeps it at nine characters.
QString ExactStoredDate(const QDate& date) { return QStringLiteral("a") + date.toString(QStringLiteral("yyyyMMdd")); }

uint32_t FieldDateDisplayFlags() {
  return kDateLongWords | (IsRegionalDateDisplay() ? uint32_t(kDateNumeric) : 0u);
}
