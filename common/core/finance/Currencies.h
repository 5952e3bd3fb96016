// The built-in currencies a farm starts its finances with, the one that belongs to the
// country of the program's chosen locale, and what a currency code may be.
#pragma once

#include "core/texts/TextTable.h"

#include <QString>

#include <cstdint>

struct BuiltInCurrency {
  int32_t number;              // 1 to 11
  const char16_t* code;        // ISO 4217
  TextId description;
  const char16_t* symbol;
  int32_t trails;              // the symbol follows the amount (OPTIONS bit 0x1)
};

// The eleven currencies in their table order.
extern const BuiltInCurrency BuiltInCurrencyTable[11];

// The number of the built-in currency of a country given by its Windows geographical
// location id; 1 (US dollar) for every country the table does not name, and for 0.
int BuiltInCurrencyOfGeoId(int geoId);
// The number of the built-in currency of the chosen locale's country (the `Locale`
// setting, or the user's default locale).
int GetDefaultCurrencyForLocale();

// A currency code is exactly three letters A to Z (either case).
bool IsCurrencyCode(const QString& code);
