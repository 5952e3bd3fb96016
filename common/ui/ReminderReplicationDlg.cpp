/*
 * Edits how a reminder repeats: not at all, daily, weekly, monthly or yearly, plus a repeat count.
 * The constructor builds the controls, registers them under their ids, fills the lists and lets
 * showSettings copy the record into them; the other methods then find the controls by id. Touching
 * a field of a kind selects that kind through selectKind, so the radios follow the user's input.
 * OK runs accept, which has readKind check the fields into a fresh record and stores it in the
 * reminder only when everything passes; Cancel leaves the reminder as it was.
 */
#include "ui/OkCancelRow.h"
#include "ui/ReminderReplicationDlg.h"

#include "core/Recurrence.h"
#include "core/Texts.h"
#include "db/ReminderReplication.h"
#include "ui/DialogLayout.h"
#include "ui/Icons.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/RunModal.h"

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
#include <QRegularExpressionValidator>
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
  // The kind is selected before the list opens, so it stays selected even when the user closes the
  // list without choosing.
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
  // The filter is a child of the field, which deletes it; callers can therefore drop the pointer
  // they get from new.
  FocusEntry(QWidget* field, std::function<void()> entered) : QObject(field), entered_(std::move(entered)) {
    field->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) entered_();
    return false;
  }

 private:
  std::function<void()> entered_;
};

template <size_t N>
void FillChoices(QComboBox* list, const ReplicationChoice (&choices)[N]) {
  for (const ReplicationChoice& choice : choices) list->addItem(Text(choice.text), choice.value);
  // Adding to an empty combo box makes the first item current, so the selection is cleared here;
  // readKind takes index -1 as nothing chosen.
  list->setCurrentIndex(-1);
}

// findData answers -1 for a value that is not in the list, which clears the selection rather than
// keeping the old one.
void SelectValue(QComboBox* list, int value) { list->setCurrentIndex(list->findData(value)); }

// A field's number read as the dialog reads it: unsigned, as a 16-bit value; none when
// the field is empty.
std::optional<uint16_t> FieldNumber(const QLineEdit* field) {
  const QString text = field->text().trimmed();
  if (text.isEmpty()) return std::nullopt;
  // toUInt gives 0 for text that is no number, and the callers refuse 0 as out of range. The
  // fields take at most three digits, so 999 is the largest value and the cast loses nothing.
  return static_cast<uint16_t>(text.toUInt());
}

