/*
 * Checks the helpers that work on plain UTF-16 buffers: copying within a capacity, trimming in
 * place, classifying characters, splitting into pieces, and writing the timestamp and program
 * folder. Buffer puts guard characters right behind the capacity, so a write past the end shows
 * up. Pieces are read back by number from the zero-separated layout that SplitText leaves.
 */
#include "core/dates/Clock.h"
#include "core/texts/TextUtil.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A buffer of `capacity` characters followed by guard characters that no helper may touch.
struct Buffer {
  // The text may fill the whole capacity; then no zero lies inside it and the guards follow
  // directly.
  Buffer(int capacity, std::u16string_view text = u"") : capacity(capacity), chars(size_t(capacity) + 4, u'#') {
    std::fill_n(chars.begin(), capacity, u'\0');
    std::copy(text.begin(), text.end(), chars.begin());
  }
  char16_t* data() { return chars.data(); }
  // Stops at the first zero. Without one inside the capacity it runs on into the guards, so a
  // missing terminator gives "abcd####" rather than "abcd".
  std::u16string Text() const { return std::u16string(chars.c_str()); }
  bool GuardsIntact() const { return chars.substr(size_t(capacity)) == u"####"; }
  int capacity;
  std::u16string chars;
};

}  // namespace

// The capacity counts the terminator, so 4 keeps "She" of "Sheeps". The result is 1 when the whole
// source was taken and 0 when it was cut; a buffer with no room left gives 0 even for an empty
// source.
TEST(TextUtil, CopyTextCutsAtTheCapacityAndAppends) {
  struct Case {
    std::u16string initial;
    std::u16string source;
    int capacity;
    int append;
    std::u16string expected;
    int result;
  };
  const Case cases[] = {
      {u"", u"Sheeps", 4, 0, u"She", 0},
      {u"", u"Ewe", 4, 0, u"Ewe", 1},
      {u"old", u"Ewe", 8, 0, u"Ewe", 1},
      {u"ab", u"cd", 5, 1, u"abcd", 1},
      {u"ab", u"cdef", 5, 1, u"abcd", 0},
      {u"abcd", u"e", 5, 1, u"abcd", 0},  // already full: nothing changes
      {u"abcd", u"", 5, 1, u"abcd", 0},
      {u"", u"", 1, 0, u"", 0},
      // A character of two UTF-16 units is kept whole or left out, never halved.
      {u"", u"ab\U0001F404", 4, 0, u"ab", 0},
      {u"", u"a\U0001F404", 4, 0, u"a\U0001F404", 1},
      {u"a", u"b\U0001F404c", 4, 1, u"ab", 0},
      {u"", u"a\U0001F404c", 4, 0, u"a\U0001F404", 0},
  };
  for (const Case& c : cases) {
    Buffer buffer(c.capacity, c.initial);
    EXPECT_EQ(CopyText(c.source.c_str(), buffer.data(), c.capacity, c.append), c.result);
    EXPECT_EQ(buffer.Text(), c.expected);
    EXPECT_TRUE(buffer.GuardsIntact());
  }
}

TEST(TextUtil, CopyToFieldTakesTheCapacityFromTheField) {
  char16_t field[4];
  // Leaves no zero in the field, so the terminator found later must come from the copy.
  std::fill(std::begin(field), std::end(field), u'#');
  EXPECT_EQ(CopyToField(field, u"Ewe"), 1);
  EXPECT_EQ(std::u16string(field), u"Ewe");
  EXPECT_EQ(CopyToField(field, u"Ram lamb"), 0);
  EXPECT_EQ(std::u16string(field), u"Ram");
  CopyToField(field, u"");  // clears the whole field
  // Compares all four units, since a terminator alone would leave the "am" of "Ram" behind it.
  EXPECT_EQ(std::u16string_view(field, 4), std::u16string_view(u"\0\0\0\0", 4));
}

