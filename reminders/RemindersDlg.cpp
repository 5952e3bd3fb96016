#include "reminders/RemindersDlg.h"

#include "core/AppMessage.h"
#include "core/Clock.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "core/WakeupTime.h"
#include "ui/DbErrorBox.h"
#include "db/FarmFiles.h"
#include "db/FarmReminders.h"
#include "db/ReminderList.h"
#include "reminders/ReminderAttention.h"
#include "reminders/ReminderChange.h"
#include "reminders/SnoozeDlg.h"
#include "reminders/WakeupTimer.h"
#include "ui/DialogLayout.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/RemindersList.h"
#include "ui/SingleInstance.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr char16_t kModule[] = u"AFReminders";
constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 460;

int FilterOf(QDialog* dialog) {
  auto* window = qobject_cast<ListManagerDlg*>(dialog);
  return window ? window->params().context2 : int(kReminderFilterDue);
}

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

RemindersDlg::RemindersDlg(ReminderAttention& attention, QWidget* parent)
    : RemindersDlg(std::make_unique<ListDialogParams>(), attention, parent) {}

RemindersDlg::RemindersDlg(std::unique_ptr<ListDialogParams> windowParams, ReminderAttention& attention,
                           QWidget* parent)
    : ListManagerDlg(SetUpWindowParams(*windowParams), parent),
      windowParams_(std::move(windowParams)),
      attention_(attention),
      wakeup_(new WakeupTimer(this)) {
  setObjectName(QStringLiteral("RemindersDlg"));
  setWindowTitle(Text(kTextAcrefieldManagerReminders));
  // The program's only window: it can be minimised, and then signals once more later.
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  // The list dialog put itself where the generic lists were last; this window has a
  // placement of its own, and its eight columns want more width.
  resize(kDefaultWidth, kDefaultHeight);
  dialogLayout()->restorePlacement(QStringLiteral("REM_MainAF"));
  if (QWidget* help = dialogLayout()->control(kHelpButton)) help->hide();
  if (auto* snooze = dialogLayout()->control<QPushButton>(kCancelButton)) snooze->setText(Text(kTextSnooze));
  minimizedSignal_.setSingleShot(true);
  minimizedSignal_.setInterval(kMinimizedSignalMs);
  connect(&minimizedSignal_, &QTimer::timeout, this,
          [this] { SignalDueReminders(attention_, this, list()->records()->count(), true); });
  connect(wakeup_, &WakeupTimer::wakeUp, this, &RemindersDlg::wakeUp);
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

void RemindersDlg::refill(bool afterWakeup, bool withSound) {
  if (auto* find = dialogLayout()->control<QLineEdit>(kFindEdit)) find->clear();
  params().context2 = ChosenReminderFilter(filter());
  const int total = loadFromAllFarms(params().context2);
  dialogLayout()->ready = true;
  updateListButtons();
  if (!afterWakeup) return;
  if (total == 0) {
    PostAppMessage(this, kMsgSnooze, 0);
    return;
  }
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  SignalDueReminders(attention_, this, total, withSound);
  snoozing_ = false;
}

int RemindersDlg::loadFromAllFarms(int filter) {
  RecordListView* view = list();
  view->setUpdatesEnabled(false);
  view->records()->clear();
  const uint32_t dateFlags = ReminderListDateFlags();
  view->records()->setTextFunction([dateFlags](const void* row, int column) {
    return ReminderCellText(*static_cast<const ReminderRecord*>(row), column, dateFlags);
  });
  view->records()->setTextsOnDemand(true);
  QString firstError;
  FarmReminderScan scan = ScanFarmReminders(DatabasesFolder(), filter, [&firstError](DbHandle database) {
    char16_t message[kDbMessageCapacity] = {};
    fnODBCGetLastError(database, message, kDbMessageCapacity, nullptr);
    if (firstError.isEmpty()) firstError = QString::fromUtf16(message);
    ReportDbError(nullptr, database, kModule, __LINE__);
  });
  const int total = int(scan.rows.size());
  view->records()->appendRecords(std::move(scan.rows));
  // The rows come in date, time and farm order: no sort column.
  ResetListSort(dialogLayout(), params().sortSlot);
  SetListSortArrow(view, -1, 1);
  view->setEnabled(total > 0);
  view->setUpdatesEnabled(true);
  // Shown once the scan is over, so nothing runs in the middle of it.
  if (!firstError.isEmpty())
    MessageBox(this,
               Text(kTextDatabaseErrorSeeLogForMore)
                   .replace(QStringLiteral("%s"), firstError),
               ProductTitle(), MB_OK | MB_ICONERROR);
  return total;
}

void RemindersDlg::snooze(bool askHour) {
  int hour = ReadWakeupHour();
  if (askHour) {
    if (RunSnoozeDialog(this, &hour) != 1) return;
    WriteWakeupHour(hour);
  }
  snoozing_ = true;
  minimizedSignal_.stop();
  hide();
  wakeup_->start(NextWakeup(ClockNow(), hour));
}

void RemindersDlg::wakeUp() {
  chooseDueFilter();
  PostAppMessage(this, kMsgRefill, 1, 1);
}

void RemindersDlg::chooseDueFilter() {
  params().context2 = kReminderFilterDue;
  FillReminderFilterCombo(filter(), kReminderFilterDue);
}

void RemindersDlg::secondCopyStarted() {
  BringWindowToFront(this);
  if (!snoozing_) return;
  wakeup_->stop();
  snoozing_ = false;
  chooseDueFilter();
  PostAppMessage(this, kMsgRefill, 0, 0);
}

void RemindersDlg::reject() { PostAppMessage(this, kMsgSnooze, 1); }

void RemindersDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (MessageBox(this,
                 Text(kTextYouWillNotGetReminderNotifications),
                 ProductTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    PostAppMessage(this, kMsgClose, 1);
}

void RemindersDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      minimizedSignal_.start();
    else
      minimizedSignal_.stop();
  }
  ListManagerDlg::changeEvent(event);
}
