// The rows the animal and breeding choosers offer: every species, the event types of one
// classification, and the animals of a species and gender by name.
#pragma once

#include "db/DbError.h"
#include "db/records/EventRecords.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <cstdint>
#include <vector>

// Every species, sorted by key, texts trimmed. Success, or the failure (logged once).
DbResult ReadSpeciesByKey(DbHandle database, std::vector<SpecieRecord>* species);

// The event types of `classification`, texts trimmed, in the order read. Success, or the
// failure (logged once).
DbResult ReadEventTypesOfClassification(DbHandle database, int16_t classification, std::vector<EventTypeRecord>* types);

// An animal offered as a choice: its key and its trimmed name.
struct AnimalChoice {
  RecordId animal = 0;
  QString name;
};

// The animals of `species` and `gender` by name, in the order of the lists. Success, or the failure (logged once).
DbResult ReadAnimalsOfSpeciesAndGender(DbHandle database, RecordId species, int gender,
                                       std::vector<AnimalChoice>* animals);
