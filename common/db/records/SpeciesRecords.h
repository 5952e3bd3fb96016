// The row records of species and breeds.
#pragma once

#include "db/records/RecordBasics.h"

// Lays out species and breeds as plain rows. A breed names its species in AFID_SPE and has its own
// GESTATION, HEAT and five reminder day counts, while the reminder labels stand in the species row
// alone, so a breed's reminders are labelled through its species.
struct SpecieRecord {
  int32_t AFID_SPE;
  int32_t MODIFIED;
  char16_t NAME[51];
  char16_t DESCRIPTION[256];
  char16_t DAM_LABEL[21];
  char16_t SIRE_LABEL[21];
  int32_t AFID_DAM;
  int32_t AFID_SIRE;
  int32_t GESTATION;
  int32_t OPTIONS;
  int32_t HEAT;
  char16_t BRDREM1L[21];
  int16_t BRDREM1D;
  char16_t BRDREM2L[21];
  int16_t BRDREM2D;
  char16_t BRDREM3L[21];
  int16_t BRDREM3D;
  char16_t BRDREM4L[21];
  int16_t BRDREM4D;
  char16_t BRDREM5L[21];
  int16_t BRDREM5D;
  char16_t TIMESTAMP[15];
};

struct BreedRecord {
  int32_t AFID_BRE;
  int32_t MODIFIED;
  int32_t AFID_SPE;
  char16_t NAME[51];
  char16_t DESCRIPTION[256];
  int32_t GESTATION;
  int32_t HEAT;
  int16_t BRDREM1D;
  int16_t BRDREM2D;
  int16_t BRDREM3D;
  int16_t BRDREM4D;
  int16_t BRDREM5D;
  char16_t TIMESTAMP[15];
};
