// The end of a list dialog's fill, which every fill over stored rows shares.
#pragma once

#include "ui/lists/ListDialogParams.h"

class QWidget;
class RecordListView;

// The sort of `slot` on the first column ascending, the rows (when any) sorted with
// `compare` (each call handed the dialog) and the list enabled.
void SortFilledList(QWidget* dialog, RecordListView* view, int slot, const ListCompare& compare);
