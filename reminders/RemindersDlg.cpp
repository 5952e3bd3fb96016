/*
 * Runs a list window that alternates between showing reminders and sleeping hidden until a
 * wake-up. Refills arrive as posted kMsgRefill messages: event() passes them to refill(), scan()
 * starts the scan job, and scanFinished() fills the list, then after a wake-up shows the window or
 * posts kMsgSnooze. snooze() hides the window and arms the wake-up timer, whose signal posts the
 * next refill. One scan runs at a time, with at most one more waiting in nextScan_. Busy farms get
 * a smaller second scan a minute later, whose rows are merged into the list.
 */
#include "reminders/RemindersDlg.h"

#include "core/AppMessage.h"
#include "core/StartupHeap.h"
#include "core/dates/Clock.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "core/reminders/WakeupTime.h"
#include "db/farm/FarmFiles.h"
#include "db/reminders/FarmReminders.h"
#include "db/reminders/ReminderList.h"
#include "reminders/ReminderAttention.h"
#include "reminders/FarmScanJob.h"
#include "reminders/ReminderChange.h"
#include "reminders/RemindersProgram.h"
#include "reminders/SnoozeDlg.h"
#include "reminders/WakeupTimer.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reminders/RemindersList.h"
#include "ui/desktop/SingleInstance.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 460;

// The edit and delete callbacks are not handed the parameter block, so the filter is fetched from
// the window. A dialog of another class counts as showing the due filter.
int FilterOf(QDialog* dialog) {
  auto* window = qobject_cast<ListManagerDlg*>(dialog);
  return window ? window->params().context2 : int(kReminderFilterDue);
}

// Returns the block it was given so that it can run inside the base class initializer: the fields
// are filled before the list dialog's constructor sees them.
ListDialogParams& SetUpWindowParams(ListDialogParams& params) {
  CopyToField(params.title, u"Acrefield Manager Reminders");
  params.columnListId = 1270;
  params.columnSubId = kRemindersProgram;
  params.sortSlot = 1;
  params.showRefresh = 1;
  params.hideExport = 1;
  params.hideEmail = 1;
  params.context2 = kReminderFilterDue;
  params.filterFill = [](QDialog*, QComboBox* filter, ListDialogParams* p) {
    return FillReminderFilterCombo(filter, p->context2);
  };
  params.filterChanged = [](QDialog* dialog, RecordListView*, QComboBox* filter, ListDialogParams* p) {
    p->context2 = ChosenReminderFilter(filter);
    // Both parameters are 0, so an empty result of a filter change leaves the window open instead
    // of sending it to sleep.
    PostAppMessage(dialog, kMsgRefill, 0, 0);
    return p->context2;
  };
  params.cellText = RemindersListText;
  params.compare = RemindersListCompare;
  params.findMatch = RemindersListSearch;
  params.onEdit = [](QDialog* dialog, int32_t, RecordListView* list, int32_t, uint16_t, int) {
    return ChangeListedReminder(dialog, list, FilterOf(dialog), ReminderCommand::Edit);
  };
  params.onDelete = [](QDialog* dialog, int32_t, RecordListView* list, int32_t, uint16_t, int) {
    return ChangeListedReminder(dialog, list, FilterOf(dialog), ReminderCommand::Delete);
  };
  params.custom1.textId = 10134;
  CopyToField(params.custom1.text, u"Completed");
  params.custom1.enable = [](QDialog*, int32_t, RecordListView* list, int, uint16_t) {
    return RemindersListCanComplete(list);
  };
  params.custom1.action = [](QDialog* dialog, int32_t, RecordListView* list, int, ListDialogParams* p) {
    // Nothing done (-1) leaves the buttons as the selection says.
    return ChangeListedReminder(dialog, list, p->context2, ReminderCommand::Complete);
  };
  return params;
}

}  // namespace

// Creates the block in a delegating call, because a member of this class cannot exist before the
// base class that needs it is built.
RemindersDlg::RemindersDlg(ReminderAttention& attention, QWidget* parent)
    : RemindersDlg(std::make_unique<ListDialogParams>(), attention, parent) {}

