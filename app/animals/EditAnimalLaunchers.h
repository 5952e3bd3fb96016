// Opening Edit Animal from a list of animals: on the selected animal, or on a new animal
// that starts as a placeholder row (so the editor only ever updates) and is deleted
// again when the editor does not keep it.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

class QWidget;
class RecordListView;

// Opens Edit Animal on a copy of the selected row's animal; on OK the row takes the
// edited animal and the window's changed flag is set. 1 when edited, else 0 (without a
// selection after a message).
int AnimalListEdit(QWidget* window, DbHandle database, RecordListView* list);

// New animals of the species `species`, gender `gender` (its low 16 bits) and with the
// category `category` ticked. Each answers the new animal's key, 0 when none was kept.
// Given a list, a kept animal goes in as a row at the top (selected with `select`) and
// the window's changed flag is set.
// The main window's and the "Animals" list's Add: species, gender and parents free.
RecordId AnimalListAdd(QWidget* window, DbHandle database, RecordListView* list, int select, RecordId category,
                       RecordId species, RecordId current, int gender);
// A parent sought by a picker: species and gender fixed, no parents of its own.
RecordId ParentPickerListAdd(QWidget* window, DbHandle database, RecordListView* list, int select,
                             RecordId category, RecordId species, RecordId current, int gender);
// An offspring of a breeding result: the species fixed, the gender free.
RecordId OffspringPickerListAdd(QWidget* window, DbHandle database, RecordListView* list, int select,
                                RecordId category, RecordId species, RecordId current, int gender);
// An animal created on the spot for a breeding (a sire, an offspring): species and
// parents fixed, the gender too with `genderLocked`, the editor titled `title`.
RecordId QuickCreateAnimal(QWidget* window, DbHandle database, RecordId species, int gender, bool genderLocked,
                           TextId title);
