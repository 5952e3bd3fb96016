// Names compared without regard to case use one rule everywhere: the Unicode simple
// upper-case mapping, independent of the user's locale.
#pragma once

#include <string>
#include <string_view>

// `text` with every character mapped to its simple upper case (surrogate pairs kept whole).
std::u16string FoldCase(std::u16string_view text);

// True when `a` and `b` are equal under FoldCase.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
