// Egg size classes: class 1 (smallest) to 8 (largest), named and weighed by the egg
// size scheme a farm chooses. Every name and range is an interface text with an
// English default, so each can be translated.
#pragma once

#include <QString>

#include <cstdint>

// The scheme a farm stores (option 2000).
enum EggSizeRegion : int {
  kEggRegionNotSet = 0,
  kEggRegionCustom = 1,   // the farm's own eight names (options 2001 to 2008)
  kEggRegionGeneric = 2,  // "Size 7" to "Size 0"
  kEggRegionUnitedStates = 3,  // also every code outside 1 to 7
  kEggRegionCanada = 4,
  kEggRegionEurope = 5,
  kEggRegionAustralia = 6,
  kEggRegionNewZealand = 7,
};

inline constexpr int kEggSizeClasses = 8;

// The text of a size class: its name and, with `withRange`, a blank and its weight
// range in grams (grams = 1) or ounces (any other value). A class the scheme does not
// use is empty unless `includeHidden`; then it reads as the generic class. Custom and
// classes outside 1 to 8 give the empty text.
QString EggSizeClassText(int region, int grams, int withRange, int sizeClass, int includeHidden);

// The scheme proposed for a farm that has none: by the country of the chosen locale
// (the user's default locale when none is chosen).
int DefaultEggRegion();
// The scheme of a geographical location identifier.
int EggRegionOfGeoId(int geoId);

// Custom size names: 1 when `text` is empty or differs, ignoring case, from every
// non-empty text of `others`; 0 when it equals one of them.
int IsUniqueText(const QString& text, const QString* others, int count);

// Checks the eight custom names (already trimmed): at least one must be given, and no
// name of classes 1 to 7 may equal, ignoring case, a name of a later class. Returns 1
// when they are acceptable; else 0 with the class to blame (1 to 8) and the message.
int ValidateCustomEggSizes(const QString (&names)[kEggSizeClasses], int* failedClass, QString* message);
