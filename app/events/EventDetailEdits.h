// Saving the fields of an event edited in place in the main window's second details
// list.
#pragma once

#include "TWACODBC.h"

class QWidget;
class RecordListView;
struct ListNode;

// Checks the event fields edited in `details2` with the event editor's rules and writes
// the changed columns of the event of the link row `linkNode`, with the breeding result
// of a born event and the next-planned reminder, as one transaction. A refused field
// reopens its cell editor (or selects its row) and shows why. 1 when written or nothing
// changed; 0 after a refusal, a No, or a failed write (shown): the edits stay pending.
int SaveEventFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& linkNode);
