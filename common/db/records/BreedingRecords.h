// The row records of breedings and their results.
#pragma once

#include "db/records/RecordBasics.h"

// AFID_BRD is repeated in BreedingXrefRecord, which is how an animal's row there refers to its
// breeding.
struct BreedingRecord {
  int32_t AFID_BRD;
  int32_t MODIFIED;
  int32_t AFID_SIRE;
  int16_t TYPE;
  int32_t LOCATION;
  char16_t DATE[256];
  int32_t TIME;
  char16_t RMVDATE[256];
  int32_t RMVTIME;
  int16_t FEETYPE;
  char16_t FEE[11];
  char16_t BEHAVIOR[256];
  char16_t COMMENTS[8193];
  char16_t TIMESTAMP[15];
};

// Ties one animal (AFID_ANI) to one breeding (AFID_BRD). AnimalRecord also has an AFID_BRX field,
// matching this record's first one.
struct BreedingXrefRecord {
  int32_t AFID_BRX;
  int32_t MODIFIED;
  int32_t AFID_BRD;
  int32_t AFID_ANI;
  int16_t TYPE;
  int32_t FLAGS;
  char16_t CONCPTNDATE[256];
  int32_t CONCPTNTIME;
  char16_t DLVDATE[256];
  int32_t DLVTIME;
  int32_t LOCATION;
  int32_t GESTATION;
  int16_t STILLBORN;
  char16_t COMMENTS[8193];
  char16_t HEAT1[256];
  char16_t HEAT2[256];
  char16_t HEAT3[256];
  char16_t HEAT4[256];
  char16_t HEAT5[256];
  char16_t TIMESTAMP[15];
};
