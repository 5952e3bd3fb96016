// The row records of contacts and their links to other rows.
#pragma once

#include "db/records/RecordBasics.h"

// Contact type bit of milkers.
inline constexpr int kContactTypeMilker = 32;

struct ContactRecord {
  int32_t AFID_CON;
  int32_t MODIFIED;
  int16_t TYPE;
  char16_t NAME[256];
  char16_t ADDRESS1[256];
  char16_t ADDRESS2[256];
  char16_t CITY[256];
  char16_t STATE[256];
  char16_t POSTAL[256];
  char16_t COUNTRY[256];
  char16_t PHONE[256];
  char16_t FAX[256];
  char16_t EMAIL[256];
  char16_t URL[256];
  char16_t CONNOTE[8193];
  char16_t C1NAME[256];
  char16_t C1TITLE[256];
  char16_t C1PHONE[256];
  char16_t C1FAX[256];
  char16_t C1EMAIL[256];
  char16_t C1COMMENT[256];
  char16_t C2NAME[256];
  char16_t C2TITLE[256];
  char16_t C2PHONE[256];
  char16_t C2FAX[256];
  char16_t C2EMAIL[256];
  char16_t C2COMMENT[256];
  char16_t TIMESTAMP[15];
  // Not stored: which person a row of a person picker stands for (0 the contact itself,
  // 1 or 2 its contact person 1 or 2).
  int16_t PersonIndex;
};

struct ContactXrefRecord {
  int32_t AFID_CNX;
  int32_t MODIFIED;
  int32_t AFID_XXX;
  int16_t TARGET;
  int16_t TYPE;
  int32_t AFID_CON;
  char16_t TIMESTAMP[15];
};
