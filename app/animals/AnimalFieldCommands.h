// What the editors of an animal's fields (Edit Animal, the Animals Clipboard's defaults)
// do alike: choosing the owners or breeders, their button's tip, and adding a breed of
// the chosen species from the breed combo's New button.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <optional>
#include <vector>

class DialogLayout;
class QComboBox;
class QWidget;

// Lets the user tick the animal's owners (`owners`) or breeders, `held` ticked first.
// The ticked contacts after OK; no value after Cancel.
std::optional<std::vector<RecordId>> PickAnimalContacts(QWidget* window, DbHandle database,
                                                        const std::vector<RecordId>& held, bool owners);
// The tip of the owners' or breeders' button `controlId`: the heading and their names.
void ShowAnimalContactsTip(DialogLayout* layout, int controlId, DbHandle database, const std::vector<RecordId>& ids,
                           bool owners);

// Without a species, refuses on `specieCombo` that a breed needs one; else runs the
// new-breed editor for `species` and, when a breed was added, fills `breedCombo` with it
// selected, its index in *breedIndex. The new breed's key, or 0 when none was added.
RecordId AddBreedOfSpecies(QWidget* window, DbHandle database, RecordId species, QComboBox* specieCombo,
                           QComboBox* breedCombo, int* breedIndex);
