/*
 * Makes the calendar and calculator buttons for a date field, registered under the caller's ids
 * and owned by the dialog; placing them in a Qt layout is left to the caller.
 */
#include "ui/DateButtons.h"

#include "ui/DialogLayout.h"
#include "ui/Icons.h"

QToolButton* AddCalendarButton(DialogLayout* layout, int calendarId, int anchor) {
  QToolButton* calendar = layout->addBitmapButton(calendarId, kBitmapCalendar, kBitmapCalendarPressed, anchor);
  // Comes after the button is added: the tip hook finds the control by its id and sets no tip for
  // an unregistered one.
  layout->setTip(calendarId, 10411, u"Select the date from a calendar", 10410, u"Calendar");
  return calendar;
}

DateButtons AddDateButtons(DialogLayout* layout, int calendarId, int calculatorId, int anchor) {
  QToolButton* calendar = AddCalendarButton(layout, calendarId, anchor);
  QToolButton* calculator = layout->addBitmapButton(calculatorId, kBitmapCalculator, kBitmapCalculatorPressed, anchor);
  layout->setTip(calculatorId, 10413, u"Calculate date by adding or subtracting days, months or years", 10412,
                 u"Calculator");
  return {calendar, calculator};
}
