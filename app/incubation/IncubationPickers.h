// Choosing an egg's hen or cock, or the brooding hen of an incubation method: the species
// offered follow the egg's other parent, and a New button creates an animal of that
// species while a List button offers its animals of the right gender.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

class QWidget;

enum IncubationPickRole : int { kPickEggHen, kPickEggCock, kPickBroodingHen };
enum IncubationPickWay : int { kPickNew, kPickFromList };

// What the pickers know of the egg: its hen and cock, and the animal the Incubation
// dialog was opened for (0 for none) with that animal's gender.
struct IncubationPickContext {
  RecordId hen = 0;
  RecordId cock = 0;
  RecordId openedFor = 0;
  int16_t openedForGender = 0;
};

// The species to pick from: those matching `reference` by `rule` (IncubationSpeciesRule),
// and with `eggsOption` every laying species as well. One such species is taken without
// asking; several are offered in the species list, the matching ones preselected.
// 1 with the choice in *species; 0 when none qualifies, the user cancelled or the read
// failed (reported).
int PickIncubationSpecie(QWidget* dialog, DbHandle database, int rule, RecordId* species, bool eggsOption);

// Runs the pick for `role` the `way` its button asks: the species from the egg's other
// parent (with none set: from its hen, else its cock, else the animal the dialog was
// opened for), then a new animal through Edit Animal (deleted again when that is
// cancelled) or one chosen from the list. The chosen animal's key, or 0.
RecordId PickIncubationAnimal(QWidget* dialog, DbHandle database, int role, int way,
                              const IncubationPickContext& context);
