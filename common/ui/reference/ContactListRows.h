// The row every list of contacts keeps: the contact's key and the text of each column of
// the contacts' column set (name, address, numbers, note, the two contact persons), made
// once when the row is made. A contact record is some 28 KB of fixed-size fields; its
// row holds what the contact has written and nothing else. Commands read the record
// again by its key.
#pragma once

#include "db/records/ContactRecords.h"
#include "ui/lists/ListedRow.h"

#include <QString>

#include <memory>

class RecordListView;

// The columns of the contacts' column set, in its order.
inline constexpr int kContactListColumns = 24;
// The column of the contact's name and of each contact person's name.
inline constexpr int kContactNameColumn = 0;
inline constexpr int kContactPerson1NameColumn = 12;
inline constexpr int kContactPerson2NameColumn = 18;

// The text of column `column` of the column set for a contact (empty past its columns).
QString ContactColumnText(const ContactRecord& contact, int column);

// The row of `contact` (its key and its columns' texts).
std::unique_ptr<ListedRow> ListedContact(const ContactRecord& contact);
// Makes `row` show `contact` (after an edit).
void SetListedContact(ListedRow& row, const ContactRecord& contact);

// The text of a cell of a contact row in a list dialog, shared with the row rather than
// copied (at most the dialog's cell capacity).
QString ContactListText(const void* row, int column);

// The contact row of `row` of `list`'s model, or null.
const ListedRow* ListedContactAt(const RecordListView* list, int row);
// The key of the selected contact row, 0 when none is selected.
RecordId SelectedContactKey(const RecordListView* list);
