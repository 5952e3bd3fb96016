// The simple lookup lists of dbLists: six kinds of names that events, the medical
// inventory and characteristics point to by key. The callbacks of the generic list
// dialog over one kind, the save rule of the name-and-description dialog, creating an
// entry from another editor, and the two-column list of all entries.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/ReferenceRecords.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListedRow.h"

#include "TWACODBC.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;
struct NameDescParams;

// The texts of a kind: the title of its list (and usage list), the label of its dialog
// and the type text of the two-column list; empty for an unknown kind.
QString ListEntryTitle(int kind);
QString ListEntryLabel(int kind, int* textId = nullptr);
QString ListEntryTypeText(int kind);

// Empties `list` and fills it with the entries of `kind`; on success the sort of
// `sortSlot` starts on the first column ascending and `compare` (when given) orders the
// rows. 1, or 0 after a database failure (reported; the rows read so far stay).
int ListEntryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, int kind);
// The name, whatever the column.
int ListEntryListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int ListEntryListCompare(const void* first, const void* second, QDialog* dialog);
int ListEntryListFind(const char16_t* text, const void* row);
// The key of the selected entry; with none the "select an item" box and 0.
int ListEntryListSelect(QDialog* dialog, RecordListView* list);

// "New" entry of `kind` from the list dialog; the new row goes into `list` (selected
// when `selectNew`). The new key, 0 when none was made.
RecordId ListEntryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int kind);
// "New" entry of `kind` from any editor, its name labelled `label`; when
// `list` is given the new row goes into it too. The new key, 0 when cancelled.
RecordId AddListEntry(QWidget* window, DbHandle database, int kind, TextId label,
                      RecordListView* list, int selectNew);
// The selected entry in the dialog; 1 when saved.
int ListEntryListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int kind);
// The selected entry, unless an event, a characteristic or a medical-inventory item
// refers to it; 1 when deleted.
int ListEntryListDelete(QWidget* dialog, DbHandle database, RecordListView* list, int kind);
int ListEntryListUsage(QWidget* dialog, DbHandle database, RecordListView* list, int kind);

// The save function of the entry dialog: the kind and key come from the block. A name
// (at most 25 characters) not empty, without a forbidden character and unique within
// its kind in any letter case; saving the stored name unchanged writes nothing.
int ListEntryEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t* description,
                      int checked);

// The two-column list of every entry of every kind (column set 1010): names and type
// texts. Without `compare` the rows stay unsorted and the sort of `sortSlot` is left at
// "no column", under which AllListEntriesCompare groups the kinds by type text.
int AllListEntriesFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                       int sortSlot, int checkState);
// An entry's row in that list: its key, its name and its kind's type text (one text of
// `shared`, when given, for the rows of a fill).
ListedRow ListedListEntry(const ListEntryRecord& entry, SharedTexts* shared = nullptr);
int AllListEntriesGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int AllListEntriesCompare(const void* first, const void* second, QDialog* dialog);

// The generic list dialog's block for the list of one kind (title, column set, the
// callbacks above); callers add what they need, such as a select callback.
ListDialogParams ListEntryListParams(DbHandle database, int kind);
// The manager of one kind; 1 when it changed something.
int ShowListEntries(QWidget* window, DbHandle database, int kind);
