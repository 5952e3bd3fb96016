// The "Alternate Names" and "Identifiers" lists of one animal that Edit Animal opens on
// the generic list dialog: each value with its type's name; adding a value of a type the
// animal has not got yet, changing its text, and deleting a value from the animal.
#pragma once

#include "db/records/AnimalRecords.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

class QDialog;
class QWidget;
class RecordListView;

// A row of either list: the value and the name of its type.
struct AnimalNameRow {
  AltNameRecord value{};
  char16_t typeName[51] = {};
};
struct AnimalIdRow {
  IdentifierRecord value{};
  char16_t typeName[51] = {};
};

// Fill: every value linked to the animal. 1, or 0 after a reported database failure.
int AnimalNameListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot,
                       RecordId animal);
int AnimalIdListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot,
                     RecordId animal);
// Column 0 the type's name, 1 the value, (identifiers) 2 the comment.
int AnimalNameListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int AnimalIdListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
// The sort column's texts as the lists compare them, times the direction.
int AnimalNameListCompare(const void* first, const void* second, QDialog* dialog);
int AnimalIdListCompare(const void* first, const void* second, QDialog* dialog);
// Picks a type (refusing one the animal already has), takes the value in the editor and
// writes it with the animal's link in one transaction; the new value key, or 0.
RecordId AnimalNameListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal);
RecordId AnimalIdListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal);
// The selected value in the editor; a changed text (or comment) is written. 1 when written.
int AnimalNameListEdit(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal);
int AnimalIdListEdit(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal);
// Asks, then removes the selected value from the animal: its link goes, and the value
// too unless another animal still links to it (an identifier of a shared type). The row
// goes once that succeeded. 1 when deleted, else 0.
int AnimalNameListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal);
int AnimalIdListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal);

// The two lists of the animal; 1 when something was changed.
int ShowAnimalNamesList(QWidget* window, DbHandle database, RecordId animal);
int ShowAnimalIdsList(QWidget* window, DbHandle database, RecordId animal);
