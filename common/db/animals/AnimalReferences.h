// What else names an animal that is about to be deleted, and what its delete does to
// each: its own milking and egg rows go with it; its offspring, the incubations that had
// it as hen or cock and the financial records aimed at it stay, without it.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

// Deletes an animal's own milking and egg rows (a flock's egg rows name no animal), in
// one transaction. The library's result.
int DeleteProductionOfAnimal(DbHandle database, RecordId animal);

// Its offspring lose it as their mother or father, incubations and their results lose it
// as hen or cock, and the financial records aimed at it become the farm's, so the books
// keep every amount; in one transaction. The library's result.
int ClearReferencesToAnimal(DbHandle database, RecordId animal);
