// Reading typed dates into StoredDate texts.
#include "core/dates/Clock.h"
#include "core/dates/RegionalDateForms.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextDirection.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextUtil.h"

#include <QDate>

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype kMaxTypedLength = 255;
constexpr qsizetype kMaxTokenLength = 20;

struct QualifierKeyword {
  const char16_t* word;  // ends in one blank
  char16_t qualifier;
};

// Searched in this order; the first that begins the text wins.
constexpr std::array<QualifierKeyword, 25> kQualifierWords = {{
    {u"ABOUT ", kDateAbout},       {u"ABT ", kDateAbout},        {u"ABT. ", kDateAbout},
    {u"BEFORE ", kDateBefore},     {u"BEF ", kDateBefore},       {u"BEF. ", kDateBefore},
    {u"AFTER ", kDateAfter},       {u"AFT ", kDateAfter},        {u"AFT. ", kDateAfter},
    {u"BETWEEN ", kDateBetween},   {u"BET ", kDateBetween},      {u"BET. ", kDateBetween},
    {u"ESTIMATED ", kDateEstimated}, {u"EST ", kDateEstimated},  {u"EST. ", kDateEstimated},
    {u"CALCULATED ", kDateCalculated}, {u"CALC ", kDateCalculated}, {u"CALC. ", kDateCalculated},
    {u"CAL ", kDateCalculated},    {u"CAL. ", kDateCalculated},  {u"EITHER ", kDateEither},
    {u"SPRING ", kDateSpring},     {u"SUMMER ", kDateSummer},    {u"FALL ", kDateFall},
    {u"WINTER ", kDateWinter},
}};

// The keyword tables hold ASCII words; a typed word matches them in any case.
bool SameWord(QStringView typed, QStringView word) { return typed.compare(word, Qt::CaseInsensitive) == 0; }

bool IsNumber(const QString& text) { return IsNumberText(reinterpret_cast<const char16_t*>(text.utf16()), 0) != 0; }

bool IsDateSeparator(QChar c) { return c == u'/' || c == u'-' || c == u'.'; }
bool IsDateSeparatorToken(const QString& token) { return token.size() == 1 && IsDateSeparator(token[0]); }

// The year of a numeric field: two digits at most follow the two-digit rule, a year
// written with more ("0024") is that year.
int NumericYear(const QString& token, int number) { return token.size() <= 2 ? ExpandTwoDigitYear(number) : number; }

// A date in numbers without its year at `t`, as it is shown: two fields of two digits
// with the regional separator between them ("02/29"; "29.02" in day-month order), and
// no third field after them.
bool IsYearlessNumericDateAt(const QStringList& tokens, qsizetype t) {
  if (t + 2 >= tokens.size()) return false;
  const QString& first = tokens[t];
  const QString& second = tokens[t + 2];
  if (first.size() != 2 || second.size() != 2 || !IsDigitText(first) || !IsDigitText(second)) return false;
  if (tokens[t + 1] != DateSeparator()) return false;
  if (t + 3 < tokens.size() && IsDateSeparatorToken(tokens[t + 3])) return false;
  const int month = (GetDateOrder() == kDateOrderDayMonthYear ? second : first).toInt();
  const int day = (GetDateOrder() == kDateOrderDayMonthYear ? first : second).toInt();
  return month <= 12 && day <= 31 && (month || day);
}

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.mid(begin, end - begin);
}

struct DateFields {
  int year = 0;
  int month = 0;
  int day = 0;
  bool any() const { return year || month || day; }
  // Each field must fit its digits in "YYYYMMDD".
  bool fits() const { return year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99; }
  // A day the calendar has: 30 February or 29 February 2023 is no date. Without a year,
  // 29 February may be meant.
  bool onCalendar() const {
    if (month > 12) return false;
    if (day == 0) return true;
    if (month == 0) return day <= 31;
    return QDate::isValid(year == 0 ? 2000 : year, month, day);
  }
};

QString DateDigits(const DateFields& d) {
  return QStringLiteral("%1%2%3")
      .arg(d.year, 4, 10, QLatin1Char('0'))
      .arg(d.month, 2, 10, QLatin1Char('0'))
      .arg(d.day, 2, 10, QLatin1Char('0'));
}

