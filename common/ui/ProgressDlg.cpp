#include "ui/ProgressDlg.h"

#include "core/ProgressJob.h"
#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"

#include "TWACMisc.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressDlg::ProgressDlg(const QString& title, const QString& message, bool cancelEnabled, Work work, QWidget* parent)
    : QDialog(parent), layout_(new DialogLayout(this)), work_(std::move(work)) {
  setWindowTitle(title);
  message_ = new QLabel(message, this);
  message_->setTextFormat(Qt::PlainText);
  message_->setMinimumWidth(320);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  cancel_ = new QPushButton(Text(kTextCancel), this);
  cancel_->setEnabled(cancelEnabled);
  layout_->registerControl(kMessageLine, message_, kAnchorGrowWidth);
  layout_->registerControl(kProgressBar, bar_, kAnchorGrowWidth);
  layout_->registerControl(kCancelButton, cancel_, kAnchorBottomRight);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(message_);
  column->addWidget(bar_);
  column->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &ProgressDlg::reject);
  const auto showStatus = [this](intptr_t, intptr_t lParam) {
    auto* text = reinterpret_cast<char16_t*>(lParam);
    if (text) message_->setText(QString::fromUtf16(text));
    fnTWACMisc_Free(text);
  };
  const auto showPercent = [this](intptr_t wParam, intptr_t) { fnProgressMsg(bar_, int(wParam)); };
  layout_->onMessage(kMsgWorkStatus, showStatus);
  layout_->onMessage(kMsgWorkPercent, showPercent);
  layout_->onMessage(kMsgWorkEnd, [this](intptr_t wParam, intptr_t) { finish(int(wParam)); });
  layout_->onMessage(kMsgZipProgress, [this](intptr_t wParam, intptr_t) { finish(int(wParam)); });
  // Internet jobs end with their own result (1 when no step failed, else 0), cancelled
  // or not: their callers look at the job's cancel flag as well.
  layout_->onMessage(kMsgNetStatus, showStatus);
  layout_->onMessage(kMsgNetPercent, showPercent);
  layout_->onMessage(kMsgNetEnd, [this](intptr_t wParam, intptr_t) { end(int(wParam & 0xFFFF)); });
}

ProgressDlg::~ProgressDlg() {
  // A dialog torn down while its worker runs still waits for it: the worker reports to
  // this object and shares the job's record.
  if (worker_.joinable()) {
    ProgressCancelled = 1;
    worker_.join();
  }
}

void ProgressDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  start();
}

void ProgressDlg::start() {
  if (started_) return;
  started_ = true;
  ProgressCancelled = 0;
  worker_ = std::thread([this] { work_(this); });
}

void ProgressDlg::finish(int workerResult) { end(workerResult == kJobSucceeded && ProgressCancelled == 0 ? 1 : 2); }

void ProgressDlg::end(int dialogResult) {
  if (finished_) return;
  finished_ = true;
  cancel_->setEnabled(false);
  fnProgressMsg(bar_, 100);
  if (worker_.joinable()) worker_.join();
  done(dialogResult);
}

void ProgressDlg::reject() {
  // Closing never leaves the worker behind: it is told and the dialog ends when it has.
  if (finished_) return;
  ProgressCancelled = 1;
  cancel_->setEnabled(false);
}

int ProgressDlg::runHidden() {
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  start();
  if (!finished_) loop.exec();
  return result();
}

int RunProgressDialog(QWidget* parent, const QString& title, const QString& message, bool cancelEnabled, bool hidden,
                      const ProgressDlg::Work& work) {
  ProgressDlg dialog(title, message, cancelEnabled, work, parent);
  if (hidden) return dialog.runHidden();
  // The dialog ends by itself when its worker has ended, so it is not handed to the
  // test hook of RunModal.
  return dialog.exec();
}
