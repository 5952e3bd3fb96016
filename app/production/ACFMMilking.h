// Milking records.
#pragma once

#include "TWACODBC.h"

class QWidget;
class RecordListView;

// Deletes the milking record of the list's selected row (a details node or a
// MilkingRecord row) after the user's confirmation; see ConfirmDeleteSelectedRecord.
int MilkingListDelete(QWidget* window, DbHandle database, RecordListView* list);
