#include "reminders/ReminderChange.h"

#include "core/AppMessage.h"
#include "core/prompts/PromptParams.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/reminders/FarmReminders.h"
#include "ui/prompts/FarmInUsePrompt.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reminders/RemindersList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <memory>

namespace {

// "Cannot make changes": OK (give up), Retry or "Switch To".
int AskFarmBusy(QWidget* window, const QString& farm) {
  return RunFarmInUsePrompt(
      window, FillPlaceholders(Text(kTextCannotMakeChangesToWhileOpen), {farm}));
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
  QProcess process;
  process.setProgram(program);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop waiting;
  QObject::connect(&process, &QProcess::finished, &waiting, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &waiting, [&waiting](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) waiting.quit();
  });
  process.start();
  if (process.state() == QProcess::NotRunning) return;
  if (window) window->setEnabled(false);
  waiting.exec();
  if (window) window->setEnabled(true);
}

int ChangeListedReminder(QWidget* window, RecordListView* list, int filter, ReminderCommand command) {
  const ListedReminder* row = list ? SelectedRecord<ListedReminder>(list) : nullptr;
  if (!row) return -1;
  // The row may go away with the command; what the loop needs of it is kept here.
  const auto listed = std::make_unique<ListedReminder>(*row);
  const QString farm = listed->farmName;
  for (;;) {
    FarmChangeSession session;
    switch (session.open(DatabasesFolder(), *listed)) {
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
