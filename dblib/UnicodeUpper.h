// Upper-case letters by the Unicode simple case mapping, the same for every user locale:
// one letter becomes one letter (Müller -> MÜLLER, ß stays ß), everything that is not a
// lower-case letter is kept (O'Brien -> O'BRIEN). The database library registers this
// rule as the SQL function upper() on every SQLite connection, so names compared in SQL
// and in the user interface agree. Header-only: no symbol crosses a library boundary.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace unicode_upper {

// Code points first..last (every stride-th one) map to code point + delta.
struct UpperRange {
  // The table is sorted by this field and its ranges do not overlap; the binary search in ToUpper
  // relies on both.
  uint32_t first;
  // Inclusive: a range for a single letter has `first` equal to `last`.
  uint32_t last;
  // 2 where upper-case and lower-case letters alternate, so that only every second code point from
  // `first` is mapped; 1 for an unbroken run. It is a divisor in ToUpper and must not be 0.
  uint32_t stride;
  // Signed, since an upper-case form may lie above its lower-case one: 0xFF + 121 gives 0x178,
  // while 0x61 - 32 gives 0x41.
  int32_t delta;
};

// Generated from the simple upper-case mappings of the Unicode character database.
inline constexpr UpperRange kUpperRanges[] = {
    {0x61, 0x7A, 1, -32}, {0xB5, 0xB5, 1, 743}, {0xE0, 0xF6, 1, -32}, {0xF8, 0xFE, 1, -32},
    {0xFF, 0xFF, 1, 121}, {0x101, 0x12F, 2, -1}, {0x131, 0x131, 1, -232}, {0x133, 0x137, 2, -1},
    {0x13A, 0x148, 2, -1}, {0x14B, 0x177, 2, -1}, {0x17A, 0x17E, 2, -1}, {0x17F, 0x17F, 1, -300},
    {0x180, 0x180, 1, 195}, {0x183, 0x185, 2, -1}, {0x188, 0x188, 1, -1}, {0x18C, 0x18C, 1, -1},
    {0x192, 0x192, 1, -1}, {0x195, 0x195, 1, 97}, {0x199, 0x199, 1, -1}, {0x19A, 0x19A, 1, 163},
    {0x19E, 0x19E, 1, 130}, {0x1A1, 0x1A5, 2, -1}, {0x1A8, 0x1A8, 1, -1}, {0x1AD, 0x1AD, 1, -1},
    {0x1B0, 0x1B0, 1, -1}, {0x1B4, 0x1B6, 2, -1}, {0x1B9, 0x1B9, 1, -1}, {0x1BD, 0x1BD, 1, -1},
    {0x1BF, 0x1BF, 1, 56}, {0x1C5, 0x1C5, 1, -1}, {0x1C6, 0x1C6, 1, -2}, {0x1C8, 0x1C8, 1, -1},
    {0x1C9, 0x1C9, 1, -2}, {0x1CB, 0x1CB, 1, -1}, {0x1CC, 0x1CC, 1, -2}, {0x1CE, 0x1DC, 2, -1},
    {0x1DD, 0x1DD, 1, -79}, {0x1DF, 0x1EF, 2, -1}, {0x1F2, 0x1F2, 1, -1}, {0x1F3, 0x1F3, 1, -2},
    {0x1F5, 0x1F5, 1, -1}, {0x1F9, 0x21F, 2, -1}, {0x223, 0x233, 2, -1}, {0x23C, 0x23C, 1, -1},
    {0x23F, 0x240, 1, 10815}, {0x242, 0x242, 1, -1}, {0x247, 0x24F, 2, -1}, {0x250, 0x250, 1, 10783},
    {0x251, 0x251, 1, 10780}, {0x252, 0x252, 1, 10782}, {0x253, 0x253, 1, -210}, {0x254, 0x254, 1, -206},
    {0x256, 0x257, 1, -205}, {0x259, 0x259, 1, -202}, {0x25B, 0x25B, 1, -203}, {0x25C, 0x25C, 1, 42319},
    {0x260, 0x260, 1, -205}, {0x261, 0x261, 1, 42315}, {0x263, 0x263, 1, -207}, {0x265, 0x265, 1, 42280},
    {0x266, 0x266, 1, 42308}, {0x268, 0x268, 1, -209}, {0x269, 0x269, 1, -211}, {0x26A, 0x26A, 1, 42308},
    {0x26B, 0x26B, 1, 10743}, {0x26C, 0x26C, 1, 42305}, {0x26F, 0x26F, 1, -211}, {0x271, 0x271, 1, 10749},
    {0x272, 0x272, 1, -213}, {0x275, 0x275, 1, -214}, {0x27D, 0x27D, 1, 10727}, {0x280, 0x280, 1, -218},
    {0x282, 0x282, 1, 42307}, {0x283, 0x283, 1, -218}, {0x287, 0x287, 1, 42282}, {0x288, 0x288, 1, -218},
    {0x289, 0x289, 1, -69}, {0x28A, 0x28B, 1, -217}, {0x28C, 0x28C, 1, -71}, {0x292, 0x292, 1, -219},
    {0x29D, 0x29D, 1, 42261}, {0x29E, 0x29E, 1, 42258}, {0x345, 0x345, 1, 84}, {0x371, 0x373, 2, -1},
    {0x377, 0x377, 1, -1}, {0x37B, 0x37D, 1, 130}, {0x3AC, 0x3AC, 1, -38}, {0x3AD, 0x3AF, 1, -37},
    {0x3B1, 0x3C1, 1, -32}, {0x3C2, 0x3C2, 1, -31}, {0x3C3, 0x3CB, 1, -32}, {0x3CC, 0x3CC, 1, -64},
    {0x3CD, 0x3CE, 1, -63}, {0x3D0, 0x3D0, 1, -62}, {0x3D1, 0x3D1, 1, -57}, {0x3D5, 0x3D5, 1, -47},
    {0x3D6, 0x3D6, 1, -54}, {0x3D7, 0x3D7, 1, -8}, {0x3D9, 0x3EF, 2, -1}, {0x3F0, 0x3F0, 1, -86},
    {0x3F1, 0x3F1, 1, -80}, {0x3F2, 0x3F2, 1, 7}, {0x3F3, 0x3F3, 1, -116}, {0x3F5, 0x3F5, 1, -96},
    {0x3F8, 0x3F8, 1, -1}, {0x3FB, 0x3FB, 1, -1}, {0x430, 0x44F, 1, -32}, {0x450, 0x45F, 1, -80},
    {0x461, 0x481, 2, -1}, {0x48B, 0x4BF, 2, -1}, {0x4C2, 0x4CE, 2, -1}, {0x4CF, 0x4CF, 1, -15},
    {0x4D1, 0x52F, 2, -1}, {0x561, 0x586, 1, -48}, {0x10D0, 0x10FA, 1, 3008}, {0x10FD, 0x10FF, 1, 3008},
    {0x13F8, 0x13FD, 1, -8}, {0x1C80, 0x1C80, 1, -6254}, {0x1C81, 0x1C81, 1, -6253}, {0x1C82, 0x1C82, 1, -6244},
    {0x1C83, 0x1C84, 1, -6242}, {0x1C85, 0x1C85, 1, -6243}, {0x1C86, 0x1C86, 1, -6236}, {0x1C87, 0x1C87, 1, -6181},
    {0x1C88, 0x1C88, 1, 35266}, {0x1D79, 0x1D79, 1, 35332}, {0x1D7D, 0x1D7D, 1, 3814}, {0x1D8E, 0x1D8E, 1, 35384},
    {0x1E01, 0x1E95, 2, -1}, {0x1E9B, 0x1E9B, 1, -59}, {0x1EA1, 0x1EFF, 2, -1}, {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8}, {0x1F20, 0x1F27, 1, 8}, {0x1F30, 0x1F37, 1, 8}, {0x1F40, 0x1F45, 1, 8},
    {0x1F51, 0x1F57, 2, 8}, {0x1F60, 0x1F67, 1, 8}, {0x1F70, 0x1F71, 1, 74}, {0x1F72, 0x1F75, 1, 86},
    {0x1F76, 0x1F77, 1, 100}, {0x1F78, 0x1F79, 1, 128}, {0x1F7A, 0x1F7B, 1, 112}, {0x1F7C, 0x1F7D, 1, 126},
    {0x1FB0, 0x1FB1, 1, 8}, {0x1FBE, 0x1FBE, 1, -7205}, {0x1FD0, 0x1FD1, 1, 8}, {0x1FE0, 0x1FE1, 1, 8},
    {0x1FE5, 0x1FE5, 1, 7}, {0x214E, 0x214E, 1, -28}, {0x2170, 0x217F, 1, -16}, {0x2184, 0x2184, 1, -1},
    {0x24D0, 0x24E9, 1, -26}, {0x2C30, 0x2C5F, 1, -48}, {0x2C61, 0x2C61, 1, -1}, {0x2C65, 0x2C65, 1, -10795},
    {0x2C66, 0x2C66, 1, -10792}, {0x2C68, 0x2C6C, 2, -1}, {0x2C73, 0x2C73, 1, -1}, {0x2C76, 0x2C76, 1, -1},
    {0x2C81, 0x2CE3, 2, -1}, {0x2CEC, 0x2CEE, 2, -1}, {0x2CF3, 0x2CF3, 1, -1}, {0x2D00, 0x2D25, 1, -7264},
    {0x2D27, 0x2D27, 1, -7264}, {0x2D2D, 0x2D2D, 1, -7264}, {0xA641, 0xA66D, 2, -1}, {0xA681, 0xA69B, 2, -1},
    {0xA723, 0xA72F, 2, -1}, {0xA733, 0xA76F, 2, -1}, {0xA77A, 0xA77C, 2, -1}, {0xA77F, 0xA787, 2, -1},
    {0xA78C, 0xA78C, 1, -1}, {0xA791, 0xA793, 2, -1}, {0xA794, 0xA794, 1, 48}, {0xA797, 0xA7A9, 2, -1},
    {0xA7B5, 0xA7C3, 2, -1}, {0xA7C8, 0xA7CA, 2, -1}, {0xA7D1, 0xA7D1, 1, -1}, {0xA7D7, 0xA7D9, 2, -1},
    {0xA7F6, 0xA7F6, 1, -1}, {0xAB53, 0xAB53, 1, -928}, {0xAB70, 0xABBF, 1, -38864}, {0xFF41, 0xFF5A, 1, -32},
    {0x10428, 0x1044F, 1, -40}, {0x104D8, 0x104FB, 1, -40}, {0x10597, 0x105A1, 1, -39}, {0x105A3, 0x105B1, 1, -39},
    {0x105B3, 0x105B9, 1, -39}, {0x105BB, 0x105BC, 1, -39}, {0x10CC0, 0x10CF2, 1, -64}, {0x118C0, 0x118DF, 1, -32},
    {0x16E60, 0x16E7F, 1, -32}, {0x1E922, 0x1E943, 1, -34},
};

