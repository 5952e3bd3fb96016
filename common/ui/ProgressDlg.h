// Progress dialog 1329: a message line, a bar and Cancel over a worker thread. The
// worker starts when the dialog opens and reports by posted messages: a status text
// (kMsgWorkStatus, the text from the utility heap, freed here), a percent
// (kMsgWorkPercent) and its end (kMsgWorkEnd, or kMsgZipProgress from zip jobs) with
// kJobSucceeded or another result. Cancel sets ProgressCancelled and waits for the
// worker; the dialog ends only after the worker has ended, with 1 when it succeeded and
// was not cancelled, else 2. Internet jobs post kMsgNetStatus, kMsgNetPercent and
// kMsgNetEnd instead, and the dialog ends with the result their end carries.
#pragma once

#include <QDialog>

#include <functional>
#include <thread>

class DialogLayout;
class QLabel;
class QProgressBar;
class QPushButton;

class ProgressDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1329;
  enum ControlId : int { kProgressBar = 1053, kMessageLine = 1246, kCancelButton = 2 };

  // `work` runs on the worker with this dialog as the receiver of its messages.
  using Work = std::function<void(QObject* window)>;
  ProgressDlg(const QString& title, const QString& message, bool cancelEnabled, Work work, QWidget* parent = nullptr);
  ~ProgressDlg() override;

  // Starts the worker without showing the dialog (a job that works unseen) and waits,
  // handling the messages, until it has ended. Answers the dialog's result.
  int runHidden();

  QProgressBar* bar() const { return bar_; }
  QLabel* messageLine() const { return message_; }
  QPushButton* cancelButton() const { return cancel_; }

  void reject() override;  // Cancel, Escape and the close box: the worker is asked to stop

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void start();
  void finish(int workerResult);
  void end(int dialogResult);

  DialogLayout* layout_;
  QProgressBar* bar_;
  QLabel* message_;
  QPushButton* cancel_;
  Work work_;
  std::thread worker_;
  bool started_ = false;
  bool finished_ = false;
};

// Runs a progress dialog modally (hidden with `hidden`) and answers its result: 1 when
// the worker succeeded and was not cancelled, else 2.
int RunProgressDialog(QWidget* parent, const QString& title, const QString& message, bool cancelEnabled, bool hidden,
                      const ProgressDlg::Work& work);
