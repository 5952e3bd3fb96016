/*
 * Lets the user pick one repeat pattern and a number of repeats for a reminder. The constructor
 * builds the controls and wires them so that touching a field also selects the radio button it
 * belongs to, with selectKind() as the common path. showSettings() loads the record's current
 * settings, and on OK readKind() checks the input into a local copy that accept() stores only when
 * all of it is valid. Cancelling thus leaves the record untouched. The last function packs the
 * dialog and a text formatter into the callbacks that the reminder editor takes.
 */
#include "ui/OkCancelRow.h"
#include "core/quantities/DecimalAmount.h"
#include "ui/reminders/ReminderReplicationDlg.h"

#include "core/reminders/Recurrence.h"
#include "core/texts/Texts.h"
#include "db/reminders/ReminderReplication.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

// A drop-down list that says when it drops down: choosing from it selects its kind.
class DropDownList : public QComboBox {
 public:
  DropDownList(QWidget* parent, std::function<void()> droppedDown)
      : QComboBox(parent), droppedDown_(std::move(droppedDown)) {}
  // The callback runs before the list opens, so the radio button is already set while the user
  // chooses, and stays set if the list is closed without a choice.
  void showPopup() override {
    droppedDown_();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> droppedDown_;
};

// Runs a function when the focus enters a field: typing in it selects its kind.
class FocusEntry : public QObject {
 public:
  // The field becomes the parent and deletes this object with itself, which is why the constructor
  // below can create these filters without keeping a pointer.
  FocusEntry(QWidget* field, std::function<void()> entered) : QObject(field), entered_(std::move(entered)) {
    field->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) entered_();
    // False passes the event on, so the field still takes the focus in the normal way.
    return false;
  }

 private:
  std::function<void()> entered_;
};

// The array size is deduced, so a table can gain rows without a change here. Each row carries its
// stored value as item data. The list starts with no selection, which readKind() later reports as
// missing.
template <size_t N>
void FillChoices(QComboBox* list, const ReplicationChoice (&choices)[N]) {
  for (const ReplicationChoice& choice : choices) list->addItem(Text(choice.text), choice.value);
  list->setCurrentIndex(-1);
}

// findData() gives -1 for a value that isn't in the list, which clears the selection instead of
// showing a wrong row.
void SelectValue(QComboBox* list, int value) { list->setCurrentIndex(list->findData(value)); }

// A field's number read as the dialog reads it: unsigned, as a 16-bit value; none when
// the field is empty.
std::optional<uint16_t> FieldNumber(const QLineEdit* field) {
  // Empty is kept apart from 0 because the two lead to different messages. The fields take at most
  // three digits, so the 16-bit cast doesn't cut anything off.
  const QString text = field->text().trimmed();
  if (text.isEmpty()) return std::nullopt;
  return static_cast<uint16_t>(DigitsFieldNumber(text));
}

// Zero and negative values give an empty field, so an unset number appears as not filled in rather
// than as 0.
QString Number(int value) { return value > 0 ? DigitsFieldText(value) : QString(); }

}  // namespace

