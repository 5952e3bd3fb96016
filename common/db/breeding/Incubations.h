// Incubations as the farm keeps them: the hen and cock labels of an egg's species, the
// incubation periods of its species, breeds and hen, the hatch estimate of a stored row,
// the species offered when a hen or cock is picked, and the load and save of an
// incubation with its methods.
#pragma once

#include "db/DbError.h"
#include "db/records/IncubationRecords.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <memory>
#include <vector>

// "Hen" and "Cock", or the dam and sire labels of the species of the egg's hen, else of
// its cock, else of `other` (the animal the editor was opened for), where given.
struct HenCockLabels {
  QString hen;
  QString cock;
};
HenCockLabels GetHenCockLabels(DbHandle database, RecordId hen, RecordId cock, RecordId other);

// The species whose labels and periods an egg follows: that of its hen, else of its
// cock, else of `other`. 0 when none of them is set or has a species.
RecordId IncubationReferenceSpecies(DbHandle database, RecordId hen, RecordId cock, RecordId other);

// The four incubation periods (GestationTriples) the Incubation dialog offers as the
// source of its estimate. The species row is the hen's species (the cock's without a
// hen) and is shown, as 0, even when the species gives none; the others only when given.
struct IncubationPeriods {
  bool specieShown = false;
  int32_t specie = 0;
  bool henBreedShown = false;
  int32_t henBreed = 0;
  bool cockBreedShown = false;
  int32_t cockBreed = 0;
  bool henShown = false;
  int32_t hen = 0;
};
IncubationPeriods ReadIncubationPeriods(DbHandle database, RecordId hen, RecordId cock);

// The date a list shows for a stored incubation: its end date when it has one, else the
// estimated hatch date, counted from the start of its last method (from its lay date
// without one), over the hen's own period, else her breed's, else her species' (without
// a hen, the cock's species'). Empty when nothing gives a date.
struct IncubationListDate {
  QString date;            // a StoredDate
  bool estimated = false;  // the date is an estimate, not the end date
};
IncubationListDate ListIncubationDate(DbHandle database, const IncubationRecord& incubation, int fullRange);
// "Estimated <date>" for an estimate, the date alone for an end date (FormatStoredDate
// with `formatFlags`); empty without a date.
QString FormatIncubationListDate(const IncubationListDate& date, uint32_t formatFlags);

// ---- Picking a hen or cock ----
enum IncubationSpeciesRule : int { kDamRule = 0, kSireRule = 1 };
struct IncubationSpeciesChoice {
  SpecieRecord specie;
  bool preselected = false;  // it matches the reference; one offered as a laying species is not
};
// The species in key order that match `reference` (the species itself, or one whose dam
// (kDamRule) or sire (kSireRule) species it is), and with `eggsOption` every species
// that lays eggs as well. Success, or the database failure.
DbResult IncubationSpeciesChoices(DbHandle database, int rule, RecordId reference, bool eggsOption,
                                  std::vector<IncubationSpeciesChoice>* choices);

// ---- Load and save ----
using IncubationMethods = std::vector<std::unique_ptr<IncubationXrefRecord>>;
// The stored methods of `incubation` in key order (the first method first), their texts
// trimmed. Success, or the failure; `methods` then holds the rows read so far.
DbResult LoadIncubationMethods(DbHandle database, RecordId incubation, IncubationMethods* methods);

// Writes the incubation (inserted under a new key when `isNew`, else only the columns
// that differ from the stored row), deletes the stored methods not among `methods`, then
// writes each method in list order (the changed columns of a stored one; a new one, or
// one whose stored row is gone, is inserted under a new key). One transaction: success with
// the new keys kept in the records, or the failure, the farm
// left as it was and the records as the user left them (a new incubation keeps key 0).
DbResult SaveIncubation(DbHandle database, IncubationRecord& incubation, bool isNew,
                        IncubationMethods& methods);

// Deletes an egg with its incubation methods in one transaction.
DbResult DeleteIncubationWithMethods(DbHandle database, RecordId incubation);
