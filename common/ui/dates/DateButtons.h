// The calendar and date calculator buttons that stand beside a date field: their
// bitmaps and tool tips, registered with the dialog layout. What a click does is the
// caller's, since some fields hold text and others a stored date.
#pragma once

class DialogLayout;
class QToolButton;

struct DateButtons {
  QToolButton* calendar;
  QToolButton* calculator;
};

DateButtons AddDateButtons(DialogLayout* layout, int calendarId, int calculatorId, int anchor);
// The calendar button alone, for a date field without a calculator.
QToolButton* AddCalendarButton(DialogLayout* layout, int calendarId, int anchor);
