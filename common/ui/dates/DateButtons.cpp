/*
 * Creates the calendar and calculator buttons of a date field through the dialog layout, with
 * bitmaps and tips, and returns them so that the caller can connect the clicks.
 */
#include "core/texts/TextTable.h"
#include "ui/dates/DateButtons.h"

#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"

QToolButton* AddCalendarButton(DialogLayout* layout, int calendarId, int anchor) {
  QToolButton* calendar = layout->addBitmapButton(calendarId, kBitmapCalendar, kBitmapCalendarPressed, anchor);
  // The tip is addressed by control id, so it follows the call that creates the button.
  layout->setTip(calendarId, kTextSelectTheDateFromACalendar, kTextCalendar);
  return calendar;
}

DateButtons AddDateButtons(DialogLayout* layout, int calendarId, int calculatorId, int anchor) {
  QToolButton* calendar = AddCalendarButton(layout, calendarId, anchor);
  QToolButton* calculator = layout->addBitmapButton(calculatorId, kBitmapCalculator, kBitmapCalculatorPressed, anchor);
  layout->setTip(calculatorId, kTextCalculateDateByAddingOrSubtracting, kTextCalculator);
  return {calendar, calculator};
}
