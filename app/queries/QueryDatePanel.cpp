/*
 * Lets the user pick a comparison and one or two dates, and turns them into a DateCriterion of the
 * query block. DateKindInfoOf() maps the panel's kind to the members to read and write, so the
 * rest of the code seldom asks which kind it serves. Clicks on a modifier or on the Ignore time
 * box clear fields that no longer count and then run enableControls(), which decides what is
 * enabled and visible. When the page is checked, checkAndCopy() reads the rows through
 * readDateField() and stops at the first refusal.
 */
#include "queries/QueryDatePanel.h"

#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DateCueBanner.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pointers to members let one panel class work on three sets of switches. They are applied to
// params_ or to the criteria at the moment of use, so the values read are the current ones.
struct DateKindInfo {
  TextId title;
  int32_t QueryParams::*skip;
  int32_t QueryParams::*noTime;
  int32_t QueryParams::*allowNoDate;     // null: never offered
  int32_t QueryParams::*allowFreeForm;
  DateCriterion QueryCriteria::*test;
};

const DateKindInfo& DateKindInfoOf(QueryDateKind kind) {
  static const DateKindInfo kDate{kTextDate, &QueryParams::SkipDate, &QueryParams::DateNoTime,
                                  &QueryParams::DateAllowNoDate, &QueryParams::DateAllowFreeForm,
                                  &QueryCriteria::DateTest};
  static const DateKindInfo kEndDate{kTextEndDate, &QueryParams::SkipEndDate, &QueryParams::EndDateNoTime,
                                     &QueryParams::EndDateAllowNoDate, &QueryParams::EndDateAllowFreeForm,
                                     &QueryCriteria::EndDateTest};
  static const DateKindInfo kModified{kTextModified, &QueryParams::SkipModified, &QueryParams::ModifiedNoTime,
                                      nullptr, nullptr, &QueryCriteria::ModifiedTest};
  // Modified leaves the switch and is returned below, so there is a result on each path.
  switch (kind) {
    case QueryDateKind::Date: return kDate;
    case QueryDateKind::EndDate: return kEndDate;
    case QueryDateKind::Modified: break;
  }
  return kModified;
}

struct ModifierRow {
  int id;
  TextId text;
};

// The order here is the order on screen, four to a column and read downwards.
constexpr ModifierRow kModifiers[] = {
    {QueryDatePanel::kEqual, kTextEqual},       {QueryDatePanel::kNotEqual, kTextNotEqual},
    {QueryDatePanel::kBefore, kTextBefore},     {QueryDatePanel::kOnOrBefore, kTextOnOrBefore},
    {QueryDatePanel::kBetween, kTextBetween},   {QueryDatePanel::kFromTo, kTextFromTo},
    {QueryDatePanel::kAfter, kTextAfter},       {QueryDatePanel::kOnOrAfter, kTextOnOrAfter},
};

QString Trimmed(const QLineEdit* edit) { return edit->text().trimmed(); }

}  // namespace

