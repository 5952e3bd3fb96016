// Egg records.
#pragma once

#include "TWACODBC.h"

class QWidget;
class RecordListView;

// Deletes the egg record of the list's selected row (a details node or an EggRecord row)
// after the user's confirmation; see ConfirmDeleteSelectedRecord.
int EggListDelete(QWidget* window, DbHandle database, RecordListView* list);
