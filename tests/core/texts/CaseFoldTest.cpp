#include "core/dates/QueryMatching.h"
#include "core/texts/CaseFold.h"
#include "support/LanguageCases.h"

#include <QString>

#include <gtest/gtest.h>

// A list's Find and a query's text look for a word as the user's language writes its
// capitals; names kept apart still follow the one rule of every language.
TEST(CaseFold, SearchesTreatCaseAsTheUsersLanguageDoes) {
  for (const LanguageCaseSearch& c : kLanguageCaseSearches) {
    const ScopedRegionLanguage language(c.locale);
    SCOPED_TRACE(testing::Message() << c.locale << ": " << QString::fromUtf16(c.typed).toStdString() << " in "
                                    << QString::fromUtf16(c.stored).toStdString());
    EXPECT_EQ(ContainsForFind(c.stored, c.typed), c.found);
    const std::u16string within = std::u16string(u"x ") + c.stored + u" y";
    EXPECT_EQ(ContainsForFind(within, c.typed), c.found);
    const char16_t* const words[4] = {c.typed, u"", u"", u""};
    EXPECT_EQ(TextCriterionMatcher(kTextContainsAny, 1, words)(within.c_str()), c.found);
    EXPECT_EQ(TextCriterionMatcher(kTextBeginsWith, 1, words)(c.stored), c.found);
  }
  const ScopedRegionLanguage turkish("tr_TR");
  EXPECT_TRUE(EqualsIgnoringCase(u"Irmak", u"irmak")) << "names kept apart do not follow the language";
}