// The base takes a reference to the block before windowParams_ takes ownership. Moving the
// unique_ptr leaves the block at its address, so that reference stays good.
RemindersDlg::RemindersDlg(std::unique_ptr<ListDialogParams> windowParams, ReminderAttention& attention,
                           QWidget* parent)
    : ListManagerDlg(SetUpWindowParams(*windowParams), parent),
      windowParams_(std::move(windowParams)),
      attention_(attention),
      wakeup_(new WakeupTimer(this)),
      scanJob_(new FarmScanJob(this)),
      notice_(new QLabel(this)) {
  setObjectName(QStringLiteral("RemindersDlg"));
  setWindowTitle(Text(kTextAcrefieldManagerReminders));
  // The program's only window: it can be minimised, and then signals once more later.
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  // The list dialog put itself where the generic lists were last; this window has a
  // placement of its own, and its eight columns want more width.
  resize(kDefaultWidth, kDefaultHeight);
  dialogLayout()->restorePlacement(QStringLiteral("REM_MainAF"));
  if (QWidget* help = dialogLayout()->control(kHelpButton)) help->hide();
  // Snooze is the list dialog's Cancel button under another text.
  if (auto* snooze = dialogLayout()->control<QPushButton>(kCancelButton)) snooze->setText(Text(kTextSnooze));
  minimizedSignal_.setSingleShot(true);
  minimizedSignal_.setInterval(kMinimizedSignalMs);
  // The row count is taken when the timer fires, so a refill made while minimised is counted.
  connect(&minimizedSignal_, &QTimer::timeout, this,
          [this] { SignalDueReminders(attention_, this, list()->records()->count(), true); });
  connect(wakeup_, &WakeupTimer::wakeUp, this, &RemindersDlg::wakeUp);
  notice_->setObjectName(QStringLiteral("unreadFarms"));
  notice_->setWordWrap(true);
  notice_->hide();
  // Under the list, above the buttons.
  if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertWidget(main->indexOf(list()) + 1, notice_);
  unreadFarmsRetry_.setSingleShot(true);
  unreadFarmsRetry_.setInterval(kUnreadFarmsRetryMs);
  connect(&unreadFarmsRetry_, &QTimer::timeout, this, &RemindersDlg::lookAgainAtUnreadFarms);
}

RemindersDlg::~RemindersDlg() = default;

bool RemindersDlg::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    const auto& message = static_cast<const AppMessageEvent&>(*event);
    if (message.number() == kMsgRefill) {
      // The list dialog asks for its first fill when it opens; here that first fill is a
      // wake-up without sound, so a start with nothing due goes straight to sleep.
      const bool first = firstRefill_;
      firstRefill_ = false;
      // wParam 1 marks a wake-up and lParam 1 asks for sound. The first message, whatever it
      // carries, becomes refill(true, false); a later 0, 0 gives refill(false, false), and the
      // timer's 1, 1 gives refill(true, true).
      refill(first || message.wParam() == 1, !first && message.lParam() == 1);
      return true;
    }
    if (message.number() == kMsgSnooze) {
      snooze(message.wParam() == 1);
      return true;
    }
  }
  return ListManagerDlg::event(event);
}

bool RemindersDlg::scanning() const { return scanJob_->running() || nextScan_.has_value(); }

// Starts a whole refill, marked by an empty farm list. The filter is read back from the combo box,
// so code that changes the filter must set the box as well as context2.
void RemindersDlg::refill(bool afterWakeup, bool withSound) {
  if (auto* find = dialogLayout()->control<QLineEdit>(kFindEdit)) find->clear();
  params().context2 = ChosenReminderFilter(filter());
  unreadFarmsRetry_.stop();
  scan({params().context2, afterWakeup, withSound, {}});
}

void RemindersDlg::lookAgainAtUnreadFarms() {
  // A whole refill that runs or waits reads those farms anyway.
  if (scanning() || busyFarms_.isEmpty()) return;
  // The copy keeps the filter, wake-up and sound flags of the scan that found the farms busy, so a
  // reminder found late is announced as it would have been then.
  ScanRequest request = unreadFarmsRequest_;
  request.farms = busyFarms_;
  scan(request);
}

