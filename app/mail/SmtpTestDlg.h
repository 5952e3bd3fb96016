// The test of the e-mail settings being edited (dialog 1329): one message from the
// user's address to itself, sent by a worker while the dialog shows a running bar, the
// worker's last status text and Cancel. When the test has ended, or at once when the
// user cancels, the button turns into OK and closes the dialog.
#pragma once

#include "core/mail/SmtpTest.h"

#include <QDialog>

#include <memory>
#include <thread>

class DialogLayout;
class QLabel;
class QProgressBar;
class QPushButton;

class SmtpTestDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1329;
  enum ControlId : int { kProgressBar = 1053, kMessageLine = 1246, kButton = 2 };

  SmtpTestDlg(const SmtpTestSettings& settings, QWidget* parent = nullptr);
  ~SmtpTestDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  // 1 when the test message was sent and the user did not cancel, else 0.
  int testResult() const { return result_; }
  bool ended() const { return ended_; }

  // The button, Escape and the close box: Cancel while the test runs, OK afterwards.
  void reject() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // What the dialog shares with its worker; it outlives whichever of them ends last.
  struct Shared;

  void showStatus(TextId status, const QString& value);
  void end(bool sent);
  void stopListening();

  DialogLayout* layout_;
  QLabel* message_;
  QProgressBar* bar_;
  QPushButton* button_;
  SmtpTestSettings settings_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  bool ended_ = false;
  int result_ = 1;
};

// Runs the test dialog modally over `owner` and answers 1 when the test message was
// sent, once the user has closed the dialog; else 0.
int TestSmtpSettings(QWidget* owner, const SmtpTestSettings& settings);
