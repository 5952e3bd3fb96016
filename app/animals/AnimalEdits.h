// Switching and deleting the animal of a list of animals, the commit of an
// animal's fields edited in the details pane, and the check of a name that another
// animal of the species already has.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

class QWidget;
class RecordListView;
struct ListNode;

// Whether the save of an animal named `name` may go on although another animal of the
// species bears that name (ignoring case), as the prompt setting "Allow Duplicate animal
// name within species" says or the user answers. 0 to go on, 1 to stop.
int ConfirmDuplicateAnimalName(QWidget* window, DbHandle database, RecordId animal, RecordId species,
                               const char16_t* name);

// Switches the selected animal between Active and not. 1 when written, 0 without a
// selection or after a failed write (the library's message shown).
int ToggleAnimalActive(QWidget* window, DbHandle database, RecordListView* list);
// Asks (a sire's, a dam's, a parent's or the plain question) and deletes the selected
// animal with everything that refers to it; its row goes once that succeeded. The result
// of DeleteAnimal; 0 when nothing was deleted.
int AnimalListDelete(QWidget* window, DbHandle database, RecordListView* list);
// Deletes the animal with everything that refers to it (DeleteAnimalCascade), with the
// program's copies of its media files. 1, or 0 after a reported failure that changed
// nothing.
int DeleteAnimal(QWidget* window, DbHandle database, RecordId animal);

// Writes the animal fields edited in the details list `details2` into the animal of
// `animalNode` (the first details list's row): an empty name or a duplicate the user
// refuses selects that row and writes nothing. 1 when written or nothing changed, 0
// after a refusal or a failed write (the library's message shown).
int SaveAnimalCellEdits(QWidget* window, DbHandle database, RecordListView* details2, ListNode& animalNode);
