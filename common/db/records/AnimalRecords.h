// The row records of animals and what hangs on them: categories, identifiers,
// alternative names and characteristics.
#pragma once

#include "db/records/RecordBasics.h"

#include <vector>

struct CategoryRecord {
  int32_t AFID_CAT;
  int32_t MODIFIED;
  char16_t NAME[51];
  char16_t DESCRIPTION[256];
  char16_t TIMESTAMP[15];
};

struct CategoryXrefRecord {
  int32_t AFID_CIX;
  int32_t MODIFIED;
  int32_t AFID_CAT;
  int32_t AFID_ANI;
  char16_t TIMESTAMP[15];
};

// FLAGS follows GENDER here although the table lists it after ANINOTE.
struct AnimalRecord {
  int32_t AFID_ANI;
  int32_t MODIFIED;
  int32_t AFID_SPE;
  int32_t AFID_BRE;
  char16_t NAME[256];
  char16_t USERREF[256];
  int16_t GENDER;
  int32_t FLAGS;
  int32_t AFID_MOTHER;
  int32_t AFID_FATHER;
  int32_t AFID_BRX;
  char16_t ANINOTE[8193];
  int32_t GESTATION;
  int32_t HEAT;
  char16_t TIMESTAMP[15];

  // Working fields, never stored; they travel with every copy of the record.
  int32_t NewAnimal;      // a placeholder row was just inserted for it; cleared by its first save
  int32_t ParentsFixed;   // the caller fixes the parents: no parent pickers
  int32_t SpecieLocked;   // the species may not change
  int32_t GenderLocked;   // the gender may not change
  int32_t TitleId;        // text number of the editor's title; 0 none
  char16_t Title[261];    // default text of that title
  int32_t PresetCategoryIds[10];  // categories to tick for a new animal (0: none)
  std::vector<int32_t> OwnerIds;    // owners held by the editor while it is open
  std::vector<int32_t> BreederIds;  // breeders held by the editor while it is open
  char16_t SpecieNameCache[51];     // the species' name, filled on first display
  char16_t BreedNameCache[51];      // the breed's name, filled on first display
  int32_t BornKey;  // birth date sort key; 0 = not worked out yet
  int32_t DiedKey;  // death date sort key; 0 = not worked out yet
};

struct IdTypeRecord {
  int32_t AFID_IDT;
  int32_t MODIFIED;
  char16_t NAME[51];
  int32_t FLAGS;
  char16_t TIMESTAMP[15];
};

struct IdXrefRecord {
  int32_t AFID_IDX;
  int32_t MODIFIED;
  int32_t AFID_IDV;
  int32_t AFID_ANI;
  char16_t TIMESTAMP[15];
};

struct IdentifierRecord {
  int32_t AFID_IDV;
  int32_t MODIFIED;
  int32_t AFID_IDT;
  char16_t IDVVALUE[256];
  char16_t COMMENT[256];
  char16_t TIMESTAMP[15];
};

struct NameTypeRecord {
  int32_t AFID_NMT;
  int32_t MODIFIED;
  char16_t NAME[51];
  int32_t FLAGS;
  char16_t TIMESTAMP[15];
};

struct NameXrefRecord {
  int32_t AFID_NMX;
  int32_t MODIFIED;
  int32_t AFID_NMV;
  int32_t AFID_ANI;
  char16_t TIMESTAMP[15];
};

struct AltNameRecord {
  int32_t AFID_NMV;
  int32_t MODIFIED;
  int32_t AFID_NMT;
  char16_t NMVVALUE[256];
  char16_t TIMESTAMP[15];
};

struct CharacteristicRecord {
  int32_t AFID_CHR;
  int32_t MODIFIED;
  int32_t AFID_ANI;
  char16_t DATE[256];
  char16_t COMMENT[256];
  int32_t WEIGHT;
  int32_t AFID_DIM1;
  int32_t DIMENSION1;
  int32_t AFID_DIM2;
  int32_t DIMENSION2;
  int32_t AFID_DIM3;
  int32_t DIMENSION3;
  int32_t AFID_DIM4;
  int32_t DIMENSION4;
  char16_t COLOR[26];
  char16_t EYE[26];
  char16_t COAT[26];
  char16_t FIBER[26];
  char16_t TIMESTAMP[15];
};
