// Save, Cancel and Undo of the fields edited in place in the second details list.
#pragma once

#include "details/DetailCellEditors.h"

// Hands the Details-1 row to its subsystem's saver (pedigree parents are written here).
// Answers the saver's result, or 1 when the row's kind saves nothing. Does nothing and
// answers 0 while an editor is open. On success the pending bits are emptied; on 0
// every record copy and pending bit stays as it was.
int SaveDetailEdits(DetailCellEditing& editing);
// Drops every pending edit: the caller refills the lists. Answers 1.
int CancelDetailEdits(DetailCellEditing& editing);
// Puts the field of the Details-2 row `row` back to its stored value, with the fields
// that depend on it, and clears its pending bit. 1 when restored; 0 when the row's field
// cannot be restored (nothing changes).
int ResetDetailItem(DetailCellEditing& editing, int row);
