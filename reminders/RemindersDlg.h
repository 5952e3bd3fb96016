// The reminders program's one window: the reminders of every farm with the status
// filter and find of the reminders list, Edit, Delete, Completed and Refresh, and Snooze,
// which hides it until the wake-up hour. It is the list dialog with the reminders
// program's own fill, commands and sleeping.
#pragma once

#include "db/reminders/FarmReminders.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListManagerDlg.h"

#include <QTimer>

#include <memory>
#include <optional>

class FarmScanJob;
class QLabel;
class ReminderAttention;
class WakeupTimer;
struct FarmScanOutcome;

class RemindersDlg : public ListManagerDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 101;
  static constexpr int kMsgSnooze = 52;  // wParam 1: ask for the hour first
  static constexpr int kMinimizedSignalMs = 60 * 60 * 1000;
  // A farm another program was writing is looked at again after this long.
  static constexpr int kUnreadFarmsRetryMs = 60 * 1000;

  explicit RemindersDlg(ReminderAttention& attention, QWidget* parent = nullptr);
  ~RemindersDlg() override;

  bool snoozing() const { return snoozing_; }
  WakeupTimer& wakeup() const { return *wakeup_; }
  const QTimer& minimizedSignal() const { return minimizedSignal_; }
  const QTimer& unreadFarmsRetry() const { return unreadFarmsRetry_; }
  // The farms are being read (the list shows what it showed before meanwhile).
  bool scanning() const;
  // The line under the list that names the farms the last scan could not read.
  QLabel* unreadFarmsNotice() const { return notice_; }
  void setScanLimits(const FarmScanLimits& limits) { scanLimits_ = limits; }

  // Reads the farms that another program was writing at the last scan, and adds their
  // reminders to the list. Runs a minute after that scan.
  void lookAgainAtUnreadFarms();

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

  // What a scan reads and what follows it: a whole refill (no farms named), or a second
  // look at the farms named, whose reminders are added to the list.
  struct ScanRequest {
    int filter = 0;
    bool afterWakeup = false;
    bool withSound = false;
    QStringList farms;
  };

  void refill(bool afterWakeup, bool withSound);
  void scan(const ScanRequest& request);
  void scanFinished(const ScanRequest& request, FarmScanOutcome& outcome);
  int showScannedRows(FarmScanOutcome& outcome);
  int addScannedRows(FarmScanOutcome& outcome);
  void noteUnreadFarms(const ScanRequest& request, const FarmReminderScan& scan);
  void showDueReminders(int total, bool withSound);
  void snooze(bool askHour);
  void wakeUp();
  void chooseDueFilter();

  std::unique_ptr<ListDialogParams> windowParams_;
  ReminderAttention& attention_;
  WakeupTimer* wakeup_;
  QTimer minimizedSignal_;
  bool snoozing_ = false;
  bool firstRefill_ = true;
  FarmScanJob* scanJob_;
  FarmScanLimits scanLimits_;
  // A refill asked for while a scan ran: it follows, and the running scan's rows are dropped.
  std::optional<ScanRequest> nextScan_;
  QLabel* notice_;
  QStringList busyFarms_;
  QStringList overLimitFarms_;
  QStringList notPlainFileFarms_;
  // The lines of the farms left half changed that could not be put right.
  QStringList interruptedFarms_;
  // The lines of the farms that did not open for reading.
  QStringList unreadableFarms_;
  ScanRequest unreadFarmsRequest_;
  QTimer unreadFarmsRetry_;
};
