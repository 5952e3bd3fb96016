// The regional state and the locale values it is made of.
#include "core/settings/RegionalState.h"

#include "core/settings/LocaleTable.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

std::mutex g_stateLock;
RegionalState g_state;
bool g_monthNamesBuilt = false;

// The fields of a Qt date or time format in the order they appear, quoted text skipped.
QString FieldLetters(const QString& format, const QString& letters) {
  QString order;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    if (quoted || !letters.contains(c)) continue;
    if (!order.contains(c)) order.append(c);
  }
  return order;
}

// The text between the first and the second field of a format.
QString FirstSeparator(const QString& format, const QString& letters) {
  qsizetype i = 0;
  while (i < format.size() && !letters.contains(format[i])) ++i;
  const QChar field = i < format.size() ? format[i] : QChar();
  while (i < format.size() && format[i] == field) ++i;
  QString separator;
  for (; i < format.size() && !letters.contains(format[i]); ++i)
    if (format[i] != u'\'') separator.append(format[i]);
  return separator;
}

int DateOrderOfFormat(const QString& format) {
  const QString order = FieldLetters(format, QStringLiteral("dMy"));
  if (order.startsWith(u'y')) return kDateOrderYearMonthDay;
  if (order.startsWith(u'd')) return kDateOrderDayMonthYear;
  return kDateOrderMonthDayYear;
}

// How names are compared: case folded, with the digits of any script as the ASCII
// digits of their values, and either with their non-spacing marks or without them. Marks
// count first: in Thai they are vowels ("มี.ค." March, "ม.ค." January); only a typed name
// no name matches with them is compared without, so that "fevr" is "févr", and then the
// dotless "ı" is an "i" too ("NISAN" typed without the Turkish capital "İ").
enum class Marks { kKept, kDropped };

// Turkish and Azerbaijani write "ı" in capitals as "I" and "i" as "İ": "ARALIK" is
// "aralık" there, where other languages fold "I" to "i".
enum class CaseRules { kCommon, kDotlessI };

CaseRules CaseRulesOf(const QLocale& locale) {
  const QLocale::Language language = locale.language();
  return language == QLocale::Turkish || language == QLocale::Azerbaijani ? CaseRules::kDotlessI : CaseRules::kCommon;
}

// Hands the comparison form of one character to `append`, a unit at a time.
template <class Append>
void ComparisonFormOf(char32_t code, Marks marks, CaseRules rules, Append&& append) {
  if (rules == CaseRules::kDotlessI && code == u'I') code = u'\u0131';
  if (rules == CaseRules::kDotlessI && code == u'\u0130') code = u'i';
  if (marks == Marks::kDropped && code == u'\u0131') code = u'i';
  if (QChar::isDigit(code)) {
    append(char16_t(u'0' + QChar::digitValue(code)));
    return;
  }
  const auto appendPart = [&](char32_t part) {
    if (marks == Marks::kDropped && QChar::category(part) == QChar::Mark_NonSpacing) return;
    // Read as the char16_t units they are stored as: read through QChar (a view's
    // iterator), an optimising compiler may drop the stores that made them.
    const auto folded = QChar::fromUcs4(QChar::toCaseFolded(part));
    for (const char16_t unit : folded) append(unit);
  };
  if (code < 0x80 || QChar::decompositionTag(code) != QChar::Canonical) {
    appendPart(code);
    return;
  }
  // Decomposed, so that a letter typed with its accent as one character or as two compares alike.
  const QString decomposed = QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_D);
  for (const char32_t part : decomposed.toUcs4()) appendPart(part);
}

// The code point at `i` of `text` and the number of UTF-16 units it takes.
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype* units) {
  const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
  *units = pair ? 2 : 1;
  return pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
}

QString ComparisonForm(QStringView text, Marks marks, CaseRules rules) {
  QString key;
  for (qsizetype i = 0, units = 0; i < text.size(); i += units)
    ComparisonFormOf(CodePointAt(text, i, &units), marks, rules, [&key](char16_t unit) { key += QChar(unit); });
  return key;
}

