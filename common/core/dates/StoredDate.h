// Dates as the programs keep them: a `StoredDate` is a qualifier character followed by
// one or two "YYYYMMDD" dates (unknown parts are zeros), or "0" and free text. This
// module reads typed dates into that form, shows stored dates in the user's regional
// form, turns them into sort keys and converts them to and from SystemTime.
//
// Texts are terminated UTF-16; every capacity counts characters with the terminator.
#pragma once

#include "core/dates/SystemTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string_view>

// Qualifier characters.
inline constexpr char16_t kDateExact = u'a';
inline constexpr char16_t kDateAbout = u'b';
inline constexpr char16_t kDateBefore = u'c';
inline constexpr char16_t kDateAfter = u'd';
inline constexpr char16_t kDateBetween = u'e';
inline constexpr char16_t kDateEstimated = u'f';
inline constexpr char16_t kDateCalculated = u'g';
inline constexpr char16_t kDateEither = u'h';
inline constexpr char16_t kDateSpring = u'i';
inline constexpr char16_t kDateSummer = u'j';
inline constexpr char16_t kDateFall = u'k';
inline constexpr char16_t kDateWinter = u'l';
inline constexpr char16_t kDateUnknown = u'A';
inline constexpr char16_t kDateDead = u'B';
inline constexpr char16_t kDateFreeText = u'0';

// Room for the longest dated form: qualifier, two dates and the terminator.
inline constexpr int kStoredDateCapacity = 18;

// DateDisplayFlags.
enum : uint32_t {
  kDateLongWords = 0x1,
  kDateNumeric = 0x2,
  kDateYearAfter30Days = 0x2000000,
  kDateYearAfter90Days = 0x4000000,
  kDateYearAfter180Days = 0x8000000,
  kDateYearAfter270Days = 0x10000000,
  kDateYearAfter360Days = 0x20000000,
  kDateNeverYear = 0x40000000,
};

// Fixed sort keys.
inline constexpr int32_t kSortKeyFreeText = 999999991;
inline constexpr int32_t kSortKeyUnknown = 999999981;
inline constexpr int32_t kSortKeyDead = 999999971;

// Reads a typed date (at most 255 characters): in the forms the program shows, or in the
// region's own (ReadRegionalDateForm), digits of any script included and direction marks
// left out. Text that is not a date is kept as free text ("0" + the trimmed text, cut to the capacity). `plainDate`, when given, is set to
// 1 when the text was a date without a qualifier word. Always returns 1.
int ParseDateText(const char16_t* text, char16_t* storedDate, int capacity, int* plainDate = nullptr);
QString ParseDateText(const QString& text, bool* plainDate = nullptr);

// Steps of the parser: the words of a typed date ("/", "-" and "." are words of their
// own; a month name is one word with its blanks and periods, "thg 1", "de gen.", and
// with a period typed after it, "Dez.", "Mär."; at most `maxTokens`, the last taking
// the rest of the text); empty when a word other than a month name has more than 20
// characters.
QStringList SplitDateTokens(const QString& text, int maxTokens = 15);
// True when the words are a numeric date in the regional date order (d/m/y and the like),
// also as partial dates are shown: "00" for a month or day not known, and month and day
// without a year ("02/29", "29.02").
bool IsNumericDate(const QStringList& tokens);

// Display text of a stored date. Returns 1 when the whole text fitted, else 0 with the
// text cut to capacity - 1 characters.
int FormatStoredDate(const char16_t* storedDate, char16_t* text, int capacity, uint32_t flags);
// kDateNumeric when the regional settings show dates in numbers, else 0.
uint32_t RegionalDateFlags();
// A stored date in words, or in numbers when the regional settings ask for them; trimmed.
QString DisplayDate(const char16_t* storedDate);
QString FormatStoredDate(const QString& storedDate, uint32_t flags);
// Display text of one "YYYYMMDD" date; returns 0 with an empty text when the date is all
// zeros or the text does not fit.
int FormatDatePart(const char16_t* yyyymmdd, char16_t* text, int capacity, uint32_t flags);
QString FormatDatePart(const QString& yyyymmdd, uint32_t flags);
// 1 when the date plus months x 30 days lies before now.
int IsOlderThanMonths(int month, int day, int year, int months);

// Sort key: date value x 10 + rank, or a fixed key. For a range `latest` picks the later date.
int32_t StoredDateSortKey(const char16_t* storedDate, int latest);
int32_t StoredDateSortKey(const QString& storedDate, int latest);
// StoredDateSortKey of the commonest stored form, an exact date of eight digits ("a" +
// YYYYMMDD), read from the text's UTF-8 bytes without decoding them; -1 for any other
// form (blanks around it included), which the caller decodes.
int32_t ExactStoredDateSortKey(std::string_view utf8, int latest);
// Sort key of a plain "YYYYMMDD" with rank 1 (value 99999999 when the year is 0).
int32_t DateTextSortKey(const char16_t* yyyymmdd);
// Short text of a sort key. Returns 1.
int FormatDateSortKey(int32_t key, char16_t* text, int capacity, int yearOnly);
QString FormatDateSortKey(int32_t key, int yearOnly);

// "a" and today's local date. Returns 1.
int GetTodayStoredDate(char16_t* storedDate, int capacity);
// 1 for an exact date with year, month and day and no second date.
int IsExactStoredDate(const char16_t* storedDate);
// Year, month and day of the first date (day 1 when unknown), time zero; 0 for an empty
// text, a qualifier outside "a" to "l", an unknown month or year.
int StoredDateToSystemTime(const char16_t* storedDate, SystemTime* dateTime);
// The first date with the given time of day; 0 for a null, short or non-dated text.
int StoredDateToDateTime(const char16_t* storedDate, int32_t storedTime, SystemTime* dateTime);
// Writes "a" and the record's date; returns the record's time as a StoredTime.
int32_t StoreDateAndTime(const SystemTime* dateTime, char16_t* storedDate, int capacity);

// The hint shown in an empty date field ("dd/mm/yyyy" in the regional order, or
// "dd Month yyyy").
QString DateCueBannerText();

// The year of a typed two-digit year: this century, or the last when that lies ahead.
int ExpandTwoDigitYear(int year);