// Radio buttons and groups come first, then the fields that select them, then the list rows, and
// last the stored settings, which need the others in place.
ReminderReplicationDlg::ReminderReplicationDlg(ReminderRecord& reminder, QWidget* parent)
    : QDialog(parent), reminder_(reminder), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("ReminderReplicationDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextReminderReplication));

  const auto radio = [this](int id, TextId text) {
    auto* button = new QRadioButton(Text(text), this);
    layout_->registerControl(id, button, kAnchorFixed);
    return button;
  };
  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorFixed);
    return widget;
  };
  // The length limit alone doesn't keep a number in range: three digits allow 999 days where
  // readKind() accepts 365. The width leaves room for one digit more than can be typed.
  const auto numberField = [this](int id, int digits) {
    auto* field = new QLineEdit(this);
    field->setValidator(NewDigitsValidator(field));
    field->setMaxLength(digits);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(digits + 1, u'0')) + 16);
    layout_->registerControl(id, field, kAnchorFixed);
    return field;
  };
  const auto dropDown = [this](int id, std::function<void()> droppedDown) {
    auto* list = new DropDownList(this, std::move(droppedDown));
    layout_->registerControl(id, list, kAnchorFixed);
    return list;
  };
  const auto group = [this](int id, TextId text) {
    auto* box = new QGroupBox(Text(text), this);
    layout_->registerControl(id, box, kAnchorGrowWidth);
    return box;
  };

  // ---- The kinds: None and the four "Every" radios exclude each other ----
  none_ = radio(kNone, kTextNone);
  dailyEvery_ = radio(kDailyEvery, kTextEvery);
  weeklyEvery_ = radio(kWeeklyEvery, kTextEvery);
  monthlyEvery_ = radio(kMonthlyEvery, kTextEvery);
  yearlyEvery_ = radio(kYearlyEvery, kTextEvery);
  // Without a button group, Qt makes radio buttons exclusive only among children of the same
  // parent. The layouts below move the "Every" buttons into separate group boxes, so this group is
  // what keeps them exclusive across the boxes.
  auto* kinds = new QButtonGroup(this);
  for (QRadioButton* button : {none_, dailyEvery_, weeklyEvery_, monthlyEvery_, yearlyEvery_}) kinds->addButton(button);
  monthlyOnDay_ = radio(kMonthlyOnDay, kTextOnDay);
  monthlyOnThe_ = radio(kMonthlyOnThe, kTextOnThe);
  // "On day" and "On the" share a box with the monthly "Every". Their own group lets one of them
  // be checked together with it instead of switching it off.
  auto* monthlySubs = new QButtonGroup(this);
  monthlySubs->addButton(monthlyOnDay_);
  monthlySubs->addButton(monthlyOnThe_);
  yearlyOn_ = radio(kYearlyOn, kTextOn);
  yearlyOnThe_ = radio(kYearlyOnThe, kTextOnThe);
  auto* yearlySubs = new QButtonGroup(this);
  yearlySubs->addButton(yearlyOn_);
  yearlySubs->addButton(yearlyOnThe_);

  // These use selectKind() in three ways: the kind alone, the kind with a fixed sub-choice, or the
  // kind with a sub-choice that is used only if none is set yet.
  const auto daily = [this] { selectKind(dailyEvery_); };
  const auto weekly = [this] { selectKind(weeklyEvery_); };
  const auto monthlyDefault = [this] { selectKind(monthlyEvery_, nullptr, monthlyOnDay_); };
  const auto monthlyOnDayKind = [this] { selectKind(monthlyEvery_, monthlyOnDay_); };
  const auto monthlyOnTheKind = [this] { selectKind(monthlyEvery_, monthlyOnThe_); };
  const auto yearlyDefault = [this] { selectKind(yearlyEvery_, nullptr, yearlyOn_); };
  const auto yearlyOnKind = [this] { selectKind(yearlyEvery_, yearlyOn_); };
  const auto yearlyOnTheKind = [this] { selectKind(yearlyEvery_, yearlyOnThe_); };

  // ---- Daily ----
  days_ = numberField(kDays, 3);
  new FocusEntry(days_, daily);
  // ---- Weekly ----
  weeks_ = numberField(kWeeks, 2);
  new FocusEntry(weeks_, weekly);
  // A box's position is also its bit in the stored weekday mask, in showSettings() as well as
  // readKind(). Reordering kReplicationWeekdays would change which day a stored bit refers to.
  for (size_t i = 0; i < std::size(kWeekdayBoxes); ++i) {
    const ReplicationChoice& day = kReplicationWeekdays[i];
    auto* box = new QCheckBox(Text(day.text), this);
    layout_->registerControl(kWeekdayBoxes[i], box, kAnchorFixed);
    // clicked comes from the user's action and not from setChecked(), so showSettings() can tick
    // boxes without selecting a kind through this connection.
    connect(box, &QCheckBox::clicked, this, weekly);
    weekdays_[i] = box;
  }
  // ---- Monthly ----
  months_ = numberField(kMonths, 2);
  // The interval belongs to both monthly forms, so entering it keeps the sub-choice already made.
  // The day field and the two lists each fit one form and therefore force it.
  new FocusEntry(months_, monthlyDefault);
  monthDay_ = numberField(kMonthDay, 2);
  new FocusEntry(monthDay_, monthlyOnDayKind);
  monthlyOrdinal_ = dropDown(kMonthlyOrdinal, monthlyOnTheKind);
  monthlyDayKind_ = dropDown(kMonthlyDayKind, monthlyOnTheKind);
  // The clicked button has already checked itself, so only the matching "Every" is left to set.
  connect(monthlyOnDay_, &QRadioButton::clicked, this, [this] { selectKind(monthlyEvery_); });
  connect(monthlyOnThe_, &QRadioButton::clicked, this, [this] { selectKind(monthlyEvery_); });
  connect(monthlyEvery_, &QRadioButton::clicked, this, monthlyDefault);
  // ---- Yearly ----
  years_ = numberField(kYears, 2);
  new FocusEntry(years_, yearlyDefault);
  yearlyMonth_ = dropDown(kYearlyMonth, yearlyOnKind);
  yearDay_ = numberField(kYearDay, 2);
  new FocusEntry(yearDay_, yearlyOnKind);
  yearlyOrdinal_ = dropDown(kYearlyOrdinal, yearlyOnTheKind);
  yearlyDayKind_ = dropDown(kYearlyDayKind, yearlyOnTheKind);
  yearlyOfMonth_ = dropDown(kYearlyOfMonth, yearlyOnTheKind);
  connect(yearlyOn_, &QRadioButton::clicked, this, [this] { selectKind(yearlyEvery_); });
  connect(yearlyOnThe_, &QRadioButton::clicked, this, [this] { selectKind(yearlyEvery_); });
  connect(yearlyEvery_, &QRadioButton::clicked, this, yearlyDefault);
  connect(dailyEvery_, &QRadioButton::clicked, this, daily);
  connect(weeklyEvery_, &QRadioButton::clicked, this, weekly);

  // The lists must have their rows before showSettings() runs, because it looks stored values up
  // in them.
  FillChoices(monthlyOrdinal_, kReplicationOrdinals);
  FillChoices(yearlyOrdinal_, kReplicationOrdinals);
  FillChoices(monthlyDayKind_, kReplicationDayKinds);
  FillChoices(yearlyDayKind_, kReplicationDayKinds);
  FillChoices(yearlyMonth_, kReplicationMonths);
  FillChoices(yearlyOfMonth_, kReplicationMonths);

  // ---- Repeats and the buttons ----
  repeats_ = numberField(kRepeats, 3);
  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  layout_->setHelpTopic(QStringLiteral("::/html/AFReminders.htm#Replicate"), kHelp);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  connect(ok, &QPushButton::clicked, this, &ReminderReplicationDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ReminderReplicationDlg::reject);

  // ---- Layout ----
  auto* dailyBox = group(kDailyGroup, kTextDaily);
  auto* dailyRow = new QHBoxLayout(dailyBox);
  dailyRow->addWidget(dailyEvery_);
  dailyRow->addWidget(days_);
  dailyRow->addWidget(label(kDaysLabel, kTextDayS));
  dailyRow->addStretch(1);

  auto* weeklyBox = group(kWeeklyGroup, kTextWeekly);
  auto* weeklyColumn = new QVBoxLayout(weeklyBox);
  auto* weeklyRow = new QHBoxLayout;
  weeklyRow->addWidget(weeklyEvery_);
  weeklyRow->addWidget(weeks_);
  weeklyRow->addWidget(label(kWeeksLabel, kTextWeekSOn));
  weeklyRow->addStretch(1);
  auto* weekdayGrid = new QGridLayout;
  // Four boxes to a row: index 5 goes to row 1, column 1.
  for (size_t i = 0; i < std::size(weekdays_); ++i)
    weekdayGrid->addWidget(weekdays_[i], int(i) / 4, int(i) % 4);
  weeklyColumn->addLayout(weeklyRow);
  weeklyColumn->addLayout(weekdayGrid);

  auto* monthlyBox = group(kMonthlyGroup, kTextMonthly);
  auto* monthlyColumn = new QVBoxLayout(monthlyBox);
  auto* monthlyRow = new QHBoxLayout;
  monthlyRow->addWidget(monthlyEvery_);
  monthlyRow->addWidget(months_);
  monthlyRow->addWidget(label(kMonthsLabel, kTextMonthS));
  monthlyRow->addStretch(1);
  auto* onDayRow = new QHBoxLayout;
  // The indent marks the row as a sub-choice of the "Every" above it.
  onDayRow->addSpacing(24);
  onDayRow->addWidget(monthlyOnDay_);
  onDayRow->addWidget(monthDay_);
  onDayRow->addStretch(1);
  auto* onTheRow = new QHBoxLayout;
  onTheRow->addSpacing(24);
  onTheRow->addWidget(monthlyOnThe_);
  onTheRow->addWidget(monthlyOrdinal_);
  onTheRow->addWidget(monthlyDayKind_);
  onTheRow->addStretch(1);
  monthlyColumn->addLayout(monthlyRow);
  monthlyColumn->addLayout(onDayRow);
  monthlyColumn->addLayout(onTheRow);

  auto* yearlyBox = group(kYearlyGroup, kTextYearly);
  auto* yearlyColumn = new QVBoxLayout(yearlyBox);
  auto* yearlyRow = new QHBoxLayout;
  yearlyRow->addWidget(yearlyEvery_);
  yearlyRow->addWidget(years_);
  yearlyRow->addWidget(label(kYearsLabel, kTextYearS));
  yearlyRow->addStretch(1);
  auto* onRow = new QHBoxLayout;
  onRow->addSpacing(24);
  onRow->addWidget(yearlyOn_);
  onRow->addWidget(yearlyMonth_);
  onRow->addWidget(yearDay_);
  onRow->addStretch(1);
  auto* yearOnTheRow = new QHBoxLayout;
  yearOnTheRow->addSpacing(24);
  yearOnTheRow->addWidget(yearlyOnThe_);
  yearOnTheRow->addWidget(yearlyOrdinal_);
  yearOnTheRow->addWidget(yearlyDayKind_);
  yearOnTheRow->addWidget(label(kOfLabel, kTextOf));
  yearOnTheRow->addWidget(yearlyOfMonth_);
  yearOnTheRow->addStretch(1);
  yearlyColumn->addLayout(yearlyRow);
  yearlyColumn->addLayout(onRow);
  yearlyColumn->addLayout(yearOnTheRow);

  auto* repeatsRow = new QHBoxLayout;
  repeatsRow->addWidget(label(kRepeatsLabel, kTextRepeats));
  repeatsRow->addWidget(repeats_);
  repeatsRow->addWidget(label(kTimesLabel, kTextTimes));
  repeatsRow->addStretch(1);
  buttons->insertWidget(0, help);

  auto* column = new QVBoxLayout(this);
  column->addWidget(none_);
  column->addWidget(dailyBox);
  column->addWidget(weeklyBox);
  column->addWidget(monthlyBox);
  column->addWidget(yearlyBox);
  column->addLayout(repeatsRow);
  column->addStretch(1);
  column->addLayout(buttons);

  showSettings();
  layout_->ready = true;
}

