#include "core/texts/TextDirection.h"

#include <gtest/gtest.h>

// In the expected texts "{" stands for FSI and "}" for PDI.
TEST(TextDirection, EachRightToLeftRunWithItsNumbersIsIsolated) {
  const struct {
    const char16_t* text;
    const char16_t* isolated;
  } cases[] = {
      {u"12 Oct 2022", u"12 Oct 2022"},  // nothing right-to-left: left as it is
      {u"12:30 1/5/2024 -3.5", u"12:30 1/5/2024 -3.5"},
      {u"", u""},
      {u"12 \u0623\u0643\u062A\u0648\u0628\u0631 2022", u"{12 \u0623\u0643\u062A\u0648\u0628\u0631 2022}"},
      // each date of a qualified date apart, the words around them outside
      {u"Bet 1 \u064A\u0646\u0627\u064A\u0631 2022 and 15 \u0645\u0627\u0631\u0633 2022",
       u"Bet {1 \u064A\u0646\u0627\u064A\u0631 2022} and {15 \u0645\u0627\u0631\u0633 2022}"},
      // a name with Arabic digits and a letter in brackets; its record number stays after it
      {u"Events for \u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623) [6]",
       u"Events for {\u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623)} [6]"},
      {u"  \u05E9\u05DC\u05D5\u05DD  ", u"  {\u05E9\u05DC\u05D5\u05DD}  "},  // blanks around stay outside
      {u"\u0661\u0662\u066B\u0665 \u0644\u062A\u0631", u"{\u0661\u0662\u066B\u0665 \u0644\u062A\u0631}"},
      {u"Daisy & \u0628\u0642\u0631\u0629-5", u"Daisy & {\u0628\u0642\u0631\u0629-5}"},
      {u"x \U0001E900\U0001E901 5", u"x {\U0001E900\U0001E901 5}"},  // a script of two units a letter
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    QString expected = QString::fromUtf16(c.isolated);
    expected.replace(u'{', QChar(kFirstStrongIsolate)).replace(u'}', QChar(kPopDirectionalIsolate));
    EXPECT_EQ(IsolateRightToLeftRuns(text), expected) << text.toStdString();
  }
}

TEST(TextDirection, MarkedRunsAndTheTextBetweenThemAreEscapedAlike) {
  const auto escape = [](const QString& piece) { return QString(piece).replace(u'<', QStringLiteral("&lt;")); };
  EXPECT_EQ(MarkRightToLeftRuns(QString::fromUtf16(u"<a> \u0628<1 <b>"), QStringLiteral("["), QStringLiteral("]"), escape),
            QString::fromUtf16(u"&lt;a> [\u0628&lt;1] &lt;b>"));
  EXPECT_EQ(MarkRightToLeftRuns(QStringLiteral("<a>"), QStringLiteral("["), QStringLiteral("]"), escape),
            QStringLiteral("&lt;a>"));
}