// While a scan runs the request is only stored, replacing one already waiting: of several requests
// the last one is carried out. The callback captures its request by value because the caller's
// object is gone when the scan ends.
void RemindersDlg::scan(const ScanRequest& request) {
  if (scanJob_->running()) {
    nextScan_ = request;
    return;
  }
  if (request.farms.isEmpty()) {
    // The rows of a whole refill replace those listed: freed first, the list never holds
    // two scans' worth, and the memory of the program does not grow with each refill.
    list()->records()->clear();
    updateListButtons();
    ReturnFreedPages();
  }
  scanJob_->start(DatabasesFolder(), request.filter, scanLimits_, request.farms,
                  [this, request](FarmScanOutcome& outcome) { scanFinished(request, outcome); });
}

void RemindersDlg::scanFinished(const ScanRequest& request, FarmScanOutcome& outcome) {
  if (nextScan_) {
    // Asked for since this scan started: its filter or the farms may have changed.
    const ScanRequest next = *nextScan_;
    // Copied out before the reset, which destroys the stored request. scanJob_ must no longer
    // count as running here, or scan() would just queue the request again.
    nextScan_.reset();
    scan(next);
    return;
  }
  const bool secondLook = !request.farms.isEmpty();
  const int listed = secondLook ? addScannedRows(outcome) : showScannedRows(outcome);
  noteUnreadFarms(request, outcome.scan);
  // Shown once the scan is over, so nothing runs in the middle of it.
  if (!outcome.firstError.isEmpty())
    MessageBox(this, Text(kTextDatabaseErrorSeeLogForMore).replace(QStringLiteral("%s"), outcome.firstError),
               ProductTitle(), MB_OK | MB_ICONERROR);
  // A refill the user asked for ends here: the window neither goes to sleep on an empty list nor
  // signals.
  if (!request.afterWakeup) return;
  if (secondLook) {
    // A farm that was busy at the wake-up has due reminders after all: wake up now,
    // unless the window is shown already.
    if (listed > 0 && isHidden() && snoozing_) showDueReminders(list()->records()->count(), request.withSound);
    return;
  }
  if (listed == 0) {
    PostAppMessage(this, kMsgSnooze, 0);
    return;
  }
  showDueReminders(listed, request.withSound);
}

// Replaces the list's rows and answers their number. The date flags are read once per fill and
// captured by value, so a changed date setting shows after the next refill.
int RemindersDlg::showScannedRows(FarmScanOutcome& outcome) {
  RecordListView* view = list();
  view->setUpdatesEnabled(false);
  view->records()->clear();
  const uint32_t dateFlags = ReminderListDateFlags();
  view->records()->setTextFunction([dateFlags](const void* row, int column) {
    return ReminderCellText(*static_cast<const ListedReminder*>(row), column, dateFlags);
  });
  view->records()->setTextsOnDemand(true);
  const int total = int(outcome.scan.rows.size());
  // The list takes over the store. noteUnreadFarms() runs later on the same outcome and may use
  // its farm lists, but not the store.
  view->records()->appendStoredRecords(std::move(outcome.scan.store), outcome.scan.rows);
  // The rows come in date, time and farm order: no sort column.
  ResetListSort(dialogLayout(), params().sortSlot);
  SetListSortArrow(view, -1, 1);
  view->setEnabled(total > 0);
  view->setUpdatesEnabled(true);
  dialogLayout()->ready = true;
  updateListButtons();
  return total;
}

// Merges the rows by binary search, which relies on the list being sorted by RemindersListCompare.
// A new row goes behind its equals: for 20 into 10, 20, 20, 30 the middle is 2 (not before, low
// becomes 3), then 3 (before, high becomes 3), so it is inserted at 3. The count is read anew for
// each row to include those just inserted.
int RemindersDlg::addScannedRows(FarmScanOutcome& outcome) {
  RecordListView* view = list();
  RecordListModel* records = view->records();
  // Each row takes its place in the list's present order (its sort column's, or date,
  // time and farm).
  const auto before = [this](const ListedReminder& row, const void* listed) {
    return RemindersListCompare(&row, listed, this) < 0;
  };
  for (const auto& row : outcome.scan.rows) {
    int low = 0;
    int high = records->count();
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (before(*row, records->rawRecordAt(middle)))
        high = middle;
      else
        low = middle + 1;
    }
    InsertListItem(view, low, *row);
  }
  if (records->count() > 0) view->setEnabled(true);
  updateListButtons();
  return int(outcome.scan.rows.size());
}

