// The in-place editors over the value cell of the second details list: a text, list,
// note, date (with a Calendar button), pair or time editor opens on a click into the
// value column or on Enter; Enter or leaving the editor takes the value into the row's
// record copy, Escape drops it. Nothing is written to the database here: a taken value
// marks its field pending when it differs from the stored value (DetailsEditState).
//
// Focus: text, date, pair and time editors stay open when the focus goes to another
// window; they end on Enter, Escape, a mouse press on the list or the start of a
// column resize. List and note editors also end (taking the value) when they lose the
// focus. At most one editor is open: opening one first takes the open one's value.
#pragma once

#include "details/DetailCellRules.h"
#include "db/records/EventRecords.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>

class DetailCellEditing : public QObject {
 public:
  // `context` gives the window, the farm and the View option at the moment of use;
  // `stateChanged` is called whenever an editor opened or ended or pending bits changed
  // (the main window brings its lists and buttons in line).
  // Owned by the list; its owner deletes it before the list's destruction begins (the
  // list's parts are gone by the time its children are deleted).
  DetailCellEditing(RecordListView* list, DetailsEditState* state, DetailEditServices services,
                    std::function<DetailsContext()> context, std::function<void()> stateChanged);
  ~DetailCellEditing() override;

  // Opens the editor of the row's value (or runs its picker). 1 when an editor opened.
  int begin(int row);
  // Takes (cancel false) or drops the open editor's value and closes it. Returns 1.
  int end(bool cancel);
  bool isOpen() const { return host_ != nullptr; }
  int editedRow() const { return row_; }
  // The control that a field error is shown on: the edit of a text, date or pair
  // editor, the combo of a list editor, the pair's combo when `combo` is set.
  QWidget* errorControl(bool combo = false) const;
  // The editor's controls (null when it has none of the kind).
  QLineEdit* lineEdit() const { return edit_; }
  QComboBox* comboBox() const { return combo_; }
  QPlainTextEdit* noteEdit() const { return note_; }
  QTimeEdit* timeEdit() const { return time_; }
  QCheckBox* timeCheck() const { return timeCheck_; }
  QToolButton* calendarButton() const { return calendar_; }
  QWidget* host() const { return host_; }

  RecordListView* list() const { return list_; }
  DetailsEditState& state() { return *state_; }
  const DetailEditServices& services() const { return services_; }
  DetailsContext context() const { return context_(); }
  void notifyStateChanged() {
    if (stateChanged_) stateChanged_();
  }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool buildEditor(const CellRule& rule, ListNode& row);
  void place(const CellRule& rule);
  void takeValue();
  void runPicker(int row);
  void onCalendar();
  void destroyEditor();
  // The list's own keys and mouse presses.
  bool listEvent(QObject* watched, QEvent* event);
  bool editorKey(QObject* watched, QKeyEvent* key);

  RecordListView* list_;
  // The windows whose events it watches, kept so that telling them apart calls nothing.
  QObject* viewport_;
  QObject* header_;
  QObject* headerViewport_;
  DetailsEditState* state_;
  DetailEditServices services_;
  std::function<DetailsContext()> context_;
  std::function<void()> stateChanged_;

  int row_ = -1;
  CellRule rule_;
  QPointer<QWidget> host_;
  QPointer<QLineEdit> edit_;
  QPointer<QComboBox> combo_;
  QPointer<QPlainTextEdit> note_;
  QPointer<QTimeEdit> time_;
  QPointer<QCheckBox> timeCheck_;
  QPointer<QToolButton> calendar_;
  bool enterDown_ = false;
  bool ending_ = false;
};

// The editing object of a second details list, or null.
DetailCellEditing* CellEditingOf(const RecordListView* details2);
// Opens the editor of a row of the list (column 1): the savers reopen a refused field
// with it. Marks the edit open and tells the window. 1 when an editor opened.
int BeginCellEdit(RecordListView* details2, int row);
// How a saver refuses a field: selects its row, reopens its editor when `reopen` (the
// error then shows on the editor's edit, or on its combo when `combo`), else shows it on
// the list. Answers 0.
int RefuseDetailField(QWidget* window, RecordListView* details2, int row, bool reopen, bool combo,
                      const QString& title, const QString& text);
// Puts the inventory lot (else the medication) the event names into the second block of
// the event's medication rows, or empties it.
void SetEventMedicationSource(RecordListView* details2, DbHandle database, const EventRecord& event);
