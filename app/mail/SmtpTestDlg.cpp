#include "mail/SmtpTestDlg.h"

#include "core/texts/Texts.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

// The worker reaches the dialog only through `dialog`, under the mutex, and only to post;
// the dialog clears it when it stops listening (Cancel, close), so that nothing the
// worker does later can reach a dialog that has moved on or is gone. The transfer reads
// `cancel` while it runs and ends when it is raised.
struct SmtpTestDlg::Shared {
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  SmtpTestDlg* dialog = nullptr;

  template <class F>
  void post(F call) {
    std::lock_guard lock(mutex);
    if (dialog)
      QMetaObject::invokeMethod(dialog, [target = dialog, call = std::move(call)] { call(target); }, Qt::QueuedConnection);
  }
};

namespace {

// Status texts are shown cut to the length of the block they were made in.
constexpr int kStatusChars = 255;

}  // namespace

SmtpTestDlg::SmtpTestDlg(const SmtpTestSettings& settings, QWidget* parent)
    : QDialog(parent), layout_(new DialogLayout(this)), settings_(settings), shared_(std::make_shared<Shared>()) {
  setWindowTitle(ProductTitle());
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setMinimumWidth(message_->fontMetrics().horizontalAdvance(QString(48, u'x')));
  message_->setMinimumHeight(message_->fontMetrics().lineSpacing() * 2);
  bar_ = new QProgressBar(this);
  // A range of nothing makes the bar run back and forth while the length of the test is unknown.
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  button_ = new QPushButton(Text(kTextCancel), this);
  button_->setDefault(true);
  layout_->registerControl(kMessageLine, message_, kAnchorGrowWidth);
  layout_->registerControl(kProgressBar, bar_, kAnchorGrowWidth);
  layout_->registerControl(kButton, button_, kAnchorBottomRight);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(button_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(message_);
  column->addWidget(bar_);
  column->addLayout(buttons);
  connect(button_, &QPushButton::clicked, this, &SmtpTestDlg::reject);
  shared_->dialog = this;
  layout_->ready = true;
}

SmtpTestDlg::~SmtpTestDlg() {
  stopListening();
  // The raised flag ends a transfer in progress at its next progress call, so the wait
  // is short; the worker never outlives the program.
  if (worker_.joinable()) worker_.join();
}

void SmtpTestDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (worker_.joinable() || ended_) return;
  worker_ = std::thread([shared = shared_, settings = settings_] {
    const bool sent = RunSmtpTest(settings, shared->cancel,
                                  [&shared](TextId text, const QString& value) {
                                    shared->post([text, value](SmtpTestDlg* dialog) {
                                      dialog->showStatus(text, value);
                                    });
                                  });
    shared->post([sent](SmtpTestDlg* dialog) { dialog->end(sent); });
  });
}

void SmtpTestDlg::showStatus(TextId status, const QString& value) {
  // A text that was on its way when the user cancelled does not replace "Cancelled".
  if (ended_) return;
  QString text = Text(status);
  if (!value.isNull()) text = FillPlaceholders(text, {value});
  message_->setText(text.left(kStatusChars));
}

void SmtpTestDlg::end(bool sent) {
  if (ended_) return;
  ended_ = true;
  if (!sent) result_ = 0;
  bar_->setRange(0, 100);
  bar_->setValue(100);
  button_->setText(Text(kTextOK));
  button_->setEnabled(true);
}

void SmtpTestDlg::stopListening() {
  shared_->cancel = true;
  std::lock_guard lock(shared_->mutex);
  shared_->dialog = nullptr;
}

void SmtpTestDlg::reject() {
  if (ended_) {
    done(1);
    return;
  }
  // Cancel does not wait for the worker: the dialog forgets it, says so and offers OK.
  stopListening();
  message_->setText(Text(kTextCancelled));
  result_ = 0;
  end(false);
}

void SmtpTestDlg::done(int result) {
  stopListening();
  QDialog::done(result);
}

int TestSmtpSettings(QWidget* owner, const SmtpTestSettings& settings) {
  SmtpTestDlg dialog(settings, owner);
  RunModal(dialog);
  return dialog.testResult();
}
