// The regional setting chosen for the programs (a Windows locale identifier, 0 = the
// user's default locale) and the values taken from it: date order and separator, time
// designators and separator, metric default and the month names accepted in typed dates.
// One instance per process; filled at start-up and whenever the setting is applied.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

enum DateOrder : int {
  kDateOrderYearMonthDay = 0,
  kDateOrderDayMonthYear = 1,
  kDateOrderMonthDayYear = 2,
};

struct MonthNameEntry {
  char16_t name[14];  // up to 13 characters
  uint32_t localeId;  // the locale the name was taken from
  int month;          // 1 to 12; 0 ends the table
};
// The four blocks of full and abbreviated names, then the locale's standalone forms
// where they differ from the forms used within a date.
inline constexpr int kMonthNameRows = 72;

struct InstalledLocales {
  int count = 0;
  uint32_t* ids = nullptr;  // count + 1 identifiers from fnTWACMisc_Alloc, 0-terminated
};

struct RegionalState {
  uint32_t chosenLocale = 0;
  int dateOrder = kDateOrderMonthDayYear;
  char16_t dateSeparator[3] = u"/";
  int metric = 0;
  MonthNameEntry monthNames[kMonthNameRows + 1] = {};
  // Taken from the same locale for the time of day and abbreviated month names.
  QLocale locale;
  QString amDesignator;
  QString pmDesignator;
  QString timeSeparator = QStringLiteral(":");
};

// A copy of the current state.
RegionalState CurrentRegionalState();
// Replaces the whole state (tests, and the start-up below).
void SetRegionalState(const RegionalState& state);
// The state that `localeId` gives (0 = the user's default locale), month names included.
RegionalState RegionalStateForLocale(uint32_t localeId);

// Start-up: collects the installed locales, reads the `Locale` setting and applies it.
// Returns the result of ApplyLocale.
int InitRegionalSettings();
// Applies a locale identifier to the language of the texts, the log and the regional
// state. Returns the result of InitLanguage (1 when the text cache was rebuilt).
int ApplyLocale(uint32_t localeId);

// The chosen locale (the user's default when none is chosen), for texts compared or
// shown in it.
QLocale RegionalLocale();

int GetDateOrder();
// The date separator when it is exactly one of "-", "." or "/", else "-".
void GetDateSeparator(char16_t* text, int capacity);
QString DateSeparator();
int IsMetricLocale();
// 1 when the `DisplayRegionalDate` setting is 1 (read at every call).
int IsRegionalDateDisplay();
// Month number 1 to 12 of the start of `word`, 0 when it names no month. Compared
// without regard to case and accents; the name must end the word or be followed by
// " ", "-" or "."; a name ending in "." matches with or without the period.
int MatchMonthName(const char16_t* word);
int MatchMonthName(const QString& word);
// True when `word` with a period after it is a month name of the table that ends in its
// period ("Dez" of "Dez."): that period is part of the name, not a date separator.
bool IsMonthNameBeforePeriod(QStringView word);
// Fills the month-name table of the current state from its locale.
void BuildMonthNameTable();

// The locales the regional settings dialog offers (filled by InitRegionalSettings).
const InstalledLocales& GetInstalledLocales();
