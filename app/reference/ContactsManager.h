// The Contacts manager on the generic list dialog: its role filter, the functions that
// fill, show, order and search its rows, and the add, edit, delete, usage and select
// actions other screens borrow. Every row is the contact's ListedRow (ContactListRows.h):
// its key and the texts of its columns.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/ContactRecords.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/reference/ContactListRows.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;

// The source module that the contact screens' database failures name.
inline constexpr char16_t kContactModule[] = u"ACFMContact";

// The contact a row of a person picker shows (ContactPersonPickers.h).
inline const ContactRecord* AsContact(const void* row) { return static_cast<const ContactRecord*>(row); }

// ---- The role combo (the list dialog's filter) ----
// "<< All >>" and, for the params' filter value: every role when it is 0, that role
// alone when it is one of them; the entry of the filter is selected. Each entry carries
// its role as item data, so every list dialog keeps its own.
int ContactListFilterSetup(QDialog* dialog, QComboBox* combo, ListDialogParams* params);
// The role of the combo's current entry (0 for "<< All >>").
int SelectedContactRole(const QComboBox* combo);
// Refills the list for the role chosen in the combo.
int ContactListFilterChanged(QDialog* dialog, RecordListView* list, QComboBox* combo, ListDialogParams* params);

// ---- Filling and the row callbacks ----
// Empties `list` and lists every contact that has a bit of `typeFilter` in TYPE (every
// contact for 0), the contact `selectedId` and those of `presetIds` whatever their roles.
// The selected row goes in selected and, like the preset rows, with `checkState` as its
// check mark. The slot's sort is reset to the first column and the rows sorted with
// `compare`. Returns 1, or 0 after a reported database failure.
int ContactListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                    int sortSlot, RecordId selectedId, int typeFilter, const std::vector<RecordId>& presetIds,
                    int checkState);
// The same with the rule of which contacts are kept given by the caller, and the rows
// ordered by a comparator of the caller's.
int FillContactRows(QWidget* dialog, DbHandle database, RecordListView* list,
                    const std::function<bool(const ContactRecord&)>& keep, RecordId selectedId,
                    const std::vector<RecordId>& presetIds, int checkState,
                    const std::function<int(const void*, const void*)>& compare, int sortSlot);
int ContactListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
// The texts of the dialog's sort column compared as lists compare, times its direction;
// column 0 ascending before any header click.
int ContactListCompare(const void* first, const void* second, QDialog* dialog);
// 1 when the name, address, note or a contact person's name, title or comment holds the
// text (both upper-cased).
int ContactListFind(const char16_t* text, const void* row);

// ---- Actions on the list (each takes the list dialog, or another dialog, as `dialog`) ----
// The editor on a new contact of the roles `presetType`; on OK the dialog's changed flag
// is set and, with a list, the contact goes in at the top (selected with `selectNew`).
// The new key, 0 when cancelled.
RecordId ContactListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int presetType);
// The editor on the selected row; 1 when a row was selected, 0 (after saying so) when none.
int ContactListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Deletes the selected contact after the reference check and the question; 1 when deleted.
// DeleteListedContact does the same for the contact `key` and leaves the list's rows to
// the caller.
int DeleteListedContact(QWidget* dialog, DbHandle database, RecordId key);
int ContactListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
// The Usage list of the selected contact.
int ContactListUsage(QWidget* dialog, DbHandle database, RecordListView* list);
// The Usage list of the contact `contact` titled with `name` (ContactUsageName: its
// first name that is set); `listButtons` offers the list dialog's refresh, export and
// e-mail buttons.
void RunContactUsage(QWidget* dialog, DbHandle database, RecordId contact, const QString& name, bool listButtons);
QString ContactUsageName(const ContactRecord& contact);
QString ContactUsageName(const ListedRow& contact);
// The selected row's key, or 0 after "Please select an item from the list".
RecordId ContactListSelect(QWidget* dialog, RecordListView* list);
// The editor on the contact `contactId`; 1 when it was saved.
int EditContact(QWidget* parent, DbHandle database, RecordId contactId);

// The list dialog's block over the contacts of the roles `typeFilter` (column set 1090,
// the role filter, New, Edit, Delete and Find) titled `title`; the
// caller adds how it fills and what OK does.
ListDialogParams ContactListParams(DbHandle database, int typeFilter, TextId title);
// OK and Cancel as the texts of the list dialog's closing buttons.
void SetOkCancelTexts(ListDialogParams& params);

// The Contacts manager titled `title`, filtered to `typeFilter`, with
// `selectedId` selected. With `selectMode` it has OK and Cancel and returns the chosen
// contact's key (0 after Cancel); otherwise it returns 0.
RecordId ShowContactsList(QWidget* window, DbHandle database, RecordId selectedId, int typeFilter, TextId title, int selectMode);

// The "Please select an item from the list" box.
void ShowSelectContactFirst(QWidget* window);
