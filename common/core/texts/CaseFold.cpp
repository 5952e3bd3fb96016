/*
 * Folds case in two ways. FoldCase maps character by character without a locale and keeps the
 * number of units, while FindFolder applies a locale's full upper-casing and then composes, so its
 * result may differ in length. FoldCaseForFind builds a new FindFolder for each call, so the ASCII
 * answer is kept only by a caller that holds its own.
 */
#include "core/texts/CaseFold.h"

#include "core/settings/RegionalState.h"

#include <QChar>
#include <QLocale>
#include <QString>

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
      continue;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
      const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, text[i + 1]));
      out.push_back(QChar::highSurrogate(upper));
      out.push_back(QChar::lowSurrogate(upper));
      ++i;
      continue;
    }
    const char32_t upper = QChar::toUpper(char32_t(c));
    // One unit in must give one unit out, so a mapping that needs a pair leaves the character as
    // it is.
    out.push_back(upper > 0xFFFF ? c : char16_t(upper));
  }
  return out;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // Folding keeps the length, so texts of different sizes cannot be equal and need no folding.
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

FindFolder::FindFolder() : FindFolder(RegionalLocale()) {}

FindFolder::FindFolder(const QLocale& locale) : locale_(locale) {}

std::u16string FindFolder::operator()(std::u16string_view text) const {
  std::u16string folded(text.size(), u'\0');
  size_t at = 0;
  // Stops at the first character beyond ASCII; `folded` is then dropped and the locale folds the
  // whole text.
  for (; at < text.size() && text[at] < 0x80; ++at) {
    const char16_t c = text[at];
    folded[at] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  }
  if (at == text.size()) {
    if (!asciiAsIs_)
      asciiAsIs_ = locale_.toUpper(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) == QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Composing leaves ASCII as it is.
    if (*asciiAsIs_) return folded;
  }
  // Composed afterwards: a letter and its accent typed as one character or two are alike.
  const QString upper =
      locale_.toUpper(QString::fromUtf16(text.data(), qsizetype(text.size()))).normalized(QString::NormalizationForm_C);
  return std::u16string(reinterpret_cast<const char16_t*>(upper.utf16()), size_t(upper.size()));
}

std::u16string FoldCaseForFind(std::u16string_view text) { return FindFolder()(text); }

bool ContainsForFind(std::u16string_view text, std::u16string_view wanted) {
  return FoldCaseForFind(text).find(FoldCaseForFind(wanted)) != std::u16string::npos;
}
