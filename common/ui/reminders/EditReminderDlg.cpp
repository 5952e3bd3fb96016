/*
 * Edits one reminder record in place through a dialog. The constructor fills the controls from the
 * record, and the work then splits in two. Date, time and replication settings are written to the
 * record at once by the dialogs opened from here, and the read-only fields are refreshed
 * afterwards. Task, pre-notify, completed state and result stay in their controls until accept()
 * copies them over, checks them and saves. A cancelled edit can therefore still leave the record
 * changed.
 */
#include "ui/reminders/EditReminderDlg.h"

#include "core/quantities/DecimalAmount.h"
#include "core/AppMessage.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/reminders/ReminderReplication.h"
#include "db/reminders/ReminderSave.h"
#include "db/reminders/ReminderTargets.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateButtons.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/icons/Icons.h"
#include "ui/KeyFilters.h"
#include "ui/prompts/MessageBox.h"
#include "ui/OkCancelRow.h"
#include "ui/prompts/Prompt.h"
#include "ui/RunModal.h"
#include "core/texts/TextNumber.h"
#include "ui/editors/DigitsValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kTextLimit = 255;  // TASK and RESULT hold 256 characters with the terminator
// Four digits cap the count at 9999, which fits the signed 16-bit REMINDER that accept() casts it
// to.
constexpr int kReminderCountDigits = 4;

// A multi-line field of a few lines that grows with the dialog.
class NoteEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  // Keeps the base width but asks for the height of four text lines, plus the frame on both sides
  // and 8 pixels. It is only a hint, so the stretched grid rows can still make the field taller.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth() + 8;
    return {QPlainTextEdit::sizeHint().width(), fontMetrics().lineSpacing() * kShownLines + frame};
  }

 private:
  static constexpr int kShownLines = 4;
};

// A multi-line field that keeps at most `limit` characters as it is typed.
QPlainTextEdit* LimitedText(QWidget* parent, const char16_t* text, int limit) {
  // The text must end with a null character, since no length is passed. It is set before the
  // handler is connected, so the starting text isn't cut; the limit applies from the first change
  // on.
  auto* edit = new NoteEdit(QString::fromUtf16(text), parent);
  edit->setTabChangesFocus(true);
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
    // setPlainText() below emits textChanged again and re-enters this handler. The nested call
    // ends here because the text is then within the limit.
    if (edit->toPlainText().size() <= limit) return;
    edit->setPlainText(LeftWhole(edit->toPlainText(), limit));
    // setPlainText() puts the cursor back at the start, so without this step further typing would
    // go in front of the text. The cursor ends up behind the last character even when the extra
    // one was typed in the middle.
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
  });
  return edit;
}

QLineEdit* ReadOnlyField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  return field;
}

// The pre-notify of a new reminder: the stored default of its kind (count x 10 + unit
// row), 2 Weeks when there is none.
void DefaultPreNotify(const ReminderRecord& reminder, int* count, int* unitRow) {
  *count = 2;
  *unitRow = 1;
  // Both results are already set at this point, so the early returns below leave 2 and row 1
  // standing.
  const char16_t* valueName = ReminderDefaultValueName(reminder.TARGET, reminder.FLAGS);
  if (!valueName[0]) return;
  constexpr uint32_t kMissing = 0xFFFFFFFF;
  uint32_t setting = kMissing;
  ReadRegistryDword(0, ProductKeyPath, &setting, u"Options\\Defaults", valueName);
  // The preset marker tells "no value stored" apart from a stored 0. A stored 32 gives count 3 and
  // unit row 2. The row can be as high as 9, so the caller has to check it against the unit table.
  if (setting == kMissing) return;
  *count = static_cast<int>(setting / 10);
  *unitRow = static_cast<int>(setting % 10);
}

}  // namespace

