// Single per-farm settings in dbOptions, and the egg and milking settings built on them:
// the size scheme and custom size names, weights with size names, the defaults of new
// records (today's date and time, location, unit), how the animals are milked and who
// milks them.
#pragma once

#include "db/options/Options.h"

#include <QString>

// OPTKEYs of the egg and milking settings.
enum : int32_t {
  kOptionEggScheme = 2000,
  kOptionEggCustomName1 = 2001,  // ... 2008
  kOptionEggIncludeWeight = 2009,
  kOptionEggToday = 2010,
  kOptionEggNow = 2011,
  kOptionEggLocation = 2012,
  kOptionEggGrams = 2013,
  kOptionMilkToday = 2020,
  kOptionMilkNow = 2021,
  kOptionMilkLocation = 2022,
  kOptionMilkUnit = 2023,
  kOptionMilkHow = 2024,
  kOptionMilkers = 2025,
};

// A row with TEXTVALUE = text (cut to 255 characters) and LONGVALUE 0. Returns
// WriteOption's result (1 written).
int WriteOptionText(DbHandle database, int32_t key, const char16_t* text);
// A row with LONGVALUE = value and an empty TEXTVALUE.
int WriteOptionNumber(DbHandle database, int32_t key, int32_t value);
// The row's TEXTVALUE trimmed of blanks at both ends and cut to `capacity`; an empty
// text when there is no such row.
void ReadOptionText(DbHandle database, int32_t key, char16_t* text, int capacity);
// The row's LONGVALUE, or `defaultValue` when there is no such row.
int32_t ReadOptionNumber(DbHandle database, int32_t key, int32_t defaultValue);

enum MilkHow : int32_t { kMilkHowUnspecified = 0, kMilkByHand = 1, kMilkByMachine = 2 };
enum MilkUnit : int32_t {
  kMilkUnitNotSet = -1,
  kMilkPoundsOunces = 0,
  kMilkKilograms = 1,
  kMilkGallons = 2,
  kMilkQuarts = 3,
  kMilkLiters = 4,
};

struct EggSettings {
  int32_t fromOptionsMenu = 0;  // 1: the user opened the dialog from the Options menu
  int32_t scheme = 0;           // EggSizeRegion; 0 not set
  char16_t customNames[8][256] = {};
  int32_t includeWeight = 0;
  int32_t today = 0;
  int32_t now = 0;
  int32_t location = 0;
  int32_t grams = 0;  // 1 grams, 0 ounces
};

struct MilkingSettings {
  int32_t fromOptionsMenu = 0;
  int32_t unit = kMilkUnitNotSet;
  int32_t today = 0;
  int32_t now = 0;
  int32_t location = 0;
  int32_t how = kMilkHowUnspecified;
  char16_t milkers[256] = {};  // contact keys in decimal joined by ","
};

// Read the farm's settings; missing numbers read as 0 (the milk unit as -1). The
// fromOptionsMenu field is left as the caller set it.
void LoadEggSettings(DbHandle database, EggSettings& settings);
void LoadMilkingSettings(DbHandle database, MilkingSettings& settings);

// Write the values of `chosen` that differ from `settings` (texts compared exactly),
// copying each into `settings`: the custom names, then 2009 to 2013, the scheme last
// (a farm counts as having egg settings once 2000 holds a scheme). False at the first
// write that failed (the library's error stays on the handle); the values not written
// keep their old ones in `settings`.
bool StoreEggSettings(DbHandle database, EggSettings& settings, const EggSettings& chosen);
// 2020, 2021, 2022, 2024, 2025 and the unit 2023 last; the same result.
bool StoreMilkingSettings(DbHandle database, MilkingSettings& settings, const MilkingSettings& chosen);

// The milkers text of a list of contact keys: "," between them, each key added only
// while it fits in 255 characters (the commas of keys left out stay).
QString JoinMilkerKeys(const std::vector<int32_t>& keys);
// The contact keys of a milkers text: the pieces between "," whose number is not 0.
std::vector<int32_t> SplitMilkerKeys(const char16_t* milkers);