// Reads the words of a dated text by position: 0-2 the first date, 3 the joining word,
// 4-6 the second date. Returns false on an error.
bool ReadDateTokens(const QStringList& tokens, char16_t qualifier, DateFields dates[2]) {
  const bool numeric = IsNumericDate(tokens);
  const int order = GetDateOrder();
  bool dayReadFirst = false;
  qsizetype yearDigitsFirst = 0;  // of a year read before the month name
  int position = 0;
  qsizetype t = 0;
  while (t < tokens.size()) {
    if (position >= 7) return false;
    const QString& token = tokens[t];
    if (position == 3) {
      const bool isAnd = SameWord(token, u"AND") || token == u"&" || token == u"-";
      if ((isAnd && qualifier == kDateBetween) || (SameWord(token, u"OR") && qualifier == kDateEither)) {
        position = 4;
        ++t;
        continue;
      }
      return false;
    }
    DateFields& date = dates[position >= 4 ? 1 : 0];
    const int field = position >= 4 ? position - 4 : position;
    const bool isNumber = IsNumber(token);
    // Out-of-range numbers are kept out of range, so that fits() refuses them.
    const int number = int(std::clamp(LeadingInteger(token), -1LL, 100000LL));
    if (numeric) {
      if (field == 0 && IsYearlessNumericDateAt(tokens, t)) {
        // Month and day (day and month in day-month-year order), whatever the order of
        // a date with its year.
        const int first = tokens[t].toInt();
        const int second = tokens[t + 2].toInt();
        date.month = order == kDateOrderDayMonthYear ? second : first;
        date.day = order == kDateOrderDayMonthYear ? first : second;
        position += 3;
        t += 3;
        continue;
      }
      if (field == 0) {
        if (!isNumber) {
          ++position;
          continue;
        }
        if (order == kDateOrderYearMonthDay) date.year = NumericYear(token, number);
        else if (order == kDateOrderDayMonthYear) date.day = number;
        else date.month = number;
      } else if (IsDateSeparatorToken(token)) {
        ++t;  // a separator between the fields
        continue;
      } else if (number == 0 && !IsDigitText(token)) {
        return false;  // "00" is a part not known; other text is no field
      } else if (field == 1) {
        (order == kDateOrderMonthDayYear ? date.day : date.month) = number;
      } else {
        if (order == kDateOrderYearMonthDay) date.day = number;
        else date.year = NumericYear(token, number);
      }
      ++position;
      ++t;
      continue;
    }
    // Month names.
    if (field == 0) {
      yearDigitsFirst = 0;
      // A locale may write its months in digits ("1" to "12"): such a number is the month
      // unless a month name follows it.
      if (isNumber && MatchMonthName(token) && !(t + 1 < tokens.size() && MatchMonthName(tokens[t + 1]))) {
        ++position;
        continue;
      }
      if (isNumber) {
        // A year is shown with four digits, so "0024" is no day.
        dayReadFirst = number < 32 && token.size() <= 2;
        (dayReadFirst ? date.day : date.year) = number;
        if (!dayReadFirst) yearDigitsFirst = token.size();
        ++t;
      }
      ++position;
    } else if (field == 1) {
      if (const int month = MatchMonthName(token)) {
        date.month = month;
        ++position;
        ++t;
      } else if (position == 1) {
        if (dayReadFirst) {  // a lone number is a year, whatever its size
          date.year = date.day;
          date.day = 0;
        }
        position = 3;  // the same word is read as the joining word
      } else {
        return false;
      }
    } else {
      if (isNumber && yearDigitsFirst) {
        // The year came first ("2026 Dec 13"): a day may follow a year of four digits,
        // never a second year.
        if (yearDigitsFirst != 4 || number >= 32 || token.size() > 2) return false;
        date.day = number;
        ++t;
      } else if (isNumber) {
        date.year = number;
        ++t;
      }
      ++position;
    }
  }
  return dates[0].fits() && dates[1].fits() && dates[0].onCalendar() && dates[1].onCalendar();
}

// One date in one of the region's own forms ("13. Dezember 2026", "2026年12月13日"),
// which the reader of words above does not take.
bool ReadRegionalForm(const QString& text, char16_t qualifier, DateFields dates[2]) {
  if (qualifier == kDateBetween || qualifier == kDateEither) return false;
  const QDate date = ReadRegionalDateForm(text);
  if (!date.isValid()) return false;
  dates[0] = {date.year(), date.month(), date.day()};
  dates[1] = {};
  return dates[0].fits();
}

}  // namespace

int ExpandTwoDigitYear(int year) {
  if (year < 0 || year >= 100) return year;
  const int currentYear = ClockToday().year();
  const int expanded = currentYear / 100 * 100 + year;
  return expanded > currentYear ? expanded - 100 : expanded;
}

