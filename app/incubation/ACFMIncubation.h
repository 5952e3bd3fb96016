// The Incubation dialog (1416): one egg's identification, hen, cock, lay date, location,
// status, end date and comment, the periods (methods) it was kept warm in, and the
// incubation periods of its species, breeds and hen with the estimated hatch date they
// give. Everything is edited in memory; OK writes the incubation, deletes the methods
// that were removed and writes the others.
#pragma once

#include "db/RowRecords.h"

#include "TWACODBC.h"

class QWidget;

// Runs the Incubation dialog modally on `incubation` (AFID_INC 0 = a new one) for
// `animal` (0 = opened on a stored incubation without an animal; a female becomes the
// hen of a new egg, any other animal its cock). Returns 1 when the dialog saved; then
// `saved`, when given, holds the incubation row as written. Returns 0 after Cancel.
int ShowIncubationEditor(QWidget* parent, DbHandle database, const IncubationRecord& incubation, RecordId animal,
                         IncubationRecord* saved = nullptr);
