// The second details list: one row per field of the record selected in the first (for
// a milking or egg group, the group's records). Rows carry the table id of the record
// as their kind and the column's change bit as their field; all rows of one record share
// one copy of it, which the in-place editing changes. A field's row is left out when the
// View option hides empty fields and the field is empty ("or shown" below); some rows
// have conditions of their own.
//
// Every builder takes the list and inserts its rows unselected; unless said otherwise it
// switches the list's drawing off while it works, inserts from position 0 in field order
// and returns 1.
#pragma once

#include "details/DetailNodes.h"

class QComboBox;
class QWidget;

// ---- Choosing the builder ----

// The column sub-set of list 1251 for a Details-1 row: 1 for a milking group, 2 for an
// egg group, else 0 (also for no row).
int Details2ColumnSubSet(const ListNode* details1Node);
// Runs the builder of the Details-1 row's kind; a kind without one (or no row) adds
// nothing and answers 1. Answers the builder's result.
int FillDetails2List(const DetailsContext& context, RecordListView* list, const ListNode* details1Node);

// ---- Builders ----

// The animal of a Details-1 animal row: rows of kind 4 with the node's key.
int FillAnimalDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& animalNode);
// A characteristics record: rows of kind 23.
int FillCharacteristicDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& node);

// A breeding's rows from *position on (the position moves behind the last); rows of the
// node's kind and key. Leaves drawing to the caller.
int FillBreedingDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& breedingNode,
                           int* position);
// The rows of one breeding result from *position on. With `resultNumber` 0 it refreshes
// the rows of the one result the list shows (after an edit of TYPE or the heat fields):
// rows that stand stay, rows the result now wants are inserted, rows it no longer wants
// go. With a number above 0 (the results under a breeding) every row is new and carries
// the number. Leaves drawing to the caller. Returns 1.
int FillBreedingResultDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& resultNode,
                                 int* position, bool hideEmpty, int resultNumber);
// A kind-257 row for every animal born of the breeding result, from *position on.
// Returns 1, or 0 after a (reported) database failure.
int AddOffspringDetailRows(const DetailsContext& context, RecordListView* list, int* position, int resultNumber,
                           RecordId breedingResult);
// A Details-1 breeding row: the breeding's rows, then the rows of each of its results
// numbered 1, 2, ... Returns 1, or 0 after a (reported) database failure.
int FillBreedingDetails2(const DetailsContext& context, RecordListView* list, const ListNode& breedingNode);
// A Details-1 breeding-result row: its breeding's rows, then its own. Returns 1.
int FillBreedingResultDetails2(const DetailsContext& context, RecordListView* list, const ListNode& resultNode);

// An event link (by its key), an identifier and an alternate name (by theirs): empty the
// list first; nothing is listed when a record is missing. 0 after a failed read
// (reported).
int FillEventDetailRows(const DetailsContext& context, RecordListView* list, RecordId eventLink);
int FillIdDetailRows(const DetailsContext& context, RecordListView* list, RecordId identifier);
int FillNameDetailRows(const DetailsContext& context, RecordListView* list, RecordId altName);
// A kind-13 row from *position on for every contact linked to the record in `role`
// (ContactType) through `target` (ContactLinkTarget), labelled `label`; with none and
// empty fields shown, one row holding the label alone. Leaves drawing to the caller.
int AddContactDetailRows(const DetailsContext& context, RecordListView* list, int* position, RecordId recordKey,
                         int target, int role, const char16_t* label);

// The records of a milking or egg group in date order (field: the DATE bit). Answer the
// cursor's result and report nothing.
int FillMilkingGroupDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& groupNode);
int FillEggGroupDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& groupNode);

// ---- Commands ----

// Deletes the record of the selected row when it is a milking or egg record (after the
// user's confirmation). No selection: the "select an item" box and 0. Answers 1 when
// deleted or for a row of another kind, else 0.
int DeleteDetails2Item(const DetailsContext& context, RecordListView* list);

// Fills a yes/no combo: "Yes" then
// "No", with "Yes" chosen when `yes` is not 0. Returns 1.
int FillYesNoCombo(QComboBox* combo, int yes);
// 1 when the combo's current entry is its first, else 0 (also with none chosen).
int IsFirstComboItemSelected(const QComboBox* combo);
