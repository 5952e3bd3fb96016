// The rows the data wizard adds from the ready-made data files, and its species writes.
#pragma once

#include "db/records/AnimalRecords.h"
#include "db/DbError.h"
#include "db/records/EventRecords.h"
#include "db/records/ReferenceRecords.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

// Writes `specie` as it stands: inserted when its MODIFIED is kNewRow, else the columns
// its change bits name. `specie` itself is left as it is. Success, or the failure.
DbResult WriteReadyMadeSpecie(DbHandle database, const SpecieRecord& specie);

// Inserts `record` as a new row under its table's next key, stamped now; `record` gets
// the key, kNewRow and the time stamp. Success, or the failure (logged by the row
// writer).
DbResult AddReadyMadeRow(DbHandle database, BreedRecord& record);
DbResult AddReadyMadeRow(DbHandle database, EventTypeRecord& record);
DbResult AddReadyMadeRow(DbHandle database, IdTypeRecord& record);
DbResult AddReadyMadeRow(DbHandle database, NameTypeRecord& record);
DbResult AddReadyMadeRow(DbHandle database, CategoryRecord& record);
DbResult AddReadyMadeRow(DbHandle database, LocationRecord& record);
DbResult AddReadyMadeRow(DbHandle database, ListEntryRecord& record);
