// The date and time of an entry form (the milking and egg pages, the entry clipboards):
// a date edit with its calendar and date calculator, a time edit, today's date for a new
// entry, and reading them back as an exact date and a time.
#pragma once

#include "core/texts/TextTable.h"

#include <QString>

#include <cstdint>
#include <optional>

class DialogLayout;
class QLineEdit;
class QToolButton;
class QWidget;

enum EntryDateControl : int {
  kEntryDateLabel = 1286,
  kEntryDate = 1288,
  kEntryTime = 1289,
  kEntryCalendar = 1055,
  kEntryCalculator = 1060,
};

struct EntryDateFields {
  QLineEdit* date;
  QLineEdit* time;
  QToolButton* calendar;
  QToolButton* calculator;

  // The edit of a refusal's control (kEntryDate or kEntryTime).
  QLineEdit* edit(int control) const { return control == kEntryTime ? time : date; }
};

// Creates the date and time edits and the calendar and calculator buttons, registered
// with `layout` (the date with `dateAnchor`, the others with `otherAnchor`); the buttons
// fill the date (the calendar the time too). The caller places them.
EntryDateFields AddEntryDateFields(DialogLayout* layout, QWidget* owner, int dateAnchor, int otherAnchor);

// Today's date in the date edit, and the time now in the time edit with `withTime`.
void ShowEntryToday(const EntryDateFields& fields, bool withTime);

// Why the date or time was refused: the control and the texts of its field error.
struct EntryDateRefusal {
  int control;  // kEntryDate or kEntryTime
  TextId title;
  TextId text;
};

// Reads the date (an exact complete date, as stored, into `date`) and the time (0 when
// empty); nothing is stored when a field is refused.
std::optional<EntryDateRefusal> ReadEntryDateTime(const EntryDateFields& fields, char16_t* date, int dateCapacity,
                                                  int32_t* time);