// Keeps a reference to the record, which must outlive the dialog, but its own copy of the
// replication callbacks. The order of the steps matters near the end: the date is shown once its
// fields exist, and the placement is restored once the controls are registered and laid out.
EditReminderDlg::EditReminderDlg(ReminderRecord& reminder, const ReminderReplicationUi& replication, QWidget* parent)
    : QDialog(parent),
      reminder_(reminder),
      replication_(replication),
      isNew_(reminder.AFID_REM == 0),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("EditReminderDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextReminder) + QStringLiteral(" (") +
                 (isNew_ ? Text(kTextNew) : Text(kTextEdit)) + QStringLiteral(")"));
  const int16_t target = reminder_.TARGET;
  const bool breeding = target == kReminderTypeBreeding;
  const bool ownedDate = datesOwnedByRecord();

  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorFixed);
    return widget;
  };

  // ---- What the reminder belongs to ----
  QLineEdit* type = ReadOnlyField(this);
  type->setText(target == kReminderTypeEvent ? Text(kTextEvent) : ReminderTypeWord(target, reminder_.FLAGS));
  layout_->registerControl(kType, type, kAnchorGrowWidth);
  QLineEdit* kind = ReadOnlyField(this);
  // For targets other than an event the kind field stays empty.
  if (target == kReminderTypeEvent)
    kind->setText((reminder_.FLAGS & kReminderNextPlanned) ? Text(kTextNextPlannedProcedure)
                                                           : Text(kTextUnknownDate));
  layout_->registerControl(kKind, kind, kAnchorGrowWidth);
  QLineEdit* owner = ReadOnlyField(this);
  // Cut as the reminders list cuts it into its row.
  const qsizetype targetLength = qsizetype(std::size(reminder_.targetText)) - 1;
  owner->setText(LeftWhole(ReminderTargetText(reminder_.database, reminder_).text, targetLength));
  // setText() leaves the cursor at the end, which would scroll a long text to its tail; position 0
  // shows its beginning.
  owner->setCursorPosition(0);
  layout_->registerControl(kTarget, owner, kAnchorGrowWidth);

  // ---- Task, date and time ----
  task_ = LimitedText(this, reminder_.TASK, kTextLimit);
  // A disabled task is still read by accept(), so these reminders also need a non-empty TASK to be
  // saved.
  task_->setEnabled(!breeding && target != kReminderTypeMedInventory);
  layout_->registerControl(kTask, task_, kAnchorGrow);
  date_ = ReadOnlyField(this);
  layout_->registerControl(kDate, date_, kAnchorGrowWidth);
  SubclassActivateKeys(date_);
  time_ = ReadOnlyField(this);
  time_->setFixedWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("00:00 PM")) + 16);
  layout_->registerControl(kTime, time_, kAnchorFixed);
  const auto [calendar, calculator] = AddDateButtons(layout_, kCalendar, kCalculator, kAnchorRight);
  for (QToolButton* button : {calendar, calculator}) {
    button->setEnabled(!ownedDate);
    button->setVisible(!ownedDate);
  }
  connect(calendar, &QToolButton::clicked, this, &EditReminderDlg::openCalendar);
  connect(calculator, &QToolButton::clicked, this, &EditReminderDlg::openCalculator);
  // The message is handled for the dialog as a whole, so the focus check limits it to the date
  // field. The owner check is repeated because this path doesn't go through the calendar button,
  // which is hidden and disabled for such dates.
  layout_->onMessage(kMsgActivate, [this](intptr_t, intptr_t) {
    if (focusWidget() == date_ && !datesOwnedByRecord()) openCalendar();
  });

  // ---- Pre-notify ----
  auto* count = preNotifyCount_ = new QLineEdit(this);
  count->setValidator(NewDigitsValidator(count));
  count->setMaxLength(kReminderCountDigits);
  count->setFixedWidth(count->fontMetrics().horizontalAdvance(QString(kReminderCountDigits + 1, u'0')) + 16);
  layout_->registerControl(kPreNotifyCount, count, kAnchorFixed);
  auto* unit = preNotifyUnit_ = new QComboBox(this);
  // Rows are added in table order because accept() uses the current index directly as an index
  // into kPreNotifyUnitRows. Sorting the list or adding a row elsewhere would store the wrong
  // unit.
  for (const PreNotifyUnitRow& row : kPreNotifyUnitRows) unit->addItem(Text(row.text), row.unitBit);
  layout_->registerControl(kPreNotifyUnit, unit, kAnchorFixed);
  int preNotify = 0;
  int unitRow = 0;
  if (isNew_) {
    DefaultPreNotify(reminder_, &preNotify, &unitRow);
  } else {
    // The cast reads the signed field as unsigned, so the number is never negative. A negative
    // unit index falls back to the first row.
    preNotify = static_cast<uint16_t>(reminder_.REMINDER);
    unitRow = std::max(PreNotifyUnitIndex(reminder_.FLAGS), 0);
  }
  preNotifyCount_->setText(DigitsFieldText(preNotify));
  // A row taken from the stored default may lie outside the table. The list then shows no
  // selection, and accept() leaves the unit bits as they are.
  preNotifyUnit_->setCurrentIndex(unitRow < kPreNotifyUnitCount ? unitRow : -1);
  preNotifyCount_->setEnabled(!breeding);
  preNotifyUnit_->setEnabled(!breeding);

  // ---- Completed and the result ----
  completed_ = new QCheckBox(Text(kTextCompleted), this);
  completed_->setChecked((reminder_.FLAGS & kReminderCompleted) != 0);
  completed_->setEnabled(!isNew_);
  layout_->registerControl(kCompleted, completed_, kAnchorFixed);
  result_ = LimitedText(this, reminder_.RESULT, kTextLimit);
  // A new reminder can be neither completed nor given a result; both controls open up once it has
  // a key.
  result_->setEnabled(!breeding && !isNew_);
  layout_->registerControl(kResult, result_, kAnchorGrow);

  // ---- Replication: general reminders of the general list and animal reminders ----
  auto* replicate = new QPushButton(Text(kTextReplicate), this);
  layout_->registerControl(kReplicate, replicate, kAnchorBottom);
  replicationText_ = ReadOnlyField(this);
  layout_->registerControl(kReplication, replicationText_, kAnchorBottomGrowWidth);
  const auto unsignedTarget = static_cast<uint16_t>(target);
  const bool replicable = unsignedTarget == kReminderTypeGeneral || unsignedTarget == kReminderTypeAnimal;
  replicate->setVisible(replicable);
  replicationText_->setVisible(replicable);
  // A replicable reminder without an edit callback still shows the button, but greyed.
  replicate->setEnabled(replicable && replication_.edit);
  connect(replicate, &QPushButton::clicked, this, &EditReminderDlg::openReplication);
  if (replicable) showReplication();

  QToolButton* help = layout_->addBitmapButton(kHelp, kBitmapHelp, kBitmapHelpPressed, kAnchorBottom);
  layout_->setHelpTopic(QStringLiteral("::/html/AFReminders.htm"), kHelp);
  auto [buttons, ok, cancel] = MakeOkCancelRow(layout_, this, kOk, kCancel, kAnchorBottomRight);
  // With auto-default off, neither button turns into the dialog's default button just by getting
  // the focus.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &EditReminderDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &EditReminderDlg::reject);

  // ---- Layout ----
  auto* grid = new QGridLayout;
  grid->addWidget(label(kTypeLabel, kTextType), 0, 0);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(type, 1);
  typeRow->addWidget(kind, 1);
  grid->addLayout(typeRow, 0, 1);
  grid->addWidget(label(kTargetLabel, kTextAnimal), 1, 0);
  grid->addWidget(owner, 1, 1);
  grid->addWidget(label(kTaskLabel, kTextTask), 2, 0, Qt::AlignTop);
  grid->addWidget(task_, 2, 1);
  auto* dateLabel = new QLabel(QStringLiteral("Date"), this);
  layout_->registerControl(kDateLabel, dateLabel, kAnchorFixed);
  grid->addWidget(dateLabel, 3, 0);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(date_, 1);
  dateRow->addWidget(time_);
  dateRow->addWidget(calendar);
  dateRow->addWidget(calculator);
  grid->addLayout(dateRow, 3, 1);
  grid->addWidget(label(kPreNotifyLabel, kTextPreNotify), 4, 0);
  auto* preNotifyRow = new QHBoxLayout;
  preNotifyRow->addWidget(preNotifyCount_);
  preNotifyRow->addWidget(preNotifyUnit_);
  preNotifyRow->addStretch(1);
  grid->addLayout(preNotifyRow, 4, 1);
  grid->addWidget(completed_, 5, 1);
  grid->addWidget(result_, 6, 1);
  grid->setColumnStretch(1, 1);
  // Task and result have equal stretch, so they share the extra height when the dialog grows.
  grid->setRowStretch(2, 1);
  grid->setRowStretch(6, 1);

  auto* replicationRow = new QHBoxLayout;
  replicationRow->addWidget(replicate);
  replicationRow->addWidget(replicationText_, 1);
  buttons->insertWidget(0, help);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid, 1);
  column->addLayout(replicationRow);
  column->addLayout(buttons);
  showDateAndTime();
  ResizeToWidth(this, 460);

  // Runs after the width of 460 is set, so that the default size doesn't override a restored one.
  layout_->restorePlacement(QStringLiteral("Reminder"));
  task_->setFocus();
  layout_->ready = true;
}

