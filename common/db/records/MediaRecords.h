// The row record of media objects.
#pragma once

#include "db/records/RecordBasics.h"

// Lays out one media row; METADATA alone takes 131,074 bytes, so a record belongs on the heap.
struct MediaObjectRecord {
  int32_t AFID_OBJ;
  int32_t MODIFIED;
  int32_t AFID_XXX;
  int16_t TARGET;
  int32_t FLAGS;
  char16_t DATE[256];
  int32_t AFID_LOC;
  char16_t COMMENT[256];
  char16_t ORIGINAL[261];
  char16_t ORIGTS[15];
  char16_t METADATA[65537];
  char16_t TIMESTAMP[15];
};