// Rebuilds the notice and decides on another look. A whole refill starts the lists afresh, while a
// second look adds to them. busyFarms_ is replaced in both cases: if A and B were busy and the
// second look finds A busy and B past the limit, A stays busy and B moves to overLimitFarms_.
void RemindersDlg::noteUnreadFarms(const ScanRequest& request, const FarmReminderScan& scan) {
  if (request.farms.isEmpty()) {
    overLimitFarms_.clear();
    notPlainFileFarms_.clear();
    interruptedFarms_.clear();
    unreadableFarms_.clear();
  }
  overLimitFarms_ << scan.overLimitFarms;
  notPlainFileFarms_ << scan.notPlainFileFarms;
  for (const auto& farm : scan.interruptedFarms)
    interruptedFarms_ << FillPlaceholders(Text(kTextFarmInterruptedNotRead), {farm.farm, farm.why});
  for (const auto& farm : scan.unreadableFarms)
    unreadableFarms_ << FillPlaceholders(Text(kTextFarmCannotBeOpenedNotRead), {farm.farm, farm.why});
  busyFarms_ = scan.busyFarms;
  QStringList lines;
  for (const QString& farm : busyFarms_) lines << FillPlaceholders(Text(kTextFarmInUseNotRead), {farm});
  for (const QString& farm : overLimitFarms_) lines << FillPlaceholders(Text(kTextFarmPastReadLimit), {farm});
  for (const QString& farm : notPlainFileFarms_) lines << FillPlaceholders(Text(kTextFarmNotPlainFile), {farm});
  lines << interruptedFarms_ << unreadableFarms_;
  notice_->setText(lines.join(u'\n'));
  notice_->setVisible(!lines.isEmpty());
  if (busyFarms_.isEmpty()) {
    unreadFarmsRetry_.stop();
    return;
  }
  unreadFarmsRequest_ = request;
  unreadFarmsRetry_.start();
}

// The attribute is set only around show(), so the window appears without taking the focus from the
// user's work, while later activation is normal. The timer is stopped because a second look can
// get here with the wake-up still armed.
void RemindersDlg::showDueReminders(int total, bool withSound) {
  wakeup_->stop();
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  SignalDueReminders(attention_, this, total, withSound);
  snoozing_ = false;
}

// Cancelling the hour dialog changes nothing. Without asking, the stored hour is used and the
// retry timer keeps running, so a farm that was busy can still bring the window up before the
// wake-up.
void RemindersDlg::snooze(bool askHour) {
  int hour = ReadWakeupHour();
  if (askHour) {
    if (RunSnoozeDialog(this, &hour) != 1) return;
  }
  // The user chose to sleep: the farms not read wait for the wake-up too.
  if (askHour) unreadFarmsRetry_.stop();
  snoozing_ = true;
  minimizedSignal_.stop();
  hide();
  wakeup_->start(NextWakeup(ClockNow(), hour));
}

void RemindersDlg::wakeUp() {
  chooseDueFilter();
  PostAppMessage(this, kMsgRefill, 1, 1);
}

// Sets the parameter and the combo box together, since refill() takes the box's choice.
void RemindersDlg::chooseDueFilter() {
  params().context2 = kReminderFilterDue;
  FillReminderFilterCombo(filter(), kReminderFilterDue);
}

void RemindersDlg::secondCopyStarted() {
  BringWindowToFront(this);
  if (!snoozing_) return;
  wakeup_->stop();
  // Cleared before the refill, which carries no wake-up flag: an empty list then leaves the window
  // open.
  snoozing_ = false;
  chooseDueFilter();
  PostAppMessage(this, kMsgRefill, 0, 0);
}

// The base is not called, so the dialog does not end.
void RemindersDlg::reject() { PostAppMessage(this, kMsgSnooze, 1); }

// The event is refused whatever the answer; on Yes the posted kMsgClose does the closing.
void RemindersDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (MessageBox(this,
                 Text(kTextYouWillNotGetReminderNotifications),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    PostAppMessage(this, kMsgClose, 1);
}

// Minimising starts the full hour anew, and a state change that leaves the window not minimised
// cancels it.
void RemindersDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      minimizedSignal_.start();
    else
      minimizedSignal_.stop();
  }
  ListManagerDlg::changeEvent(event);
}
