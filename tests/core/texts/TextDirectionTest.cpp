#include "core/texts/TextDirection.h"

#include <gtest/gtest.h>

// In the expected texts "{" stands for FSI and "}" for PDI.
TEST(TextDirection, AFieldIsIsolatedWholeWithTheDatesOfALeftToRightField) {
  const struct {
    const char16_t* text;
    const char16_t* isolated;
  } cases[] = {
      {u"12 Oct 2022", u"12 Oct 2022"},  // nothing right-to-left: left as it is
      {u"12:30 1/5/2024 -3.5", u"12:30 1/5/2024 -3.5"},
      {u"", u""},
      {u"12 \u0623\u0643\u062A\u0648\u0628\u0631 2022", u"{12 \u0623\u0643\u062A\u0648\u0628\u0631 2022}"},
      // each date of a qualified date apart as well, the words around them outside
      {u"Bet 1 \u064A\u0646\u0627\u064A\u0631 2022 and 15 \u0643\u0627\u0646\u0648\u0646 \u0627\u0644\u062B\u0627\u0646\u064A 2022",
       u"{Bet {1 \u064A\u0646\u0627\u064A\u0631 2022} and {15 \u0643\u0627\u0646\u0648\u0646 \u0627\u0644\u062B\u0627\u0646\u064A 2022}}"},
      {u"Abt 5 \u05D1\u05D9\u05E0\u05D5\u05F3 2024", u"{Abt {5 \u05D1\u05D9\u05E0\u05D5\u05F3 2024}}"},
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
    const QString text = QString::fromUtf16(c.text);
    QString expected = QString::fromUtf16(c.isolated);
    expected.replace(u'{', QChar(kFirstStrongIsolate)).replace(u'}', QChar(kPopDirectionalIsolate));
    EXPECT_EQ(IsolateField(text), expected) << text.toStdString();
  }
}

TEST(TextDirection, MarkedFieldsAndTheirDatesAreEscapedAlike) {
  const auto escape = [](const QString& piece) { return QString(piece).replace(u'<', QStringLiteral("&lt;")); };
  EXPECT_EQ(MarkIsolatedField(QString::fromUtf16(u"<a> 1 \u0628 2 <b>"), QStringLiteral("["), QStringLiteral("]"), escape),
            QString::fromUtf16(u"[&lt;a> [1 \u0628 2] &lt;b>]"));
  EXPECT_EQ(MarkIsolatedField(QStringLiteral("<a>"), QStringLiteral("["), QStringLiteral("]"), escape),
            QStringLiteral("&lt;a>"));
}