// True for the targets whose date can't be changed here. Both the date buttons and the activation
// handler depend on it.
bool EditReminderDlg::datesOwnedByRecord() const {
  return reminder_.TARGET == kReminderTypeBreeding || reminder_.TARGET == kReminderTypeMedInventory;
}

void EditReminderDlg::showDateAndTime() {
  const QString date = FormatStoredDate(QString::fromUtf16(reminder_.DATE), FieldDateDisplayFlags());
  date_->setText(date);
  // A TIME of 0 counts as no time and leaves the field blank, and a time without a date isn't
  // shown either.
  time_->setText(!date.isEmpty() && reminder_.TIME != 0 ? FormatTime(reminder_.TIME)
                                                                                    : QString());
}

void EditReminderDlg::openCalendar() {
  // The calendar gets the record's own date buffer, with its size in characters, and its time, so
  // a choice is in the record before OK is pressed.
  if (ShowCalendarForDate(this, reminder_.DATE, int(std::size(reminder_.DATE)), &reminder_.TIME)) showDateAndTime();
}

void EditReminderDlg::openCalculator() {
  if (!ShowDateCalculatorForDate(this, reminder_.DATE, int(std::size(reminder_.DATE)))) return;
  // The calculator is given only the date. If it comes back empty, the time is cleared too, so
  // that no time is left behind without a date.
  if (!reminder_.DATE[0]) reminder_.TIME = 0;
  showDateAndTime();
}

