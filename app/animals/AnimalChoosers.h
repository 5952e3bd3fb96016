// The choosers of an animal's gender, Active flag, parents and species, and the category
// check list: each fills a control from an AnimalRecord and, where there is one, its
// reader writes the choice back into the record (the caller stores the record).
#pragma once

#include "TWACODBC.h"
#include "db/records/AnimalRecords.h"
class QComboBox;
class QWidget;
class RecordListView;

// Control ids of the parent choosers in the dialogs that show them.
enum : int {
  kDamLabelId = 1279,
  kDamComboId = 2019,
  kSireLabelId = 1281,
  kSireComboId = 2020,
  kNewDamButtonId = 1365,
  kPickDamButtonId = 1359,
  kNewSireButtonId = 1364,
  kPickSireButtonId = 1361,
};

// Whether the gender may no longer change: locked by the caller, in a breeding, or the
// dam of some animal.
bool IsGenderLocked(DbHandle database, const AnimalRecord& animal);
// Unknown, Unknown (Fixed), Male, Male (Neutered), Female, Female (Spayed); a locked
// gender offers only its own two entries. The animal's state is selected. Answers 1.
int FillGenderCombo(QComboBox* combo, DbHandle database, const AnimalRecord& animal);
// Sets GENDER and the fixed bit from the selection (a locked gender only the fixed bit);
// no selection changes nothing. Answers 1.
int ReadGenderCombo(QComboBox* combo, DbHandle database, AnimalRecord& animal);
// "Yes" / "No" for the Active flag.
int FillActiveCombo(QComboBox* combo, const AnimalRecord& animal);
int ReadActiveCombo(QComboBox* combo, AnimalRecord& animal);

// The animals of `species` and `gender` by name, the animal itself left out, each
// carrying its key; an empty first entry (key 0) when `emptyRow`. Selects `current` and
// answers its index, or -1 when it is not offered or the read failed (reported).
int FillParentCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId species, int gender, RecordId self,
                    RecordId current, int emptyRow);
// The species the dam (sire) of an animal of `species` belongs to: for a cross its dam
// (sire) species, else the species itself.
RecordId ParentSpecies(DbHandle database, RecordId species, int gender);
// Fills the dialog's dam and sire combos for an animal of `species`: from its breeding
// result (disabled), with parents fixed by the caller (disabled, hidden when unset), or
// free to choose; the quick-create and pick buttons only in the last case. The index
// each fill answers is remembered on its combo (RememberedParentIndex). Answers 1.
int SetupParentCombos(QWidget* dialog, DbHandle database, int parentsFixed, RecordId animal, RecordId species,
                      RecordId breedingResult, RecordId mother, RecordId father);
// The index last remembered for a parent combo, so that a change notice that did not
// change it can be ignored.
int RememberedParentIndex(const QComboBox* combo);
void RememberParentIndex(QComboBox* combo, int index);
// The key of the chosen parent: the selected entry's key, 0 for the empty entry or none.
RecordId SelectedParentKey(const QComboBox* combo);
// The species' labels of the dam and sire ("Dam" and "Sire" when it has none).
void ShowParentLabels(QWidget* dialog, DbHandle database, RecordId species);

// Whether the animal's species may still change.
bool CanChangeAnimalSpecie(DbHandle database, const AnimalRecord& animal);

// Ticks every row of the list whose record's key (its first 32-bit field) is one of the
// ten keys (0 matches nothing). `firstIndex` receives the first ticked row, -1 for none.
int CheckListItemsByKey(RecordListView* list, const int32_t (&keys)[10], int* firstIndex);
