// The animals of a category as the animals list would show them: filtered by the View
// options "Hide Animals not 'Active'" and "Hide Animals not 'Owned' by this Acrefield".
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <cstdint>

class QWidget;

// The animal keys of `categoryKey` (0: every animal in a category) that pass the View
// options of MenuFlags, in an array from fnTWACMisc_Alloc ended by a 0 key (the caller
// frees it); null when none passes or the database failed (reported, owned by `window`).
int32_t* GetCategoryAnimalIds(QWidget* window, DbHandle db, RecordId categoryKey);
