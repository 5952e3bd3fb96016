// The order of both details lists. Texts are compared under the regional settings'
// locale without regard to case; a clicked column's order goes with the list's sort
// direction. With no column clicked the first list has a fixed ascending order: the
// animal, its pedigree, names, identifiers, events, characteristics, breedings, the
// rest; within each by date (undated last), then by type and details.
#pragma once

#include "details/FieldDetailsRows.h"

#include "ui/lists/RecordListModel.h"

#include <functional>
#include <memory>

class DetailRecordReader;
struct ListSortState;

// The date of a first-list row as a sort key (StoredDateSortKey of its earlier date):
// an event's date, a breeding's date or date range, a breeding result's delivery,
// expected delivery or breeding date, a characteristic's date; the empty date's key
// for every other row.
int32_t Details1RowDateKey(DetailRecordReader& reader, const ListNode& node);

// Negative, 0 or positive as `first` goes before, with or after `second` under `sort`
// (its column -1: the fixed order). Rows compare by their `sortDate` and by their texts,
// the kept ones while the list sorts.
int Details1ListCompare(DetailRecordReader& reader, const ListNode* first, const ListNode* second,
                        const ListSortState& sort);
// -1, 0 or 1 times the direction: the texts of the clicked column. A missing row
// compares equal.
int Details2ListCompare(DetailRecordReader& reader, const DetailsEditState& edits, const ListNode* first,
                        const ListNode* second, const ListSortState& sort);

// Comparators for the lists' models: they read the sort state of the list's dialog
// (none: the fixed order, or for the second list no order).
RecordListModel::Comparator Details1Comparator(const RecordListView* list, std::shared_ptr<DetailRecordReader> reader);
RecordListModel::Comparator Details2Comparator(const RecordListView* list, std::shared_ptr<DetailRecordReader> reader,
                                               std::function<DetailsEditState()> edits);