void EditReminderDlg::openReplication() {
  if (replication_.edit && replication_.edit(this, reminder_) == 1) showReplication();
}

void EditReminderDlg::showReplication() {
  replicationText_->setText(replication_.describe ? replication_.describe(reminder_) : Text(kTextNone));
}

// Copies the controls into the record first and checks afterwards, so a failed check leaves the
// new values in the record. The dialog stays open then, and the next OK copies them again.
void EditReminderDlg::accept() {
  ReminderRecord& r = reminder_;
  CopyToField(r.TASK, TrimmedText(u'B', task_->toPlainText()));
  r.REMINDER = static_cast<int16_t>(DigitsFieldNumber(preNotifyCount_->text()));
  // The old unit bits are cleared before the new one is set, so two units can't be combined.
  // Without a selection FLAGS keeps its unit.
  if (const int row = preNotifyUnit_->currentIndex(); row >= 0)
    r.FLAGS = (r.FLAGS & ~kReminderUnitMask) | kPreNotifyUnitRows[row].unitBit;
  if (completed_->isChecked())
    r.FLAGS |= kReminderCompleted;
  else
    r.FLAGS &= ~kReminderCompleted;
  CopyToField(r.RESULT, TrimmedText(u'B', result_->toPlainText()));

  if (!r.TASK[0]) {
    ShowFieldError(this, task_, kFieldPlain, kTextTask, kTextErrorMissingInformation);
    return;
  }
  // Only a new reminder must have a date here; an existing one may be saved without it unless it
  // is to be repeated.
  if (isNew_ && TrimmedText(u'B', QString::fromUtf16(r.DATE)).isEmpty()) {
    ShowFieldError(this, date_, kFieldPlain, kTextReminderDate, kTextErrorMissingInformation);
    return;
  }
  // The copies are counted from the reminder's date, which must be an exact one.
  if (r.replication.kind != 0 && r.replication.repeatCount > 0 && !CanReplicateFromDate(r.DATE)) {
    // Tells a missing date from one that is present but can't be counted from, since each has its
    // own message.
    if (TrimmedText(u'B', QString::fromUtf16(r.DATE)).isEmpty())
      ShowFieldError(this, date_, kFieldPlain, kTextReminderDate, kTextErrorMissingInformation);
    else
      ShowFieldError(this, date_, kFieldPlain, kTextReminderDate, kTextAReminderCanBeRepeatedOnly);
    return;
  }
  QString error;
  // The record carries its own database handle. When saving fails, the error text is shown and the
  // input stays on screen for another try.
  if (!SaveEditedReminder(r.database, r, isNew_, &error)) {
    MessageBox(this, error, ProductTitle(), MB_OK | MB_ICONERROR);
    return;
  }
  done(1);
}

// Qt also sends Escape and the window's close button through reject(), so these end with 2 as
// well, not with QDialog's usual 0.
void EditReminderDlg::reject() { done(2); }

int EditReminder(QWidget* parent, ReminderRecord& reminder, const ReminderReplicationUi& replication) {
  EditReminderDlg dialog(reminder, replication, parent);
  return RunModal(dialog);
}
