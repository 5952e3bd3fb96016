/*
 * Runs the install or the removal on a worker thread and shows its course in a log box and a
 * progress bar. initPage sets the page up for one of the two; the first press of the forward
 * button makes mayGoOn start the thread and stay on the page. RunInstall or RunUninstall then
 * reports through an InstallSink, which queues lines and percentages to the user-interface thread.
 * The worker's last act is to post a done message; wizardMessage joins the thread and leaves only
 * Next enabled, and that press finds workerStarted set and goes on.
 */
#include "install/InstallPage.h"

#include "core/AppMessage.h"
#include "install/InstallLocation.h"
#include "install/InstallSteps.h"
#include "install/UninstallSteps.h"
#include "install/WizardFiles.h"
#include "ui/prompts/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

InstallPage::InstallPage(WizardContext& context, QWidget* parent, bool uninstall)
    : WizardPage(context, parent), uninstall_(uninstall) {
  auto* rows = new QVBoxLayout(this);
  auto* title = add(kTitleId, new QLabel(QStringLiteral("Press the 'Install' button to begin Installation"), this));
  title->setWordWrap(true);
  rows->addWidget(title);
  auto* bar = new QHBoxLayout;
  progress_ = add(kProgressId, new QProgressBar(this));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  percent_ = add(kPercentId, new QLineEdit(QStringLiteral("0"), this));
  percent_->setReadOnly(true);
  // Measured with one digit more than the longest normal value, 100, so the number is not cut off
  // in the page's font.
  percent_->setFixedWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("1000")) + 16);
  percent_->setAlignment(Qt::AlignRight);
  bar->addWidget(progress_, 1);
  bar->addWidget(percent_);
  rows->addLayout(bar);
  log_ = add(kLogId, new QPlainTextEdit(this));
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  rows->addWidget(log_, 1);
}

InstallPage::~InstallPage() {
  // Destroying a std::thread that is still joinable ends the program; a page whose worker never
  // started has nothing to join.
  if (worker_.joinable()) worker_.join();
}

void InstallPage::initPage() {
  UpdateFrameButtons(context_);
  if (uninstall_) {
    initUninstall();
    return;
  }
  SetFrameNextText(context_, GetWizardText(context_, QStringLiteral("Install")));
  setText(kTitleId, QStringLiteral("Install1"));
  appendLog(WizardText(context_, QStringLiteral("InstallFolder"), {context_.installFolder}));
}

// The installation to remove is the one the manifest records; without one only
// Cancel is left.
void InstallPage::initUninstall() {
  SetFrameNextText(context_, GetWizardText(context_, QStringLiteral("Remove")));
  setText(kTitleId, QStringLiteral("Uninstall1"));
  const ExistingInstall existing = ReadExistingInstall(InstallManifestPath(context_.product));
  // A record that was read but names no folder is treated like no installation and gets the
  // NotInstalled1 line.
  if (existing.state == ExistingInstall::kFound && !existing.folder.isEmpty()) {
    context_.installFolder = existing.folder;
    appendLog(WizardText(context_, QStringLiteral("InstallFolder"), {context_.installFolder}));
    return;
  }
  EnableFrameButtons(context_, false, false, true);
  appendLog(WizardText(context_, existing.state == ExistingInstall::kUnreadable ? QStringLiteral("NotAdmin")
                                                                                : QStringLiteral("NotInstalled1"),
                       {context_.product}));
}

void InstallPage::appendLog(const QString& line) {
  // appendPlainText starts a new paragraph by itself, so "done\r\n" goes in as "done" and leaves
  // no blank line behind.
  QString text = line;
  while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
  log_->appendPlainText(text);
}

void InstallPage::showProgress(int percent) {
  const int shown = percent < 0 ? 0 : percent;
  progress_->setValue(shown);
  percent_->setText(QString::number(percent));
}

bool InstallPage::mayGoOn() {
  if (context_.workerStarted) return true;
  // Refusing here leaves workerStarted at 0, so the user can end the program and press Install
  // again.
  if (!uninstall_ && !context_.shortcut.isEmpty() && IsProgramRunning(context_.installFolder, context_.shortcut)) {
    MessageBox(this, WizardText(context_, QStringLiteral("InstallRunning"), {context_.product}), WizardTitle(context_),
               MB_ICONWARNING);
    return false;
  }
  // With the flag set, another press would leave the page, so the buttons stay off until
  // wizardMessage runs.
  context_.workerStarted = 1;
  EnableFrameButtons(context_, false, false, false);
  // The worker reaches the page only through queued calls; the page waits for it before
  // it goes away.
  worker_ = std::thread([this] {
    InstallSink sink;
    sink.log = [this](const QString& line) {
      // The line is captured by value because the worker's string may be gone when the queued call
      // runs.
      QMetaObject::invokeMethod(this, [this, line] { appendLog(line); }, Qt::QueuedConnection);
    };
    sink.progress = [this](int percent) {
      QMetaObject::invokeMethod(this, [this, percent] { showProgress(percent); }, Qt::QueuedConnection);
    };
    // Not queued like the other two: the worker needs the answer before it can go on, since true
    // makes copyFiles try the same file again and false fails the install.
    sink.retryBusy = [this](const QString&) { return AskRetryBusyFile(context_, uninstall_); };
    const bool done = uninstall_ ? RunUninstall(context_, sink) : RunInstall(context_, sink);
    PostAppMessage(this, uninstall_ ? kWizUninstallDone : kWizInstallDone, done ? 0 : 1);
  });
  return false;
}

void InstallPage::wizardMessage(int number, intptr_t, intptr_t) {
  if (number != kWizInstallDone && number != kWizUninstallDone) return;
  if (worker_.joinable()) worker_.join();
  SetFrameNextText(context_, GetWizardText(context_, QStringLiteral("Next")));
  // A failed run ends here too: the result posted with the message is not looked at, and the log
  // tells the outcome.
  EnableFrameButtons(context_, false, true, false);
}

bool AskRetryBusyFile(const WizardContext& context, bool uninstall) {
  const QString text = uninstall ? WizardText(context, QStringLiteral("UninstallRF32"))
                                 : WizardText(context, QStringLiteral("InstallCF32"), {context.product});
  return MessageBox(nullptr, text, WizardTitle(context), MB_ICONERROR | MB_RETRYCANCEL) == IDRETRY;
}
