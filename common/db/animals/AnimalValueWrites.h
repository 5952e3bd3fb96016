// Writing the values an animal holds through links, alternate names (each of a name
// type) and identifiers (each of an identifier type): a value added to one animal, its
// text changed, its link to one animal removed, and a value saved with the set of
// animals it belongs to. An animal has at most one value of each type.
#pragma once

#include "db/DbError.h"
#include "db/records/AnimalRecords.h"
#include "TWACODBC.h"

#include <cstdint>
#include <vector>

// Inserts `value` (given a fresh key, kept in the record) and its link to `animal`, in
// one transaction. Success, or the failure (logged once) with the farm as it was.
DbResult AddValueToAnimal(DbHandle database, AltNameRecord& value, RecordId animal);
DbResult AddValueToAnimal(DbHandle database, IdentifierRecord& value, RecordId animal);

// Writes the `changes` column bits of the stored `value` with a new timestamp, kept in
// the record. Success, or the failure (logged once).
DbResult WriteValueChanges(DbHandle database, AltNameRecord& value, int32_t changes);
DbResult WriteValueChanges(DbHandle database, IdentifierRecord& value, int32_t changes);

// Removes the link of value `value` to `animal`, and the value itself when no other
// animal links to it, in one transaction. Success, or the failure (logged once).
DbResult RemoveAltNameFromAnimal(DbHandle database, RecordId value, RecordId animal);
DbResult RemoveIdentifierFromAnimal(DbHandle database, RecordId value, RecordId animal);

// The animals linked to value `value`, in link order. Success, or the failure (logged
// once).
DbResult ReadAnimalsWithAltName(DbHandle database, RecordId value, std::vector<RecordId>* animals);
DbResult ReadAnimalsWithIdentifier(DbHandle database, RecordId value, std::vector<RecordId>* animals);

// What saving a value with its animals answers: `typeTaken` when an added animal has a
// value of the type already (nothing written, no database failure).
struct ValueSaveResult {
  DbResult result;
  bool typeTaken = false;
};

// Writes `value` (inserted under a fresh key when its key is 0, else its `changes`
// column bits) and makes the animals linked to it `animals`: links kept for the animals
// still listed, deleted for the others, new for those added. `link` is the link to
// `animal`, the animal the editor was opened for; it becomes the link written for it, and
// both are cleared when that animal is no longer listed. One transaction: on failure the
// farm and the records are as given.
ValueSaveResult SaveValueWithAnimals(DbHandle database, AltNameRecord& value, int32_t changes, NameXrefRecord& link,
                                     RecordId& animal, const std::vector<RecordId>& animals);
ValueSaveResult SaveValueWithAnimals(DbHandle database, IdentifierRecord& value, int32_t changes, IdXrefRecord& link,
                                     RecordId& animal, const std::vector<RecordId>& animals);
