// The replication dialog (1399): how a reminder is to be repeated when it is saved.
// It edits only the record's in-memory replication settings.
#pragma once

#include "db/records/ReminderRecords.h"
#include "ui/reminders/EditReminderDlg.h"

#include <QDialog>

class DialogLayout;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class ReminderReplicationDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1399;
  enum ControlId : int {
    kNone = 1725,
    kDailyGroup = 1721,
    kDailyEvery = 1704,
    kDays = 1705,
    kDaysLabel = 1726,
    kWeeklyGroup = 1727,
    kWeeklyEvery = 1707,
    kWeeks = 1708,
    kWeeksLabel = 1728,
    kSunday = 1294,
    kMonday = 1729,
    kTuesday = 1285,
    kWednesday = 1287,
    kThursday = 1290,
    kFriday = 1291,
    kSaturday = 1292,
    kMonthlyGroup = 1731,
    kMonthlyEvery = 1730,
    kMonths = 1739,
    kMonthsLabel = 1740,
    kMonthlyOnDay = 1709,
    kMonthDay = 1710,
    kMonthlyOnThe = 1712,
    kMonthlyOrdinal = 1706,
    kMonthlyDayKind = 1713,
    kYearlyGroup = 1736,
    kYearlyEvery = 1715,
    kYears = 1716,
    kYearsLabel = 1737,
    kYearlyOn = 1717,
    kYearlyMonth = 1719,
    kYearDay = 1718,
    kYearlyOnThe = 1720,
    kYearlyOrdinal = 1722,
    kYearlyDayKind = 1723,
    kOfLabel = 1738,
    kYearlyOfMonth = 1724,
    kRepeatsLabel = 1742,
    kRepeats = 1743,
    kTimesLabel = 1744,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };
  // The weekday boxes, Sunday to Saturday (mask bit 1 << index).
  static constexpr int kWeekdayBoxes[7] = {kSunday, kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday};

  explicit ReminderReplicationDlg(ReminderRecord& reminder, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // checks; stores the settings and ends with 1
  void reject() override;  // ends with 2, the record unchanged

 private:
  void showSettings();
  // Checks the kind's "Every" radio (and clears the others and None); `sub`, when given,
  // is the sub-option to set, and `defaultSub` the one set when none of its group is.
  void selectKind(QAbstractButton* every, QAbstractButton* sub = nullptr, QAbstractButton* defaultSub = nullptr);
  bool readKind(ReminderReplication& settings);

  ReminderRecord& reminder_;
  DialogLayout* layout_;
  QRadioButton* none_;
  QRadioButton* dailyEvery_;
  QLineEdit* days_;
  QRadioButton* weeklyEvery_;
  QLineEdit* weeks_;
  QCheckBox* weekdays_[std::size(kWeekdayBoxes)];
  QRadioButton* monthlyEvery_;
  QLineEdit* months_;
  QRadioButton* monthlyOnDay_;
  QLineEdit* monthDay_;
  QRadioButton* monthlyOnThe_;
  QComboBox* monthlyOrdinal_;
  QComboBox* monthlyDayKind_;
  QRadioButton* yearlyEvery_;
  QLineEdit* years_;
  QRadioButton* yearlyOn_;
  QComboBox* yearlyMonth_;
  QLineEdit* yearDay_;
  QRadioButton* yearlyOnThe_;
  QComboBox* yearlyOrdinal_;
  QComboBox* yearlyDayKind_;
  QComboBox* yearlyOfMonth_;
  QLineEdit* repeats_;
};

// Runs the dialog modally on `reminder`: 1 when the settings were stored, else 2.
int EditReminderReplication(QWidget* parent, ReminderRecord& reminder);

// What the reminder editor needs of replication: this dialog and the description.
ReminderReplicationUi ReminderReplicationEditing();