QueryDatePanel::QueryDatePanel(QueryDateKind kind, QueryParams& params, QWidget* parent)
    : QueryPanel(params, DateKindInfoOf(kind).skip, DateKindInfoOf(kind).title, parent), kind_(kind) {
  auto* modifiers = new QGroupBox(Text(kTextDateModifier), this);
  layout_->registerControl(kModifierGroup, modifiers, kAnchorFixed);
  auto* modifierGrid = new QGridLayout(modifiers);
  modifiers_ = new QButtonGroup(this);
  int n = 0;
  for (const ModifierRow& row : kModifiers) {
    auto* radio = new QRadioButton(Text(row.text), modifiers);
    layout_->registerControl(row.id, radio);
    modifiers_->addButton(radio, row.id);
    // n % 4 is the row and n / 4 the column: kFromTo, the sixth entry with n = 5, lands in row 1
    // of column 1, beside kNotEqual.
    modifierGrid->addWidget(radio, n % 4, n / 4);
    ++n;
  }
  modifiers_->button(kEqual)->setChecked(true);
  connect(modifiers_, &QButtonGroup::idClicked, this, [this](int id) {
    // The other modifiers hide the second row. It is emptied too, because checkAndCopy() counts
    // its text when it decides whether the page is empty.
    if (id != kBetween && id != kFromTo) {
      rows_[1].date->clear();
      rows_[1].time->clear();
    }
    enableControls();
  });

  auto* dates = new QGroupBox(Text(kTextDate), this);
  layout_->registerControl(kDateGroup, dates);
  auto* dateGrid = new QGridLayout(dates);
  // Builds one row and returns its ids and controls in the member order of DateRow. The click
  // handlers copy the edit pointers, since they run after this call has returned.
  const auto addRow = [&](int row, int dateId, int timeId, int calendarId, int calculatorId) -> DateRow {
    auto* date = new QLineEdit(dates);
    date->setMaxLength(255);
    SetDateCueBanner(date);
    auto* time = new QLineEdit(dates);
    time->setMaxLength(5);
    time->setPlaceholderText(Text(kTextHhMm));
    time->setMaximumWidth(70);
    layout_->registerControl(dateId, date, kAnchorGrowWidth);
    layout_->registerControl(timeId, time);
    auto* calendar = new QToolButton(dates);
    auto* calculator = new QToolButton(dates);
    layout_->registerControl(calendarId, calendar);
    layout_->registerControl(calculatorId, calculator);
    layout_->setBitmapButton(calendarId, kBitmapCalendar, kBitmapCalendarPressed);
    layout_->setBitmapButton(calculatorId, kBitmapCalculator, kBitmapCalculatorPressed);
    layout_->setTip(calendarId, kTextSelectTheDateFromACalendar, kTextCalendar);
    layout_->setTip(calculatorId, kTextCalculateDateByAddingOrSubtracting, kTextCalculator);
    dateGrid->addWidget(date, row, 0);
    dateGrid->addWidget(time, row, 1);
    dateGrid->addWidget(calendar, row, 2);
    dateGrid->addWidget(calculator, row, 3);
    connect(calendar, &QToolButton::clicked, this, [=, this] { openCalendar(date, time); });
    connect(calculator, &QToolButton::clicked, this, [=, this] { openCalculator(date); });
    return {dateId, timeId, date, time, calendar, calculator};
  };
  rows_[0] = addRow(0, kDate1, kTime1, kCalendar1, kCalculator1);
  rows_[1] = addRow(1, kDate2, kTime2, kCalendar2, kCalculator2);

  ignoreTime_ = new QCheckBox(Text(kTextIgnoreTime), this);
  noDate_ = new QCheckBox(Text(kTextNoDate), this);
  freeForm_ = new QCheckBox(Text(kTextFreeformDate), this);
  layout_->registerControl(kIgnoreTime, ignoreTime_);
  layout_->registerControl(kNoDate, noDate_);
  layout_->registerControl(kFreeForm, freeForm_);
  ignoreTime_->setChecked(true);
  connect(ignoreTime_, &QCheckBox::clicked, this, [this](bool checked) {
    // readDateField() parses the time edits even while times are ignored, so text left in a
    // disabled edit could still be refused or count as input.
    if (checked) {
      rows_[0].time->clear();
      rows_[1].time->clear();
    }
    enableControls();
  });

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(ignoreTime_);
  boxes->addWidget(noDate_);
  boxes->addWidget(freeForm_);
  boxes->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addWidget(modifiers);
  column->addWidget(dates);
  column->addLayout(boxes);
  column->addStretch(1);

  firstControl_ = modifiers_->button(kEqual);
  finishSetup();
}

// The switch is a negative one: 0 means that times are offered.
bool QueryDatePanel::hasTimes() const { return params_.*DateKindInfoOf(kind_).noTime == 0; }
bool QueryDatePanel::offersNoDate() const {
  // For Modified this member pointer is null, so it has to be tested before it is applied to
  // params_.
  const auto allow = DateKindInfoOf(kind_).allowNoDate;
  return allow && params_.*allow != 0;
}
bool QueryDatePanel::offersFreeForm() const {
  const auto allow = DateKindInfoOf(kind_).allowFreeForm;
  return allow && params_.*allow != 0;
}
bool QueryDatePanel::twoDates() const {
  const int id = checkedModifier();
  return id == kBetween || id == kFromTo;
}

int QueryDatePanel::checkedModifier() const {
  // QButtonGroup answers -1 when no button is checked; that is taken as Equal.
  const int id = modifiers_->checkedId();
  return id == -1 ? kEqual : id;
}

// Switching the criterion off disables controls but keeps them in view. Hiding depends on the
// kind's switches and on the modifier: the second row shows for two-date modifiers, and its time
// edit needs a kind with times as well. An ignored time stays visible but disabled.
void QueryDatePanel::enableControls() {
  const bool on = !criterionOff();
  const bool ignore = ignoreTime_->isChecked();
  const bool times = hasTimes();
  const bool second = twoDates();
  for (QAbstractButton* radio : modifiers_->buttons()) radio->setEnabled(on);
  const DateRow& first = rows_[0];
  const DateRow& last = rows_[1];
  for (QWidget* control : std::initializer_list<QWidget*>{first.date, first.calendar, first.calculator})
    control->setEnabled(on);
  ignoreTime_->setEnabled(on && times);
  first.time->setEnabled(on && !ignore);
  noDate_->setEnabled(on && offersNoDate());
  freeForm_->setEnabled(on && offersFreeForm());
  for (QWidget* control : std::initializer_list<QWidget*>{last.date, last.calendar, last.calculator}) {
    control->setEnabled(on && second);
    control->setVisible(second);
  }
  last.time->setEnabled(on && second && !ignore);
  last.time->setVisible(second && times);
  noDate_->setVisible(offersNoDate());
  freeForm_->setVisible(offersFreeForm());
  first.time->setVisible(times);
  ignoreTime_->setVisible(times);
}

