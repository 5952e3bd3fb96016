// An animal's alternate names and identifiers in the main window's details pane: adding
// one to the selected animal, editing and deleting the link of a Details-1 row, and
// writing the in-place edits of its Details-2 field rows.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

class QWidget;
class RecordListView;
struct ListNode;

// Picks a type and runs the editor in write mode for `animal`; the new link goes at the
// top of `details1`, selected. 1 when the editor saved (or the animal already had that
// type and was told so), 0 when nothing was done.
int AddNameForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal);
int AddIdForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal);

// The editor in write mode on the link of Details-1 row `row`; after OK the row is drawn
// again, or removed when `animal` was taken off the value. 1.
int DetailsNameEdit(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal);
int DetailsIdEdit(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal);

// Asks, then deletes the selected row's link (the value row stays, so the other animals
// of a shared identifier keep it). 1 when deleted.
int DetailsNameDelete(QWidget* window, DbHandle database, RecordListView* details1);
int DetailsIdDelete(QWidget* window, DbHandle database, RecordListView* details1);

// Writes the value text (and comment) edited in `details2` to the value of the link row
// `linkNode`: 1 when written or nothing changed, 0 after a failed write (shown).
int SaveNameCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& linkNode);
int SaveIdCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& linkNode);
