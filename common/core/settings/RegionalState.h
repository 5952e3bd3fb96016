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
  QString name;           // as the locale writes it, blanks and periods included
  QString key;            // the name as it is compared (see MonthNameAt) ...
  QString plainKey;       // ... and the same without accents
  uint32_t localeId = 0;  // the locale the name was taken from
  int month = 0;          // 1 to 12; 0 ends the table
};
// The locale's full, abbreviated and standalone names (the standalone ones where they
// differ from the forms used within a date), then the English full and abbreviated names.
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
// Stores the chosen locale identifier (0 = the user's default) as the `Locale` setting
// that the next start applies; the write's status.
int32_t StoreChosenLocale(uint32_t localeId);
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
// What may follow a month name: the end of a word (the end of the text, " ", "-" or "."),
// or any text, for a reader that goes on with the text its date form writes after the
// name ("abenduak" in "abenduakren 13").
enum class MonthNameEnd { kWord, kAnyText };
struct MonthNameMatch {
  int month = 0;         // 1 to 12; 0 when no name begins the text
  qsizetype length = 0;  // characters of the text the name took
};
// The month name that begins `text`: the whole text the locale writes for it, blanks,
// articles and inner periods included ("thg 1", "de gen.", "ม.ค.", "كانون الثاني").
// The locale's own names are tried before the English ones, the longest first, so that
// "may" is November in a locale that writes it so and "thg 10" is not "thg 1".
// Compared without regard to case (by the case rules of the region's language: "I" is
// the capital of "ı" in Turkish), with the digits of any script as the digits they stand
// for, and without regard to accents where no name matches with them; the name must be
// followed by what `end` allows; a name ending in "." matches with or without its period.
MonthNameMatch MonthNameAt(QStringView text, MonthNameEnd end = MonthNameEnd::kWord);
// Month number 1 to 12 of the start of `word` (MonthNameAt), 0 when it names no month.
int MatchMonthName(const char16_t* word);
int MatchMonthName(const QString& word);
// Fills the month-name table of the current state from its locale.
void BuildMonthNameTable();

// The locales the regional settings dialog offers (filled by InitRegionalSettings).
const InstalledLocales& GetInstalledLocales();
