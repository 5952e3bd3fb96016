// The row records of locations and of the user's lists.
#pragma once

#include "db/records/RecordBasics.h"

struct LocationRecord {
  int32_t AFID_LOC;
  int32_t MODIFIED;
  char16_t NAME[51];
  char16_t DESCRIPTION[258];
  int32_t FLAGS;
  char16_t TIMESTAMP[15];
};

struct ListEntryRecord {
  int32_t AFID_LST;
  int32_t MODIFIED;
  char16_t NAME[26];
  int16_t TYPE;
  char16_t TIMESTAMP[15];
};

// The TYPE of a ListEntryRecord: which of the user's lists it belongs to.
enum ListEntryType : int16_t {
  kListRoute = 1,
  kListForm = 2,
  kListDeliveryMethod = 3,
  kListDeliveryLocation = 4,
  kListUnits = 5,
  kListDimensions = 6,
};
