// The reminders list's commands on a list view, shared by the main program's reminders
// list (on the generic list dialog) and the reminders program's window: the filter
// drop-down, the fill, cell texts, order and find, and add, edit, delete and Completed.
// Every function works on the database it is handed, never on a program-wide one.
#pragma once

#include "db/reminders/ReminderList.h"
#include "db/records/RecordBasics.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;

// Fills the filter drop-down with the five filters and chooses the row of
// `initialFilter`.
int FillReminderFilterCombo(QComboBox* combo, int initialFilter);
// The filter code of the drop-down's chosen row (Active when none is chosen).
int ChosenReminderFilter(const QComboBox* combo);

// Empties `list` and loads the reminders that pass `filter` into it (see
// LoadReminderList); after a load the list is in date, time and farm order (no sort
// column) and enabled when it has rows. A failed load is reported, but for a farm
// without a reminders table. The library's result.
int RemindersListFill(QWidget* dialog, DbHandle database, RecordListView* list, RecordId key, int16_t target,
                      int filter, const char16_t* farmName, const ListCompare& compare, int sortSlot);

int RemindersListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
// Orders two rows by the dialog's sort state (CompareReminderRows).
int RemindersListCompare(const void* first, const void* second, QDialog* dialog);
int RemindersListSearch(const char16_t* text, const void* row);

// A new reminder of record `key` of kind `target` through the editor, then its copies.
// With a list the new row is appended (selected with `selectNew`) when `filter` shows
// it, else the "not shown" warning; without one it is only written. The new key, or 0
// when the user cancelled.
RecordId RemindersListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId key,
                          int16_t target, int filter);
// The editor on the selected row, then its copies; a row that no longer passes `filter`
// leaves the list. 1 when saved.
int RemindersListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int filter);
// Deletes the selected reminder after asking (an event's next planned procedure with a
// date also clears the event's date); the row goes only after the delete. 1 when deleted.
int RemindersListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
// 1 when a row is selected and its reminder is not completed.
int RemindersListCanComplete(RecordListView* list);
// Marks the selected reminder completed; 1 when its row left the list (the filter
// shows no completed rows), else 0.
int RemindersListComplete(QWidget* dialog, DbHandle database, RecordListView* list, int filter);

// The block of the generic list dialog for a reminders list: the view (kRemindersAll,
// kRemindersGeneral, kRemindersOfRecord) is also the column set; `target` -1 lists all
// reminders of the farm.
void SetUpRemindersList(ListDialogParams& params, DbHandle database, int view, RecordId key, int16_t target,
                        int initialFilter);
