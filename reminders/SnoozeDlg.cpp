/*
 * Asks for one of six wake-up hours and stores the choice. The table kHourRows drives both the
 * building of the radio buttons and the reading of the checked one in accept(), so a new hour
 * needs a row there and a case in LabelText(). The result travels two ways: the settings are
 * written first, then the caller's variable, and the dialog's code tells Snooze (1) from Cancel
 * (2).
 */
#include "reminders/SnoozeDlg.h"

#include "core/settings/RegionalState.h"
#include "core/texts/Texts.h"
#include "core/reminders/WakeupTime.h"
#include "ui/DialogLayout.h"
#include "ui/RunModal.h"
#include "ui/settings/SettingsNotSavedBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// `hour` also serves as the button's id in the group. Midnight is 24, not 0, though its button
// reads 00:00.
struct HourRow {
  int hour;
  int radioId;
  const char* time;
  int labelId;
};
// In the order the dialog shows them, from early morning to midnight.
constexpr HourRow kHourRows[] = {
    {4, SnoozeDlg::kRadio4, "04:00", SnoozeDlg::kLabel4},      {8, SnoozeDlg::kRadio8, "08:00", SnoozeDlg::kLabel8},
    {12, SnoozeDlg::kRadio12, "12:00", SnoozeDlg::kLabelNoon}, {16, SnoozeDlg::kRadio16, "16:00", SnoozeDlg::kLabel16},
    {20, SnoozeDlg::kRadio20, "20:00", SnoozeDlg::kLabel20},   {24, SnoozeDlg::kRadio24, "00:00", SnoozeDlg::kLabelMidnight},
};

// Gives the 12-hour reading, so 16 becomes "- 4" and the PM designator. With empty designators the
// four texts that use them are incomplete, and the constructor hides those labels.
QString LabelText(int hour, const TimeDesignators& designators) {
  switch (hour) {
    case 4: return QStringLiteral("- 4 %1").arg(designators.am);
    case 8: return QStringLiteral("- 8 %1").arg(designators.am);
    case 12: return QStringLiteral("- %1").arg(Text(kTextNoon));
    case 16: return QStringLiteral("- 4 %1").arg(designators.pm);
    case 20: return QStringLiteral("- 8 %1").arg(designators.pm);
    default: return QStringLiteral("- %1").arg(Text(kTextMidnight));
  }
}

}  // namespace

// An "a" in either case in Qt's short time format marks a 12-hour clock: "h:mm AP" passes, "HH:mm"
// does not. The answer has both designators or neither, so callers need to test just one.
TimeDesignators TwelveHourDesignators() {
  const RegionalState state = CurrentRegionalState();
  const QString format = state.locale.timeFormat(QLocale::ShortFormat);
  if (!format.contains(u'a', Qt::CaseInsensitive) || state.amDesignator.isEmpty() || state.pmDesignator.isEmpty())
    return {};
  return {state.amDesignator, state.pmDesignator};
}

// `hour` is kept as a pointer and written on accept, so it must outlive the dialog. When null, the
// default hour is preselected.
SnoozeDlg::SnoozeDlg(int* hour, QWidget* parent) : QDialog(parent), hour_(hour), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("SnoozeDlg"));
  setWindowTitle(Text(kTextAcrefieldManagerReminders));

  auto* note = new QLabel(Text(kTextSelectTheTimeOfDayTo),
                          this);
  note->setWordWrap(true);
  layout_->registerControl(kNote, note, kAnchorGrowWidth);
  auto* group = new QGroupBox(Text(kTextWakeupTime), this);
  auto* grid = new QGridLayout(group);
  auto* radios = new QButtonGroup(this);
  const TimeDesignators designators = TwelveHourDesignators();
  const bool twelveHour = !designators.am.isEmpty();
  int row = 0;
  for (const HourRow& entry : kHourRows) {
    auto* radio = new QRadioButton(QString::fromLatin1(entry.time), group);
    auto* label = new QLabel(LabelText(entry.hour, designators), group);
    // Noon and midnight are words that need no designator, so they show with a 24-hour clock too.
    const bool always = entry.hour == 12 || entry.hour == 24;
    label->setVisible(always || twelveHour);
    radios->addButton(radio, entry.hour);
    layout_->registerControl(entry.radioId, radio, kAnchorFixed);
    layout_->registerControl(entry.labelId, label, kAnchorFixed);
    grid->addWidget(radio, row, 0);
    grid->addWidget(label, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  const int chosen = WakeupHourOf(hour_ ? *hour_ : kDefaultWakeupHour);
  // An hour without a button leaves none checked, and accept() then stores kDefaultWakeupHour.
  if (QAbstractButton* radio = radios->button(chosen)) radio->setChecked(true);

  auto* snooze = new QPushButton(Text(kTextSnooze), this);
  auto* cancel = new QPushButton(Text(kTextCancel), this);
  snooze->setDefault(true);
  layout_->registerControl(kSnooze, snooze, kAnchorBottomRight);
  layout_->registerControl(kCancel, cancel, kAnchorBottomRight);
  connect(snooze, &QPushButton::clicked, this, &SnoozeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &SnoozeDlg::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(snooze);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(note);
  main->addWidget(group);
  main->addStretch(1);
  main->addLayout(buttons);
  ResizeToWidth(this, 380);

  layout_->restorePlacement(QStringLiteral("REM_Snooze"));
  layout_->ready = true;
}

void SnoozeDlg::accept() {
  int chosen = kDefaultWakeupHour;
  for (const HourRow& entry : kHourRows)
    if (auto* radio = layout_->control<QRadioButton>(entry.radioId); radio && radio->isChecked()) chosen = entry.hour;
  // A failed write returns before the caller's variable is touched, and with the dialog still open
  // the user can try again or cancel.
  if (const int32_t status = WriteWakeupHour(chosen)) return ShowSettingsNotSaved(this, status);
  if (hour_) *hour_ = chosen;
  done(1);
}

// Escape ends here too, so it also answers 2 rather than QDialog's usual 0.
void SnoozeDlg::reject() { done(2); }

int RunSnoozeDialog(QWidget* parent, int* hour) {
  SnoozeDlg dialog(hour, parent);
  return RunModal(dialog);
}
