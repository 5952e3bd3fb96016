// The reminder editor (dialog 1398): the task, date and time, pre-notify count and unit,
// completed state and result of one reminder, and for general and animal reminders the
// way to its replication settings. On OK it writes the reminder itself (and, for an
// event's next planned procedure, the event's planned date with it); the copies of a
// replicated reminder are its caller's to write.
#pragma once

#include "db/records/ReminderRecords.h"
#include <QDialog>
#include <QString>

#include <functional>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The replication dialog and the description of the settings, given by the caller that
// has them; without them the Replicate button is greyed and the settings read "None".
struct ReminderReplicationUi {
  std::function<int(QWidget* parent, ReminderRecord& reminder)> edit;  // 1 when settings were stored
  std::function<QString(const ReminderRecord& reminder)> describe;
};

class EditReminderDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1398;
  enum ControlId : int {
    kTypeLabel = 1284,
    kType = 1293,
    kKind = 1306,
    kTargetLabel = 1472,
    kTarget = 1699,
    kTaskLabel = 1700,
    kTask = 1730,
    kDateLabel = 1286,
    kDate = 1288,
    kTime = 1289,
    kCalendar = 1701,
    kCalculator = 1702,
    kPreNotifyLabel = 1741,
    kPreNotifyCount = 1703,
    kPreNotifyUnit = 1740,
    kCompleted = 1739,
    kResult = 1746,
    kReplicate = 3,
    kReplication = 1704,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  // Edits `reminder` in place: a new one (key 0) has AFID_XXX, TARGET and the database
  // handle set by the caller; an existing one is a copy of its stored row with the
  // handle set. Whether it is new is decided here, once.
  EditReminderDlg(ReminderRecord& reminder, const ReminderReplicationUi& replication = {}, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // checks, writes, ends with 1; stays open after a failure
  void reject() override;  // ends with 2

 private:
  void showDateAndTime();
  void openCalendar();
  void openCalculator();
  void openReplication();
  void showReplication();
  bool datesOwnedByRecord() const;

  ReminderRecord& reminder_;
  ReminderReplicationUi replication_;
  const bool isNew_;
  DialogLayout* layout_;
  QPlainTextEdit* task_;
  QLineEdit* date_;
  QLineEdit* time_;
  QLineEdit* preNotifyCount_;
  QComboBox* preNotifyUnit_;
  QCheckBox* completed_;
  QPlainTextEdit* result_;
  QLineEdit* replicationText_;
};

// Runs the editor modally on `reminder` (see EditReminderDlg): 1 after OK (the reminder
// is written), 2 after Cancel (the caller discards the record).
int EditReminder(QWidget* parent, ReminderRecord& reminder, const ReminderReplicationUi& replication = {});