inline uint32_t ToUpper(uint32_t codePoint) {
  const UpperRange* end = std::end(kUpperRanges);
  // Finds the first range that starts after the code point; the one before it is then the only
  // range that can contain it.
  const UpperRange* it = std::upper_bound(std::begin(kUpperRanges), end, codePoint,
                                          [](uint32_t c, const UpperRange& r) { return c < r.first; });
  // Below 0x61 there is no earlier range, and stepping back would leave the array.
  if (it == std::begin(kUpperRanges)) return codePoint;
  --it;
  // The candidate may end before the code point: 0xF7 lands on 0xE0..0xF6 and is kept.
  if (codePoint > it->last || (codePoint - it->first) % it->stride != 0) return codePoint;
  return static_cast<uint32_t>(static_cast<int32_t>(codePoint) + it->delta);
}

// Upper-cases UTF-16 text in place (surrogate pairs are mapped as one code point).
inline void ToUpperInPlace(char16_t* text, size_t length) {
  // Works in code units and never changes the length, because each mapping in the table stays on
  // its own side of 0x10000: one unit gives one unit, and a pair gives a pair.
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    // ASCII is settled here without the table search.
    if (c < 0x80) {
      if (c >= 'a' && c <= 'z') text[i] = static_cast<char16_t>(c - 32);
      continue;
    }
    // The bound on i + 1 is tested before the next unit is read, so a high surrogate at the end of
    // the text is not taken for a pair.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits above 0x10000: D801 DC28 gives 0x10000 + 0x400 + 0x28 = 0x10428.
      const uint32_t full = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The subtraction cannot wrap, as mapped letters of this range stay at or above 0x10000:
      // 0x10428 becomes 0x10400, stored as D801 DC00.
      const uint32_t up = ToUpper(full) - 0x10000;
      text[i] = static_cast<char16_t>(0xD800 + (up >> 10));
      text[i + 1] = static_cast<char16_t>(0xDC00 + (up & 0x3FF));
      // Steps over the low half, which has been written already.
      ++i;
      continue;
    }
    // A surrogate without its partner is kept as it is.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // The cast loses nothing, since letters below 0x10000 map to values below 0x10000.
    text[i] = static_cast<char16_t>(ToUpper(c));
  }
}

