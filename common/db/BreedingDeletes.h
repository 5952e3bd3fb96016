// What goes with an animal's breedings when the animal is deleted: a sire's breedings
// with their results, and the results of a dam. The offspring born of a removed result
// lose their link to it (AFID_BRX) but keep their mother and father.
#pragma once

#include "db/RowRecords.h"

#include "TWACODBC.h"

// Deletes every breeding whose sire is `sire`, each with its results, after unlinking
// the animals born of those results. One transaction; the library's result.
int DeleteBreedingsOfSire(DbHandle database, RecordId sire);
// Deletes every breeding result whose dam is `dam`, after unlinking the animals born of
// it. One transaction; the library's result.
int DeleteBreedingResultsOfDam(DbHandle database, RecordId dam);
