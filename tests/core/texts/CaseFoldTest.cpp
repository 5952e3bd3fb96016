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

// A folder made once for many texts folds a text of ASCII alone, in every language Qt
// knows, as the language's own rules do: the Turkic languages write "i" as "İ".
TEST(CaseFold, AFolderFoldsAsciiAsEveryLanguageDoes) {
  const std::u16string texts[] = {u"", u"routine check", u"Wormed, blue tag #7", u"IiJj fir FIR", u"~!@{}|\t\n 09"};
  bool turkicSeen = false;
  for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    const FindFolder fold(locale);
    for (const std::u16string& text : texts) {
      const QString full = locale.toUpper(QString::fromStdU16String(text)).normalized(QString::NormalizationForm_C);
      ASSERT_EQ(QString::fromStdU16String(fold(text)), full) << locale.name().toStdString();
    }
    turkicSeen = turkicSeen || fold(u"i") != u"I";
  }
  EXPECT_TRUE(turkicSeen) << "no language wrote \"i\" otherwise: the table no longer tells the two ways apart";
  // A text with more than ASCII takes the language's full rules.
  EXPECT_EQ(FindFolder(QLocale(QStringLiteral("de_DE")))(u"straße"), u"STRASSE");
  EXPECT_EQ(FindFolder(QLocale(QStringLiteral("el_GR")))(u"άλφα i"), u"ΑΛΦΑ I");
}
