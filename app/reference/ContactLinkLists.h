// The contact links of a record as the editing screens show and change them: a list
// view of the linked contacts, a check list to choose them from, and writing the rows
// of such a list back as the record's links.
#pragma once

#include "core/texts/TextTable.h"
#include "db/reference/ContactLinks.h"

#include "ui/lists/ListView.h"

#include "TWACODBC.h"

#include <optional>
#include <vector>

class QWidget;

// Lets the user tick the contacts of role `type` (the Contacts manager with check boxes,
// titled `title`): every contact of the role plus the preset ones,
// which start ticked. After OK the ticked contacts (none ticked: an empty list); after
// Cancel no value, meaning "leave the links as they were".
std::optional<std::vector<RecordId>> PickLinkedContacts(QWidget* window, DbHandle database,
                                                        const std::vector<RecordId>& presetIds, int type,
                                                        TextId title);

// Makes the record's links in the role equal to the contacts of every row of `list`
// (ticked or not, in list order). 1 when every step succeeded; see WriteContactLinks.
int WriteContactLinks(QWidget* window, DbHandle database, const RecordListView* list, RecordId recordId, int target,
                      int type);

// Empties `list` and puts in one row per contact linked to the record in the role,
// unselected and unticked, then sorts them with `compare` from the first column. A link
// whose contact cannot be read keeps its row (key only, empty texts), so it is written
// back unchanged. 1, or 0 after a reported database failure.
int FillLinkedContactList(QWidget* dialog, DbHandle database, RecordListView* list, const RecordListModel::Comparator& compare,
                          int sortSlot, RecordId recordId, int target, int type);

// Empties `list` and puts in the contacts `ids` and `selectedId` (in database order),
// the selected one selected, all with `checkState` as their check mark; sorted as above.
int FillContactListFromIds(QWidget* dialog, DbHandle database, RecordListView* list,
                           const RecordListModel::Comparator& compare, int sortSlot, RecordId selectedId,
                           const std::vector<RecordId>& ids, int checkState);

// Makes sure contact `contactId` (0: none) has a row in `list`: an existing row is
// ticked when `check` is set; a missing one is read and inserted at the top, selected,
// ticked when `check` is set. With `reread` every row is read again first (names may
// have changed elsewhere). Contacts that cannot be read are left out.
int AddContactToCheckList(QWidget* dialog, DbHandle database, RecordListView* list, RecordId contactId, int reread,
                          int check);

// The keys of the first `count` rows of `list` (0 for a row that holds no contact).
std::vector<RecordId> GetListRowIds(const RecordListView* list, int count);
// The keys of the ticked rows, in row order.
std::vector<RecordId> ContactListCheckedIds(const RecordListView* list);
