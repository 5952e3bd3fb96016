/*
 * Builds the date and time edits of an entry form, fills them and reads them back. The buttons and
 * ShowEntryToday put only display text into the edits, so ReadEntryDateTime parses that text
 * afresh however it got there. It checks the date before the time and writes its outputs once both
 * have passed, so a refusal leaves the caller's values as they were.
 */
#include "ui/dates/EntryDateTime.h"

#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"

#include <QLineEdit>
#include <QTime>
#include <QToolButton>

namespace {

void PickDate(QWidget* owner, QLineEdit* date, QLineEdit* time, bool calculator) {
  QString dateText = date->text();
  QString timeText = time->text();
  // The dialogs work on copies of the texts, and only the calendar is handed the time; a result of
  // 0 leaves both edits untouched.
  const int chosen = calculator ? ShowDateCalculator(owner, dateText) : ShowCalendar(owner, dateText, &timeText);
  if (!chosen) return;
  date->setText(dateText);
  // Keeps hours and minutes only: "14:30:00" becomes "14:30", within the edit's limit of five
  // characters.
  if (!calculator) time->setText(timeText.left(5));
}

}  // namespace

EntryDateFields AddEntryDateFields(DialogLayout* layout, QWidget* owner, int dateAnchor, int otherAnchor) {
  auto* date = new QLineEdit(owner);
  date->setMaxLength(255);
  SetDateCueBanner(date);
  layout->registerControl(kEntryDate, date, dateAnchor);
  auto* time = new QLineEdit(owner);
  time->setMaxLength(5);
  time->setPlaceholderText(Text(kTextHhMm));
  // Measured in the font the edit has now; a later font change does not adjust the width.
  time->setFixedWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("00:00__")) + 12);
  layout->registerControl(kEntryTime, time, otherAnchor);
  const DateButtons buttons = AddDateButtons(layout, kEntryCalendar, kEntryCalculator, otherAnchor);
  // With `owner` as context the connection ends when it is destroyed, and the captured edits are
  // its children.
  QObject::connect(buttons.calendar, &QToolButton::clicked, owner, [owner, date, time] { PickDate(owner, date, time, false); });
  QObject::connect(buttons.calculator, &QToolButton::clicked, owner, [owner, date, time] { PickDate(owner, date, time, true); });
  return {date, time, buttons.calendar, buttons.calculator};
}

void ShowEntryToday(const EntryDateFields& fields, bool withTime) {
  char16_t today[16] = {};
  GetTodayStoredDate(today, 16);
  fields.date->setText(FormatStoredDate(QString::fromUtf16(today), FieldDateDisplayFlags()));
  if (withTime) fields.time->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
}

std::optional<EntryDateRefusal> ReadEntryDateTime(const EntryDateFields& fields, char16_t* date, int dateCapacity,
                                                  int32_t* time) {
  const QString typed = TrimmedText(u'B', fields.date->text());
  if (typed.isEmpty()) return EntryDateRefusal{kEntryDate, kTextDate, kTextErrorMissingInformation};
  char16_t stored[256] = {};
  ParseDateText(Utf16Chars(typed), stored, 256);
  // Text that reads as no date at all comes back as free text ("0" first).
  if (stored[0] == u'0' || stored[0] == 0)
    return EntryDateRefusal{kEntryDate, kTextDate, kTextErrorInvalidValue};
  // Tested after the unreadable case, so that a date that was read but is not exact gets its own
  // message.
  if (!IsExactStoredDate(stored))
    return EntryDateRefusal{kEntryDate, kTextDate, kTextErrorDateMustBeAComplete};
  const QString typedTime = TrimmedText(u'B', fields.time->text()).left(5);
  int32_t parsed = 0;
  // An empty time skips the parser and keeps the 0 set above, while an empty date was refused.
  if (!typedTime.isEmpty() && !ParseTimeText(typedTime, &parsed))
    return EntryDateRefusal{kEntryTime, kTextTime, kTextErrorInvalidValue};
  CopyToBuffer(QString::fromUtf16(stored), date, dateCapacity);
  *time = parsed;
  return std::nullopt;
}
