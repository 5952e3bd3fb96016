// UTF-8 <-> UTF-16 conversion and small helpers on terminated char16_t texts, for the
// libraries that do not use Qt. Header-only so that no symbol crosses a library boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace utf16 {

inline size_t Length(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

constexpr char16_t kReplacementCharacter = 0xFFFD;

// The code point of the UTF-8 sequence at `in` (`bytes` > 0), decoded strictly: a
// sequence that is overlong (C0 80 for U+0000, C0 AF for "/"), a surrogate (ED A0 80),
// beyond U+10FFFF, cut short, or a byte that cannot start one answers U+FFFD. Sets
// `*used` to the bytes taken: the whole sequence, or its first byte only when it is
// invalid, so the bytes after it are read anew. Every byte sequence thus decodes as
// Qt's decoder decodes it, but for one: a byte-order mark (EF BB BF) that begins a text
// is kept as U+FEFF, where Qt drops it, so that no character of the text is lost. None
// turns into a character it does not spell out.
inline char32_t DecodeCodePoint(const unsigned char* in, size_t bytes, size_t* used) {
  const unsigned char lead = in[0];
  *used = 1;
  if (lead < 0x80) return lead;
  size_t extra = 0;
  char32_t cp = 0;
  char32_t least = 0;  // the smallest code point that needs this many bytes
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07u, least = 0x10000;
  } else {
    return kReplacementCharacter;  // a continuation byte, C0, C1 or F5 to FF
  }
  if (bytes <= extra) return kReplacementCharacter;
  for (size_t k = 1; k <= extra; ++k) {
    if ((in[k] & 0xC0) != 0x80) return kReplacementCharacter;
    cp = (cp << 6) | (in[k] & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementCharacter;
  *used = extra + 1;
  return cp;
}

// Decodes UTF-8 into at most `maxUnits` UTF-16 units at `out` (a surrogate pair is never
// split) and returns the number written; no terminator is written.
inline size_t DecodeUtf8(const unsigned char* in, size_t bytes, char16_t* out, size_t maxUnits) {
  size_t i = 0, n = 0;
  while (i < bytes && n < maxUnits) {
    // ASCII, the commonest text, eight bytes at a time while none of them has its high
    // bit set: each is its own unit.
    while (bytes - i >= 8 && maxUnits - n >= 8) {
      uint64_t eight = 0;
      std::memcpy(&eight, in + i, sizeof eight);
      if (eight & 0x8080808080808080u) break;
      for (size_t k = 0; k < 8; ++k) out[n + k] = static_cast<char16_t>(in[i + k]);
      i += 8;
      n += 8;
    }
    if (i == bytes || n == maxUnits) break;
    size_t used = 1;
    char32_t cp = DecodeCodePoint(in + i, bytes - i, &used);
    if (cp >= 0x10000) {
      if (n + 2 > maxUnits) break;
      cp -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(cp);
    }
    i += used;
  }
  return n;
}

inline std::u16string FromUtf8(std::string_view in) {
  std::u16string out(in.size(), u'\0');  // a byte never makes more than one unit
  out.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(in.data()), in.size(), out.data(), out.size()));
  return out;
}

// Appends the UTF-8 form of `in` to `out` (reusing its storage).
inline void AppendUtf8(std::u16string_view in, std::string& out) {
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

inline std::string ToUtf8(std::u16string_view in) {
  std::string out;
  AppendUtf8(in, out);
  return out;
}

inline std::string ToUtf8(const char16_t* text) { return ToUtf8(std::u16string_view(text ? text : u"")); }

}  // namespace utf16
