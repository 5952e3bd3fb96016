// Small helpers on fixed-capacity UTF-16 texts. Every capacity is counted in characters
// and includes the terminating 0; no helper reads or writes past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The length at which a cut of `text` (`length` UTF-16 units) to at most `limit` units
// keeps whole characters: `limit`, or one less when the units on both sides of the cut
// are the halves of one surrogate pair; the whole length when it is within the limit.
// Half a pair would be stored as invalid UTF-8 and read back as U+FFFD.
int WholeCharsLength(const char16_t* text, int length, int limit);

// Copies `source` into `destination` (appends to its text with a non-zero `append`;
// otherwise the whole destination is cleared first). 1 when the whole source fitted,
// 0 when it was cut or there was no room; the destination stays terminated. A cut
// never splits a character (WholeCharsLength).
int CopyText(const char16_t* source, char16_t* destination, int capacity, int append);

// CopyText into a record's fixed-capacity field, whose capacity the field itself gives.
template <size_t N>
int CopyToField(char16_t (&field)[N], const char16_t* source) {
  return CopyText(source, field, int(N), 0);
}

// A writable copy of a record's fixed-capacity field, as long as the field, for an
// editor that writes into a buffer and copies the result back.
template <size_t N>
std::vector<char16_t> EditableCopy(const char16_t (&field)[N]) {
  std::vector<char16_t> copy(N, u'\0');
  CopyText(field, copy.data(), int(N), 0);
  return copy;
}

// Trims `text` in place by mode letter: 'T' trailing blanks, 'L' leading blanks, 'B'
// both, 'P' both with commas counting as blanks, 'N' trailing blanks then leading
// zeros (keeping the last character). Only U+0020 is a blank. 1 for a known mode (and
// for an empty text, whatever the mode), 0 for an unknown mode or when 'N' finds
// nothing but blanks.
int TrimText(char16_t mode, char16_t* text);

// 1 when the text is not empty and holds only A-Z and a-z.
int IsLettersOnly(const char16_t* text);

// 1 when every character is a digit, or a sign in the first place, or (with decimals
// allowed) '.' or ','. Nothing more is checked: a lone sign is accepted. 0 for an empty text.
int IsNumberText(const char16_t* text, int decimalsAllowed);

// The n-th (from 1) of the 0-separated texts in `buffer`, or null for item 0 or when the
// walk leaves the capacity.
char16_t* GetMultiStringItem(uint16_t n, char16_t* buffer, int capacity);
const char16_t* GetMultiStringItem(uint16_t n, const char16_t* buffer, int capacity);

// Splits `text` in place at every `separator`: a one-character separator becomes 0; a
// longer one becomes blanks with a 0 in its last place. Everything behind the last piece
// is cleared up to the capacity, so the pieces can be read with GetMultiStringItem.
// Answers the number of pieces (an empty text is one piece). A text without a
// terminator inside the capacity loses its last character to one.
uint16_t SplitText(char16_t* text, int capacity, const char16_t* separator);

// The local time now as 14 digits "YYYYMMDDhhmmss"; `buffer` holds at least 15 characters.
void GetTimestampText(char16_t* buffer);

// The folder of the running program, ending in '/' (the current folder when the
// program's path cannot be found).
void GetProgramDir(char16_t* buffer, int capacity);
