// The date and time controls of the calendar and the date calculator: a date picker
// with a drop-down calendar in the regional long date form, and a time picker whose
// check box marks "no time".
#pragma once

#include "core/dates/SystemTime.h"

#include <QDateEdit>
#include <QWidget>

class QCheckBox;
class QTimeEdit;

// A date picker that starts at 14 September 1752 and shows the regional long date.
class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);
};

class TimePicker : public QWidget {
  Q_OBJECT

 public:
  explicit TimePicker(QWidget* parent = nullptr);

  bool hasTime() const;
  QTime time() const;
  void setTime(const QTime& time);
  void setNoTime();

  QCheckBox* checkBox() const { return check_; }
  QTimeEdit* timeEdit() const { return edit_; }

 private:
  QCheckBox* check_;
  QTimeEdit* edit_;
};

// Sets a month calendar or date picker to the date of a record as PickerDate says; a
// record of all zeros leaves the control as it is.
void SetPickerDate(QWidget* control, const SystemTime& date);

// "a" + "YYYYMMDD" of a date: the stored form of an exact date.
QString ExactStoredDate(const QDate& date);
// How a date field shows a chosen date: long words, numeric when the regional date
// display is on.
uint32_t FieldDateDisplayFlags();