// The comparison form of the start of a text, with where in the text each length of it
// ends, so that a name matched in the comparison form has its length in the text. On
// the stack: the reader looks for a name at every word of every typed date.
class FoldedStart {
 public:
  FoldedStart(QStringView text, Marks marks, CaseRules rules, qsizetype keyLimit) {
    std::fill(std::begin(textEnds_), std::end(textEnds_), -1);
    textEnds_[0] = 0;
    keyLimit = std::min(keyLimit, kRoom - kMostPerCharacter);
    for (qsizetype i = 0, units = 0; i < text.size() && size_ <= keyLimit; i += units) {
      ComparisonFormOf(CodePointAt(text, i, &units), marks, rules, [this](char16_t unit) { key_[size_++] = unit; });
      textEnds_[size_] = i + units;  // marks that add nothing move the end past them
    }
  }
  // The length in the text of a name whose comparison form is `key`, -1 when the text
  // does not begin with it or its end falls inside a character.
  qsizetype MatchedLength(QStringView key) const {
    if (key.size() > size_ || !std::equal(key.begin(), key.end(), key_)) return -1;
    return textEnds_[key.size()];
  }

 private:
  static constexpr qsizetype kRoom = 160;
  static constexpr qsizetype kMostPerCharacter = 40;  // a decomposed, case-folded character
  QChar key_[kRoom];
  qsizetype size_ = 0;
  qsizetype textEnds_[kRoom + 1];
};

void AddMonthName(MonthNameEntry* table, int& rows, const QString& name, uint32_t localeId, int month,
                  CaseRules rules) {
  if (rows >= kMonthNameRows || name.isEmpty()) return;
  MonthNameEntry& row = table[rows++];
  row.name = name;
  row.key = ComparisonForm(name, Marks::kKept, rules);
  row.plainKey = ComparisonForm(name, Marks::kDropped, rules);
  row.localeId = localeId;
  row.month = month;
}

void AddMonthNames(MonthNameEntry* table, int& rows, const QLocale& locale, uint32_t localeId,
                   QLocale::FormatType form, CaseRules rules) {
  for (int month = 1; month <= 12; ++month)
    AddMonthName(table, rows, locale.monthName(month, form), localeId, month, rules);
}

// The names a month has on its own ("Mär" beside "März", "март" beside "мар.") where
// they are not the forms used within a date; a form that differs only by its period
// already matches.
void AddStandaloneMonthNames(MonthNameEntry* table, int& rows, const QLocale& locale, uint32_t localeId,
                             QLocale::FormatType form, CaseRules rules) {
  for (int month = 1; month <= 12; ++month) {
    const QString name = locale.standaloneMonthName(month, form);
    const QString inDate = locale.monthName(month, form);
    if (name != inDate && name + u'.' != inDate) AddMonthName(table, rows, name, localeId, month, rules);
  }
}

// The longest names first, so that a name that begins another ("thg 1", "thg 10") never
// takes its place; rows of the same length keep their order.
void LongestFirst(MonthNameEntry* begin, MonthNameEntry* end) {
  std::stable_sort(begin, end, [](const MonthNameEntry& a, const MonthNameEntry& b) { return a.key.size() > b.key.size(); });
}

void FillMonthNames(RegionalState& state) {
  std::fill(std::begin(state.monthNames), std::end(state.monthNames), MonthNameEntry{});
  const uint32_t localeId = state.chosenLocale ? state.chosenLocale : LcidOfLocale(state.locale);
  const bool english = localeId == 1033;
  const QLocale englishUs(QLocale::English, QLocale::UnitedStates);
  // Typed names are folded by the rules of the region's language, English ones as well.
  const CaseRules rules = CaseRulesOf(state.locale);
  // The locale's own names come before the English ones: "may" is November in Basaa.
  int rows = 0;
  AddMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::LongFormat, rules);
  AddMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::ShortFormat, rules);
  AddStandaloneMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::LongFormat, rules);
  AddStandaloneMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::ShortFormat, rules);
  const int ownRows = rows;
  if (!english) {
    AddMonthNames(state.monthNames, rows, englishUs, 1033, QLocale::LongFormat, rules);
    AddMonthNames(state.monthNames, rows, englishUs, 1033, QLocale::ShortFormat, rules);
  }
  LongestFirst(state.monthNames, state.monthNames + ownRows);
  LongestFirst(state.monthNames + ownRows, state.monthNames + rows);
}

bool EndsMonthName(QStringView text, qsizetype length, MonthNameEnd end) {
  if (end == MonthNameEnd::kAnyText || length == text.size()) return true;
  return text[length] == u' ' || text[length] == u'-' || text[length] == u'.';
}

