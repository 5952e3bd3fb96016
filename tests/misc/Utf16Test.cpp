#include "Utf16.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::u16string QtDecoded(const std::string& bytes) {
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15], hex += ' ';
  return hex;
}

// A farm's text never turns into a character it does not spell out: an invalid or
// overlong sequence is U+FFFD (one for each byte that cannot begin a character here,
// as Qt's decoder has it), and the bytes after it are read anew. Nor does it lose one:
// a byte-order mark that begins the text stays, where Qt's decoder drops it.
TEST(Utf8Decoding, InvalidSequencesBecomeReplacementCharacters) {
  constexpr char16_t R = utf16::kReplacementCharacter;
  struct Case {
    std::string bytes;
    std::u16string text;
    std::u16string qtText = text;  // where Qt's decoder differs
  };
  const Case cases[] = {
      {"a\xC3\xA9z", u"a\u00E9z"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x90\x90", u"\U0001F410"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBD", {R}},
      // overlong: U+0000 that would end the field, "/" that would split a path
      {std::string("a\xC0\x80" "b", 4), {u'a', R, R, u'b'}},
      {"\xC0\xAF", {R, R}},
      {"\xC1\xBF", {R, R}},
      {"\xE0\x80\xAF", {R, R, R}},
      {"\xE0\x9F\xBF", {R, R, R}},
      {"\xF0\x80\x80\xAF", {R, R, R, R}},
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}},
      // surrogates written in UTF-8, alone and as a pair
      {"\xED\xA0\x80", {R, R, R}},
      {"\xED\xBF\xBF", {R, R, R}},
      {"\xED\xA0\xBD\xED\xB0\x90", {R, R, R, R, R, R}},
      // beyond U+10FFFF, and bytes that never begin a character
      {"\xF4\x90\x80\x80", {R, R, R, R}},
      {"\xF5\x80\x80\x80", {R, R, R, R}},
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
      {"\xFE\xFF", {R, R}},
      // cut short, at the end and before another character
      {"\xC3", {R}},
      {"\xE2\x82", {R, R}},
      {"\xF0\x9F\x90", {R, R, R}},
      {"\xE2\x82/", {R, R, u'/'}},
      {"\xC3/", {R, u'/'}},
      // stray continuation bytes
      {"\x80", {R}},
      {"a\xBF\x80z", {u'a', R, R, u'z'}},
      // a byte-order mark, at the start and further on
      {"\xEF\xBB\xBF" "a", u"\uFEFFa", u"a"},
      {"a\xEF\xBB\xBF", u"a\uFEFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16::FromUtf8(c.bytes), c.text) << Hex(c.bytes);
    EXPECT_EQ(QtDecoded(c.bytes), c.qtText) << Hex(c.bytes);
    char16_t field[16];
    const size_t n = utf16::DecodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), field,
                                       std::size(field));
    EXPECT_EQ(std::u16string(field, n), c.text) << Hex(c.bytes);
  }
  // A field too small for a pair ends before it, never with half of it.
  char16_t small[3];
  const size_t n = utf16::DecodeUtf8(reinterpret_cast<const unsigned char*>("ab\xF0\x9F\x90\x90"), 6, small, 3);
  EXPECT_EQ(std::u16string(small, n), u"ab");
}

// Every short sequence of the bytes where the rules change decodes as Qt decodes it:
// all of up to three bytes, and four-byte ones after the bytes that begin them.
TEST(Utf8Decoding, ShortSequencesDecodeAsQtDecodesThem) {
  const std::string edges("\x00\x2F\x41\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE1\xED\xEE\xEF"
                          "\xF0\xF1\xF4\xF5\xF7\xF8\xFF",
                          26);
  const std::string fourthEdges("\x41\x80\x8F\x90\x9F\xA0\xBF\xC2");
  std::vector<std::string> sequences;
  for (char a : edges) {
    sequences.push_back({a});
    for (char b : edges) {
      sequences.push_back({a, b});
      for (char c : edges) sequences.push_back({a, b, c});
    }
  }
  for (char a : std::string("\xF0\xF1\xF4\xF5\xF7\xFF"))
    for (char b : fourthEdges)
      for (char c : fourthEdges)
        for (char d : fourthEdges) sequences.push_back({a, b, c, d});
  int different = 0;
  for (const std::string& bytes : sequences) {
    if (utf16::FromUtf8(bytes) != QtDecoded(bytes) && ++different <= 10) ADD_FAILURE() << Hex(bytes);
  }
  EXPECT_EQ(different, 0) << "of " << sequences.size();
}

// Texts of every length with a character of each size at every place in them decode as
// Qt decodes them, whole and into fields of every size, each field ending before a
// character it has no room for: the runs of plain ASCII around it are read in blocks.
TEST(Utf8Decoding, LongTextsDecodeAsQtDecodesThemIntoFieldsOfEverySize) {
  const std::string others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x90\x91", "\x80", "\xE2\x82"};
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const std::string& other : others) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) bytes += char('a' + i % 26);
        bytes.insert(at, other);
        const std::u16string whole = QtDecoded(bytes);
        ASSERT_EQ(utf16::FromUtf8(bytes), whole) << Hex(bytes);
        for (size_t room = 0; room <= whole.size() + 1; ++room) {
          std::u16string field(room + 1, u'#');
          const size_t n = utf16::DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                             field.data(), room);
          std::u16string expected = whole.substr(0, std::min(room, whole.size()));
          if (!expected.empty() && expected.size() < whole.size() && (expected.back() & 0xFC00) == 0xD800)
            expected.pop_back();  // no half of a pair
          ASSERT_EQ(field.substr(0, n), expected) << Hex(bytes) << " in " << room;
          ASSERT_EQ(field.substr(n), std::u16string(room + 1 - n, u'#')) << "written past the text";
        }
      }
    }
  }
}

}  // namespace
