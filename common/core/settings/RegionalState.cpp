// The regional state and the locale values it is made of.
#include "core/settings/RegionalState.h"

#include "core/settings/LocaleTable.h"

#include <algorithm>
#include <mutex>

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

void AddMonthName(MonthNameEntry* table, int& rows, const QString& name, uint32_t localeId, int month) {
  if (rows >= kMonthNameRows || name.isEmpty() || name.size() > 13) return;  // a name that does not fit is skipped
  MonthNameEntry& row = table[rows++];
  std::fill(std::begin(row.name), std::end(row.name), u'\0');
  std::copy_n(name.utf16(), name.size(), row.name);
  row.localeId = localeId;
  row.month = month;
}

void AddMonthNames(MonthNameEntry* table, int& rows, const QLocale& locale, uint32_t localeId,
                   QLocale::FormatType form) {
  for (int month = 1; month <= 12; ++month) AddMonthName(table, rows, locale.monthName(month, form), localeId, month);
}

// The names a month has on its own ("Mär" beside "März", "март" beside "мар.") where
// they are not the forms used within a date; a form that differs only by its period
// already matches.
void AddStandaloneMonthNames(MonthNameEntry* table, int& rows, const QLocale& locale, uint32_t localeId,
                             QLocale::FormatType form) {
  for (int month = 1; month <= 12; ++month) {
    const QString name = locale.standaloneMonthName(month, form);
    const QString inDate = locale.monthName(month, form);
    if (name != inDate && name + u'.' != inDate) AddMonthName(table, rows, name, localeId, month);
  }
}

void FillMonthNames(RegionalState& state) {
  std::fill(std::begin(state.monthNames), std::end(state.monthNames), MonthNameEntry{});
  const uint32_t localeId = state.chosenLocale ? state.chosenLocale : LcidOfLocale(state.locale);
  const bool english = localeId == 1033;
  const QLocale englishUs(QLocale::English, QLocale::UnitedStates);
  int rows = 0;
  AddMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::LongFormat);
  if (!english) AddMonthNames(state.monthNames, rows, englishUs, 1033, QLocale::LongFormat);
  AddMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::ShortFormat);
  if (!english) AddMonthNames(state.monthNames, rows, englishUs, 1033, QLocale::ShortFormat);
  AddStandaloneMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::LongFormat);
  AddStandaloneMonthNames(state.monthNames, rows, state.locale, localeId, QLocale::ShortFormat);
}

// Case and accents ignored: decomposed, non-spacing marks dropped, case folded.
QString ComparisonForm(QStringView text) {
  const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
  QString result;
  result.reserve(decomposed.size());
  for (QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) result.append(c);
  return result.toCaseFolded();
}

bool MonthRowMatches(const MonthNameEntry& row, const QString& word) {
  const QString name = QString::fromUtf16(row.name);
  qsizetype length = name.size();
  if (word.size() < length) {
    const bool optionalPeriod = length > 1 && name.endsWith(u'.') && word.size() >= length - 1;
    if (!optionalPeriod) return false;
    --length;
  }
  if (ComparisonForm(QStringView(word).left(length)) != ComparisonForm(QStringView(name).left(length)))
    return false;
  if (word.size() == length) return true;
  const QChar next = word[length];
  return next == u' ' || next == u'-' || next == u'.';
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

int MatchMonthName(const QString& word) {
  std::lock_guard guard(g_stateLock);
  BuildMonthNamesOnce();
  for (int i = 0; i < kMonthNameRows && g_state.monthNames[i].month != 0; ++i)
    if (MonthRowMatches(g_state.monthNames[i], word)) return g_state.monthNames[i].month;
  return 0;
}

bool IsMonthNameBeforePeriod(QStringView word) {
  if (word.isEmpty()) return false;
  const QString withPeriod = ComparisonForm(word) + u'.';
  std::lock_guard guard(g_stateLock);
  BuildMonthNamesOnce();
  for (int i = 0; i < kMonthNameRows && g_state.monthNames[i].month != 0; ++i) {
    const QString name = QString::fromUtf16(g_state.monthNames[i].name);
    if (name.endsWith(u'.') && ComparisonForm(name) == withPeriod) return true;
  }
  return false;
}

int MatchMonthName(const char16_t* word) { return MatchMonthName(QString::fromUtf16(word ? word : u"")); }
