// Small text helpers of the library: numbers written the same in every locale and
// comparisons without regard to case.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dblib {

// Characters of a terminated text, at most `capacity`.
inline size_t BoundedLength(const char16_t* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return n;
}

inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

inline bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

inline std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A number as decimal text ("%d", "%u").

// A number's text in a small buffer of its own, for building statements without
// allocating.
struct NumberText {
  char16_t text[352];
  size_t length = 0;
  std::u16string_view view() const { return std::u16string_view(text, length); }
};

inline NumberText Widened(const char* begin, const char* end) {
  NumberText out;
  for (const char* p = begin; p != end && out.length < std::size(out.text); ++p) out.text[out.length++] = *p;
  return out;
}

template <typename Int>
NumberText Digits(Int value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return Widened(buf, res.ptr);
}

inline NumberText FixedDigits(double value, int decimals) {
  char buf[350];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return Widened("0", "0" + 1);
  return Widened(buf, res.ptr);
}

template <typename Int>
std::u16string IntText(Int value) {
  return std::u16string(Digits(value).view());
}

// A double with a fixed number of decimals ("%f" is 6), with a '.' in every locale.
inline std::u16string FixedText(double value, int decimals) { return std::u16string(FixedDigits(value, decimals).view()); }

}  // namespace dblib
