// Hands a QString to a caller's fixed-capacity UTF-16 buffer, or to a call that takes
// a UTF-16 text.
#pragma once

#include "core/texts/TextUtil.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <string_view>

// Clears `capacity` characters of `buffer` and copies `text` into it, cut to
// capacity - 1 characters. Returns 1 when the whole text fitted, else 0.
int CopyToBuffer(const QString& text, char16_t* buffer, int capacity);

// The first `limit` UTF-16 units of `text` as QString::left gives them, one less when
// the cut would split a surrogate pair (WholeCharsLength): what a field or a cell of a
// limited length keeps of a longer text.
QString LeftWhole(const QString& text, qsizetype limit);

// `text` trimmed as TrimText does it with `mode` ('B': blanks at both ends).
QString TrimmedText(char16_t mode, const QString& text);

// The characters of `text` for a call that takes a UTF-16 text; valid while `text`
// lives unchanged.
inline const char16_t* Utf16Chars(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// A 0-terminated UTF-16 text, such as a default text or a record's field, as a QString.
inline QString Str(const char16_t* text) { return QString::fromUtf16(text); }

// Whether two 0-terminated UTF-16 texts hold the same characters.
inline bool SameText(const char16_t* first, const char16_t* second) {
  return std::u16string_view(first) == std::u16string_view(second);
}

// Copies `text` into a record's fixed-capacity field, cut to fit with its terminator.
// Returns 1 when the whole text fitted, else 0.
template <size_t N>
int CopyToField(char16_t (&field)[N], const QString& text) {
  return CopyToBuffer(text, field, int(N));
}

// The text of a record's fixed-capacity field: up to its first 0, or the whole field.
template <size_t N>
QString FieldText(const char16_t (&field)[N]) {
  return QString::fromUtf16(field, std::find(field, field + N, u'\0') - field);
}
