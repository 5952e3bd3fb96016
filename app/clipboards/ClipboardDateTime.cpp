#include "clipboards/ClipboardDateTime.h"

#include "core/StoredDate.h"
#include "core/StoredTime.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "ui/CalendarDlg.h"
#include "ui/DateCalculatorDlg.h"
#include "ui/DateCueBanner.h"
#include "ui/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/Icons.h"
#include "ui/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QToolButton>

namespace {

void PickDate(QWidget* owner, DialogLayout* layout, bool calculator) {
  auto* date = layout->control<QLineEdit>(kClipDate);
  auto* time = layout->control<QLineEdit>(kClipTime);
  QString dateText = date->text();
  QString timeText = time->text();
  const int chosen = calculator ? ShowDateCalculator(owner, dateText) : ShowCalendar(owner, dateText, &timeText);
  if (!chosen) return;
  date->setText(dateText);
  if (!calculator) time->setText(timeText.left(5));
}

}  // namespace

QHBoxLayout* AddClipboardDateRow(DialogLayout* layout, QWidget* owner) {
  auto* label = new QLabel(Text(10317, u"Date"), owner);
  layout->registerControl(kClipDateLabel, label);
  auto* date = new QLineEdit(owner);
  date->setMaxLength(255);
  date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("30 September 2024")) + 16);
  SetDateCueBanner(date);
  layout->registerControl(kClipDate, date, kAnchorFixed);
  auto* time = new QLineEdit(owner);
  time->setMaxLength(5);
  time->setPlaceholderText(Text(10498, u"hh:mm"));
  time->setFixedWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("00:00__")) + 12);
  layout->registerControl(kClipTime, time, kAnchorFixed);
  QToolButton* calendar = layout->addBitmapButton(kClipCalendar, kBitmapCalendar, kBitmapCalendarPressed, kAnchorFixed);
  layout->setTip(kClipCalendar, 10411, u"Select the date from a calendar", 10410, u"Calendar");
  QToolButton* calculator =
      layout->addBitmapButton(kClipCalculator, kBitmapCalculator, kBitmapCalculatorPressed, kAnchorFixed);
  layout->setTip(kClipCalculator, 10413, u"Calculate date by adding or subtracting days, months or years", 10412,
                 u"Calculator");
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(date);
  row->addWidget(time);
  row->addWidget(calendar);
  row->addWidget(calculator);
  row->addStretch(1);
  QObject::connect(calendar, &QToolButton::clicked, owner, [owner, layout] { PickDate(owner, layout, false); });
  QObject::connect(calculator, &QToolButton::clicked, owner, [owner, layout] { PickDate(owner, layout, true); });
  return row;
}

void ShowClipboardToday(DialogLayout* layout, int32_t today, int32_t now) {
  if (!today) return;
  char16_t todayDate[16] = {};
  GetTodayStoredDate(todayDate, 16);
  layout->control<QLineEdit>(kClipDate)->setText(FormatStoredDate(QString::fromUtf16(todayDate), FieldDateDisplayFlags()));
  if (now) layout->control<QLineEdit>(kClipTime)->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
}

bool ReadClipboardDateTime(QWidget* owner, DialogLayout* layout, char16_t* date, int dateCapacity, int32_t* time) {
  auto* dateEdit = layout->control<QLineEdit>(kClipDate);
  const auto refuse = [&](QWidget* field, int title, const char16_t* titleText, int message, const char16_t* text) {
    ShowFieldError(owner, field, kFieldPlain, title, titleText, message, text);
    return false;
  };
  const QString typed = TrimmedText(u'B', dateEdit->text());
  if (typed.isEmpty()) return refuse(dateEdit, 10317, u"Date", 10534, u"Error: Missing information");
  char16_t stored[256] = {};
  ParseDateText(Utf16Chars(typed), stored, 256);
  // Text that reads as no date at all comes back as free text ("0" first).
  if (stored[0] == u'0' || stored[0] == 0) return refuse(dateEdit, 10317, u"Date", 10569, u"Error: Invalid value");
  if (!IsExactStoredDate(stored))
    return refuse(dateEdit, 10317, u"Date", 10500, u"Error: Date must be a complete date with month, day and year only");
  auto* timeEdit = layout->control<QLineEdit>(kClipTime);
  const QString typedTime = TrimmedText(u'B', timeEdit->text()).left(5);
  int32_t parsed = 0;
  if (!typedTime.isEmpty() && !ParseTimeText(typedTime, &parsed))
    return refuse(timeEdit, 10765, u"Time", 10569, u"Error: Invalid value");
  CopyToBuffer(QString::fromUtf16(stored), date, dateCapacity);
  *time = parsed;
  return true;
}

void EnableClipboardDateRow(DialogLayout* layout, bool enable) {
  for (int id : {kClipDate, kClipTime, kClipCalendar, kClipCalculator})
    if (QWidget* control = layout->control(id)) control->setEnabled(enable);
}
