// The events clipboard: named sets of events recorded together. Each set is a
// dbClipboard row of TYPE 1 (name, start and end date, location); the animal links of
// the events recorded through it carry its key. This file holds the list of the sets
// (the generic list dialog with its callbacks) and forgetting a set; the dialog on one
// set is EventsClipboardDlg.
#pragma once

#include "db/rows/ClipboardEntries.h"
#include "db/records/RecordBasics.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

class QDialog;
class QWidget;
class RecordListView;

// ---- The list of entries ----
// Empties the list and puts in every events clipboard entry, sorted on the first column.
// 1, or 0 after a database failure (reported; the rows read so far stay).
int EventsClipboardListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                            int sortSlot);
// Name, start date, end date, location name.
int EventsClipboardListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int EventsClipboardListCompare(const void* first, const void* second, QDialog* dialog);
// 1 when the entry's name contains the text, ignoring case.
int EventsClipboardListMatch(const char16_t* text, const void* row);
// A new entry, written at once so that events can point at it, then its dialog. When
// the user left it without ever saving, the entry is deleted again. The key handed out,
// 0 when the first write failed (reported).
RecordId EventsClipboardListAdd(QWidget* dialog, DbHandle database, RecordListView* list);
// The dialog on the selected entry; 0 without a selection, else 1.
int EventsClipboardListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Forgets the selected entry after confirmation: its events stay, their links only lose
// the entry's key. 1 when deleted.
int EventsClipboardListDelete(QWidget* dialog, DbHandle database, RecordListView* list);


// The list of entries ("Events Clipboard (List of Previous Activity)"); 1 when something
// was changed through it, so the caller refreshes what it shows.
int ShowEventsClipboardList(QWidget* window, DbHandle database);
