// The main window's side of the in-place editing of the second details list: the
// fillers, pickers and savers of the subsystems handed to the details code, the Save,
// Cancel and Undo buttons, and the edit and delete of the details lists' rows by kind.
#pragma once

#include "details/DetailCellRules.h"

class DetailCellEditing;
class MainDlg;
class QWidget;
class RecordListView;

// What the details code needs of the subsystems above it.
DetailEditServices MainDetailEditServices();
// Puts the editing on the window's second details list. Answers it.
DetailCellEditing* InstallDetailEditing(MainDlg* window);

// The three buttons: Save writes the pending edits and refills the lists; Cancel drops
// them and refills; Undo puts the selected row's field back. Each answers 1 when it did
// something.
int SaveDetailsCommand(MainDlg* window);
int CancelDetailsCommand(MainDlg* window);
int UndoDetailsCommand(MainDlg* window);

// Edit and delete of the selected row of the first details list, the edit of the
// selected row of the second, by the row's kind.
int EditDetails1Item(QWidget* window, DbHandle database);
int EditDetails2Item(QWidget* window, DbHandle database);
int DeleteDetails1Item(QWidget* window, RecordListView* details1, RecordListView* details2);
