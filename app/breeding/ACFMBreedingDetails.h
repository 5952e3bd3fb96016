// Saving the fields of a breeding or a breeding result that the user edited in place in
// the second details list. The Details-1 node holds the stored record; the Details-2
// rows of the same kind carry the change bit of their field and point at the edited
// copy. Every refused field reopens the in-place editor over its row and shows why; the
// save then answers 0 and the edits stay pending.
#pragma once

#include "TWACODBC.h"

#include <cstdint>
#include <functional>

class QWidget;
class RecordListView;
struct ListNode;

// Reopens the in-place editor over Details-2 row `row` (and marks the pane as editing);
// answers the editor's control that the message is shown on, or null when no editor
// opened (the message then goes on the list, with the row selected).
using ReopenDetailRow = std::function<QWidget*(int row)>;

// Whether the later date (and time) comes after the earlier one and is not in the
// future: an empty later date is in order, an empty earlier one is missing, equal dates
// with equal times are not in order. 1, else 0 after reopening the offending row and
// showing the error titled with that row's label.
int ValidateDateOrder(QWidget* window, RecordListView* details2, const ReopenDetailRow& reopen,
                      const char16_t* earlierDate, int32_t earlierTime, int earlierRow, int earlierLabelNumber,
                      const char16_t* earlierLabel, const char16_t* laterDate, int32_t laterTime, int laterRow,
                      int laterLabelNumber, const char16_t* laterLabel);

// Writes the edited columns of the breeding of `breedingNode` (kind 15): complete dates,
// a fee type with a fee, a numeric fee ("%1.3f"), the removal after the date. 1 when
// written or nothing changed (the node's record then holds what was written); 0 after a
// refused field or a failed write (the library's message shown), nothing written.
int SaveBreedingFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& breedingNode,
                            const ReopenDetailRow& reopen = {});

// Writes the edited columns of the breeding result of `resultNode` (kind 16): heats and
// dates complete and in order, the offspring's born events moved with the delivery, the
// offspring unlinked (after asking) when the new type keeps none, the reminders redone.
// 1 when written or nothing changed; 0 after a refused field, a No, or a failed write
// (nothing written then).
int SaveBreedingXrefFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& resultNode,
                                const ReopenDetailRow& reopen = {});
