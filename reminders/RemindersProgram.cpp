#include "reminders/RemindersProgram.h"

#include "core/AppMessage.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/RegionalState.h"
#include "reminders/RemindersDlg.h"
#include "ui/settings/ApplicationFolderUi.h"
#include "ui/desktop/SingleInstance.h"

#include <QApplication>

#include <malloc.h>

void ReturnLargeBlocksWhenFreed() {
  // A bar set by hand stays where it is; this is the allocator's own first bar.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

int RemindersProgramMain(ReminderAttention& attention) {
  ReturnLargeBlocksWhenFreed();
  InitRegionalSettings();
  if (!SetupApplicationFolder()) return 0;
  SingleInstance instance(QString::fromLatin1(kRemindersInstanceName));
  if (instance.handOverToRunningCopy()) return 0;
  if (!instance.listening()) {
    // Two copies that cannot see each other would both signal every reminder, and the
    // installer could not reach this one.
    ShowCannotRunAlone(nullptr, instance);
    return 1;
  }
  LoadPromptSettings();

  // The window is hidden while it sleeps: the program ends when the window does.
  QApplication::setQuitOnLastWindowClosed(false);
  RemindersDlg window(attention);
  QObject::connect(&instance, &SingleInstance::showRequested, &window, &RemindersDlg::secondCopyStarted);
  // The installer is about to replace or remove the program's files: end without asking.
  QObject::connect(&instance, &SingleInstance::quitRequested, &window,
                   [&window] { PostAppMessage(&window, kMsgClose, 0); });
  QObject::connect(&window, &QDialog::finished, qApp, &QCoreApplication::quit);
  return QApplication::exec() == 0 ? 0 : 1;
}
