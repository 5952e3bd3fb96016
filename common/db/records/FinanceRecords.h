// The row records of currencies, accounts, financial categories and transactions.
#pragma once

#include "db/records/RecordBasics.h"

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
