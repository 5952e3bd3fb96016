// What record editors share: digits-only day fields, a minimum / average / maximum
// group, the check of such a range, and the error boxes of a name or a failed write.
#pragma once

#include "TWACODBC.h"
#include "core/texts/TextTable.h"

#include <QString>

#include <cstdint>

class DialogLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// An edit that takes up to `digits` digits and nothing else.
QLineEdit* NewDaysEdit(QWidget* parent, int digits = 3);
// Keeps a multi-line edit within `limit` characters.
void LimitPlainText(QPlainTextEdit* edit, int limit);

// The controls of one day-range group: three label/edit pairs Min., Avg., Max.
struct DayRangeIds {
  int group;
  int minimumLabel, minimum, averageLabel, average, maximumLabel, maximum;
};
// The group and its three edits, in the order minimum, average, maximum.
struct DayRangeFields {
  QGroupBox* group;
  QLineEdit* edits[3];
};
// Builds the group with its fields, registered under the ids.
DayRangeFields NewDayRangeGroup(QWidget* dialog, DialogLayout* layout, const DayRangeIds& ids, TextId title);
// Shows a packed range in the three fields ("0" for a zero value).
void ShowDayRange(const DayRangeFields& range, int32_t packed);
// The three numbers (a field without a number reads as 0).
void ReadDayRange(const DayRangeFields& range, uint32_t* minimum, uint32_t* average, uint32_t* maximum);
void EnableDayRange(const DayRangeFields& range, bool enabled);

// 0 when the range is valid, else 1 after it showed the error on the field concerned.
int ValidateMinAvgMax(QWidget* window, uint32_t minimum, uint32_t average, uint32_t maximum,
                      const DayRangeFields& range);

// Reminder days as an editor shows them: empty for 0 (no reminder), "0" for not
// applicable, else the number.
QString ReminderDaysText(uint16_t days);

// A trimmed field text.
QString TrimmedField(const QLineEdit* edit);
QString TrimmedField(const QPlainTextEdit* edit);

// "You cannot have a '%c' in the value" for a name that holds `character`; the focus
// goes back to `field`.
void ShowForbiddenCharacter(QWidget* dialog, QWidget* field, char16_t character);
// The library's last error text (up to 500 characters) in an error box: for a change of a
// farm this user may only view, the sentence that says so (DbLastFailure).
void ShowLibraryError(QWidget* dialog, DbHandle database);
