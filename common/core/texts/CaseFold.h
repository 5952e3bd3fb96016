// Names kept apart without regard to case (one animal, contact or list entry of a name)
// use one rule everywhere: the Unicode simple upper-case mapping, independent of the
// user's locale, so that a farm's names are the same set in every language. A search
// (a list's or a chooser's Find, a query's text) treats case as the user's language does
// instead: both sides go through FoldCaseForFind.
#pragma once

#include <QLocale>

#include <optional>
#include <string>
#include <string_view>

// `text` with every character mapped to its simple upper case (surrogate pairs kept whole).
std::u16string FoldCase(std::u16string_view text);

// True when `a` and `b` are equal under FoldCase.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// `text` in upper case as the language of the chosen region writes it: in Turkish and
// Azerbaijani "i" is "İ" and "ı" is "I", in Greek the accents go, a Lithuanian "i̇" keeps
// no dot, and "ß" is "SS" everywhere; letters and their accents composed. Both a search
// and what it looks in pass here.
std::u16string FoldCaseForFind(std::u16string_view text);

// FoldCaseForFind made ready for many texts: the language is asked once whether it writes
// the upper case of every ASCII letter as ASCII does (all but the Turkic ones), and a text
// of ASCII alone is then folded without the language's full rules. For one thread.
class FindFolder {
 public:
  FindFolder();  // the chosen region's language
  explicit FindFolder(const QLocale& locale);
  std::u16string operator()(std::u16string_view text) const;

 private:
  QLocale locale_;
  mutable std::optional<bool> asciiAsIs_;  // asked on the first text of ASCII alone
};

// True when `text` holds `wanted` under FoldCaseForFind; an empty `wanted` is in every text.
bool ContainsForFind(std::u16string_view text, std::u16string_view wanted);