// Checks the kind, and its button group unchecks the previous one. A given `sub` is forced, while
// `defaultSub` is used only when its group has nothing checked: entering the months field with "On
// the" set keeps "On the". A default button must belong to a button group, since its group is used
// without a null check.
void ReminderReplicationDlg::selectKind(QAbstractButton* every, QAbstractButton* sub, QAbstractButton* defaultSub) {
  every->setChecked(true);
  if (sub != nullptr) {
    sub->setChecked(true);
  } else if (defaultSub != nullptr && defaultSub->group()->checkedButton() == nullptr) {
    defaultSub->setChecked(true);
  }
}

// Fills only the controls of the stored kind; the others stay empty, so switching to another kind
// starts without values.
void ReminderReplicationDlg::showSettings() {
  const ReminderReplication& s = reminder_.replication;
  const auto check = [](QAbstractButton* button) { button->setChecked(true); };
  const auto put = [](QLineEdit* field, int value) { field->setText(Number(value)); };
  // The same fields mean different things for each kind. dayValue is an interval in days for
  // daily, a weekday mask for weekly, a day of the month for the "on day" and "on date" kinds, and
  // a day kind for the rest. The cases here must match what readKind() writes.
  switch (s.kind) {
    case kRepeatDaily:
      check(dailyEvery_);
      put(days_, s.dayValue);
      days_->setFocus();
      break;
    case kRepeatWeekly:
      check(weeklyEvery_);
      put(weeks_, s.weekInterval);
      // Bit i ticks box i, so a dayValue of 10 (2 + 8) ticks boxes 1 and 3.
      for (size_t i = 0; i < std::size(weekdays_); ++i) weekdays_[i]->setChecked((s.dayValue & (1 << i)) != 0);
      break;
    case kRepeatMonthlyOnDay:
      check(monthlyEvery_);
      check(monthlyOnDay_);
      put(months_, s.monthValue);
      put(monthDay_, s.dayValue);
      break;
    case kRepeatMonthlyOnDayKind:
      check(monthlyEvery_);
      check(monthlyOnThe_);
      put(months_, s.monthValue);
      SelectValue(monthlyOrdinal_, s.ordinal);
      SelectValue(monthlyDayKind_, s.dayValue);
      break;
    case kRepeatYearlyOnDate:
      check(yearlyEvery_);
      check(yearlyOn_);
      put(years_, s.yearInterval);
      SelectValue(yearlyMonth_, s.monthValue);
      put(yearDay_, s.dayValue);
      break;
    case kRepeatYearlyOnDayKind:
      check(yearlyEvery_);
      check(yearlyOnThe_);
      put(years_, s.yearInterval);
      SelectValue(yearlyOrdinal_, s.ordinal);
      SelectValue(yearlyDayKind_, s.dayValue);
      SelectValue(yearlyOfMonth_, s.monthValue);
      break;
    default:
      check(none_);
      // The focus goes to None because a number field that received it would select its own kind.
      none_->setFocus();
      break;
  }
  // The stored count is shown only for a reminder that has a key and a count other than 0;
  // otherwise the field starts at 1.
  const int repeats = reminder_.AFID_REM != 0 && s.repeatCount != 0 ? s.repeatCount : 1;
  repeats_->setText(DigitsFieldText(repeats));
}

