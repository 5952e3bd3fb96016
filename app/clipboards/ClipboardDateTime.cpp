/*
 * Adapts the shared entry date fields to a clipboard: builds their row, fills in today, reads them
 * back and enables or disables them together.
 */
#include "clipboards/ClipboardDateTime.h"

#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/dates/EntryDateTime.h"
#include "ui/prompts/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

ClipboardDateRow AddClipboardDateRow(DialogLayout* layout, QWidget* owner) {
  auto* label = new QLabel(Text(kTextDate), owner);
  layout->registerControl(kClipDateLabel, label);
  const EntryDateFields fields = AddEntryDateFields(layout, owner, kAnchorFixed, kAnchorFixed);
  // Sized for a long written-out date plus 16 pixels, so the width follows the font in use.
  fields.date->setFixedWidth(fields.date->fontMetrics().horizontalAdvance(QStringLiteral("30 September 2024")) + 16);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(fields.date);
  row->addWidget(fields.time);
  row->addWidget(fields.calendar);
  row->addWidget(fields.calculator);
  row->addStretch(1);
  return {row, fields};
}

void ShowClipboardToday(const EntryDateFields& fields, int32_t today, int32_t now) {
  // With `today` 0 neither field is filled, whatever `now` says.
  if (today) ShowEntryToday(fields, now != 0);
}

bool ReadClipboardDateTime(QWidget* owner, const EntryDateFields& fields, char16_t* date, int dateCapacity,
                           int32_t* time) {
  const auto refused = ReadEntryDateTime(fields, date, dateCapacity, time);
  // No refusal means both values were accepted; otherwise the result names the control whose edit
  // gets the error.
  if (!refused) return true;
  ShowFieldError(owner, fields.edit(refused->control), kFieldPlain, refused->title, refused->text);
  return false;
}

void EnableClipboardDateRow(const EntryDateFields& fields, bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{fields.date, fields.time, fields.calendar, fields.calculator})
    control->setEnabled(enable);
}
