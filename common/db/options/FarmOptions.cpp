/*
 * Reads and writes single option rows by key, and builds the egg and milking settings on them.
 * Loading fills a settings structure field by field, with a default for each number that has no
 * row. Storing compares each field with the loaded one, writes only those that differ, and updates
 * the loaded structure as it goes, so it needs settings that were loaded before. The milkers are
 * kept as one text of keys, which the last two functions build and take apart.
 */
#include "db/options/FarmOptions.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextUtil.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

constexpr int kOptionTextCapacity = 256;

// False both when the read fails and when no row has the key, so the readers fall back to their
// default in either case.
bool ReadRow(DbHandle database, int32_t key, OptionRecord& row) {
  row = OptionRecord{};
  row.OPTKEY = key;
  int found = 0;
  return ReadOption(database, row, &found) && found;
}

// Each writer stops at its first failure: what was written stays, the rest keeps the
// values as they were, and the caller reports it.
bool StoreNumber(DbHandle database, int32_t key, int32_t& stored, int32_t chosen) {
  // An equal value is not written, so a setting that has no row gets none while the choice equals
  // the default it was read as.
  if (stored == chosen) return true;
  if (WriteOptionNumber(database, key, chosen) != 1) return false;
  stored = chosen;
  return true;
}

template <size_t N>
bool StoreText(DbHandle database, int32_t key, char16_t (&stored)[N], const char16_t* chosen) {
  // The views end at the first terminator, so whatever lies behind it in either buffer does not
  // count as a difference.
  if (std::u16string_view(stored) == std::u16string_view(chosen)) return true;
  if (WriteOptionText(database, key, chosen) != 1) return false;
  CopyText(chosen, stored, int(N), 0);
  return true;
}

}  // namespace

int WriteOptionText(DbHandle database, int32_t key, const char16_t* text) {
  OptionRecord row{};
  row.OPTKEY = key;
  CopyToField(row.TEXTVALUE, text ? text : u"");
  return WriteOption(database, row);
}

int WriteOptionNumber(DbHandle database, int32_t key, int32_t value) {
  OptionRecord row{};
  row.OPTKEY = key;
  row.LONGVALUE = value;
  return WriteOption(database, row);
}

void ReadOptionText(DbHandle database, int32_t key, char16_t* text, int capacity) {
  if (!text || capacity <= 0) return;
  // Cleared before the read, so that a missing row leaves an empty text and not what the caller
  // had there.
  std::fill_n(text, capacity, u'\0');
  OptionRecord row;
  if (!ReadRow(database, key, row)) return;
  TrimText(u'B', row.TEXTVALUE);
  CopyText(row.TEXTVALUE, text, capacity, 0);
}

int32_t ReadOptionNumber(DbHandle database, int32_t key, int32_t defaultValue) {
  OptionRecord row;
  return ReadRow(database, key, row) ? row.LONGVALUE : defaultValue;
}

void LoadEggSettings(DbHandle database, EggSettings& settings) {
  settings.scheme = ReadOptionNumber(database, kOptionEggScheme, 0);
  // The keys of the eight names follow one another: index 0 reads 2001 and index 7 reads 2008.
  for (int i = 0; i < 8; ++i) ReadOptionText(database, kOptionEggCustomName1 + i, settings.customNames[i], 256);
  settings.includeWeight = ReadOptionNumber(database, kOptionEggIncludeWeight, 0);
  settings.today = ReadOptionNumber(database, kOptionEggToday, 0);
  settings.now = ReadOptionNumber(database, kOptionEggNow, 0);
  settings.location = ReadOptionNumber(database, kOptionEggLocation, 0);
  settings.grams = ReadOptionNumber(database, kOptionEggGrams, 0);
}

void LoadMilkingSettings(DbHandle database, MilkingSettings& settings) {
  settings.today = ReadOptionNumber(database, kOptionMilkToday, 0);
  settings.now = ReadOptionNumber(database, kOptionMilkNow, 0);
  settings.location = ReadOptionNumber(database, kOptionMilkLocation, 0);
  // The default is -1 because 0 is a real unit, pounds and ounces; with 0 as the default, choosing
  // that unit would look like no change and never be written.
  settings.unit = ReadOptionNumber(database, kOptionMilkUnit, kMilkUnitNotSet);
  settings.how = ReadOptionNumber(database, kOptionMilkHow, kMilkHowUnspecified);
  ReadOptionText(database, kOptionMilkers, settings.milkers, 256);
}

bool StoreEggSettings(DbHandle database, EggSettings& settings, const EggSettings& chosen) {
  for (int i = 0; i < 8; ++i) {
    if (!StoreText(database, kOptionEggCustomName1 + i, settings.customNames[i], chosen.customNames[i])) return false;
  }
  // The chain stops at the first failure. Calling again with the same choice skips the values
  // already written, as they are equal by then.
  return StoreNumber(database, kOptionEggIncludeWeight, settings.includeWeight, chosen.includeWeight) &&
         StoreNumber(database, kOptionEggToday, settings.today, chosen.today) &&
         StoreNumber(database, kOptionEggNow, settings.now, chosen.now) &&
         StoreNumber(database, kOptionEggLocation, settings.location, chosen.location) &&
         StoreNumber(database, kOptionEggGrams, settings.grams, chosen.grams) &&
         StoreNumber(database, kOptionEggScheme, settings.scheme, chosen.scheme);
}

bool StoreMilkingSettings(DbHandle database, MilkingSettings& settings, const MilkingSettings& chosen) {
  return StoreNumber(database, kOptionMilkToday, settings.today, chosen.today) &&
         StoreNumber(database, kOptionMilkNow, settings.now, chosen.now) &&
         StoreNumber(database, kOptionMilkLocation, settings.location, chosen.location) &&
         StoreNumber(database, kOptionMilkHow, settings.how, chosen.how) &&
         StoreText(database, kOptionMilkers, settings.milkers, chosen.milkers) &&
         StoreNumber(database, kOptionMilkUnit, settings.unit, chosen.unit);
}

QString JoinMilkerKeys(const std::vector<int32_t>& keys) {
  QString text;
  for (int32_t key : keys) {
    if (!text.isEmpty()) text += u',';
    const QString number = QString::number(key);
    // With 250 characters so far, a key of 5 digits fits (5 < 6) and makes 255; one of 6 digits is
    // left out, but a shorter key after it may still fit.
    if (number.size() < kOptionTextCapacity - text.size()) text += number;
  }
  // Keys are never cut here: they are added only within the 255 characters, so just surplus commas
  // at the end can go.
  return text.left(kOptionTextCapacity - 1);
}

std::vector<int32_t> SplitMilkerKeys(const char16_t* milkers) {
  std::vector<int32_t> keys;
  const QString text = QString::fromUtf16(milkers ? milkers : u"").trimmed();
  for (const QString& piece : text.split(u',')) {
    const int32_t key = int32_t(LeadingInteger(piece.trimmed()));
    // Dropping zeros also passes over the pieces that hold no key.
    if (key != 0) keys.push_back(key);
  }
  return keys;
}
