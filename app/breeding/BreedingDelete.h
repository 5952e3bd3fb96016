// Deleting the breeding or breeding result of the first details list's selected row.
#pragma once

#include "TWACODBC.h"

class QWidget;
class RecordListView;

// The selected row's breeding with all its results, after the user's confirmation; 1
// when deleted, else 0.
int DeleteBreedingFromList(QWidget* window, DbHandle database, RecordListView* details1);
// The selected row's breeding result (its offspring unlinked, its reminders removed),
// after the user's confirmation; 1 when deleted, else 0.
int DeleteBreedingXrefFromList(QWidget* window, DbHandle database, RecordListView* details1);
// The delete of the selected Details-1 row when it is a breeding or a breeding result;
// -1 for another kind of row.
int DeleteDetails1Breeding(QWidget* window, DbHandle database, RecordListView* details1);