// The result tells whether the mode was applied, not whether the text changed: "0" in mode N gives
// 1. An unknown or lower-case mode gives 0 and leaves the text alone, but an empty text gives 1
// even then. Mode N drops leading zeros yet keeps the last one, and returns 0 for blanks alone.
TEST(TextUtil, TrimTextByMode) {
  struct Case {
    char16_t mode;
    std::u16string text;
    std::u16string expected;
    int result;
  };
  const Case cases[] = {
      {u'T', u"  a b  ", u"  a b", 1},
      {u'L', u"  a b  ", u"a b  ", 1},
      {u'B', u"  a b  ", u"a b", 1},
      {u'B', u"\ta\t ", u"\ta\t", 1},  // only the blank counts
      {u'P', u", a,b ,", u"a,b", 1},
      {u'T', u", a,b ,", u", a,b ,", 1},
      {u'N', u"007 ", u"7", 1},
      {u'N', u"0", u"0", 1},
      {u'N', u"000", u"0", 1},
      {u'N', u"   ", u"", 0},
      {u'N', u"", u"", 1},
      {u'X', u"", u"", 1},
      {u'X', u" a ", u" a ", 0},
      {u't', u" a ", u" a ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.mode)));
    std::u16string text = c.text;
    EXPECT_EQ(TrimText(c.mode, text.data()), c.result);
    // The string object keeps its old length after trimming in place, so the comparison goes
    // through c_str() to end at the new terminator.
    EXPECT_EQ(std::u16string(text.c_str()), c.expected);
  }
}

// These look at characters, not at values: "+" counts as a number and "1.2.3" as a decimal. A last
// argument of 1 also admits a leading minus, commas and points, but no minus in the middle. Empty
// text fails all three.
TEST(TextUtil, CharacterClassTests) {
  struct Case {
    std::u16string text;
    int letters, number, decimal;
  };
  const Case cases[] = {
      {u"", 0, 0, 0},        {u"Abc", 1, 0, 0},    {u"Müller", 0, 0, 0}, {u"ab c", 0, 0, 0},
      {u"-12,5", 0, 0, 1},   {u"1-2", 0, 0, 0},    {u"+", 0, 1, 1},      {u"123", 0, 1, 1},
      {u"1.2.3", 0, 0, 1},   {u".", 0, 0, 1},      {u"1e5", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(IsLettersOnly(c.text.c_str()), c.letters);
    EXPECT_EQ(IsNumberText(c.text.c_str(), 0), c.number);
    EXPECT_EQ(IsNumberText(c.text.c_str(), 1), c.decimal);
  }
}

// A separator of two characters leaves a blank at the end of the piece before it: "x--y" gives "x
// " and "y". Empty pieces count, also after a final separator, and an empty text is one empty
// piece.
TEST(TextUtil, SplitTextThenItemsByNumber) {
  struct Case {
    std::u16string text;
    std::u16string separator;
    int capacity;
    std::vector<std::u16string> pieces;
  };
  const Case cases[] = {
      {u"a,b,,c", u",", 20, {u"a", u"b", u"", u"c"}},
      {u"a, b, c", u", ", 20, {u"a ", u"b ", u"c"}},
      {u"", u",", 20, {u""}},
      {u"abc", u",", 20, {u"abc"}},
      {u"a,b,", u",", 20, {u"a", u"b", u""}},
      {u"x--y", u"--", 20, {u"x ", u"y"}},
      {u"ab,cd", u",", 6, {u"ab", u"cd"}},  // the text fills the whole capacity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    Buffer buffer(c.capacity, c.text);
    // Overwrites the zeros behind the terminator, so a split that relied on them would fail here.
    std::fill(buffer.chars.begin() + c.text.size() + 1, buffer.chars.begin() + c.capacity, u'?');  // stale rest
    ASSERT_EQ(SplitText(buffer.data(), c.capacity, c.separator.c_str()), c.pieces.size());
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      // Items are numbered from 1; number 0 gives null.
      const char16_t* item = GetMultiStringItem(uint16_t(i + 1), buffer.data(), c.capacity);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(std::u16string(item), c.pieces[i]);
    }
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_EQ(GetMultiStringItem(0, buffer.data(), c.capacity), nullptr);
  }
}

TEST(TextUtil, SplitAndItemsNeverLeaveTheCapacity) {
  Buffer full(4, u"abcd");  // no terminator inside the capacity
  // The last character gives way to the terminator, leaving "abc" as the single piece.
  EXPECT_EQ(SplitText(full.data(), 4, u","), 1);
  EXPECT_EQ(full.Text(), u"abc");
  EXPECT_TRUE(full.GuardsIntact());

  const char16_t packed[] = {u'a', 0, u'b', 0, 0};
  // Item 3 starts at index 4, the last unit inside the capacity of 5; item 4 would start at index
  // 5, outside it.
  EXPECT_EQ(std::u16string(GetMultiStringItem(3, packed, 5)), u"");  // the final double terminator
  EXPECT_EQ(GetMultiStringItem(4, packed, 5), nullptr);
  Buffer unterminated(3, u"abc");
  EXPECT_EQ(GetMultiStringItem(2, unterminated.data(), 3), nullptr);
}

TEST(TextUtil, TimestampAndProgramFolder) {
  // A fixed clock makes the stamp exact; its single-digit parts show that each is padded to two
  // digits.
  SetClockForTests(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
  char16_t stamp[15];
  // Fourteen digits and the terminator fill the 15 units exactly.
  GetTimestampText(stamp);
  EXPECT_EQ(std::u16string(stamp), u"20240305070809");

  char16_t folder[512];
  GetProgramDir(folder, 512);
  const QString path = QString::fromStdU16String(folder);
  EXPECT_TRUE(path.endsWith('/'));
  // Canonical paths drop the trailing slash and resolve links, so two spellings of one folder
  // compare equal.
  EXPECT_EQ(QDir(path).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}
