// The reads behind every list of animals: which animals a list shows (through their
// category links, with the species, gender, Active and owner filters), the owner links
// that the owner filter needs, and the birth and death sort keys of the Born and Died
// columns. UI-free; the list views and the clipboards build on it.
#pragma once

#include <QString>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "TWACODBC.h"
#include "db/records/AnimalRecords.h"
// Contact link roles and targets of the owner filter.
enum : int16_t { kContactRoleOwner = 1, kContactTargetFarm = 0, kContactTargetAnimal = 1 };
// AnimalRecord GENDER and FLAGS.
enum : int16_t { kGenderUnknown = 0, kGenderMale = 1, kGenderFemale = 2 };
enum : int32_t { kAnimalFixed = 0x1, kAnimalActive = 0x2 };
// Any gender, in a gender filter.
constexpr int kAnyGender = 0xFFFF;
// The sort key of "no such date".
constexpr int32_t kNoDateSortKey = 999999991;

// The owners of the farm and the animals that share at least one of them.
struct OwnerLinks {
  std::vector<RecordId> farmOwners;
  std::unordered_set<RecordId> animalsOwnedByFarm;
  // Whether the hide-not-owned filter keeps the animal: always while the farm has no owners.
  bool keeps(RecordId animal) const { return farmOwners.empty() || animalsOwnedByFarm.count(animal) != 0; }
};
// Reads every owner link of the farm and of its animals in one pass. The library's result.
int ReadOwnerLinks(DbHandle database, OwnerLinks* links);

// What a list of animals keeps of each animal: what its cells, order, filters and
// commands use, without the note (16 KB of the record) and the editor's working fields,
// so that a list of thousands of animals stays small: its texts take the room they need
// (a name is rarely a tenth of the 255 characters the record holds), and the species and
// breed names are shared by every row of a fill. Whatever needs the whole record reads it
// by key.
struct ListedAnimal {
  int32_t AFID_ANI = 0;
  int32_t MODIFIED = 0;
  int32_t AFID_SPE = 0;
  int32_t AFID_BRE = 0;
  QString NAME;
  QString USERREF;
  int16_t GENDER = 0;
  int32_t FLAGS = 0;
  int32_t AFID_MOTHER = 0;
  int32_t AFID_FATHER = 0;
  int32_t AFID_BRX = 0;
  int32_t GESTATION = 0;
  int32_t HEAT = 0;
  char16_t TIMESTAMP[15] = {};
  QString SpecieNameCache;
  QString BreedNameCache;
  int32_t BornKey = 0;  // birth date sort key; 0 = not worked out yet
  int32_t DiedKey = 0;  // death date sort key; 0 = not worked out yet
};
ListedAnimal ListAnimal(const AnimalRecord& animal);

// Which animals a list shows. Only animals linked to a category are ever listed.
struct AnimalListFilter {
  RecordId category = 0;                           // 0: every category
  const std::vector<RecordId>* species = nullptr;  // null: every species; empty: none
  int gender = kAnyGender;
  RecordId excludedAnimal = 0;  // left out (the animal whose parent is chosen)
  bool hideNotActive = false;
  const OwnerLinks* owners = nullptr;  // set: hide animals the farm does not own
};

// What a read counted: animals found through the links, and animals kept by the filters.
struct AnimalListCounts {
  int total = 0;
  int shown = 0;
};

// Reads each animal of the filter once (an animal in several categories once), whole but
// for its note (left empty: no list shows it, and the note is most of a row's bytes),
// texts trimmed, in the database's order, and hands the kept ones to `take`. The
// library's result: 0 after a failed open or fetch (the animals handed on so far stay).
int ReadListedAnimals(DbHandle database, const AnimalListFilter& filter,
                      const std::function<void(const AnimalRecord&)>& take, AnimalListCounts* counts);

// The same animals as ReadListedAnimals, with the same counts, straight into the form a
// list keeps: each kept row's columns are decoded once, and the texts of the animals the
// filters leave out not at all.
int ReadListedAnimalRows(DbHandle database, const AnimalListFilter& filter,
                         const std::function<void(ListedAnimal&&)>& take, AnimalListCounts* counts);

// Every identifier (alternate name) of the animal with its link, in the database's order.
int ReadAnimalIdentifiers(DbHandle database, RecordId animal, std::vector<IdentifierRecord>* identifiers);
int ReadAnimalAltNames(DbHandle database, RecordId animal, std::vector<AltNameRecord>* names);

// The birth and death sort keys: the earliest date of a born event (classification 3),
// else the delivery date of the breeding result the animal was born of; and of the died
// events (classification 5), taken in the order of their links, the latest real date,
// where a died event with no date ("Unknown", "Dead") replaces a real date and the
// smaller of two no-date keys wins. kNoDateSortKey for none.
struct BirthAndDeath {
  int32_t born = kNoDateSortKey;
  int32_t died = kNoDateSortKey;
};
// Of one animal, read through its own rows only (its event links, the result it was born
// of), whatever the size of the farm.
int GetBirthAndDeathSortKeys(DbHandle database, RecordId animal, int32_t* born, int32_t* died);
// Of every animal that has such an event, in one read (for filling a whole list).
int ReadBirthAndDeathSortKeys(DbHandle database, std::unordered_map<RecordId, BirthAndDeath>* keys);