QStringList SplitDateTokens(const QString& text, int maxTokens) {
  QStringList tokens;
  qsizetype i = 0;
  const qsizetype n = text.size();
  const auto skipBlanks = [&] {
    while (i < n && text[i] == u' ') ++i;
  };
  skipBlanks();
  while (i < n && tokens.size() < maxTokens) {
    if (tokens.size() == maxTokens - 1) {
      const QString last = text.mid(i);
      if (last.size() > kMaxTokenLength && MonthNameAt(last).length != last.size()) return {};
      tokens.append(last);
      break;
    }
    const qsizetype start = i;
    // A month name is one word whatever it holds: "thg 1", "de gen.", "ม.ค.".
    const MonthNameMatch name = MonthNameAt(QStringView(text).mid(start));
    if (name.length > 0) {
      i += name.length;
      // A period after a name is part of it ("Dez.", "Mär."), not a separator; a number
      // that names a month keeps the period between the fields of a numeric date.
      if (i < n && text[i] == u'.' && text[i - 1] != u'.' && !IsDigitText(QStringView(text).mid(start, i - start))) ++i;
    } else {
      while (i < n && text[i] != u' ' && !IsDateSeparator(text[i])) ++i;
      if (i - start > kMaxTokenLength) return {};
    }
    if (i > start) tokens.append(text.mid(start, i - start));
    skipBlanks();
    while (i < n && IsDateSeparator(text[i]) && tokens.size() < maxTokens) {
      tokens.append(QString(text[i++]));
      skipBlanks();
    }
  }
  return tokens;
}

bool IsNumericDate(const QStringList& tokens) {
  if (IsYearlessNumericDateAt(tokens, 0)) return true;
  if (tokens.size() < 5) return false;
  if (!IsDateSeparatorToken(tokens[1]) || tokens[1] != tokens[3]) return false;
  const long long first = LeadingInteger(tokens[0]);
  const long long second = LeadingInteger(tokens[2]);
  const long long third = LeadingInteger(tokens[4]);
  long long year = 0, month = 0, day = 0;
  switch (GetDateOrder()) {
    case kDateOrderYearMonthDay: year = first, month = second, day = third; break;
    case kDateOrderDayMonthYear: day = first, month = second, year = third; break;
    default: month = first, day = second, year = third; break;
  }
  // A month or day not known is shown as "00" ("00/00/2024" is the year alone).
  const bool digits = IsDigitText(tokens[0]) && IsDigitText(tokens[2]) && IsDigitText(tokens[4]);
  const int lowest = digits ? 0 : 1;
  return month >= lowest && month <= 12 && day >= lowest && day <= 31 && year != 0;
}

QString ParseDateText(const QString& typed, bool* plainDate) {
  if (plainDate) *plainDate = false;
  const QString text = TrimBlanks(typed.left(kMaxTypedLength));
  if (text.isEmpty()) return {};
  const QString freeText = QString(kDateFreeText) + text;
  if (!IsNumber(text)) {
    if (SameWord(text, u"DEAD")) return QString(kDateDead);
    if (SameWord(text, u"UNKNOWN")) return QString(kDateUnknown);
  }
  char16_t qualifier = kDateExact;
  QString read = AsciiDigits(text);
  read.removeIf(IsDirectionMark);
  QString rest = read;
  for (const QualifierKeyword& entry : kQualifierWords) {
    const QStringView word(entry.word);
    if (word.size() < read.size() && SameWord(QStringView(read).left(word.size()), word)) {
      qualifier = entry.qualifier;
      rest = read.mid(word.size());
      break;
    }
  }
  const QStringList tokens = SplitDateTokens(rest);
  DateFields dates[2];
  if (qualifier >= kDateSpring && qualifier <= kDateWinter) {
    if (tokens.size() != 1 || !IsNumber(tokens[0])) return freeText;
    dates[0].year = int(std::clamp(LeadingInteger(tokens[0]), -1LL, 100000LL));
    dates[0].month = 3 * (qualifier - kDateSpring + 1);
    dates[0].day = 21;
    if (!dates[0].fits()) return freeText;
  } else if ((tokens.isEmpty() || !ReadDateTokens(tokens, qualifier, dates)) &&
             !ReadRegionalForm(rest, qualifier, dates)) {
    return freeText;
  }
  QString stored(qualifier);
  if (dates[0].any()) {
    stored += DateDigits(dates[0]);
    if (dates[1].any()) stored += DateDigits(dates[1]);
  }
  if (plainDate) *plainDate = qualifier == kDateExact;
  return stored;
}

int ParseDateText(const char16_t* text, char16_t* storedDate, int capacity, int* plainDate) {
  bool plain = false;
  const QString stored = ParseDateText(QString::fromUtf16(text ? text : u""), &plain);
  if (plainDate) *plainDate = plain ? 1 : 0;
  CopyToBuffer(stored, storedDate, capacity);
  return 1;
}
