#include "core/texts/TextDirection.h"

#include "support/LanguageCases.h"

#include <gtest/gtest.h>

namespace {

// The text with "{" as FSI and "}" as PDI.
QString Marked(const char16_t* text) {
  return QString::fromUtf16(text).replace(u'{', QChar(kFirstStrongIsolate)).replace(u'}', QChar(kPopDirectionalIsolate));
}

}  // namespace

// In the expected texts "{" stands for FSI and "}" for PDI. The dates are set apart in
// the region whose dates they are: the program reads them as dates there.
TEST(TextDirection, AFieldIsIsolatedWholeWithTheDatesOfALeftToRightField) {
  const struct {
    const char16_t* text;
    const char16_t* isolated;
    const char* region = "en_US";
  } cases[] = {
      {u"12 Oct 2022", u"12 Oct 2022"},  // nothing right-to-left: left as it is
      {u"12:30 1/5/2024 -3.5", u"12:30 1/5/2024 -3.5"},
      {u"", u""},
      {u"12 \u0623\u0643\u062A\u0648\u0628\u0631 2022", u"{12 \u0623\u0643\u062A\u0648\u0628\u0631 2022}", "ar_EG"},
      // each date of a qualified date apart as well, the words around them outside
      {u"Bet 1 \u064A\u0646\u0627\u064A\u0631 2022 and 15 \u0645\u0627\u0631\u0633 2022",
       u"{Bet {1 \u064A\u0646\u0627\u064A\u0631 2022} and {15 \u0645\u0627\u0631\u0633 2022}}", "ar_EG"},
      {u"Bet 1 \u0634\u0628\u0627\u0637 2022 and 15 \u0643\u0627\u0646\u0648\u0646 \u0627\u0644\u062B\u0627\u0646\u064A 2022",
       u"{Bet {1 \u0634\u0628\u0627\u0637 2022} and {15 \u0643\u0627\u0646\u0648\u0646 \u0627\u0644\u062B\u0627\u0646\u064A 2022}}", "ar_SY"},
      {u"Abt 5 \u05D9\u05E0\u05D5\u05F3 2024", u"{Abt {5 \u05D9\u05E0\u05D5\u05F3 2024}}", "he_IL"},
      // a number, right-to-left words and a number that are no date: the field alone
      // orders them ("between 1 and 2")
      {u"between \u0628\u064A\u0646 1 \u0648 2", u"{between \u0628\u064A\u0646 1 \u0648 2}", "ar_EG"},
      {u"x 1 \u0648 2 \u064A\u0646\u0627\u064A\u0631 2022", u"{x 1 \u0648 {2 \u064A\u0646\u0627\u064A\u0631 2022}}", "ar_EG"},
      // a month of another region's is no date the program shows here
      {u"Bet 1 \u064A\u0646\u0627\u064A\u0631 2022", u"{Bet 1 \u064A\u0646\u0627\u064A\u0631 2022}"},
      // the field starts as the isolate around it finds: after what it isolates itself
      {u"\u2067\u05D0\u2069 Bet 1 \u064A\u0646\u0627\u064A\u0631 2022",
       u"{\u2067\u05D0} Bet {1 \u064A\u0646\u0627\u064A\u0631 2022}}", "ar_EG"},
      // never split at a bracket, "&" or a number
      {u"Events for \u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623) [6]",
       u"{Events for \u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623) [6]}"},
      {u"Bella (\u0628\u064A\u0644\u0627 2)", u"{Bella (\u0628\u064A\u0644\u0627 2)}"},
      {u"\u062D\u0642\u0646\u0629 (2 \u0645\u0644)", u"{\u062D\u0642\u0646\u0629 (2 \u0645\u0644)}"},
      {u"\u0634\u0631\u0643\u0629 \u0627\u0644\u0639\u0644\u0641 3 & \u0623\u0648\u0644\u0627\u062F\u0647",
       u"{\u0634\u0631\u0643\u0629 \u0627\u0644\u0639\u0644\u0641 3 & \u0623\u0648\u0644\u0627\u062F\u0647}"},
      {u"before 31 Dec 1899 \u05E7\u05D5\u05D3\u05DD", u"{before 31 Dec 1899 \u05E7\u05D5\u05D3\u05DD}"},
      {u"Paddock 7 \u0637\u0648\u064A\u0644\u0629", u"{Paddock 7 \u0637\u0648\u064A\u0644\u0629}"},
      // a right-to-left field: its numbers need nothing more
      {u"\u0628\u0642\u0631\u0629 1 \u064A\u0646\u0627\u064A\u0631 2022", u"{\u0628\u0642\u0631\u0629 1 \u064A\u0646\u0627\u064A\u0631 2022}"},
      {u"  \u05E9\u05DC\u05D5\u05DD  ", u"{  \u05E9\u05DC\u05D5\u05DD  }"},
      {u"x \U0001E900\U0001E901 5", u"{x \U0001E900\U0001E901 5}"},  // a script of two units a letter
  };
  for (const auto& c : cases) {
    const ScopedRegionLanguage region(c.region);
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(IsolateField(text), Marked(c.isolated)) << text.toStdString() << " in " << c.region;
  }
}

