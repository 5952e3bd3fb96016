// "Select Date via Calendar" (dialog 1357): picks a date and, for fields with a time, a
// time; and the launchers of the Calendar button beside a date field.
#pragma once

#include "core/dates/SystemTime.h"

#include <QDialog>

#include <cstdint>

class DialogLayout;
class QCalendarWidget;
class TimePicker;

struct CalendarParams {
  int32_t timeWanted = 0;  // 1: the caller has a time field
  int32_t noTime = 0;      // 1: the time is empty
  SystemTime value;        // shown and returned; all zero after Clear
  int32_t hasMinimum = 0;
  SystemTime minimum;
  int32_t hasMaximum = 0;
  SystemTime maximum;
};

class CalendarDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1357;
  enum ControlId : int { kCalendar = 1301, kTime = 1289, kReset = 3, kClear = 4, kOk = 1, kCancel = 2 };

  CalendarDlg(CalendarParams& params, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // OK: the chosen date (and time) into the parameters, result 1
  void reject() override;  // Cancel: result 0

 private:
  void resetChoice();  // back to the date and time the dialog opened with
  void clear();

  CalendarParams& params_;
  const CalendarParams opened_;
  DialogLayout* layout_;
  QCalendarWidget* calendar_;
  TimePicker* time_;
};

// The Calendar button of a date field (display text) and its time field (display text;
// null when the field has none). The limits are optional stored dates and times. On OK
// the fields get the chosen date in the display form and the time (empty for no time);
// after Clear both are emptied. Returns 1 then, else 0 with the fields unchanged.
int ShowCalendar(QWidget* parent, QString& dateText, QString* timeText, const char16_t* minimumDate = nullptr,
                 int32_t minimumTime = 0, const char16_t* maximumDate = nullptr, int32_t maximumTime = 0);
// The same for a stored date (at least 10 characters of room) and a stored time (null:
// no time field): "a" + the chosen date, and the 24-hour time or 0.
int ShowCalendarForDate(QWidget* parent, char16_t* storedDate, int capacity, int32_t* storedTime,
                        const char16_t* minimumDate = nullptr, int32_t minimumTime = 0,
                        const char16_t* maximumDate = nullptr, int32_t maximumTime = 0);
