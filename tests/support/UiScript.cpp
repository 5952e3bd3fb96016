/*
 * Puts a script in the place of the user by hooking message boxes, file choosers and modal
 * dialogs. Each hook takes the oldest plan from its own queue, so order counts within a kind but
 * not between kinds. With its queue empty, a hook records a test failure and gives a cancelling
 * reply, which lets the program run on.
 */
#include "support/UiScript.h"

#include <QDialog>

#include <gtest/gtest.h>

void ExpectDialogWindowButtons(const QWidget& dialog) {
  const Qt::WindowFlags flags = dialog.windowFlags();
  const QString name = QString::fromUtf8(dialog.metaObject()->className());
  // Only the main window offers minimize; nothing offers maximize.
  const bool mainWindow = name == QStringLiteral("MainDlg");
  EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), mainWindow) << name.toStdString();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << name.toStdString();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << name.toStdString();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << name.toStdString();
}

UiScript::UiScript() {
  SetMessageBoxHook([this](const MessageBoxCall& call) {
    boxes_.push_back(call);
    if (answers_.empty()) {
      ADD_FAILURE() << "unplanned message box: " << call.text.toStdString();
      return IDCANCEL;
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
  SetChooserHook([this](const ChooserRequest& request) {
    requests_.push_back(request);
    if (choices_.empty()) {
      ADD_FAILURE() << "unplanned file chooser: " << request.title.toStdString();
      return QString();
    }
    const QString path = choices_.front();
    choices_.pop_front();
    return path;
  });
  SetRunModalHook([this](QDialog& dialog) {
    ExpectDialogWindowButtons(dialog);
    if (dialogs_.empty()) {
      ADD_FAILURE() << "unplanned dialog: " << dialog.windowTitle().toStdString();
      dialog.done(0);
      return;
    }
    // Taken off the queue before it runs, since driving this dialog may open another, which must
    // find its own plan in front.
    auto drive = std::move(dialogs_.front());
    dialogs_.pop_front();
    drive(dialog);
  });
}

UiScript::~UiScript() {
  // The hooks hold this object's address and must not outlast it.
  SetMessageBoxHook(nullptr);
  SetChooserHook(nullptr);
  SetRunModalHook(nullptr);
}