MonthNameMatch MatchRows(const MonthNameEntry* table, QStringView text, Marks marks, CaseRules rules,
                         MonthNameEnd end) {
  const auto keyOf = [marks](const MonthNameEntry& row) -> const QString& {
    return marks == Marks::kKept ? row.key : row.plainKey;
  };
  if (text.isEmpty()) return {};
  // Most words of a typed date are numbers and joining words: a name must begin with
  // the first character before the rest is worth folding.
  qsizetype units = 0;
  std::optional<QChar> first;
  ComparisonFormOf(CodePointAt(text, 0, &units), marks, rules, [&first](char16_t unit) {
    if (!first) first = QChar(unit);
  });
  qsizetype longest = 0;
  bool anyBegins = false;
  for (int i = 0; i < kMonthNameRows && table[i].month != 0; ++i) {
    const QString& key = keyOf(table[i]);
    longest = std::max(longest, key.size());
    anyBegins = anyBegins || (first && !key.isEmpty() && key[0] == *first);
  }
  if (!anyBegins) return {};
  const FoldedStart folded(text, marks, rules, longest);
  for (int i = 0; i < kMonthNameRows && table[i].month != 0; ++i) {
    const QString& key = keyOf(table[i]);
    // A name that ends in a period matches with or without it.
    const qsizetype shortest = key.size() > 1 && key.endsWith(u'.') ? key.size() - 1 : key.size();
    for (qsizetype keyLength = key.size(); keyLength >= shortest && keyLength > 0; --keyLength) {
      const qsizetype length = folded.MatchedLength(QStringView(key).left(keyLength));
      if (length > 0 && EndsMonthName(text, length, end)) return {table[i].month, length};
    }
  }
  return {};
}

// The table of a state set without one; the caller holds the lock.
void BuildMonthNamesOnce() {
  if (g_monthNamesBuilt) return;
  FillMonthNames(g_state);
  g_monthNamesBuilt = true;
}

}  // namespace

RegionalState RegionalStateForLocale(uint32_t localeId) {
  RegionalState state;
  state.chosenLocale = localeId;
  state.locale = LocaleOfLcid(localeId);
  const QString dateFormat = state.locale.dateFormat(QLocale::ShortFormat);
  state.dateOrder = DateOrderOfFormat(dateFormat);
  const QString separator = FirstSeparator(dateFormat, QStringLiteral("dMy")).left(2);
  std::fill(std::begin(state.dateSeparator), std::end(state.dateSeparator), u'\0');
  std::copy_n(separator.utf16(), separator.size(), state.dateSeparator);
  state.metric = state.locale.measurementSystem() == QLocale::ImperialUSSystem ? 0 : 1;
  state.amDesignator = state.locale.amText();
  state.pmDesignator = state.locale.pmText();
  const QString timeSeparator = FirstSeparator(state.locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHm"));
  state.timeSeparator = timeSeparator.isEmpty() ? QStringLiteral(":") : timeSeparator;
  FillMonthNames(state);
  return state;
}

RegionalState CurrentRegionalState() {
  std::lock_guard guard(g_stateLock);
  return g_state;
}

void SetRegionalState(const RegionalState& state) {
  std::lock_guard guard(g_stateLock);
  g_state = state;
  g_monthNamesBuilt = state.monthNames[0].month != 0;
}

QLocale RegionalLocale() {
  std::lock_guard guard(g_stateLock);
  return g_state.locale;
}

int GetDateOrder() {
  std::lock_guard guard(g_stateLock);
  return g_state.dateOrder;
}

QString DateSeparator() {
  std::lock_guard guard(g_stateLock);
  const QString separator = QString::fromUtf16(g_state.dateSeparator);
  if (separator == u"-" || separator == u"." || separator == u"/") return separator;
  return QStringLiteral("-");
}

void GetDateSeparator(char16_t* text, int capacity) {
  if (!text || capacity <= 0) return;
  const QString separator = DateSeparator().left(capacity - 1);
  std::copy_n(separator.utf16(), separator.size(), text);
  text[separator.size()] = 0;
}

int IsMetricLocale() {
  std::lock_guard guard(g_stateLock);
  return g_state.metric;
}

void BuildMonthNameTable() {
  std::lock_guard guard(g_stateLock);
  FillMonthNames(g_state);
  g_monthNamesBuilt = true;
}

MonthNameMatch MonthNameAt(QStringView text, MonthNameEnd end) {
  std::lock_guard guard(g_stateLock);
  BuildMonthNamesOnce();
  const CaseRules rules = CaseRulesOf(g_state.locale);
  const MonthNameMatch withMarks = MatchRows(g_state.monthNames, text, Marks::kKept, rules, end);
  return withMarks.month ? withMarks : MatchRows(g_state.monthNames, text, Marks::kDropped, rules, end);
}

int MatchMonthName(const QString& word) { return MonthNameAt(word).month; }

int MatchMonthName(const char16_t* word) { return MatchMonthName(QString::fromUtf16(word ? word : u"")); }
