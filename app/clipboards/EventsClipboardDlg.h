// The Events Clipboard dialog (1426) on one entry: its name, dates and location, which
// are saved or cancelled on their own, and the events recorded through it, one row per
// animal link. While the entry has unsaved changes the events cannot be touched and the
// dialog cannot be left; a new entry can take events only after its first save.
#pragma once

#include "db/records/ClipboardRecords.h"
#include "db/records/EventRecords.h"
#include "ui/dates/DateButtons.h"
#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordListView;

struct EventsClipboardParams {
  int32_t newEntry = 0;  // created by Add and not saved by the user yet
  int32_t viewOnly = 0;  // opened from the details pane: nothing may change
  ClipboardEntryRecord stored{};   // as last written
  ClipboardEntryRecord working{};  // what the controls edit; MODIFIED collects the change bits
};

// One row of the event list: an animal's link to an event of the entry.
struct EventsClipboardRow {
  EventXrefRecord link{};
  int32_t dateKey = 0;   // the event's date as a sort key
  bool present = false;  // seen again by the last refresh
};

class EventsClipboardDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1426;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kStartLabel = 1286,
    kStart = 1288,
    kStartCalendar = 1055,
    kStartCalculator = 1060,
    kEndLabel = 1287,
    kEnd = 1312,
    kEndCalendar = 1056,
    kEndCalculator = 1061,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1057,
    kSave = 1243,
    kCancelChanges = 1242,
    kEvents = 1147,
    kAddEvent = 1647,
    kEditEvent = 1648,
    kDeleteEvent = 1649,
    kExport = 1058,
    kEmail = 1351,
    kSeparator = 1260,
    kExit = 1,
  };

  EventsClipboardDlg(EventsClipboardParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* events() const { return events_; }

  // Save: checks and writes the entry's own fields; 1 when written.
  int save();
  // Cancel: back to what is stored.
  void cancelChanges();
  // Re-reads the entry's event links (with `refresh`: keeps the rows still there).
  void fillEvents(bool refresh);
  void addEvent();
  void editEvent();
  void deleteEvent();

  void reject() override;  // Escape: Exit when it may be left, else the entry's Cancel

 private:
  void build();
  void showEntry();
  void setCleanState();
  void setChangedState();
  void setNewState();
  void setViewOnly();
  void markChanged(int32_t bit);
  void onNameEdited();
  void onDateEdited(bool end);
  void onLocationChosen();
  void onNewLocation();
  void onDateButton(bool end, bool calendar);
  void exitDialog();

  EventsClipboardParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
  QLineEdit* name_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
  QComboBox* location_ = nullptr;
  QToolButton* newLocation_ = nullptr;
  DateButtons startDateButtons_ = {};
  DateButtons endDateButtons_ = {};
  QToolButton* saveChanges_ = nullptr;
  QToolButton* cancelChanges_ = nullptr;
  QToolButton* addEvent_ = nullptr;
  QToolButton* editEvent_ = nullptr;
  QToolButton* deleteEvent_ = nullptr;
  QToolButton* exportList_ = nullptr;
  QToolButton* emailList_ = nullptr;
  QPushButton* exit_ = nullptr;
  RecordListView* events_ = nullptr;
  int locationIndex_ = -1;
  bool filling_ = false;
};

// Runs the dialog modally; 1, or 2 when the entry is still new (never saved).
int RunEventsClipboardDialog(QWidget* parent, DbHandle database, EventsClipboardParams& params);
// The dialog read-only on a stored entry; the read's result (0: not read, reported).
int ShowEventsClipboardEntry(QWidget* window, DbHandle database, RecordId entry);
