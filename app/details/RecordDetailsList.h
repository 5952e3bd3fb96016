// The first details list: one row for everything recorded about an animal.
#pragma once

#include "details/DetailNodes.h"

#include "ui/lists/RecordListModel.h"

class RecordListView;

// Empties `list` and fills it with the rows of `animal`: the animal, its pedigree, its
// events, its breedings as sire, its breeding results as dam and the one it was born
// from, its identifiers, alternate names and characteristics, and its milking and egg
// records in date groups (the periods of the general options' grouping). The row whose kind and record key are `reselectKind` and
// `reselectKey` (a group: any of its records) is selected again; otherwise row 0. The
// rows are then ordered by `compare` (none: as inserted) and the list sort slot
// `sortSlot` of the window's layout is reset. Returns 1, or 0 after a database failure
// (reported; the rows added before it stay).
int FillDetails1List(const DetailsContext& context, RecordListView* list, const RecordListModel::Comparator& compare,
                     int sortSlot, RecordId animal, RecordId reselectKey, int reselectKind);
