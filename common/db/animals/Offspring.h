// The offspring of an animal: the animals that name it as mother or father, and the
// animals born from a breeding result in which it is the dam (the result's animal) or
// the sire (the breeding's sire).
#pragma once

#include "db/records/AnimalRecords.h"
#include "TWACODBC.h"

#include <functional>

// At most this many breedings of a sire are asked for by key in one OR group; with more
// the results are read without that condition and filtered by the breedings' keys.
constexpr int kOffspringBreedingGroup = 10;

// Hands each offspring to `take` once (texts trimmed): first the children by parent
// link (father for gender 1, else mother), then those born from breeding results (for a
// male or a female; an animal of unknown gender has none), each in the database's order.
// A child linked both ways comes once. 1, or 0 after a database failure (the children
// handed on so far stay; the library's error stays readable).
int ReadOffspring(DbHandle database, RecordId animal, int gender, const std::function<void(const AnimalRecord&)>& take);