// Zero and negative values show as an empty field, which FieldNumber reads back as no number.
QString Number(int value) { return value > 0 ? QString::number(value) : QString(); }

}  // namespace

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
  const auto numberField = [this](int id, int digits) {
    auto* field = new QLineEdit(this);
    // The pattern also matches no digits at all, so a field can be emptied; readKind and accept
    // catch that on OK.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(digits);
    // Wide enough for one digit more than the field takes, plus 16 pixels: a three-digit field is
    // measured with 0000.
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
  QRadioButton* none = radio(kNone, kTextNone);
  QRadioButton* dailyEvery = radio(kDailyEvery, kTextEvery);
  QRadioButton* weeklyEvery = radio(kWeeklyEvery, kTextEvery);
  QRadioButton* monthlyEvery = radio(kMonthlyEvery, kTextEvery);
  QRadioButton* yearlyEvery = radio(kYearlyEvery, kTextEvery);
  // Radio buttons exclude each other by parent unless they are grouped. These five end up in
  // different parents (None in the dialog, the others in their boxes), and the monthly and yearly
  // boxes each hold a further pair, so every set needs its own QButtonGroup.
  auto* kinds = new QButtonGroup(this);
  for (QRadioButton* button : {none, dailyEvery, weeklyEvery, monthlyEvery, yearlyEvery}) kinds->addButton(button);
  QRadioButton* monthlyOnDay = radio(kMonthlyOnDay, kTextOnDay);
  QRadioButton* monthlyOnThe = radio(kMonthlyOnThe, kTextOnThe);
  auto* monthlySubs = new QButtonGroup(this);
  monthlySubs->addButton(monthlyOnDay);
  monthlySubs->addButton(monthlyOnThe);
  QRadioButton* yearlyOn = radio(kYearlyOn, kTextOn);
  QRadioButton* yearlyOnThe = radio(kYearlyOnThe, kTextOnThe);
  auto* yearlySubs = new QButtonGroup(this);
  yearlySubs->addButton(yearlyOn);
  yearlySubs->addButton(yearlyOnThe);

  const auto daily = [this] { selectKind(kDailyEvery); };
  const auto weekly = [this] { selectKind(kWeeklyEvery); };
  // This form keeps a sub-choice already made: entering the month interval leaves "On the" set and
  // picks "On day" only if neither is set. The next two force the sub-choice that owns the field
  // being used.
  const auto monthlyDefault = [this] { selectKind(kMonthlyEvery, 0, kMonthlyOnDay); };
  const auto monthlyOnDayKind = [this] { selectKind(kMonthlyEvery, kMonthlyOnDay); };
  const auto monthlyOnTheKind = [this] { selectKind(kMonthlyEvery, kMonthlyOnThe); };
  const auto yearlyDefault = [this] { selectKind(kYearlyEvery, 0, kYearlyOn); };
  const auto yearlyOnKind = [this] { selectKind(kYearlyEvery, kYearlyOn); };
  const auto yearlyOnTheKind = [this] { selectKind(kYearlyEvery, kYearlyOnThe); };

  // ---- Daily ----
  QLineEdit* days = numberField(kDays, 3);
  new FocusEntry(days, daily);
  // ---- Weekly ----
  QLineEdit* weeks = numberField(kWeeks, 2);
  new FocusEntry(weeks, weekly);
  std::vector<QCheckBox*> weekdays;
  for (size_t i = 0; i < std::size(kWeekdayBoxes); ++i) {
    // Box i and weekday i must match in the two arrays, since i is also the bit that stands for
    // the day in dayValue.
    const ReplicationChoice& day = kReplicationWeekdays[i];
    auto* box = new QCheckBox(Text(day.text), this);
    layout_->registerControl(kWeekdayBoxes[i], box, kAnchorFixed);
    // clicked fires for the user but not for setChecked, so filling the boxes in showSettings does
    // not call selectKind.
    connect(box, &QCheckBox::clicked, this, weekly);
    weekdays.push_back(box);
  }
  // ---- Monthly ----
  QLineEdit* months = numberField(kMonths, 2);
  new FocusEntry(months, monthlyDefault);
  QLineEdit* monthDay = numberField(kMonthDay, 2);
  new FocusEntry(monthDay, monthlyOnDayKind);
  QComboBox* monthlyOrdinal = dropDown(kMonthlyOrdinal, monthlyOnTheKind);
  QComboBox* monthlyDayKind = dropDown(kMonthlyDayKind, monthlyOnTheKind);
  // The click has already set this radio within its pair, so only the "Every" radio above it
  // remains to be set.
  connect(monthlyOnDay, &QRadioButton::clicked, this, [this] { selectKind(kMonthlyEvery); });
  connect(monthlyOnThe, &QRadioButton::clicked, this, [this] { selectKind(kMonthlyEvery); });
  connect(monthlyEvery, &QRadioButton::clicked, this, monthlyDefault);
  // ---- Yearly ----
  QLineEdit* years = numberField(kYears, 2);
  new FocusEntry(years, yearlyDefault);
  QComboBox* yearlyMonth = dropDown(kYearlyMonth, yearlyOnKind);
  QLineEdit* yearDay = numberField(kYearDay, 2);
  new FocusEntry(yearDay, yearlyOnKind);
  QComboBox* yearlyOrdinal = dropDown(kYearlyOrdinal, yearlyOnTheKind);
  QComboBox* yearlyDayKind = dropDown(kYearlyDayKind, yearlyOnTheKind);
  QComboBox* yearlyOfMonth = dropDown(kYearlyOfMonth, yearlyOnTheKind);
  connect(yearlyOn, &QRadioButton::clicked, this, [this] { selectKind(kYearlyEvery); });
  connect(yearlyOnThe, &QRadioButton::clicked, this, [this] { selectKind(kYearlyEvery); });
  connect(yearlyEvery, &QRadioButton::clicked, this, yearlyDefault);
  connect(dailyEvery, &QRadioButton::clicked, this, daily);
  connect(weeklyEvery, &QRadioButton::clicked, this, weekly);

  // The lists must be filled before showSettings runs, as it selects entries by their item data.
  FillChoices(monthlyOrdinal, kReplicationOrdinals);
  FillChoices(yearlyOrdinal, kReplicationOrdinals);
  FillChoices(monthlyDayKind, kReplicationDayKinds);
  FillChoices(yearlyDayKind, kReplicationDayKinds);
  FillChoices(yearlyMonth, kReplicationMonths);
  FillChoices(yearlyOfMonth, kReplicationMonths);

  // ---- Repeats and the buttons ----
  QLineEdit* repeats = numberField(kRepeats, 3);
  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  layout_->setHelpTopic(QStringLiteral("::/html/AFReminders.htm#Replicate"), kHelp);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  connect(ok, &QPushButton::clicked, this, &ReminderReplicationDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &ReminderReplicationDlg::reject);

  // ---- Layout ----
  auto* dailyBox = group(kDailyGroup, kTextDaily);
  auto* dailyRow = new QHBoxLayout(dailyBox);
  dailyRow->addWidget(dailyEvery);
  dailyRow->addWidget(days);
  dailyRow->addWidget(label(kDaysLabel, kTextDayS));
  dailyRow->addStretch(1);

  auto* weeklyBox = group(kWeeklyGroup, kTextWeekly);
  auto* weeklyColumn = new QVBoxLayout(weeklyBox);
  auto* weeklyRow = new QHBoxLayout;
  weeklyRow->addWidget(weeklyEvery);
  weeklyRow->addWidget(weeks);
  weeklyRow->addWidget(label(kWeeksLabel, kTextWeekSOn));
  weeklyRow->addStretch(1);
  auto* weekdayGrid = new QGridLayout;
  for (size_t i = 0; i < weekdays.size(); ++i)
    weekdayGrid->addWidget(weekdays[i], int(i) / 4, int(i) % 4);
  weeklyColumn->addLayout(weeklyRow);
  weeklyColumn->addLayout(weekdayGrid);

  auto* monthlyBox = group(kMonthlyGroup, kTextMonthly);
  auto* monthlyColumn = new QVBoxLayout(monthlyBox);
  auto* monthlyRow = new QHBoxLayout;
  monthlyRow->addWidget(monthlyEvery);
  monthlyRow->addWidget(months);
  monthlyRow->addWidget(label(kMonthsLabel, kTextMonthS));
  monthlyRow->addStretch(1);
  auto* onDayRow = new QHBoxLayout;
  onDayRow->addSpacing(24);
  onDayRow->addWidget(monthlyOnDay);
  onDayRow->addWidget(monthDay);
  onDayRow->addStretch(1);
  auto* onTheRow = new QHBoxLayout;
  onTheRow->addSpacing(24);
  onTheRow->addWidget(monthlyOnThe);
  onTheRow->addWidget(monthlyOrdinal);
  onTheRow->addWidget(monthlyDayKind);
  onTheRow->addStretch(1);
  monthlyColumn->addLayout(monthlyRow);
  monthlyColumn->addLayout(onDayRow);
  monthlyColumn->addLayout(onTheRow);

  auto* yearlyBox = group(kYearlyGroup, kTextYearly);
  auto* yearlyColumn = new QVBoxLayout(yearlyBox);
  auto* yearlyRow = new QHBoxLayout;
  yearlyRow->addWidget(yearlyEvery);
  yearlyRow->addWidget(years);
  yearlyRow->addWidget(label(kYearsLabel, kTextYearS));
  yearlyRow->addStretch(1);
  auto* onRow = new QHBoxLayout;
  onRow->addSpacing(24);
  onRow->addWidget(yearlyOn);
  onRow->addWidget(yearlyMonth);
  onRow->addWidget(yearDay);
  onRow->addStretch(1);
  auto* yearOnTheRow = new QHBoxLayout;
  yearOnTheRow->addSpacing(24);
  yearOnTheRow->addWidget(yearlyOnThe);
  yearOnTheRow->addWidget(yearlyOrdinal);
  yearOnTheRow->addWidget(yearlyDayKind);
  yearOnTheRow->addWidget(label(kOfLabel, kTextOf));
  yearOnTheRow->addWidget(yearlyOfMonth);
  yearOnTheRow->addStretch(1);
  yearlyColumn->addLayout(yearlyRow);
  yearlyColumn->addLayout(onRow);
  yearlyColumn->addLayout(yearOnTheRow);

  auto* repeatsRow = new QHBoxLayout;
  repeatsRow->addWidget(label(kRepeatsLabel, kTextRepeats));
  repeatsRow->addWidget(repeats);
  repeatsRow->addWidget(label(kTimesLabel, kTextTimes));
  repeatsRow->addStretch(1);
  // MakeOkCancelRow starts the row with a stretch, so index 0 puts Help at the far left while OK
  // and Cancel stay at the right.
  buttons->insertWidget(0, help);

  auto* column = new QVBoxLayout(this);
  column->addWidget(none);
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

// Sets the kind's "Every" radio, then its sub-choice: a nonzero sub is set outright, while
// defaultSub applies only if neither radio of the pair is set. With both 0 the pair is left alone.
// setChecked emits no clicked signal, so the click handlers that call this are not entered again.
void ReminderReplicationDlg::selectKind(int everyId, int sub, int defaultSub) {
  layout_->control<QAbstractButton>(everyId)->setChecked(true);
  if (sub != 0) {
    layout_->control<QAbstractButton>(sub)->setChecked(true);
  } else if (defaultSub != 0) {
    // The other radio of the pair has to be looked up as well: testing the default alone would
    // override a user's choice of the other.
    const int other = defaultSub == kMonthlyOnDay ? kMonthlyOnThe : defaultSub == kYearlyOn ? kYearlyOnThe : 0;
    const bool neither = !layout_->control<QAbstractButton>(defaultSub)->isChecked() &&
                         (other == 0 || !layout_->control<QAbstractButton>(other)->isChecked());
    if (neither) layout_->control<QAbstractButton>(defaultSub)->setChecked(true);
  }
}

// Fills only the fields of the stored kind; the rest stay empty, as the constructor left them.
// dayValue changes its meaning with the kind: a day interval, a set of weekday bits, a day of the
// month or a day-kind value.
void ReminderReplicationDlg::showSettings() {
  const ReminderReplication& s = reminder_.replication;
  const auto check = [this](int id) { layout_->control<QAbstractButton>(id)->setChecked(true); };
  const auto put = [this](int id, int value) { layout_->control<QLineEdit>(id)->setText(Number(value)); };
  const auto choose = [this](int id, int value) { SelectValue(layout_->control<QComboBox>(id), value); };
  switch (s.kind) {
    case kRepeatDaily:
      check(kDailyEvery);
      put(kDays, s.dayValue);
      layout_->control(kDays)->setFocus();
      break;
    case kRepeatWeekly:
      check(kWeeklyEvery);
      put(kWeeks, s.weekInterval);
      // Bit i of dayValue is box i: 5 is binary 101 and checks the first and third boxes.
      for (size_t i = 0; i < std::size(kWeekdayBoxes); ++i)
        layout_->control<QCheckBox>(kWeekdayBoxes[i])->setChecked((s.dayValue & (1 << i)) != 0);
      break;
    case kRepeatMonthlyOnDay:
      check(kMonthlyEvery);
      check(kMonthlyOnDay);
      put(kMonths, s.monthValue);
      put(kMonthDay, s.dayValue);
      break;
    case kRepeatMonthlyOnDayKind:
      check(kMonthlyEvery);
      check(kMonthlyOnThe);
      put(kMonths, s.monthValue);
      choose(kMonthlyOrdinal, s.ordinal);
      choose(kMonthlyDayKind, s.dayValue);
      break;
    case kRepeatYearlyOnDate:
      check(kYearlyEvery);
      check(kYearlyOn);
      put(kYears, s.yearInterval);
      choose(kYearlyMonth, s.monthValue);
      put(kYearDay, s.dayValue);
      break;
    case kRepeatYearlyOnDayKind:
      check(kYearlyEvery);
      check(kYearlyOnThe);
      put(kYears, s.yearInterval);
      choose(kYearlyOrdinal, s.ordinal);
      choose(kYearlyDayKind, s.dayValue);
      choose(kYearlyOfMonth, s.monthValue);
      break;
    default:
      check(kNone);
      // Focus entering a number field would select that field's kind, so it is put on None.
      layout_->control(kNone)->setFocus();
      break;
  }
  // The count is taken from the record only if AFID_REM and the count itself are nonzero;
  // otherwise the field starts at 1, the lowest count accept takes.
  const int repeats = reminder_.AFID_REM != 0 && s.repeatCount != 0 ? s.repeatCount : 1;
  layout_->control<QLineEdit>(kRepeats)->setText(QString::number(repeats));
}

// Reads the settings of the first kind whose "Every" radio is set into `settings`; the
// first error is shown and answers false.
bool ReminderReplicationDlg::readKind(ReminderReplication& settings) {
  const auto isChecked = [this](int id) { return layout_->control<QAbstractButton>(id)->isChecked(); };
  // A number field within 1..maximum, else its error under `title`.
  const auto number = [this](int id, int maximum, TextId title,
                             int16_t& into) -> bool {
    QLineEdit* field = layout_->control<QLineEdit>(id);
    const std::optional<uint16_t> value = FieldNumber(field);
    if (!value) {
      ShowFieldError(this, field, kFieldPlain, title, kTextErrorMissingInformation);
      return false;
    }
    // For kDays, with its maximum of 365, an entry of 365 passes, while 0 and 366 are refused and
    // `into` stays unwritten.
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
  const auto chosen = [this](int id, TextId title, int16_t& into) -> bool {
    auto* list = layout_->control<QComboBox>(id);
    // -1 is what FillChoices leaves until the user picks, and what SelectValue leaves for an
    // unknown value.
    if (list->currentIndex() < 0) {
      ShowFieldError(this, list, kFieldDropDownList, title, kTextErrorMissingInformation);
      return false;
    }
    into = static_cast<int16_t>(list->currentData().toInt());
    return true;
  };

  // A fresh record keeps values of another kind from staying behind. It is filled in as the
  // branches go, so after a false return the contents may be partial and must not be used; accept
  // drops them.
  settings = ReminderReplication{};
  if (isChecked(kDailyEvery)) {
    settings.kind = kRepeatDaily;
    return number(kDays, 365, kTextDays, settings.dayValue);
  }
  if (isChecked(kWeeklyEvery)) {
    settings.kind = kRepeatWeekly;
    if (!number(kWeeks, 52, kTextWeekly, settings.weekInterval)) return false;
    for (size_t i = 0; i < std::size(kWeekdayBoxes); ++i)
      if (layout_->control<QCheckBox>(kWeekdayBoxes[i])->isChecked()) settings.dayValue |= int16_t(1 << i);
    if (settings.dayValue == 0) {
      ShowFieldError(this, layout_->control(kMonday), kFieldPlain, kTextWeekly, kTextAtLeastOneDayOfWeek);
      return false;
    }
    return true;
  }
  if (isChecked(kMonthlyEvery)) {
    // The interval is read before the sub-choice, and && stops at the first failure, so one OK
    // shows at most one error box.
    if (!number(kMonths, 12, kTextMonthly, settings.monthValue)) return false;
    if (isChecked(kMonthlyOnDay)) {
      settings.kind = kRepeatMonthlyOnDay;
      return number(kMonthDay, 31, kTextMonthly, settings.dayValue);
    }
    if (isChecked(kMonthlyOnThe)) {
      settings.kind = kRepeatMonthlyOnDayKind;
      return chosen(kMonthlyOrdinal, kTextMonthly, settings.ordinal) &&
             chosen(kMonthlyDayKind, kTextMonthly, settings.dayValue);
    }
    return false;
  }
  if (isChecked(kYearlyEvery)) {
    // Here monthValue will hold the chosen month, while for the monthly kinds it holds the
    // interval; the yearly interval has a field of its own.
    if (!number(kYears, 99, kTextYearly, settings.yearInterval)) return false;
    if (isChecked(kYearlyOn)) {
      settings.kind = kRepeatYearlyOnDate;
      return chosen(kYearlyMonth, kTextYearly, settings.monthValue) &&
             number(kYearDay, 31, kTextYearly, settings.dayValue);
    }
    if (isChecked(kYearlyOnThe)) {
      settings.kind = kRepeatYearlyOnDayKind;
      return chosen(kYearlyOrdinal, kTextYearly, settings.ordinal) &&
             chosen(kYearlyDayKind, kTextYearly, settings.dayValue) &&
             chosen(kYearlyOfMonth, kTextYearly, settings.monthValue);
    }
    return false;
  }
  return true;  // None
}

// Writes to the reminder only after every check has passed; an early return leaves the dialog open
// and the reminder untouched. done(1) marks the settings as taken.
void ReminderReplicationDlg::accept() {
  ReminderReplication settings;
  if (!readKind(settings)) return;
  // None skips the count, so an empty or zero repeats field does not block OK, and repeatCount
  // keeps its default.
  if (settings.kind != 0) {
    // A chosen kind makes at least one copy: an empty or zero count would silently make none.
    int16_t repeats = 0;
    QLineEdit* field = layout_->control<QLineEdit>(kRepeats);
    const std::optional<uint16_t> value = FieldNumber(field);
    if (!value) {
      ShowFieldError(this, field, kFieldPlain, kTextRepeats, kTextErrorMissingInformation);
      return;
    }
    repeats = static_cast<int16_t>(*value);
    if (*value == 0 || *value > 999) {
      ShowFieldError(this, field, kFieldPlain, Text(kTextRepeats),
                     FillPlaceholders(Text(kTextValueMustBeBetweenAnd),
                                      {QString::number(1), QString::number(999)}));
      return;
    }
    settings.repeatCount = repeats;
  }
  reminder_.replication = settings;
  done(1);
}

// Ends with 2, where QDialog's own reject would give 0. Cancel, Escape and the close box come
// here, and the reminder is not written.
void ReminderReplicationDlg::reject() { done(2); }

// The dialog works on the caller's record: accept replaces its replication settings, and the
// answer is what RunModal returns for the dialog.
int EditReminderReplication(QWidget* parent, ReminderRecord& reminder) {
  ReminderReplicationDlg dialog(reminder, parent);
  return RunModal(dialog);
}

// Bundles the edit and describe functions for callers. Neither captures state; both work on the
// record handed to them in each call.
ReminderReplicationUi ReminderReplicationEditing() {
  ReminderReplicationUi ui;
  ui.edit = EditReminderReplication;
  ui.describe = [](const ReminderRecord& reminder) { return FormatReminderReplication(reminder.replication); };
  return ui;
}