// Reads the settings of the first kind whose "Every" radio is set into `settings`; the
// first error is shown and answers false.
bool ReminderReplicationDlg::readKind(ReminderReplication& settings) {
  // A number field within 1..maximum, else its error under `title`.
  const auto number = [this](QLineEdit* field, int maximum, TextId title, int16_t& into) -> bool {
    const std::optional<uint16_t> value = FieldNumber(field);
    if (!value) {
      ShowFieldError(this, field, kFieldPlain, title, kTextErrorMissingInformation);
      return false;
    }
    // The maximum is itself allowed: with a maximum of 365, 365 passes, while 0 and 366 bring up
    // the range message. `into` is written only after both checks.
    if (*value == 0 || *value > maximum) {
      ShowFieldError(this, field, kFieldPlain, Text(title),
                     FillPlaceholders(Text(kTextValueMustBeBetweenAnd),
                                      {QString::number(1), QString::number(maximum)}));
      return false;
    }
    into = static_cast<int16_t>(*value);
    return true;
  };
  // A chosen row of a drop-down list, else "missing information" under `title`.
  const auto chosen = [this](QComboBox* list, TextId title, int16_t& into) -> bool {
    if (list->currentIndex() < 0) {
      ShowFieldError(this, list, kFieldDropDownList, title, kTextErrorMissingInformation);
      return false;
    }
    // Stores the value attached to the row, not its position in the list.
    into = static_cast<int16_t>(list->currentData().toInt());
    return true;
  };

  // Starts from empty settings so that nothing from another kind is carried along, and so that the
  // weekday bits below are added to 0.
  settings = ReminderReplication{};
  if (dailyEvery_->isChecked()) {
    settings.kind = kRepeatDaily;
    return number(days_, 365, kTextDays, settings.dayValue);
  }
  if (weeklyEvery_->isChecked()) {
    settings.kind = kRepeatWeekly;
    if (!number(weeks_, 52, kTextWeekly, settings.weekInterval)) return false;
    // Builds the mask that showSettings() takes apart: boxes 1 and 3 give 2 | 8 = 10.
    for (size_t i = 0; i < std::size(weekdays_); ++i)
      if (weekdays_[i]->isChecked()) settings.dayValue |= int16_t(1 << i);
    // An empty mask would be a weekly repeat without a day, so at least one box is required.
    if (settings.dayValue == 0) {
      ShowFieldError(this, weekdays_[1], kFieldPlain, kTextWeekly, kTextAtLeastOneDayOfWeek);
      return false;
    }
    return true;
  }
  if (monthlyEvery_->isChecked()) {
    // The interval is checked before the sub-choice, so its error comes first. On failure the
    // settings are left half filled, and the caller must not use them.
    if (!number(months_, 12, kTextMonthly, settings.monthValue)) return false;
    if (monthlyOnDay_->isChecked()) {
      settings.kind = kRepeatMonthlyOnDay;
      return number(monthDay_, 31, kTextMonthly, settings.dayValue);
    }
    if (monthlyOnThe_->isChecked()) {
      settings.kind = kRepeatMonthlyOnDayKind;
      // The second list is read only if the first one has a choice, so the user sees one error at
      // a time, in the order of the controls.
      return chosen(monthlyOrdinal_, kTextMonthly, settings.ordinal) &&
             chosen(monthlyDayKind_, kTextMonthly, settings.dayValue);
    }
    // Without a sub-choice the pattern is incomplete. The answer is false with no message, and the
    // dialog stays open.
    return false;
  }
  if (yearlyEvery_->isChecked()) {
    if (!number(years_, 99, kTextYearly, settings.yearInterval)) return false;
    if (yearlyOn_->isChecked()) {
      settings.kind = kRepeatYearlyOnDate;
      return chosen(yearlyMonth_, kTextYearly, settings.monthValue) &&
             number(yearDay_, 31, kTextYearly, settings.dayValue);
    }
    if (yearlyOnThe_->isChecked()) {
      settings.kind = kRepeatYearlyOnDayKind;
      return chosen(yearlyOrdinal_, kTextYearly, settings.ordinal) &&
             chosen(yearlyDayKind_, kTextYearly, settings.dayValue) &&
             chosen(yearlyOfMonth_, kTextYearly, settings.monthValue);
    }
    // As for monthly, a yearly repeat without a sub-choice is turned down without a message.
    return false;
  }
  return true;  // None
}

