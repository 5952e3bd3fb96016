// The row records of milkings and egg counts.
#pragma once

#include "db/records/RecordBasics.h"

// Lays out milkings and egg counts as plain rows. Both refer to an animal through AFID_ANI and
// keep DATE as text apart from the integer TIME; an egg row also has AFID_SPE.
struct MilkingRecord {
  int32_t AFID_MLK;
  int32_t MODIFIED;
  int32_t AFID_ANI;
  char16_t DATE[256];
  int32_t TIME;
  int32_t AFID_LOC;
  int16_t HOW;
  int16_t CREAM;
  int32_t QUANTITY;
  char16_t COMMENT[256];
  char16_t TIMESTAMP[15];
};

struct EggRecord {
  int32_t AFID_EGG;
  int32_t MODIFIED;
  int32_t AFID_ANI;
  int32_t AFID_SPE;
  char16_t DATE[256];
  int32_t TIME;
  int32_t AFID_LOC;
  int16_t QUANTITY;
  int32_t WEIGHT;
  int16_t SIZE;
  char16_t COLOR[256];
  char16_t COMMENT[256];
  char16_t TIMESTAMP[15];
};
