// The "Animals" list of the View menu: every animal of the farm in the generic list
// dialog, with New, Edit, Delete, Find and a button that switches the selected animal
// between Active and not.
#pragma once

#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

class QDialog;
class QWidget;
class RecordListView;

// The custom-button enable test: 1 when `list` has a selected row.
int IsListRowSelected(QDialog* dialog, DbHandle database, RecordListView* list);

// The dialog's block: title 10003 "Animals", column set 1040, sort slot 2, every gender,
// the "Toggle Active" button.
ListDialogParams AnimalsListParams(DbHandle database);
// Runs the dialog; 1 when an animal was added, changed or deleted.
int ShowAnimalsList(QWidget* window, DbHandle database);
