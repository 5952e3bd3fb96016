// The row records of incubations and their hens.
#pragma once

#include "db/records/RecordBasics.h"

// Lays out an incubation and its hens as plain rows; a hen row has its own key, points back
// through AFID_INC and carries its own date, location and comments.
struct IncubationRecord {
  int32_t AFID_INC;
  int32_t MODIFIED;
  char16_t EGGID[256];
  int32_t AFID_HEN;
  int32_t AFID_COCK;
  int32_t LOCATION;
  char16_t DATE[256];
  int16_t STATUS;
  char16_t ENDDATE[256];
  char16_t COMMENTS[8193];
  char16_t TIMESTAMP[15];
};

struct IncubationXrefRecord {
  int32_t AFID_INX;
  int32_t MODIFIED;
  int32_t AFID_INC;
  int32_t AFID_HEN;
  char16_t DATE[256];
  int32_t LOCATION;
  char16_t COMMENTS[8193];
  char16_t TIMESTAMP[15];
};
