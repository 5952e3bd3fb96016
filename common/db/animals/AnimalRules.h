// The rules an animal passes before it is saved, from its editor or from its fields
// edited in the details list. Each answers the refused field and the message, or
// nothing; none shows anything.
#pragma once

#include "db/FieldRefusal.h"
#include "db/records/AnimalRecords.h"
#include <cstddef>

// The fields of an animal the rules name.
enum class AnimalField : int32_t { kName, kSpecie, kCategories };

// A name that is blank once trimmed is refused.
FieldCheck CheckAnimalName(const AnimalRecord& animal);

// The editor's rules, in the order it checks them: a name, a species, and at least one of
// `categoryCount` categories.
FieldCheck CheckAnimalEntry(const AnimalRecord& animal, std::size_t categoryCount);
