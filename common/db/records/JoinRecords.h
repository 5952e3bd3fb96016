// The row records of the joins and of the old table layouts. A join's record is the
// records of its tables one after the other, in the order its columns name them; a
// caller may follow them with working members of its own.
#pragma once

#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include "db/records/ContactRecords.h"
#include "db/records/EventRecords.h"
#include "db/records/MilkingAndEggRecords.h"
#include "db/records/SpeciesRecords.h"
struct CategoryAnimalJoinRecord {
  CategoryXrefRecord categoryXref;
  AnimalRecord animal;
};

struct EventXrefEventJoinRecord {
  EventXrefRecord eventXref;
  EventRecord event;
};

struct CategoryXrefCategoryJoinRecord {
  CategoryXrefRecord categoryXref;
  CategoryRecord category;
};

struct EventXrefAnimalJoinRecord {
  EventXrefRecord eventXref;
  AnimalRecord animal;
};

struct BreedingResultJoinRecord {
  BreedingXrefRecord breedingXref;
  BreedingRecord breeding;
};

struct IdXrefIdentifierJoinRecord {
  IdXrefRecord idXref;
  IdentifierRecord identifier;
};

struct NameXrefAltNameJoinRecord {
  NameXrefRecord nameXref;
  AltNameRecord altName;
};

struct ContactEventJoinRecord {
  ContactXrefRecord contactXref;
  EventXrefRecord eventXref;
  EventRecord event;
};

struct ContactAnimalJoinRecord {
  ContactXrefRecord contactXref;
  AnimalRecord animal;
};

struct ContactBreedingJoinRecord {
  ContactXrefRecord contactXref;
  BreedingRecord breeding;
};

struct ContactBreedingXrefJoinRecord {
  ContactXrefRecord contactXref;
  BreedingXrefRecord breedingXref;
};

struct MilkingAnimalJoinRecord {
  MilkingRecord milking;
  AnimalRecord animal;
};

struct AnimalBreedingXrefJoinRecord {
  AnimalRecord animal;
  BreedingXrefRecord breedingXref;
};

struct MedInventoryEventJoinRecord {
  MedInventoryRecord medInventory;
  EventXrefRecord eventXref;
  EventRecord event;
};

struct EggAnimalJoinRecord {
  EggRecord egg;
  AnimalRecord animal;
};

struct ContactXrefContactJoinRecord {
  ContactXrefRecord contactXref;
  ContactRecord contact;
};

struct BreedSpecieJoinRecord {
  BreedRecord breed;
  SpecieRecord specie;
};

// The old form of join 1001 (dbEvent before AFID_MIN) reads into the same layout.
using OldEventXrefEventJoinRecord = EventXrefEventJoinRecord;

// The owner and breeder columns dbAnimals had before contacts were linked to animals.
struct OldAnimalOwnersRecord {
  int32_t AFID_ANI;
  int32_t AFID_OWNER;
  int32_t AFID_BREEDER;
};

// dbEvent before AFID_MIN: read and written through the current record.
using OldEventRecord = EventRecord;
