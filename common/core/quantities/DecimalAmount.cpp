#include "core/quantities/DecimalAmount.h"

#include "core/settings/RegionalState.h"
#include "core/texts/TextNumber.h"
#include "core/texts/TextTable.h"
#include "core/texts/Texts.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// What people put between digits: points, commas, the Arabic marks, apostrophes, blanks.
bool IsMarkLike(QChar c) {
  switch (c.unicode()) {
    case u'.': case u',': case u'\u066B': case u'\u066C': case u'\'': case u'\u2019': return true;
    default: return c.isSpace();
  }
}

// The sizes of the locale's groups of digits, the last one and those before it (3 and 3;
// 3 and 2 in India), as it writes a long number. A short one it may leave whole ("1234"
// in Polish), yet "1 234" is read as typed.
std::pair<qsizetype, qsizetype> GroupSizes(const QLocale& locale) {
  QLocale grouping = locale;
  grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
  std::vector<qsizetype> sizes{0};
  for (const QChar c : AsciiDigits(grouping.toString(1234567890123LL))) {
    if (IsDigit(c)) ++sizes.back();
    else sizes.push_back(0);
  }
  if (sizes.size() < 3) return {0, 0};  // the locale groups no digits
  return {sizes.back(), sizes[sizes.size() - 2]};
}

// The whole part `whole` (ASCII digits and marks) as its digits, its group marks between
// the groups the locale makes; empty when a mark is anywhere else.
QString GroupedDigits(const QString& whole, const QLocale& locale) {
  std::vector<QString> groups{QString()};
  for (const QChar c : whole) {
    if (IsDigit(c)) groups.back() += c;
    else if (IsTypedGroupMark(c, locale)) groups.emplace_back();
    else return {};
  }
  if (groups.size() == 1) return groups.front();
  QString digits;
  for (const QString& group : groups) digits += group;
  // A grouped number never starts with a group of "0": no region writes 500 as "0,500",
  // which was meant as a decimal or mistyped.
  if (groups.front().startsWith(u'0')) return {};
  const auto [last, others] = GroupSizes(locale);
  bool placed = last != 0 && groups.back().size() == last && !groups.front().isEmpty() &&
                groups.front().size() <= others;
  for (size_t i = 1; placed && i + 1 < groups.size(); ++i) placed = groups[i].size() == others;
  if (placed) return digits;
  // The number as the locale itself writes it is read too, whatever its groups.
  bool ok = false;
  const qlonglong number = digits.toLongLong(&ok);
  if (!ok) return {};
  QLocale grouping = locale;
  grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
  QString written = AsciiDigits(grouping.toString(number));
  QString typed = whole;
  for (QString* text : {&written, &typed})
    for (QChar& c : *text)
      if (IsTypedGroupMark(c, locale)) c = u',';
  return written == typed ? digits : QString();
}

}  // namespace

DecimalAmount ReadDecimalAmount(const QString& typed, int capacity, const QLocale& locale) {
  DecimalAmount amount;
  // The user may type the digits of their own script.
  // The direction marks a right-to-left locale writes around a sign are no part of it.
  QString text = AsciiDigits(typed.trimmed());
  text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
  if (text.isEmpty()) return amount;
  amount.status = DecimalAmountStatus::kNotNumber;
  const QString minus = locale.negativeSign();
  bool negative = false;
  QString body = text;
  for (const QString& sign : {QStringLiteral("-"), QString(u'\u2212'), minus}) {
    if (!sign.isEmpty() && !negative && body.startsWith(sign)) {
      negative = true;
      body = body.mid(sign.size());
    }
  }
  if (!negative && (body.startsWith(u'+') || (!locale.positiveSign().isEmpty() && body.startsWith(locale.positiveSign()))))
    body = body.mid(body.startsWith(u'+') ? 1 : locale.positiveSign().size());
  const auto isDecimalMark = [&](QChar c) { return IsTypedDecimalMark(c, locale); };
  bool anyDigit = false;
  for (const QChar c : body) {
    if (IsDigit(c)) {
      anyDigit = true;
    } else if (!isDecimalMark(c) && !IsTypedGroupMark(c, locale) && !IsMarkLike(c)) {
      return amount;  // a letter, a sign inside, a symbol: no number at all
    }
  }
  if (!anyDigit) return amount;
  // The decimal mark is the last mark, with digits only after it.
  qsizetype point = body.size();
  for (qsizetype i = body.size() - 1; i >= 0 && point == body.size(); --i) {
    if (IsDigit(body[i])) continue;
    if (isDecimalMark(body[i])) point = i;
    else break;
  }
  const QString whole = GroupedDigits(body.left(point), locale);
  const QString fraction = point < body.size() ? body.mid(point + 1) : QString();
  if ((whole.isEmpty() && point > 0) || (whole.isEmpty() && fraction.isEmpty())) {
    amount.status = DecimalAmountStatus::kUnclearMarks;
    return amount;
  }
  bool ok = false;
  double value = (QStringLiteral("0") + whole + u'.' + fraction + u'0').toDouble(&ok);  // QString reads "." only
  if (!ok) return amount;
  if (negative) value = -value;
  amount.text = QString::number(value, 'f', 3);
  // Zero is tested after the rounding to three decimals: "-0.0004" is "0.000" too.
  if (amount.text.toDouble() == 0) {
    amount.text = QString::number(0.0, 'f', 3);
    value = 0;
  }
  amount.value = value;
  amount.status = amount.text.size() <= capacity - 1 ? DecimalAmountStatus::kNumber : DecimalAmountStatus::kTooLong;
  if (amount.status != DecimalAmountStatus::kNumber) amount.text.clear();
  return amount;
}

