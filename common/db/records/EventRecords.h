// The row records of events, their types and animal links, medications and the
// medical inventory.
#pragma once

#include "db/records/RecordBasics.h"

struct EventTypeRecord {
  int32_t AFID_ETY;
  int32_t MODIFIED;
  char16_t NAME[51];
  int16_t TYPE;
  int32_t FLAGS;
  char16_t PARTY2[16];
  int32_t AFID_LOC;
  char16_t TIMESTAMP[15];
};

struct EventXrefRecord {
  int32_t AFID_EVX;
  int32_t MODIFIED;
  int32_t AFID_EVT;
  int32_t AFID_ANI;
  int32_t AFID_CLP;
  char16_t TIMESTAMP[15];
};

// AFID_MIN follows AFID_MEDNAME here although the table lists it near the end.
struct EventRecord {
  int32_t AFID_EVT;
  int32_t MODIFIED;
  int32_t AFID_ETY;
  char16_t DATE[256];
  char16_t DATE2[256];
  int32_t AFID_LOC;
  char16_t REASON[256];
  char16_t COMMENT[256];
  int32_t AFID_MEDNAME;
  int32_t AFID_MIN;
  int32_t AFID_SM;
  int32_t AFID_ROUTE;
  int32_t AFID_FORM;
  int32_t AFID_DM;
  int32_t AFID_DL;
  char16_t DOSE[11];
  int32_t AFID_UNITS;
  char16_t FREQDUR[26];
  char16_t LOT[21];
  char16_t CPT[11];
  int16_t CPTTYPE;
  int32_t AFID_AB;
  char16_t NEXTPLANNED[256];
  char16_t SYMPTOMS[1001];
  char16_t DIAGNOSIS[1001];
  char16_t TREATMENT[1001];
  int32_t WEIGHT;
  char16_t TIMESTAMP[15];

  // Working fields, never stored; they travel with every copy of the record.
  char16_t typeName[256];    // the event type's name, cached by lists on first display
  int32_t nextPlannedExact;  // 1 when NEXTPLANNED was read as an exact date
};

struct MedicationRecord {
  int32_t AFID_MED;
  int32_t MODIFIED;
  char16_t NAME[51];
  char16_t GENERIC[256];
  char16_t DESCRIPTION[256];
  char16_t MANUFACTURER[256];
  char16_t WARNINGS[256];
  char16_t DOSAGES[256];
  char16_t COMMENT[256];
  char16_t TIMESTAMP[15];
};

struct MedInventoryRecord {
  int32_t AFID_MIN;
  int32_t MODIFIED;
  int32_t FLAGS;
  int32_t AFID_MEDNAME;
  char16_t DATE[256];
  char16_t DATE2[256];
  char16_t COST[11];
  int32_t AFID_SM;
  int32_t AFID_ROUTE;
  int32_t AFID_FORM;
  int32_t AFID_DM;
  char16_t QUANTITY[11];
  int32_t Q_AFID_UNITS;
  char16_t REMAINING[11];
  int32_t R_AFID_UNITS;
  char16_t LOT[21];
  char16_t COMMENT[256];
  char16_t TIMESTAMP[15];
};
