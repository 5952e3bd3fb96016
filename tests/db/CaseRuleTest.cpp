/*
 * Walks the Unicode code points to check that FoldCase and unicode_upper::ToUpper give the same
 * text, then stores categories under their folded names and looks each up by its original
 * spelling.
 */
#include "FarmFixture.h"

#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"

#include "core/texts/CaseFold.h"

#include "UnicodeUpper.h"

#include <cstring>
#include <memory>

// Names are compared without regard to case in SQL (the library's upper()) and in the
// user interface (FoldCase); both must follow one rule, letter for letter.
TEST(CaseRule, SqlAndInterfaceFoldEveryCharacterAlike) {
  int differences = 0;
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string text;
    if (c > 0xFFFF) {
      // Builds the surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
      // 0xD83D and lower ten bits 0x200 give 0xDE00.
      text.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text.push_back(char16_t(c));
    }
    // The count rises only on a difference, and only the first ten are printed.
    if (FoldCase(text) != unicode_upper::ToUpper(text) && ++differences <= 10)
      ADD_FAILURE() << "U+" << std::hex << uint32_t(c);
  }
  EXPECT_EQ(differences, 0);
}

using CaseLookups = FarmDbTest;

TEST_F(CaseLookups, NamesStoredInOneCaseAreFoundInAnother) {
  const char16_t* names[] = {u"Müller", u"Ørsted", u"Ιωάννα", u"Жучка", u"straße", u"O'Brien", u"ǆemal"};
  for (const char16_t* name : names) {
    auto stored = std::make_unique<CategoryRecord>();
    stored->AFID_CAT = NewRecordId(db_, kTableCategories, 1);
    stored->MODIFIED = kNewRow;
    const std::u16string upper = FoldCase(name);
    // The extra unit copies the terminating zero: six letters take 14 bytes.
    std::memcpy(stored->NAME, upper.c_str(), (upper.size() + 1) * 2);
    ASSERT_EQ(WriteCategory(db_, *stored), 1);
    auto found = std::make_unique<CategoryRecord>();
    EXPECT_EQ(FindCategoryByName(db_, name, found.get()), 1);
    EXPECT_EQ(found->AFID_CAT, stored->AFID_CAT) << QString::fromUtf16(name).toStdString();
  }
}
