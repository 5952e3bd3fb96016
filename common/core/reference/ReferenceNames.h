// The rule every name of a reference item (species, breed, category, location, contact,
// lookup entry, name or ID type) follows besides being unique and not empty: none of
// the characters that the files and lists built from these names cannot carry.
#pragma once

#include <string_view>

// Backslash, colon, asterisk, question mark, double quote, less-than, greater-than,
// vertical bar, tilde and both braces.
inline constexpr char16_t kForbiddenNameCharacters[] = u"\\:*?\"<>|~{}";

// The first forbidden character of `name`, 0 when there is none.
char16_t FirstForbiddenNameCharacter(std::u16string_view name);