// Works on a copy, so the caller's text is untouched; empty text gives an empty string.
inline std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  ToUpperInPlace(out.data(), out.size());
  return out;
}

// Appends the upper-case form of UTF-8 text to `out` (malformed bytes are kept as they are).
inline void AppendUpperUtf8(std::string_view in, std::string& out) {
  // `in` must not view the contents of `out`, because growing `out` may move its buffer. The
  // reserved size is only an estimate: U+0250 takes two bytes, its upper-case form U+2C6F three.
  out.reserve(out.size() + in.size());
  size_t i = 0;
  while (i < in.size()) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
      ++i;
      continue;
    }
    // The lead byte tells how many continuation bytes follow. 0 marks a byte that cannot lead a
    // sequence, such as a stray continuation byte.
    size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    // Keeps the payload bits of the lead byte; each continuation byte adds six more. For ü (C3 BC)
    // that is 3, then 3 * 64 + 0x3C = 0xFC.
    uint32_t cp = extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
    // The last byte of the sequence is at i + extra, so a sequence cut off by the end of the text
    // fails here, before the loop reads past it.
    bool ok = extra != 0 && i + extra < in.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      // Only this one byte is copied and passed over, so the next is examined afresh: in C3 61 the
      // C3 is kept and the 61 still becomes 41.
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const uint32_t up = ToUpper(cp);
    // A mapping may change the encoded length (dotless i becomes ASCII 'I'): encode anew.
    if (up < 0x80) {
      // The long s (U+017F, two bytes) also ends here, as a single S.
      out.push_back(static_cast<char>(up));
    } else if (up < 0x800) {
      // Ü (0xDC) is written as C3 9C. U+2C65 shrinks from three bytes to these two, as U+023A.
      out.push_back(static_cast<char>(0xC0 | (up >> 6)));
      out.push_back(static_cast<char>(0x80 | (up & 0x3F)));
    } else if (up < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (up >> 12)));
      out.push_back(static_cast<char>(0x80 | ((up >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (up & 0x3F)));
    } else {
      // U+10400, from U+10428, is written as F0 90 90 80.
      out.push_back(static_cast<char>(0xF0 | (up >> 18)));
      out.push_back(static_cast<char>(0x80 | ((up >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((up >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (up & 0x3F)));
    }
    // Advances by the length of the sequence read, not of the one written, since the two can
    // differ.
    i += extra + 1;
  }
}

}  // namespace unicode_upper