// The date is checked before the time, and the first failure is the one reported. The outputs are
// cleared at the start and filled after the last check, so a refusal leaves an empty date and time
// 0.
bool QueryDatePanel::readDateField(PageBlock& block, const DateRow& row, decltype(DateCriterion::Date1)& date,
                                   int32_t* time) const {
  date[0] = 0;
  *time = 0;
  const QString text = LeftWhole(Trimmed(row.date), 255);
  if (text.isEmpty()) {
    block.fail(row.dateId, 0, kTextDate, kTextErrorMissingInformation);
    return false;
  }
  const QString stored = ParseDateText(text);
  // A result that starts with the kDateFreeText mark is refused just like text that gives no date
  // at all.
  if (stored.isEmpty() || stored.front() == QChar(kDateFreeText)) {
    block.fail(row.dateId, 0, kTextDate, kTextErrorInvalidValue);
    return false;
  }
  // A date may parse and still not be exact; that case gets its own message, so the user knows to
  // complete it.
  if (!IsExactStoredDate(reinterpret_cast<const char16_t*>(stored.utf16()))) {
    block.fail(row.dateId, 0, kTextDate, kTextErrorDateMustBeAComplete);
    return false;
  }
  int32_t parsedTime = 0;
  const QString timeText = Trimmed(row.time).left(5);
  // An empty time is accepted and counts as 0.
  if (!timeText.isEmpty() && !ParseTimeText(timeText, &parsedTime)) {
    block.fail(row.timeId, 0, kTextTime, kTextErrorInvalidValue);
    return false;
  }
  CopyToField(date, stored);
  *time = parsedTime;
  return true;
}

void QueryDatePanel::checkAndCopy(PageBlock& pageBlock) {
  auto& block = static_cast<QueryBlock&>(pageBlock);
  // With the criterion off the block is left as it is. With it on and all edits empty, a ticked No
  // date or Freeform box is enough and just the flags are written. A Date page with nothing ticked
  // or typed goes on to readDateField() and is refused for the missing date, while an empty
  // Modified page passes.
  if (criterionOff()) return;
  DateCriterion& test = block.criteria.*DateKindInfoOf(kind_).test;
  const bool allEmpty = Trimmed(rows_[0].date).isEmpty() && Trimmed(rows_[0].time).isEmpty() &&
                        Trimmed(rows_[1].date).isEmpty() && Trimmed(rows_[1].time).isEmpty();
  // Modified offers neither box, so its two flags keep the values the block came with.
  if (kind_ != QueryDateKind::Modified) {
    test.NoDate = offersNoDate() && noDate_->isChecked() ? 1 : 0;
    test.FreeForm = offersFreeForm() && freeForm_->isChecked() ? 1 : 0;
  }
  // The boxes alone, or an empty Modified page: no date comparison.
  if (allEmpty && (test.NoDate || test.FreeForm || kind_ == QueryDateKind::Modified)) return;
  test.Modifier = checkedModifier();
  if (!readDateField(block, rows_[0], test.Date1, &test.Time1)) return;
  if (twoDates()) {
    if (!readDateField(block, rows_[1], test.Date2, &test.Time2)) return;
    // The views end at the terminating zero, so characters behind it do not matter. The same day
    // with 08:00 and 12:00 passes; the same day with the same time is refused, and the error is
    // put on the first date.
    if (std::u16string_view(test.Date1) == std::u16string_view(test.Date2) && test.Time1 == test.Time2) {
      block.fail(kDate1, 0, kTextDate, kTextErrorDatesMustNotBeThe);
      return;
    }
  }
  // A kind without times sets the flag whatever the hidden box says.
  test.IgnoreTime = ignoreTime_->isChecked() || !hasTimes() ? 1 : 0;
}

void QueryDatePanel::openCalendar(QLineEdit* date, QLineEdit* time) {
  QString dateText = date->text();
  QString timeText = time->text();
  // The calendar is given copies of the texts, so a false result leaves both edits as they were.
  if (ShowCalendar(this, dateText, &timeText)) {
    date->setText(dateText);
    // While times are ignored the returned one is dropped, which keeps the disabled edit empty.
    time->setText(ignoreTime_->isChecked() ? QString() : timeText.left(5));
  }
}

void QueryDatePanel::openCalculator(QLineEdit* date) {
  QString dateText = date->text();
  if (ShowDateCalculator(this, dateText)) date->setText(dateText);
}

namespace {
// Common part of the three factories below, which differ in the kind alone. The result is null
// when `parent` is not inside a query dialog.
QWidget* CreateDateKindPanel(QueryDateKind kind, QWidget* parent) {
  QueryParams* params = QueryParamsOf(parent);
  return params ? new QueryDatePanel(kind, *params, parent) : nullptr;
}
}  // namespace

QWidget* CreateDatePanel(QWidget* parent) { return CreateDateKindPanel(QueryDateKind::Date, parent); }
QWidget* CreateEndDatePanel(QWidget* parent) { return CreateDateKindPanel(QueryDateKind::EndDate, parent); }
QWidget* CreateModifiedPanel(QWidget* parent) { return CreateDateKindPanel(QueryDateKind::Modified, parent); }
