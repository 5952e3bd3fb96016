// Deleting the record of a list's selected row after the user's confirmation.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <QString>

class QWidget;
class RecordListView;

// The selected row of `list`: with none, the "select an item" box and 0. A row whose
// record key (`keyOf`) is 0 is left alone (0). Otherwise the user is asked; on Yes the
// database row is deleted with `deleteRow` (a failure is reported with `module` and the
// row stays), then the list row goes and the window's layout is marked changed. Answers
// the delete's result, 0 when not confirmed.
int ConfirmDeleteSelectedRecord(QWidget* window, DbHandle database, RecordListView* list,
                                RecordId (*keyOf)(const RecordListView* list, int row),
                                int (*deleteRow)(DbHandle database, RecordId key), const char16_t* module);
// The same with a question of the caller's instead of "Are you sure you want to delete
// this item?".
int ConfirmDeleteSelectedRecord(QWidget* window, DbHandle database, RecordListView* list,
                                RecordId (*keyOf)(const RecordListView* list, int row),
                                int (*deleteRow)(DbHandle database, RecordId key), const char16_t* module,
                                const QString& question);
