// The row records of the farm tables: one plain record per table, one member per
// column. Every record starts with its key and MODIFIED and ends its columns with
// TIMESTAMP; working members that are never stored may follow TIMESTAMP (the module
// that uses them adds them there). Texts are zero-terminated UTF-16 arrays whose size
// is the column's capacity including the terminator.
//
// Records are cleared by assigning `{}` and copied by assignment. The largest ones are
// over 130 KB: keep them on the heap, never on the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The key of a row; 0 means "no record".
using RecordId = int32_t;

// Bits of MODIFIED besides the column change bits.
constexpr int32_t kChangedTimestamp = 0x10000000;
constexpr int32_t kNewRow = 0x20000000;
constexpr int32_t kWriteMaskOnly = 0x40000000;

// Stored timestamp "YYYYMMDDhhmmss" and its terminator.
constexpr int kTimestampCapacity = 15;

// Clears a record in place (every member zero, working members included) without a
// temporary copy on the stack.
template <class Record>
void ClearRecord(Record& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}

// dbOptions: the farm's key-value store. MODIFIED is 1 after an update and
// kNewRow after the insert.
struct OptionRecord {
  int32_t OPTKEY;
  int32_t MODIFIED;
  char16_t TEXTVALUE[256];
  int32_t LONGVALUE;
};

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

struct LocationRecord {
  int32_t AFID_LOC;
  int32_t MODIFIED;
  char16_t NAME[51];
  char16_t DESCRIPTION[258];
  int32_t FLAGS;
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

struct ListEntryRecord {
  int32_t AFID_LST;
  int32_t MODIFIED;
  char16_t NAME[26];
  int16_t TYPE;
  char16_t TIMESTAMP[15];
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

// How a reminder is to be repeated when it is saved: lives only in memory, between the
// replication dialog and the save that writes the copies. Fields a kind does not use
// are 0.
struct ReminderReplication {
  int16_t kind;          // 0 none, 1 daily, 2 weekly, 3 monthly on a day, 4 monthly on the
                         // n-th day kind, 5 yearly on a date, 6 yearly on the n-th day kind
  int16_t ordinal;       // kinds 4 and 6: 1 first ... 4 fourth, 5 last
  int16_t dayValue;      // 1: interval in days; 2: weekday mask; 3, 5: day of month; 4, 6: day kind
  int16_t weekInterval;  // 2
  int16_t monthValue;    // 3, 4: interval in months; 5, 6: month 1-12
  int16_t yearInterval;  // 5, 6
  int16_t repeatCount;   // copies to write
};

struct ReminderRecord {
  int32_t AFID_REM;
  int32_t MODIFIED;
  int32_t AFID_XXX;
  int16_t TARGET;
  int32_t FLAGS;
  char16_t TASK[256];
  char16_t DATE[256];
  int32_t TIME;
  int16_t REMINDER;  // read as unsigned
  char16_t RESULT[256];
  char16_t TIMESTAMP[15];
  // Working members, never stored.
  char16_t farmName[36];     // the farm the row came from; empty in the main program
  char16_t targetText[256];  // what the row shows for its target
  int32_t database;          // the handle the editor reads and writes through
  ReminderReplication replication;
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

struct CurrencyRecord {
  int32_t AFID_CUR;
  int32_t MODIFIED;
  char16_t CODE[4];
  char16_t DESCRIPTION[256];
  int32_t OPTIONS;
  char16_t SYMBOL[5];
  int32_t XRATE;
  char16_t XDATE[256];
  char16_t TIMESTAMP[15];
};

struct FinAccountRecord {
  int32_t AFID_FNA;
  int32_t MODIFIED;
  char16_t NAME[256];
  char16_t NUMBER[58];
  int16_t TYPE;
  int32_t OPTIONS;
  int32_t BALANCE;
  int32_t AFID_CUR;
  char16_t COMMENTS[65537];
  char16_t TIMESTAMP[15];
};

// OPTIONS is stored as a 16-bit column; only the low 16 bits of the member travel.
struct FinCategoryRecord {
  int32_t AFID_FNC;
  int32_t MODIFIED;
  char16_t NAME[256];
  char16_t DESCRIPTION[256];
  int16_t TYPE;
  int32_t OPTIONS;
  char16_t TIMESTAMP[15];
};

struct FinTransactionRecord {
  int32_t AFID_FIN;
  int32_t MODIFIED;
  int32_t AFID_XXX;
  int16_t TARGET;
  int32_t AFID_FNA;
  int32_t AFID_FNC;
  char16_t NUMBER[11];
  char16_t DATE[256];
  int16_t TYPE;
  char16_t PAYEE[256];
  int32_t AFID_CUR;
  int32_t AMOUNT;
  char16_t MEMO[65537];
  char16_t TIMESTAMP[15];
};

struct ClipboardEntryRecord {
  int32_t AFID_CLP;
  int32_t MODIFIED;
  int16_t TYPE;
  char16_t NAME[256];
  char16_t DATE[256];
  char16_t DATE2[256];
  int32_t AFID_LOC;
  char16_t TIMESTAMP[15];
};
