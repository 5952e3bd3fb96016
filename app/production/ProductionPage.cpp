#include "production/ProductionPage.h"

#include "core/GeneralOptions.h"
#include "core/StoredDate.h"
#include "core/StoredTime.h"
#include "core/SystemTime.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "ui/CalendarDlg.h"
#include "ui/DateCalculatorDlg.h"
#include "ui/DateCueBanner.h"
#include "ui/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/Icons.h"
#include "ui/LocationCombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QToolButton>

ProductionPage::ProductionPage(DbHandle database, QWidget* parent)
    : EditorPage(parent), database_(database), layout_(CreateDialogLayout(this)) {}

void ProductionPage::addDateRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(Text(10317, u"Date"), this);
  layout_->registerControl(kDateLabel, label);
  grid->addWidget(label, row, 0);
  auto* date = new QLineEdit(this);
  date->setMaxLength(255);
  SetDateCueBanner(date);
  layout_->registerControl(kDate, date, kAnchorGrowWidth);
  auto* time = new QLineEdit(this);
  time->setMaxLength(5);
  time->setPlaceholderText(Text(10498, u"hh:mm"));
  time->setFixedWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("00:00__")) + 12);
  layout_->registerControl(kTime, time, kAnchorRight);
  QToolButton* calendar = layout_->addBitmapButton(kCalendar, kBitmapCalendar, kBitmapCalendarPressed, kAnchorRight);
  layout_->setTip(kCalendar, 10411, u"Select the date from a calendar", 10410, u"Calendar");
  QToolButton* calculator =
      layout_->addBitmapButton(kCalculator, kBitmapCalculator, kBitmapCalculatorPressed, kAnchorRight);
  layout_->setTip(kCalculator, 10413, u"Calculate date by adding or subtracting days, months or years", 10412,
                  u"Calculator");
  auto* line = new QHBoxLayout;
  line->addWidget(date, 1);
  line->addWidget(time);
  line->addWidget(calendar);
  line->addWidget(calculator);
  grid->addLayout(line, row, 1);
  connect(calendar, &QToolButton::clicked, this, [this] { pickDate(false); });
  connect(calculator, &QToolButton::clicked, this, [this] { pickDate(true); });
}

void ProductionPage::addLocationRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(Text(10307, u"Location"), this);
  layout_->registerControl(kLocationLabel, label);
  grid->addWidget(label, row, 0);
  auto* location = new QComboBox(this);
  location->setMinimumContentsLength(20);
  layout_->registerControl(kLocation, location, kAnchorGrowWidth);
  QToolButton* add = layout_->addBitmapButton(kNewLocation, kBitmapNew, kBitmapNewPressed, kAnchorRight);
  layout_->setTip(kNewLocation, 10403, u"Create new item in list", 10402, u"New");
  auto* line = new QHBoxLayout;
  line->addWidget(location, 1);
  line->addWidget(add);
  grid->addLayout(line, row, 1);
  connect(add, &QToolButton::clicked, this, &ProductionPage::onNewLocation);
}

void ProductionPage::addCommentRow(QGridLayout* grid, int row) {
  auto* label = new QLabel(Text(10336, u"Comment"), this);
  layout_->registerControl(kCommentLabel, label);
  grid->addWidget(label, row, 0);
  auto* comment = new QLineEdit(this);
  comment->setMaxLength(255);
  layout_->registerControl(kComment, comment, kAnchorGrowWidth);
  grid->addWidget(comment, row, 1);
}

void ProductionPage::showDateTime(bool stored, const char16_t* date, int32_t time, int32_t today, int32_t now) {
  const uint32_t display = FieldDateDisplayFlags();
  auto* dateEdit = layout_->control<QLineEdit>(kDate);
  auto* timeEdit = layout_->control<QLineEdit>(kTime);
  if (stored) {
    if (date[0] != 0) dateEdit->setText(FormatStoredDate(QString::fromUtf16(date), display));
    if (time != 0) timeEdit->setText(FormatTime(time).left(5));
    return;
  }
  if (!today) return;
  char16_t todayDate[16] = {};
  GetTodayStoredDate(todayDate, 16);
  dateEdit->setText(FormatStoredDate(QString::fromUtf16(todayDate), display));
  if (now) timeEdit->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
}

void ProductionPage::fillLocations(RecordId select) {
  FillLocationCombo(this, kLocation, nullptr, database_, select, 1);
}

void ProductionPage::focusFirstField() {
  if (layout_->ready) layout_->control(kDate)->setFocus();
}

bool ProductionPage::readDateTime(PageBlock& block, char16_t* date, int32_t* time) {
  const QString typed = TrimmedText(u'B', layout_->control<QLineEdit>(kDate)->text());
  if (typed.isEmpty()) {
    block.fail(kDate, 0, 10317, u"Date", 10534, u"Error: Missing information");
    return false;
  }
  char16_t stored[256] = {};
  ParseDateText(Utf16Chars(typed), stored, 256);
  // Text that reads as no date at all is kept as free text ("0" first).
  if (stored[0] == u'0' || stored[0] == 0) {
    block.fail(kDate, 0, 10317, u"Date", 10569, u"Error: Invalid value");
    return false;
  }
  if (!IsExactStoredDate(stored)) {
    block.fail(kDate, 0, 10317, u"Date", 10500, u"Error: Date must be a complete date with month, day and year only");
    return false;
  }
  CopyToBuffer(QString::fromUtf16(stored), date, 256);
  const QString typedTime = TrimmedText(u'B', layout_->control<QLineEdit>(kTime)->text()).left(5);
  *time = 0;
  if (!typedTime.isEmpty() && !ParseTimeText(typedTime, time)) {
    block.fail(kTime, 0, 10765, u"Time", 10569, u"Error: Invalid value");
    return false;
  }
  return true;
}

bool ProductionPage::readLocation(PageBlock& block, bool required, int32_t* location) {
  auto* combo = layout_->control<QComboBox>(kLocation);
  *location = 0;
  if (combo->currentIndex() < 0) {
    if (!required) return true;
    block.fail(kLocation, 3, 10307, u"Location", 10534, u"Error: Missing information");
    return false;
  }
  *location = SelectedLocationKey(combo);
  return true;
}

void ProductionPage::readComment(char16_t* comment) {
  CopyToBuffer(TrimmedText(u'B', layout_->control<QLineEdit>(kComment)->text()), comment, 256);
}

void ProductionPage::pickDate(bool calculator) {
  auto* date = layout_->control<QLineEdit>(kDate);
  auto* time = layout_->control<QLineEdit>(kTime);
  QString dateText = date->text();
  QString timeText = time->text();
  const int chosen = calculator ? ShowDateCalculator(this, dateText) : ShowCalendar(this, dateText, &timeText);
  if (!chosen) return;
  date->setText(dateText);
  if (!calculator) time->setText(timeText.left(5));
}

void ProductionPage::onNewLocation() {
  const RecordId added = LocationListAdd(this, database_, nullptr, 0);
  if (added != 0) fillLocations(added);
}
