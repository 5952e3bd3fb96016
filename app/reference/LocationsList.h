// Locations: the places events, breedings, milkings, egg records and media name, on the
// farm or off-site. The callbacks of the generic list dialog over them; adding one, the
// save function and the combo are in ui/LocationCombo.h, since lower dialogs use them. A
// row of key 0 is the "<< No Location >>" row: first in either direction, never edited
// or deleted.
#pragma once

#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

class QDialog;
class QWidget;
class RecordListView;

// Empties `list` and fills it with every location (check mark `checkState`); with
// `withSpecialRow` and at least one location the "<< No Location >>" row goes first,
// selected. The sort of `sortSlot` starts on the first column ascending and `compare`
// (when given) orders the rows and header clicks. 1, or 0 after a database failure
// (reported; the rows read so far stay).
int LocationListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, int checkState);
// Column 0 the name, 1 "Yes"/"No" for off-site, 2 the description.
int LocationListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
// Texts in the regional locale ignoring case; the off-site column by its flag.
int LocationListCompare(const void* first, const void* second, QDialog* dialog);
int LocationListFind(const char16_t* text, const void* row);

// The selected location in the dialog; 1 when saved.
int LocationListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// The selected location, unless an event, event type, breeding, breeding result, milking,
// egg record or media item names it; 1 when deleted.
int LocationListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
int LocationListUsage(QWidget* dialog, DbHandle database, RecordListView* list);

// The Locations manager; 1 when it changed something.
int ShowLocationsList(QWidget* window, DbHandle database);
