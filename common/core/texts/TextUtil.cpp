/*
 * Copies, trims, checks and splits 0-terminated UTF-16 texts in the caller's own buffers. CopyText
 * and SplitText measure their buffer with BoundedLength, so a missing terminator does not lead
 * them past its end; functions without a capacity, such as TrimText, need a terminated text.
 * SplitText leaves the pieces one behind the other, and GetMultiStringItem then finds them by
 * number.
 */
#include "core/texts/TextUtil.h"

#include "core/dates/Clock.h"

#include "TWACMisc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Length of a text that may lack its terminator: at most `capacity`.
int BoundedLength(const char16_t* text, int capacity) {
  int n = 0;
  while (n < capacity && text[n]) ++n;
  return n;
}

int Length(const char16_t* text) {
  int n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

// Removes the leading characters for which `strip` holds by moving the rest to the start.
template <class Strip>
void TrimLeading(char16_t* text, Strip strip) {
  int first = 0;
  while (text[first] && strip(text[first])) ++first;
  // The + 1 moves the terminator along with the rest; the two ranges can overlap, hence memmove.
  if (first > 0) std::memmove(text, text + first, (size_t(Length(text + first)) + 1) * sizeof(char16_t));
}

template <class Strip>
void TrimTrailing(char16_t* text, Strip strip) {
  int end = Length(text);
  while (end > 0 && strip(text[end - 1])) --end;
  text[end] = 0;
}

bool IsBlank(char16_t c) { return c == u' '; }
bool IsBlankOrComma(char16_t c) { return c == u' ' || c == u','; }

}  // namespace

int WholeCharsLength(const char16_t* text, int length, int limit) {
  if (limit >= length) return length;
  if (limit <= 0) return 0;
  const bool highBefore = text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF;
  const bool lowAfter = text[limit] >= 0xDC00 && text[limit] <= 0xDFFF;
  return highBefore && lowAfter ? limit - 1 : limit;
}

int CopyText(const char16_t* source, char16_t* destination, int capacity, int append) {
  if (!destination || capacity <= 0) return 0;
  // The clearing comes before the source is read, so the source must not lie inside the
  // destination unless append is set.
  if (!append) std::fill_n(destination, capacity, u'\0');
  const int used = BoundedLength(destination, capacity);
  const int room = capacity - used;
  // No room for even one character beside the terminator: the answer is 0, even for an empty
  // source.
  if (room <= 1) return 0;
  const int length = Length(source);
  // room - 1 keeps a place for the terminator. A null source has length 0 and counts as copied
  // whole.
  const int copied = WholeCharsLength(source, length, room - 1);
  if (copied > 0) std::memmove(destination + used, source, size_t(copied) * sizeof(char16_t));
  destination[used + copied] = 0;
  return copied == length ? 1 : 0;
}

int TrimText(char16_t mode, char16_t* text) {
  if (!text) return 0;
  if (!text[0]) return 1;
  switch (mode) {
    case u'T': TrimTrailing(text, IsBlank); return 1;
    case u'L': TrimLeading(text, IsBlank); return 1;
    case u'B':
      TrimTrailing(text, IsBlank);
      TrimLeading(text, IsBlank);
      return 1;
    case u'P':
      TrimTrailing(text, IsBlankOrComma);
      TrimLeading(text, IsBlankOrComma);
      return 1;
    case u'N': {
      // Blanks go first, so that the last character, which is kept below, is not one of them: "00
      // " becomes "00" and then "0".
      TrimTrailing(text, IsBlank);
      if (!text[0]) return 0;
      int zeros = 0;
      const int length = Length(text);
      while (zeros < length - 1 && text[zeros] == u'0') ++zeros;
      if (zeros > 0) std::memmove(text, text + zeros, size_t(length - zeros + 1) * sizeof(char16_t));
      return 1;
    }
    default: return 0;
  }
}

int IsLettersOnly(const char16_t* text) {
  if (!text || !text[0]) return 0;
  for (const char16_t* p = text; *p; ++p)
    if (!((*p >= u'A' && *p <= u'Z') || (*p >= u'a' && *p <= u'z'))) return 0;
  return 1;
}

int IsNumberText(const char16_t* text, int decimalsAllowed) {
  if (!text || !text[0]) return 0;
  for (int i = 0; text[i]; ++i) {
    const char16_t c = text[i];
    const bool ok = (c >= u'0' && c <= u'9') || (i == 0 && (c == u'-' || c == u'+')) ||
                    (decimalsAllowed && (c == u'.' || c == u','));
    if (!ok) return 0;
  }
  return 1;
}

char16_t* GetMultiStringItem(uint16_t n, char16_t* buffer, int capacity) {
  if (n == 0 || !buffer || capacity <= 0) return nullptr;
  int position = 0;
  // With "ab", 0, "c", 0 and n = 2, position stops at 2 and steps to 3, the "c". Behind the last
  // text the walk goes on; in a buffer cleared by SplitText it finds empty texts there, and null
  // only at the end of the capacity.
  for (uint16_t item = 1; item < n; ++item) {
    while (position < capacity && buffer[position]) ++position;
    ++position;  // the terminator
    if (position >= capacity) return nullptr;
  }
  return buffer + position;
}

const char16_t* GetMultiStringItem(uint16_t n, const char16_t* buffer, int capacity) {
  return GetMultiStringItem(n, const_cast<char16_t*>(buffer), capacity);
}

uint16_t SplitText(char16_t* text, int capacity, const char16_t* separator) {
  if (!text || capacity <= 0) return 0;
  int length = BoundedLength(text, capacity);
  if (length == capacity) text[--length] = 0;  // no terminator inside the capacity
  // A null or empty separator has length 0 and leaves the text as one piece.
  const int separatorLength = Length(separator);
  uint16_t pieces = 1;
  if (separatorLength > 0) {
    for (int i = 0; i + separatorLength <= length;) {
      if (std::memcmp(text + i, separator, size_t(separatorLength) * sizeof(char16_t)) != 0) {
        ++i;
        continue;
      }
      // Split at ", ", the text "a, b" becomes "a " and "b": the blank stays at the end of the
      // first piece.
      std::fill_n(text + i, separatorLength - 1, u' ');
      text[i + separatorLength - 1] = 0;
      i += separatorLength;
      ++pieces;
    }
  }
  std::fill(text + length, text + capacity, u'\0');
  return pieces;
}

void GetTimestampText(char16_t* buffer) {
  if (!buffer) return;
  const QDateTime now = ClockNow();
  const QDate date = now.date();
  const QTime time = now.time();
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", date.year(), date.month(), date.day(),
                time.hour(), time.minute(), time.second());
  int i = 0;
  // Stops at 14 digits, so that 15 characters are enough with the 0 behind them.
  for (; digits[i] && i < 14; ++i) buffer[i] = char16_t(digits[i]);
  buffer[i] = 0;
}

void GetProgramDir(char16_t* buffer, int capacity) { fnGetExePath(buffer, capacity); }
