#include "clipboards/ClipboardDateTime.h"

#include "core/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/EntryDateTime.h"
#include "ui/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

QHBoxLayout* AddClipboardDateRow(DialogLayout* layout, QWidget* owner) {
  auto* label = new QLabel(Text(kTextDate), owner);
  layout->registerControl(kClipDateLabel, label);
  const EntryDateFields fields = AddEntryDateFields(layout, owner, kAnchorFixed, kAnchorFixed);
  fields.date->setFixedWidth(fields.date->fontMetrics().horizontalAdvance(QStringLiteral("30 September 2024")) + 16);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(fields.date);
  row->addWidget(fields.time);
  row->addWidget(fields.calendar);
  row->addWidget(fields.calculator);
  row->addStretch(1);
  return row;
}

void ShowClipboardToday(DialogLayout* layout, int32_t today, int32_t now) {
  if (today) ShowEntryToday(layout, now != 0);
}

bool ReadClipboardDateTime(QWidget* owner, DialogLayout* layout, char16_t* date, int dateCapacity, int32_t* time) {
  const auto refused = ReadEntryDateTime(layout, date, dateCapacity, time);
  if (!refused) return true;
  ShowFieldError(owner, layout->control(refused->control), kFieldPlain, refused->title, refused->text);
  return false;
}

void EnableClipboardDateRow(DialogLayout* layout, bool enable) {
  for (int id : {kClipDate, kClipTime, kClipCalendar, kClipCalculator})
    if (QWidget* control = layout->control(id)) control->setEnabled(enable);
}