// A field's own marks of direction and paragraph breaks end within it: drawn, it opens
// nothing that reaches past it and ends nothing it did not open, and its lines are
// blanks. What it pairs itself stays. A text without a right-to-left letter or a mark
// is left as it is. In the texts "{" stands for FSI and "}" for PDI, the marks the field
// holds or gets among them.
TEST(TextDirection, AFieldsOwnMarksAndBreaksEndWithinIt) {
  const struct {
    const char16_t* text;
    const char16_t* drawn;
  } cases[] = {
      {u"\u0628\u064A\u0644\u0627} (2)", u"{\u0628\u064A\u0644\u0627 (2)}"},
      {u"\u0628\u064A\u0644\u0627 (2) }}x", u"{\u0628\u064A\u0644\u0627 (2) x}"},
      {u"\u2066\u0628 x", u"{\u2066\u0628 x}}"},
      {u"\u2067\u0628 x", u"{\u2067\u0628 x}}"},
      {u"x {\u0628 {y", u"{x {\u0628 {y}}}"},
      {u"a {\u05D0 b} c \u05D1", u"{a {\u05D0 b} c \u05D1}"},
      {u"\u202E\u05D0 b", u"{\u202E\u05D0 b\u202C}"},
      {u"\u202A\u202B\u05D0\u202C b", u"{\u202A\u202B\u05D0\u202C b\u202C}"},
      {u"\u05D0\u202C b", u"{\u05D0 b}"},
      {u"\u2067\u202B\u05D0} b", u"{\u2067\u202B\u05D0\u202C} b}"},
      {u"\u2067\u05D0\u202C} b", u"{\u2067\u05D0} b}"},
      {u"\u05D0\rb\r\nc\nd\x1C e\x1D\x1E\x85\u2029f", u"{\u05D0 b c d  e    f}"},
      {u"\u05D0\u2028b\tc", u"{\u05D0\u2028b\tc}"},  // no paragraph ends at these
      {u"abc\u202Edef", u"{abc\u202Edef\u202C}"},
      {u"abc}def", u"{abcdef}"},
      {u"a\u2029b\rc", u"a\u2029b\rc"},
  };
  for (const auto& c : cases) {
    const QString text = Marked(c.text);
    EXPECT_EQ(IsolateField(text), Marked(c.drawn)) << text.toStdString();
  }
}

TEST(TextDirection, MarkedFieldsAndTheirDatesAreEscapedAlike) {
  const ScopedRegionLanguage arabic("ar_EG");
  const auto escape = [](const QString& piece) { return QString(piece).replace(u'<', QStringLiteral("&lt;")); };
  EXPECT_EQ(MarkIsolatedField(QString::fromUtf16(u"<a> 1 \u0645\u0627\u0631\u0633 2024 <b>\u2069\r"), QStringLiteral("["),
                              QStringLiteral("]"), escape),
            QString::fromUtf16(u"[&lt;a> [1 \u0645\u0627\u0631\u0633 2024] &lt;b> ]"));
  EXPECT_EQ(MarkIsolatedField(QStringLiteral("<a>"), QStringLiteral("["), QStringLiteral("]"), escape),
            QStringLiteral("&lt;a>"));
}
