// Saving the fields of a breeding or a breeding result edited in place in the main
// window's second details list.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

class QWidget;
class RecordListView;
struct ListNode;

// 1 when the earlier date (and time) comes before the later one and the later one is not
// in the future. An empty later date is in order; an empty earlier one, dates out of
// order (the same date and time included) or a later date after today reopen the
// offending row's editor, show why and answer 0. The labels are text numbers with their
// defaults.
int ValidateDateOrder(QWidget* window, RecordListView* details2, const char16_t* earlierDate, int32_t earlierTime,
                      int earlierRow, int earlierLabel, const char16_t* earlierDefault, const char16_t* laterDate,
                      int32_t laterTime, int laterRow, int laterLabel, const char16_t* laterDefault);

// Check and write the breeding (breeding result) of the Details-1 row from the fields
// edited in `details2`; the written record goes back into the row. 1 when written or
// nothing changed; 0 after a refused field (its editor reopened), a No, or a failed
// write (shown): the edits stay pending.
int SaveBreedingFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& breedingNode);
int SaveBreedingXrefFromDetails(QWidget* window, DbHandle database, RecordListView* details2, ListNode& resultNode);
