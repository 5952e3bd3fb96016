// The reminders program's one window: the reminders of every farm with the status
// filter and find of the reminders list, Edit, Delete, Completed and Refresh, and Snooze,
// which hides it until the wake-up hour. It is the list dialog with the reminders
// program's own fill, commands and sleeping.
#pragma once

#include "ui/ListDialogParams.h"
#include "ui/ListManagerDlg.h"

#include <QTimer>

#include <memory>

class ReminderAttention;
class WakeupTimer;

class RemindersDlg : public ListManagerDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 101;
  static constexpr int kMsgSnooze = 52;  // wParam 1: ask for the hour first
  static constexpr int kMinimizedSignalMs = 60 * 60 * 1000;

  explicit RemindersDlg(ReminderAttention& attention, QWidget* parent = nullptr);
  ~RemindersDlg() override;

  bool snoozing() const { return snoozing_; }
  WakeupTimer& wakeup() const { return *wakeup_; }
  const QTimer& minimizedSignal() const { return minimizedSignal_; }

  // Another copy of the program was started: come forward, and when sleeping, wake up
  // and refill without signals.
  void secondCopyStarted();

  // Escape and the Snooze button: go to sleep after asking for the hour.
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The block the list dialog works on is made before the dialog and kept with it.
  RemindersDlg(std::unique_ptr<ListDialogParams> windowParams, ReminderAttention& attention, QWidget* parent);

  void refill(bool afterWakeup, bool withSound);
  int loadFromAllFarms(int filter);
  void snooze(bool askHour);
  void wakeUp();
  void chooseDueFilter();

  std::unique_ptr<ListDialogParams> windowParams_;
  ReminderAttention& attention_;
  WakeupTimer* wakeup_;
  QTimer minimizedSignal_;
  bool snoozing_ = false;
  bool firstRefill_ = true;
};
