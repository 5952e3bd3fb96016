// Showing stored dates, their sort keys and their conversions.
#include "core/dates/StoredDate.h"

#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextNumber.h"
#include "core/texts/Texts.h"

#include <algorithm>

namespace {

// Position 0 holds the qualifier, 1 to 8 the first date and 9 to 16 the second, each as YYYYMMDD.
// The offsets 1 and 9 used with DateAt and mid throughout rest on this layout.
constexpr int kStoredDateDigits = 17;  // qualifier and two dates
const QString kZeroTemplate = QStringLiteral("a0000000000000000");

struct QualifierInfo {
  char16_t qualifier;
  TextId longWord;
  TextId shortWord;  // number 0: the long word serves
  // The last digit of a sort key, which orders dates that fall on the same day: before 0, exact 1,
  // calculated 2, about 3, between 4, after 5. It must stay a single digit, and FormatDateSortKey
  // turns it back into a word, so a changed rank needs the same change there.
  int rank;
};

constexpr QualifierInfo kQualifiers[] = {
    {kDateAbout, kTextAboutDate, kTextAbt, 3},
    {kDateBefore, kTextBefore, kTextBef, 0},
    {kDateAfter, kTextAfter, kTextAft, 5},
    {kDateBetween, kTextBetween, kTextBet, 4},
    {kDateEstimated, kTextEstimated, kTextEst, 3},
    {kDateCalculated, kTextCalculated, kTextCal, 2},
    {kDateEither, kTextEither, {0, nullptr}, 1},
    {kDateSpring, kTextSpring, {0, nullptr}, 1},
    {kDateSummer, kTextSummer, {0, nullptr}, 1},
    {kDateFall, kTextFall, {0, nullptr}, 1},
    {kDateWinter, kTextWinter, {0, nullptr}, 1},
    {kDateUnknown, kTextUnknownDate, {0, nullptr}, 1},
    {kDateDead, kTextDead, {0, nullptr}, 1},
};

const QualifierInfo* FindQualifier(char16_t qualifier) {
  for (const QualifierInfo& info : kQualifiers)
    if (info.qualifier == qualifier) return &info;
  return nullptr;
}

QString QualifierWord(char16_t qualifier, bool longWord) {
  const QualifierInfo* info = FindQualifier(qualifier);
  if (!info) return {};
  if (longWord || !info->shortWord.number) return Text(info->longWord);
  return Text(info->shortWord);
}

// An exact date has no row in the table because it shows no word; it takes rank 1, as does a
// qualifier the table lacks.
int QualifierRank(char16_t qualifier) {
  if (qualifier == kDateExact) return 1;
  const QualifierInfo* info = FindQualifier(qualifier);
  return info ? info->rank : 1;
}

bool IsDatedQualifier(QChar q) { return q >= u'a' && q <= u'l'; }
bool IsRange(QChar q) { return q == kDateBetween || q == kDateEither; }
// The comparison needs the four season codes to be consecutive; SortKeyOf also indexes its
// positions by the distance from spring.
bool IsSeason(QChar q) { return q >= kDateSpring && q <= kDateWinter; }

// The first 17 characters of a stored date laid over "a" and sixteen zeros, so a short
// date reads as zeros.
QString Padded(const QString& storedDate) {
  // "a2024" becomes "a2024" and twelve zeros: year 2024, month 0, day 0. An empty text becomes an
  // exact date without a year, so callers may read position 0 without a size check.
  const QString head = storedDate.left(kStoredDateDigits);
  return head + kZeroTemplate.mid(head.size());
}

struct YearMonthDay {
  int year = 0;
  int month = 0;
  int day = 0;
  bool zero() const { return !year && !month && !day; }
  int value() const { return year * 10000 + month * 100 + day; }
};

// The clamp keeps a negative number out of the date arithmetic and holds a year to four digits.
int DigitsValue(QStringView digits) { return int(std::clamp(LeadingInteger(digits), 0LL, 9999LL)); }

YearMonthDay DateAt(QStringView padded, qsizetype offset) {
  return {DigitsValue(padded.mid(offset, 4)), DigitsValue(padded.mid(offset + 4, 2)), DigitsValue(padded.mid(offset + 6, 2))};
}

// Padded's characters in a buffer of the caller's: a list keys many dates at once.
struct PaddedChars {
  char16_t chars[kStoredDateDigits];
  explicit PaddedChars(QStringView storedDate) {
    const qsizetype head = std::min<qsizetype>(storedDate.size(), kStoredDateDigits);
    // At most 17 characters are copied, and the template fills the rest from the same position, so
    // the whole array is set for a text of any length.
    std::copy_n(storedDate.utf16(), head, chars);
    std::copy(kZeroTemplate.utf16() + head, kZeroTemplate.utf16() + kStoredDateDigits, chars + head);
  }
  // The array has no terminator and the view points into this object, so the object must outlive
  // the view.
  QStringView view() const { return QStringView(chars, kStoredDateDigits); }
};

// The key is YYYYMMDD times ten plus the rank: "a20240315" gives 202403151, and a before date of
// the same day 202403150, just ahead of it. `latest` chooses which end of a range counts and where
// a date without a year sorts. The largest result, 999999995, fits an int32_t.
int32_t SortKeyOf(QStringView storedDate, int latest) {
  const PaddedChars paddedChars(storedDate);
  const QStringView padded = paddedChars.view();
  const QChar qualifier = padded[0];
  // The fixed keys are returned as they are, with no rank digit added, so FormatDateSortKey can
  // compare them whole.
  if (qualifier == kDateUnknown) return kSortKeyUnknown;
  if (qualifier == kDateDead) return kSortKeyDead;
  if (!IsDatedQualifier(qualifier)) return kSortKeyFreeText;
  const YearMonthDay first = DateAt(padded, 1);
  if (IsSeason(qualifier)) {
    static constexpr int kSeasonPosition[] = {269, 461, 1015, 77};  // spring, summer, fall, winter
    // The position takes the place of month and day: spring 2024 is 20240269, after every day of
    // February and before 1 March, which gives the key 202402691.
    return (first.year * 10000 + kSeasonPosition[qualifier.unicode() - kDateSpring]) * 10 + 1;
  }
  // A single date without a year sorts after the dated ones when latest is 0 and before them
  // otherwise. An end of a range without a year counts as 99999999 either way.
  int value = first.year ? first.value() : (latest == 0 || IsRange(qualifier) ? 99999999 : 0);
  if (IsRange(qualifier)) {
    const YearMonthDay second = DateAt(padded, 9);
    const int secondValue = second.year ? second.value() : 99999999;
    // The ends may be stored in either order. If one end has no year, the smaller value is the
    // known end, while the larger is 99999999.
    value = latest == 0 ? std::min(value, secondValue) : std::max(value, secondValue);
  }
  return value * 10 + QualifierRank(qualifier.unicode());
}

// The text has no qualifier, so the date starts at offset 0. The added zeros let a short text such
// as "2024" read as month 0 and day 0.
YearMonthDay SplitDate(const QString& yyyymmdd) { return DateAt(yyyymmdd + kZeroTemplate.mid(1), 0); }

bool YearShown(const YearMonthDay& date, uint32_t flags) {
  static constexpr struct {
    uint32_t flag;
    int months;
  } kYearBits[] = {{kDateYearAfter30Days, 1},
                   {kDateYearAfter90Days, 3},
                   {kDateYearAfter180Days, 6},
                   {kDateYearAfter270Days, 9},
                   {kDateYearAfter360Days, 12}};
  // The first bit set, from the shortest age up, decides alone: later bits and kDateNeverYear are
  // then not looked at. With none of these flags the year is shown.
  for (const auto& bit : kYearBits)
    if (flags & bit.flag) return IsOlderThanMonths(date.month, date.day, date.year, bit.months) != 0;
  return !(flags & kDateNeverYear);
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
QString FourDigits(int value) { return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0')); }

QString AbbreviatedMonth(int month) { return RegionalLocale().monthName(month, QLocale::ShortFormat); }

}  // namespace

// A month counts as 30 days, so 12 months are 360 days. For 1 January 2024 and one month the
// answer turns to 1 once the clock is past midnight at the start of 31 January.
int IsOlderThanMonths(int month, int day, int year, int months) {
  if (year <= 0) return 0;
  const QDate first(year, std::clamp(month, 1, 12), 1);
  // Adding days to the first of the month accepts a missing day as the first and carries an
  // impossible one over: 30 February 2023 becomes 2 March, where building the date directly would
  // give an invalid one.
  const QDate date = first.addDays(std::max(day, 1) - 1);
  return QDateTime(date.addDays(qint64(months) * 30), QTime(0, 0)) < ClockNow() ? 1 : 0;
}

QString FormatDatePart(const QString& yyyymmdd, uint32_t flags) {
  const YearMonthDay date = SplitDate(yyyymmdd);
  // An empty result means that there is no date at all; FormatStoredDate relies on it to notice a
  // missing first or second date. A day and month without a year still show.
  if (date.zero()) return {};
  const bool showYear = date.year != 0 && YearShown(date, flags);
  // The numeric form writes a missing day or month as "00", while the form with month names leaves
  // it out: "20240300" shows as the month and "2024".
  if (flags & kDateNumeric) {
    const QString separator = DateSeparator();
    const QString day = TwoDigits(date.day);
    const QString month = TwoDigits(date.month);
    switch (GetDateOrder()) {
      case kDateOrderYearMonthDay:
        return showYear ? FourDigits(date.year) + separator + month + separator + day : month + separator + day;
      case kDateOrderDayMonthYear:
        return day + separator + month + (showYear ? separator + FourDigits(date.year) : QString());
      default:
        return month + separator + day + (showYear ? separator + FourDigits(date.year) : QString());
    }
  }
  QString text;
  if (date.day) text += QString::number(date.day) + u' ';
  if (date.month >= 1 && date.month <= 12) text += AbbreviatedMonth(date.month) + u' ';
  // Four digits as in numbers: year 24 shown as "24" would read back as a day.
  if (showYear) text += FourDigits(date.year);
  // Without a year the text would end in a blank; a range would then show two.
  while (text.endsWith(u' ')) text.chop(1);
  return text;
}

int FormatDatePart(const char16_t* yyyymmdd, char16_t* text, int capacity, uint32_t flags) {
  const QString part = FormatDatePart(QString::fromUtf16(yyyymmdd ? yyyymmdd : u""), flags);
  // A copy that reports 0 counts as a failure, and the buffer is then cleared so that no partial
  // text is left in it.
  if (part.isEmpty() || CopyToBuffer(part, text, capacity) == 0) {
    CopyToBuffer({}, text, capacity);
    return 0;
  }
  return 1;
}

QString FormatStoredDate(const QString& storedDate, uint32_t flags) {
  const QString padded = Padded(storedDate);
  const QChar qualifier = padded[0];
  // This takes the original text, not the padded one, which would cut it at 17 characters.
  if (qualifier == kDateFreeText) return storedDate.mid(1);
  if (qualifier == kDateUnknown || qualifier == kDateDead) return QualifierWord(qualifier.unicode(), true);
  if (IsSeason(qualifier)) return QualifierWord(qualifier.unicode(), true) + u' ' + padded.mid(1, 4);
  // A text whose first character is no known qualifier is shown unchanged.
  if (!IsDatedQualifier(qualifier)) return storedDate;
  QString text;
  if (qualifier != kDateExact) text = QualifierWord(qualifier.unicode(), flags & kDateLongWords) + u' ';
  const QString first = FormatDatePart(padded.mid(1, 8), flags);
  // Without a first date the qualifier word stays with its trailing blank and the second date is
  // ignored; DisplayDate trims that blank.
  if (first.isEmpty()) return text;
  text += first;
  const QString second = FormatDatePart(padded.mid(9, 8), flags);
  if (qualifier == kDateBetween) text += u' ' + Text(kTextAnd) + u' ' + second;
  else if (qualifier == kDateEither) text += u' ' + Text(kTextOr) + u' ' + second;
  else if (!second.isEmpty()) text += u'-' + second;
  return text;
}

int FormatStoredDate(const char16_t* storedDate, char16_t* text, int capacity, uint32_t flags) {
  return CopyToBuffer(FormatStoredDate(QString::fromUtf16(storedDate ? storedDate : u""), flags), text, capacity);
}

int32_t StoredDateSortKey(const QString& storedDate, int latest) { return SortKeyOf(storedDate, latest); }

int32_t StoredDateSortKey(const char16_t* storedDate, int latest) {
  return SortKeyOf(QStringView(storedDate ? storedDate : u""), latest);
}

// A shortcut for the commonest shape, "a" and eight digits, read without decoding. Its key equals
// the one SortKeyOf gives the same text. The result -1 is not a key but says that the text has
// another shape and needs the full reading.
int32_t ExactStoredDateSortKey(std::string_view utf8, int latest) {
  if (utf8.size() != 9 || utf8[0] != char(kDateExact)) return -1;
  int value = 0;
  for (const char c : utf8.substr(1)) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  // Eight digits whose year is 0000 stay below 10000: "00000315" gives 315.
  if (value < 10000) value = latest == 0 ? 99999999 : 0;  // no year
  return value * 10 + QualifierRank(kDateExact);
}

int32_t DateTextSortKey(const char16_t* yyyymmdd) {
  const YearMonthDay date = SplitDate(QString::fromUtf16(yyyymmdd ? yyyymmdd : u""));
  // Rank 1 makes the key comparable with that of an exact stored date: "20240315" gives 202403151
  // too.
  return (date.year ? date.value() : 99999999) * 10 + 1;
}

QString FormatDateSortKey(int32_t key, int yearOnly) {
  if (key == kSortKeyUnknown) return QualifierWord(kDateUnknown, true);
  if (key == kSortKeyDead) return QualifierWord(kDateDead, true);
  if (key == kSortKeyFreeText) return {};
  // This undoes the arithmetic of SortKeyOf: 202403151 splits into year 2024, month 3, day 15 and
  // rank 1. The fixed keys must be handled before it, as they are not built this way.
  const int year = key / 100000;
  const int month = key / 1000 % 100;
  const int day = key / 10 % 100;
  const int rank = key % 10;
  // 9999 is the year of dates whose year is not known.
  const bool knownYear = year != 0 && year != 9999;
  if (yearOnly) return knownYear ? FourDigits(year) : QString();
  QString text;
  switch (rank) {
    case 0: text = QualifierWord(kDateBefore, false); break;
    case 2: text = QualifierWord(kDateCalculated, false); break;
    case 3:
    // A key holds only one date of a range, so rank 4 is shown as about that date. Estimated dates
    // share rank 3 and show the same word.
    case 4: text = QualifierWord(kDateAbout, false); break;
    case 5: text = QualifierWord(kDateAfter, false); break;
    default: break;
  }
  text += u' ';
  // Seasons sit on day positions beyond any month's last day; they show no day.
  if (day >= 1 && day <= 31) text += QString::number(day) + u' ';
  if (month >= 1 && month <= 12) text += AbbreviatedMonth(month) + u' ';
  if (knownYear) text += FourDigits(year);
  // Trimming removes the blank added above when the rank has no word, and the one left when no
  // year follows.
  return text.trimmed().left(50);
}

int FormatDateSortKey(int32_t key, char16_t* text, int capacity, int yearOnly) {
  // The result is 1 even when the key shows nothing, so only the text tells the two apart.
  CopyToBuffer(FormatDateSortKey(key, yearOnly), text, capacity);
  return 1;
}

int GetTodayStoredDate(char16_t* storedDate, int capacity) {
  CopyToBuffer(QString(kDateExact) + ClockToday().toString(QStringLiteral("yyyyMMdd")), storedDate, capacity);
  return 1;
}

int IsExactStoredDate(const char16_t* storedDate) {
  const QString text = QString::fromUtf16(storedDate ? storedDate : u"");
  // The size test comes first, so an empty text never has its first character read.
  if (text.size() < 9 || text[0] != kDateExact) return 0;
  const YearMonthDay first = DateAt(Padded(text), 1);
  const YearMonthDay second = DateAt(Padded(text), 9);
  // A row another program wrote may hold a day the calendar has not ("a20230229").
  return first.year && first.month && first.day && second.zero() && QDate::isValid(first.year, first.month, first.day)
             ? 1
             : 0;
}

int StoredDateToSystemTime(const char16_t* storedDate, SystemTime* dateTime) {
  const QString text = QString::fromUtf16(storedDate ? storedDate : u"");
  if (text.isEmpty() || !IsDatedQualifier(text[0])) return 0;
  const YearMonthDay first = DateAt(Padded(text), 1);
  // Year and month are required here, but a missing day becomes the first. On failure dateTime is
  // left untouched, and a null dateTime turns the call into a mere test.
  if (!first.year || !first.month) return 0;
  if (dateTime) {
    *dateTime = SystemTime{};
    dateTime->year = uint16_t(first.year);
    dateTime->month = uint16_t(first.month);
    dateTime->day = uint16_t(first.day ? first.day : 1);
    const QDate date(dateTime->year, dateTime->month, dateTime->day);
    // Qt counts Monday as 1 and Sunday as 7; the remainder gives Sunday 0, as a system time has
    // it. For a day the calendar lacks, the weekday stays 0.
    if (date.isValid()) dateTime->dayOfWeek = uint16_t(date.dayOfWeek() % 7);
  }
  return 1;
}

int StoredDateToDateTime(const char16_t* storedDate, int32_t storedTime, SystemTime* dateTime) {
  if (!storedDate) return 0;
  const QString text = QString::fromUtf16(storedDate);
  if (text.size() < 9 || !IsDatedQualifier(text[0])) return 0;
  if (!dateTime) return 1;
  *dateTime = SystemTime{};
  const YearMonthDay first = DateAt(Padded(text), 1);
  // Unlike StoredDateToSystemTime, this succeeds for a date without a year and leaves every field
  // zero; a missing month becomes January.
  if (!first.year) return 1;
  dateTime->year = uint16_t(first.year);
  dateTime->month = uint16_t(first.month ? first.month : 1);
  dateTime->day = uint16_t(first.day ? first.day : 1);
  const QDate date(dateTime->year, dateTime->month, dateTime->day);
  if (date.isValid()) dateTime->dayOfWeek = uint16_t(date.dayOfWeek() % 7);
  // Zero means no time, which leaves midnight. The last digit is not part of the seconds: 930451
  // gives minute 30 and second 45.
  if (storedTime > 0) {
    dateTime->hour = uint16_t(StoredTimeHour24(storedTime));
    dateTime->minute = uint16_t(storedTime / 1000 % 100);
    dateTime->second = uint16_t(storedTime / 10 % 100);
  }
  return 1;
}

// The date goes to the buffer and the packed time is returned, so the caller must keep both. A
// null dateTime clears the buffer, which keeps an earlier date from staying beside the time 0.
int32_t StoreDateAndTime(const SystemTime* dateTime, char16_t* storedDate, int capacity) {
  if (!dateTime) {
    CopyToBuffer({}, storedDate, capacity);
    return 0;
  }
  CopyToBuffer(QString(kDateExact) + FourDigits(dateTime->year) + TwoDigits(dateTime->month) +
                   TwoDigits(dateTime->day),
               storedDate, capacity);
  return PackTime(dateTime);
}

QString DateCueBannerText() {
  if (!IsRegionalDateDisplay()) return Text(kTextDdMonthYyyy);
  const QString separator = DateSeparator();
  // The order and separator must match the numeric form of FormatDatePart, so that the hint looks
  // like the dates shown.
  switch (GetDateOrder()) {
    case kDateOrderYearMonthDay: return QStringLiteral("yyyy%1mm%1dd").arg(separator);
    case kDateOrderDayMonthYear: return QStringLiteral("dd%1mm%1yyyy").arg(separator);
    default: return QStringLiteral("mm%1dd%1yyyy").arg(separator);
  }
}

uint32_t RegionalDateFlags() { return IsRegionalDateDisplay() ? uint32_t{kDateNumeric} : 0u; }

QString DisplayDate(const char16_t* storedDate) {
  return FormatStoredDate(Str(storedDate), kDateLongWords | RegionalDateFlags()).trimmed();
}
