#include "reminders/ReminderChange.h"

#include "core/AppInfo.h"
#include "core/AppMessage.h"
#include "core/prompts/PromptParams.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/reminders/FarmReminders.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/FarmInUsePrompt.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reminders/RemindersList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often the end of a program switched to is looked for where the kernel cannot say.
constexpr int kProgramEndLookMs = 200;

// "Cannot make changes": OK (give up), Retry, and "Switch To" where switching to the
// main program can free the farm. The holder is named when it is known.
int AskFarmBusy(QWidget* window, const QString& farm) {
  FarmLockHolder holder;
  {
    // Looking for who holds it may look into many processes.
    const BusyCursorScope busy(window);
    holder = ReadFarmLockHolder(DatabasesFolder(), farm);
  }
  const QString message = holder.known() ? FarmInUseText(farm, holder)
                                         : FillPlaceholders(Text(kTextCannotMakeChangesToWhileOpen), {farm});
  return RunFarmInUsePrompt(window, message, SwitchingCanFree(holder, MainProgramPath()));
}

int RunCommand(QWidget* window, DbHandle database, RecordListView* list, int filter, ReminderCommand command) {
  switch (command) {
    case ReminderCommand::Edit: return RemindersListEdit(window, database, list, filter);
    case ReminderCommand::Complete: return RemindersListComplete(window, database, list, filter);
    case ReminderCommand::Delete: return RemindersListDelete(window, database, list);
  }
  return -1;
}

}  // namespace

QString MainProgramPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Acrefield"); }

void StartProgramAndWait(QWidget* window, const QString& program) {
  if (QFileInfo(program).fileName().isEmpty()) return;
  // Started on its own, as the main program starts this one: when this program is asked
  // to end meanwhile (the installer asks), the program switched to, with the user's farm
  // open, runs on. A QProcess would end it with itself.
  qint64 pid = 0;
  if (!QProcess::startDetached(program, {}, QString(), &pid)) return;
  const int ended = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
  if (ended < 0 && errno == ESRCH) return;
  QEventLoop waiting;
  std::unique_ptr<QSocketNotifier> end;
  QTimer look;
  if (ended >= 0) {
    end = std::make_unique<QSocketNotifier>(ended, QSocketNotifier::Read);
    QObject::connect(end.get(), &QSocketNotifier::activated, &waiting, &QEventLoop::quit);
  } else {
    // A kernel without process descriptors: looked at now and then.
    QObject::connect(&look, &QTimer::timeout, &waiting, [&waiting, pid] {
      if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) waiting.quit();
    });
    look.start(kProgramEndLookMs);
  }
  if (window) window->setEnabled(false);
  waiting.exec();
  if (window) window->setEnabled(true);
  end.reset();
  if (ended >= 0) ::close(ended);
}

int ChangeListedReminder(QWidget* window, RecordListView* list, int filter, ReminderCommand command) {
  const ListedReminder* row = list ? SelectedRecord<ListedReminder>(list) : nullptr;
  if (!row) return -1;
  // The row may go away with the command; what the loop needs of it is kept here.
  const auto listed = std::make_unique<ListedReminder>(*row);
  const QString farm = listed->farmName;
  for (;;) {
    FarmChangeSession session;
    ListedReminderCheck check = ListedReminderCheck::NotOpened;
    {
      const BusyCursorScope busy(window);
      check = session.open(DatabasesFolder(), *listed);
    }
    switch (check) {
      case ListedReminderCheck::Ready:
        return RunCommand(window, session.database(), list, filter, command);
      case ListedReminderCheck::Changed:
        MessageBox(window, Text(kTextReminderHasChangedRefreshListThen), ProductTitle(),
                   MB_OK | MB_ICONWARNING);
        return -1;
      case ListedReminderCheck::NotOpened:
        MessageBox(window, session.failure(), ProductTitle(), MB_OK | MB_ICONERROR);
        return -1;
      case ListedReminderCheck::Gone:
        // Its other rows are as stale: the list is read again.
        MessageBox(window, FillPlaceholders(Text(kTextFarmRenamedOrRemoved), {farm}), ProductTitle(),
                   MB_OK | MB_ICONWARNING);
        if (window) PostAppMessage(window, kMsgRefill, 0, 0);
        return -1;
      case ListedReminderCheck::InUse:
        break;
    }
    const int answer = AskFarmBusy(window, farm);
    if (answer == kPromptThird)
      StartProgramAndWait(window, MainProgramPath());
    else if (answer != kPromptSecond)
      return -1;
  }
}