DecimalAmount ReadDecimalAmount(const QString& typed, int capacity) {
  return ReadDecimalAmount(typed, capacity, RegionalLocale());
}

bool IsTypedDecimalMark(QChar c, const QLocale& locale) {
  // The locale's own mark; the Arabic one is a decimal mark wherever it is typed. A point
  // or a comma that is not the locale's decimal mark may have been meant as one or as a
  // group mark, so it counts as neither; only where the locale has marks of its own
  // script ("٫" and "٬") is a typed point the decimal point of Western digits, as
  // keyboards there type it.
  const QString decimalMark = locale.decimalPoint();
  const auto pointOrComma = [](const QString& mark) { return mark == u"." || mark == u","; };
  const bool ownScriptMarks = !pointOrComma(decimalMark) && !pointOrComma(locale.groupSeparator());
  return c == kArabicDecimalSeparator || (decimalMark.size() == 1 && c == decimalMark[0]) ||
         (ownScriptMarks && c == u'.');
}

bool IsTypedGroupMark(QChar c, const QLocale& locale) {
  const QString group = locale.groupSeparator();
  if (group.size() != 1) return false;
  return c == group[0] || (group[0].isSpace() && c.isSpace());
}

namespace {

// A stored amount split into its parts: an optional "-", digits, an optional "." and
// digits, at least one digit in all; nothing else.
struct StoredParts {
  bool negative = false;
  QStringView whole;
  QStringView fraction;
  bool point = false;
};

std::optional<StoredParts> SplitStored(QStringView stored) {
  StoredParts parts;
  QStringView rest = stored;
  if (rest.startsWith(u'-')) {
    parts.negative = true;
    rest = rest.mid(1);
  }
  const qsizetype point = rest.indexOf(u'.');
  parts.point = point >= 0;
  parts.whole = parts.point ? rest.left(point) : rest;
  parts.fraction = parts.point ? rest.mid(point + 1) : QStringView();
  const auto digits = [](QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigit(c); });
  };
  if (!digits(parts.whole) || !digits(parts.fraction) || parts.whole.size() + parts.fraction.size() == 0)
    return std::nullopt;
  return parts;
}

// ASCII digits as `locale` writes its digits.
QString LocaleDigits(QStringView digits, const QLocale& locale) {
  const QString zero = locale.zeroDigit();
  const char32_t zeroCode = zero.size() == 2 ? QChar::surrogateToUcs4(zero[0], zero[1]) : zero.isEmpty() ? U'0' : zero[0].unicode();
  QString written;
  written.reserve(digits.size() * zero.size());
  for (const QChar c : digits) {
    const char32_t code = zeroCode + (c.unicode() - u'0');
    written += QStringView(QChar::fromUcs4(code));
  }
  return written;
}

}  // namespace

QString AmountFieldText(QStringView stored, const QLocale& locale) {
  const std::optional<StoredParts> parts = SplitStored(stored);
  if (!parts) return stored.toString();
  QString text = parts->negative ? locale.negativeSign() : QString();
  text += LocaleDigits(parts->whole, locale);
  if (parts->point) text += locale.decimalPoint() + LocaleDigits(parts->fraction, locale);
  return text;
}

QString AmountFieldText(QStringView stored) { return AmountFieldText(stored, RegionalLocale()); }

QString DigitsFieldText(long long number) {
  const QString digits = LocaleDigits(QString::number(number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                                                  : static_cast<unsigned long long>(number)),
                                      RegionalLocale());
  return number < 0 ? u'-' + digits : digits;
}

int64_t StoredAmountOrder(QStringView stored) {
  if (!SplitStored(stored)) return std::numeric_limits<int64_t>::min();
  double value = stored.toDouble();
  if (value == 0) value = 0;  // minus zero is zero
  // The bits of a double order like its values for positive numbers and reversed for
  // negative ones.
  const int64_t bits = std::bit_cast<int64_t>(value);
  const int64_t magnitude = bits & std::numeric_limits<int64_t>::max();
  return bits < 0 ? -magnitude - 1 : magnitude;
}

DecimalAmount ReadAmountField(const QString& typed, QStringView stored, int capacity, const QLocale& locale) {
  if (!stored.isEmpty() && SplitStored(stored) && typed.trimmed() == AmountFieldText(stored, locale)) {
    DecimalAmount kept;
    kept.status = DecimalAmountStatus::kNumber;
    kept.text = stored.toString();
    kept.value = kept.text.toDouble();
    if (kept.value == 0) kept.value = 0;  // no minus zero
    return kept;
  }
  return ReadDecimalAmount(typed, capacity, locale);
}

DecimalAmount ReadAmountField(const QString& typed, QStringView stored, int capacity) {
  return ReadAmountField(typed, stored, capacity, RegionalLocale());
}

QString UnclearAmountMessage(const QLocale& locale) {
  QString example = QStringLiteral("1234") + locale.decimalPoint() + u'5';
  return FillPlaceholders(Text(kTextErrorAmountMarks), {locale.decimalPoint(), example});
}

QString UnclearAmountMessage() { return UnclearAmountMessage(RegionalLocale()); }
