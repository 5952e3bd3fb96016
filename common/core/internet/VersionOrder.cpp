/*
 * Splits each version text into its leading dotted numbers and whatever text follows them, then
 * lets the first unequal number decide and looks at the remaining text only when all numbers tie.
 */
#include "core/internet/VersionOrder.h"

#include <algorithm>
#include <vector>

namespace {

struct VersionParts {
  std::vector<unsigned long long> numbers;
  // A view into the caller's text, so it is good only while that text lives.
  QStringView suffix;
};

VersionParts SplitVersion(QStringView text) {
  VersionParts parts;
  text = text.trimmed();
  qsizetype at = 0;
  // A text such as "v2" yields no numbers, so it compares as 0 with the suffix "v2".
  while (at < text.size() && text[at].isDigit()) {
    unsigned long long value = 0;
    while (at < text.size() && text[at].isDigit()) {
      // A component beyond any real version keeps its order without overflowing.
      if (value < 1000000000000ULL) value = value * 10 + static_cast<unsigned>(text[at].digitValue());
      ++at;
    }
    parts.numbers.push_back(value);
    // The dot is taken only before a digit: "1.14.a" gives 1 and 14 with the suffix ".a".
    if (at + 1 < text.size() && text[at] == u'.' && text[at + 1].isDigit())
      ++at;
    else
      break;
  }
  parts.suffix = text.mid(at);
  return parts;
}

}  // namespace

int CompareVersions(QStringView first, QStringView second) {
  const VersionParts a = SplitVersion(first);
  const VersionParts b = SplitVersion(second);
  const size_t count = std::max(a.numbers.size(), b.numbers.size());
  for (size_t i = 0; i < count; ++i) {
    const unsigned long long x = i < a.numbers.size() ? a.numbers[i] : 0;
    const unsigned long long y = i < b.numbers.size() ? b.numbers[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.suffix.isEmpty() != b.suffix.isEmpty()) return a.suffix.isEmpty() ? -1 : 1;
  const int order = a.suffix.compare(b.suffix, Qt::CaseInsensitive);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
