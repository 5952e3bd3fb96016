// The ready-made species data ("SPECIE_<language code>.INI" in the application folder's
// "Other"), looked up by name: what the schema upgrade fills into species that lack it.
#pragma once

#include "db/RowRecords.h"

#include <QString>

// The path of a ready-made data file of `kind` ("SPECIE", "BREED" ...): the file of the
// language in effect, or the built-in English one ("0000") when that one is missing.
QString PredefinedDataPath(const QString& kind);

// Clears `record` and fills it from the first section whose NAME equals `name` without
// regard to case: name, description, dam and sire labels, GESTATION as a day triple
// "minimum,average,maximum", and when that is not 0 HEAT and the breeding reminders up
// to the first missing or invalid pair, OPTIONS 0x1 milking and 0x2 eggs. 1 when found;
// 0 with the record cleared otherwise (also without a file).
int LookupPredefinedSpecie(const char16_t* name, SpecieRecord* record);
