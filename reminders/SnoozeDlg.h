// The snooze dialog: the hour of the day at which the reminders program looks for due
// reminders again.
#pragma once

#include <QDialog>

class DialogLayout;
class QRadioButton;

class SnoozeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1400;
  enum ControlId : int {
    kRadio8 = 1001,
    kRadio12 = 1002,
    kRadio16 = 1003,
    kRadio20 = 1004,
    kRadio4 = 1005,
    kRadio24 = 1006,
    kNote = 1007,
    kLabel4 = 1008,
    kLabel8 = 1009,
    kLabelNoon = 1010,
    kLabel16 = 1011,
    kLabel20 = 1012,
    kLabelMidnight = 1013,
    kSnooze = 1,
    kCancel = 2,
  };

  // `hour` is the stored wake-up hour; on Snooze it receives the chosen one, which is
  // stored first (a failed write is shown, and the dialog stays).
  SnoozeDlg(int* hour, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // Snooze: ends with 1
  void reject() override;  // Cancel: ends with 2

 private:
  int* hour_;
  DialogLayout* layout_;
};

// Runs the snooze dialog on `hour`; 1 when the user chose Snooze (the hour is stored
// through the pointer), else 2.
int RunSnoozeDialog(QWidget* parent, int* hour);

// The AM and PM designators of the regional settings when they use a 12-hour clock and
// both are set; both empty otherwise.
struct TimeDesignators {
  QString am;
  QString pm;
};
TimeDesignators TwelveHourDesignators();
