// The Offspring list of an animal: the generic list dialog over the animals that name it
// as a parent or were born from a breeding result in which it is the dam or the sire.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <functional>

class QWidget;
class RecordListView;

// Edits the selected animal of a list (the list dialog's edit slot): (window, database,
// list) -> nonzero when the animal was saved.
using EditAnimalInList = std::function<int(QWidget*, DbHandle, RecordListView*)>;

// Runs the list dialog titled "Offspring" on the offspring of `animal` of `gender`; with
// `edit` its Edit button edits the selected offspring. 1 when an offspring was edited.
int ShowOffspringList(QWidget* window, DbHandle database, RecordId animal, int gender, const EditAnimalInList& edit = {});

// Fills `list` with the offspring of `animal` (by its gender) as animal list rows, sorted
// by the first column ascending. 1, or 0 after a database failure (reported to the
// window; the rows read so far stay).
int OffspringListFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId animal,
                      int gender);

// The cell text of an offspring row: that of every animal list.
int OffspringListGetText(QWidget* window, const void* row, int column, char16_t* buffer, int capacity);