void ReminderReplicationDlg::accept() {
  // The input is gathered here and not in the record, so a failed check leaves the earlier
  // settings as they were.
  ReminderReplication settings;
  if (!readKind(settings)) return;
  if (settings.kind != 0) {
    // A chosen kind makes at least one copy: an empty or zero count would silently make none.
    int16_t repeats = 0;
    QLineEdit* field = repeats_;
    const std::optional<uint16_t> value = FieldNumber(field);
    if (!value) {
      ShowFieldError(this, field, kFieldPlain, kTextRepeats, kTextErrorMissingInformation);
      return;
    }
    repeats = static_cast<int16_t>(*value);
    // The limit of 999 matches the field's three digits and fits the 16-bit count. An entry of 0
    // is what this check catches in practice.
    if (*value == 0 || *value > 999) {
      ShowFieldError(this, field, kFieldPlain, Text(kTextRepeats),
                     FillPlaceholders(Text(kTextValueMustBeBetweenAnd),
                                      {QString::number(1), QString::number(999)}));
      return;
    }
    settings.repeatCount = repeats;
  }
  // Replaces the settings as a whole. Choosing None thus also drops the old interval, days and
  // count, and the repeat count isn't looked at in that case.
  reminder_.replication = settings;
  // The reminder editor refreshes its description of the settings only on this 1.
  done(1);
}

void ReminderReplicationDlg::reject() { done(2); }

// Changes only the record in memory; writing it to the database is left to the caller.
int EditReminderReplication(QWidget* parent, ReminderRecord& reminder) {
  ReminderReplicationDlg dialog(reminder, parent);
  return RunModal(dialog);
}

// The callbacks hold no state of their own: one is a plain function and the other a lambda without
// captures. The result can therefore be copied freely and doesn't depend on the lifetime of any
// dialog or record.
ReminderReplicationUi ReminderReplicationEditing() {
  ReminderReplicationUi ui;
  ui.edit = EditReminderReplication;
  ui.describe = [](const ReminderRecord& reminder) { return FormatReminderReplication(reminder.replication); };
  return ui;
}
