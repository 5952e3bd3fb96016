// The pickers of the Breeding dialog and its Results page: which species the sire, a
// dam or an offspring may be of (with a list to choose from when several fit), an animal
// of a species picked from the animals list, and an animal created on the spot.
#pragma once

#include "core/texts/TextTable.h"
#include "db/breeding/BreedingResults.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

#include <vector>

class QWidget;

// The species whose animals may sire the dams of `damSpecies` (in list order): each
// dam's species, and every species named as sire of a cross whose dam species is hers.
// Keys in the order of `species` (sorted by key), each once.
std::vector<RecordId> SireSpeciesCandidates(const std::vector<SpecieRecord>& species,
                                            const std::vector<RecordId>& damSpecies);
// The species whose animals may be dams for a sire of `sireSpecies`: his own, and the
// dam species of every cross whose sire species is his.
std::vector<RecordId> DamSpeciesCandidates(const std::vector<SpecieRecord>& species, RecordId sireSpecies);
// The species of the offspring of a sire and a dam: their common species, and every
// cross of the dam's species (as dam) with the sire's (as sire).
std::vector<RecordId> OffspringSpeciesCandidates(const std::vector<SpecieRecord>& species, RecordId sireSpecies,
                                                 RecordId damSpecies);

// Each answers the species to offer: the one candidate, or the one the user chose from
// the candidates in the species list; 0 when none fits, the user cancelled or a
// database failure was reported.
RecordId PickSireSpecie(QWidget* window, DbHandle database, const std::vector<BreedingDamRow>& dams);
RecordId PickDamSpecie(QWidget* window, DbHandle database, RecordId sireSpecies);
RecordId PickOffspringSpecie(QWidget* window, DbHandle database, RecordId sireSpecies, RecordId damSpecies);

// The list dialog titled `titleNumber` over the animals of `species` of `gender`
// (kAnyGender: all); the chosen animal's key, 0 after Cancel.
RecordId PickAnimalFromList(QWidget* window, DbHandle database, TextId title,
                            RecordId species, int gender);
