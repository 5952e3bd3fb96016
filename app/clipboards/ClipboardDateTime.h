// The date and time that an entry clipboard applies to every row it writes: the date
// edit (1288) with its label (1286), the time edit (1289), the calendar (1055) and the
// date calculator (1060), and reading them back when the user presses OK.
#pragma once

#include "ui/dates/EntryDateTime.h"

#include <cstdint>

class DialogLayout;
class QHBoxLayout;
class QWidget;

enum ClipboardDateControl : int {
  kClipDateLabel = kEntryDateLabel,
  kClipDate = kEntryDate,
  kClipTime = kEntryTime,
  kClipCalendar = kEntryCalendar,
  kClipCalculator = kEntryCalculator,
};

struct ClipboardDateRow {
  QHBoxLayout* row;
  EntryDateFields fields;
};

// Builds the controls into a new row, registered with `layout`.
ClipboardDateRow AddClipboardDateRow(DialogLayout* layout, QWidget* owner);
// Today's date (and the time now, when `now`) when the farm's settings say so.
void ShowClipboardToday(const EntryDateFields& fields, int32_t today, int32_t now);
// The date (an exact complete date, as stored) and the time (0 when empty); false after
// showing the refused field's error.
bool ReadClipboardDateTime(QWidget* owner, const EntryDateFields& fields, char16_t* date, int dateCapacity,
                           int32_t* time);
// Enables or disables the date row.
void EnableClipboardDateRow(const EntryDateFields& fields, bool enable);
