/*
 * Compares report file names and pieces of report HTML with exact expected texts. The naming tests
 * go through ReportFilePath, which joins folder, farm, title and start time, cleans the parts as
 * ReportFileNamePart does and shortens the title to fit byte limits. The markup tests check that
 * record texts are escaped, that right-to-left text is wrapped in bdi, and that a body cell comes
 * out as a fixed list of lines. Apart from the region language, which one test sets for its own
 * scope, the tests share just the constant start time.
 */
#include "core/reports/ReportMarkup.h"

#include "support/LanguageCases.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Month, day and hour parts below ten show the padding: this time is written 20110303_140509.
const QDateTime kStarted(QDate(2011, 3, 3), QTime(14, 5, 9));

TEST(ReportMarkup, FileNameFollowsFarmTitleAndStartTime) {
  EXPECT_EQ(ReportFilePath(QStringLiteral("/data/Reports/"), QStringLiteral("Hill Farm"), QStringLiteral("All Data"),
                           kStarted),
            QStringLiteral("/data/Reports/ACRF_Hill_Farm_All_Data_20110303_140509.htm"));
  // No farm entry matched: the name is empty and two underscores follow the prefix.
  EXPECT_EQ(ReportFilePath(QStringLiteral("/r/"), QString(), QStringLiteral("X"), kStarted),
            QStringLiteral("/r/ACRF__X_20110303_140509.htm"));
}

// Each refused character becomes one underscore and runs are not merged: in "& <b>" the blank and
// the "<" give two. Dots, brackets, "&" and accented letters stay. Leading dots can stay because
// the slashes are gone.
TEST(ReportMarkup, FileNamePartsCannotLeaveTheFolderOrBreakTheName) {
  struct Case {
    QString part;
    QString expected;
  };
  for (const Case& c : {Case{QStringLiteral("By Animal Bessie"), QStringLiteral("By_Animal_Bessie")},
                        Case{QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
                        Case{QStringLiteral("Tab\there\nnew\x01"), QStringLiteral("Tab_here_new_")},
                        Case{QStringLiteral("Ünïcode-ok.(1)"), QStringLiteral("Ünïcode-ok.(1)")},
                        // What other systems refuse in a name, so a mailed report can be saved.
                        Case{QStringLiteral("Rosé & <b>Bold</b>"), QStringLiteral("Rosé_&__b_Bold__b_")},
                        Case{QStringLiteral("a:b\"c\\d|e?f*g"), QStringLiteral("a_b_c_d_e_f_g")}}) {
    EXPECT_EQ(ReportFileNamePart(c.part), c.expected) << c.part.toStdString();
  }
  // The same cleaning has to reach both farm and title inside a whole path. With "../x" turned
  // into ".._x", the one slash after the root is the folder's own.
  const QString path =
      ReportFilePath(QStringLiteral("/r/"), QStringLiteral("a/b"), QStringLiteral("../x"), kStarted);
  EXPECT_EQ(path, QStringLiteral("/r/ACRF_a_b_.._x_20110303_140509.htm"));
}

// The limits count bytes of the encoded name, not characters, so the titles below use characters
// of one, two and four bytes.
TEST(ReportMarkup, LongTitlesAreShortenedUntilTheNameFits) {
  const QString folder = QStringLiteral("/r/");
  const QString tail = QStringLiteral("_20110303_140509.htm");
  const QString emoji = QString::fromUtf16(u"\U0001F410");  // four bytes, two UTF-16 units
  struct Case {
    const char* what;
    QString title;
  };
  for (const Case& c : {Case{"plain letters", QString(300, u't')}, Case{"two-byte letters", QString(200, u'é')},
                        Case{"four-byte characters", emoji.repeated(100)},
                        Case{"blanks become underscores", QStringLiteral("By Animal ") + QString(250, u'x')}}) {
    const QString path = ReportFilePath(folder, QStringLiteral("Hill Farm"), c.title, kStarted);
    ASSERT_TRUE(path.startsWith(folder + QStringLiteral("ACRF_Hill_Farm_"))) << c.what;
    ASSERT_TRUE(path.endsWith(tail)) << c.what;
    const QString name = path.mid(folder.size());
    const qsizetype bytes = QFile::encodeName(name).size();
    EXPECT_LE(bytes, kReportNameBytes) << c.what;
    // Cutting at whole characters of up to four bytes can leave at most three bytes unused. A
    // larger gap would mean that more of the title was dropped than needed.
    EXPECT_GT(bytes, kReportNameBytes - 4) << c.what << ": shortened no more than a character";
    // A cut between the two UTF-16 units of the emoji would leave half a pair, which does not
    // survive encoding and decoding.
    EXPECT_EQ(QString::fromUtf8(QFile::encodeName(name)), name) << c.what << ": no character split";
    // "ACRF_Hill_Farm_" is 15 characters long, so this is what remains of the title between prefix
    // and time. It must be the beginning of the cleaned title, which shows that shortening takes
    // from the end.
    const QString kept = name.mid(15, name.size() - 15 - tail.size());
    EXPECT_TRUE(ReportFileNamePart(c.title).startsWith(kept)) << c.what;
  }
  // A short title is kept whole.
  EXPECT_EQ(ReportFilePath(folder, QStringLiteral("F"), QStringLiteral("All Data"), kStarted),
            QStringLiteral("/r/ACRF_F_All_Data_20110303_140509.htm"));
  // A deep folder shortens the title so the path stays within the system's limit.
  const QString deep = QStringLiteral("/") + QStringLiteral("d/").repeated((ReportPathBytesLimit() - 100) / 2);
  // The folder alone uses all but about 99 bytes of the path limit, so a title of 200 letters
  // cannot fit whole. The time and the extension must still be there after the cut.
  const QString deepPath = ReportFilePath(deep, QStringLiteral("F"), QString(200, u't'), kStarted);
  ASSERT_FALSE(deepPath.isEmpty());
  EXPECT_LE(QFile::encodeName(deepPath).size(), ReportPathBytesLimit());
  EXPECT_TRUE(deepPath.endsWith(tail));
  // Only a folder that leaves no room for the name without its title gives no path.
  const QString full = QStringLiteral("/") + QStringLiteral("d/").repeated(ReportPathBytesLimit() / 2);
  // This folder already fills the limit by itself. An empty path is the answer a caller has to
  // check for.
  EXPECT_TRUE(ReportFilePath(full, QStringLiteral("F"), QStringLiteral("T"), kStarted).isEmpty());
}

TEST(ReportMarkup, RecordTextsNeverBecomeMarkup) {
  EXPECT_EQ(ReportText(QStringLiteral("<script>alert(1)</script> & \"x\"")),
            QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"));
  // An empty cell gets a blank to hold it open unless the second argument is false. The expected
  // text has no semicolon, and the comparison is exact.
  EXPECT_EQ(ReportCellText(QString()), QStringLiteral("&nbsp"));
  EXPECT_EQ(ReportCellText(QString(), false), QString());
  EXPECT_EQ(ReportCellText(QStringLiteral("a<b")), QStringLiteral("a&lt;b"));
}

// A browser isolates what is inside <bdi>: a date with an Arabic month and a name in
// Arabic keep their order, and the page's words and numbers around them keep theirs.
TEST(ReportMarkup, RightToLeftNamesAndDatesAreIsolatedInThePage) {
  const ScopedRegionLanguage arabic("ar_EG");  // whose dates these are
  EXPECT_EQ(ReportText(QString::fromUtf16(u"5 \u0645\u0627\u0631\u0633 2024")),
            QString::fromUtf16(u"<bdi>5 \u0645\u0627\u0631\u0633 2024</bdi>"));
  // The outer bdi covers the mixed text and an inner one covers each date, so the words between
  // the dates cannot reorder them. The text above is a date and nothing else, and gets a single
  // bdi.
  EXPECT_EQ(ReportText(QString::fromUtf16(u"Bet 1 \u064A\u0646\u0627\u064A\u0631 2022 and 15 \u0645\u0627\u0631\u0633 2022")),
            QString::fromUtf16(u"<bdi>Bet <bdi>1 \u064A\u0646\u0627\u064A\u0631 2022</bdi> and <bdi>15 \u0645\u0627\u0631\u0633 2022</bdi></bdi>"));
  // Escaping applies to the record's own characters and not to the bdi tags added around them.
  EXPECT_EQ(ReportText(QString::fromUtf16(u"\u0628\u0642\u0631\u0629\"\u0661 <x>")),
            QString::fromUtf16(u"<bdi>\u0628\u0642\u0631\u0629&quot;\u0661 &lt;x&gt;</bdi>"));
}

// The shade decides where the background stands in the style: after the padding for End, before it
// for Mid. A browser draws both alike, but the text is compared character by character, so the
// order counts.
TEST(ReportMarkup, ShadedCellsCarryTheBackgroundWhereTheColumnSays) {
  ReportBodyCell cell;
  cell.width = 44;
  cell.css = QStringLiteral("33.4pt");
  cell.value = {QStringLiteral("7")};
  const QString plain = QStringLiteral(
      "<td width=44 valign=top style='width:33.4pt;border:solid #4F81BD 1.0pt;border-top:none;padding:0in 5.4pt 0in "
      "5.4pt'>");
  EXPECT_EQ(ReportBodyCellLines(cell, false).first(), plain);
  cell.shade = ReportShade::End;
  EXPECT_EQ(ReportBodyCellLines(cell, true).first(),
            QStringLiteral("<td width=44 valign=top style='width:33.4pt;border:solid #4F81BD 1.0pt;border-top:none;"
                           "padding:0in 5.4pt 0in 5.4pt;background:#D3DFEE'>"));
  cell.shade = ReportShade::Mid;
  EXPECT_EQ(ReportBodyCellLines(cell, true).first(),
            QStringLiteral("<td width=44 valign=top style='width:33.4pt;border:solid #4F81BD 1.0pt;border-top:none;"
                           "background:#D3DFEE;padding:0in 5.4pt 0in 5.4pt'>"));
  // The lines after the opening tag do not depend on the shade. A value of one line stands between
  // the span's opening and the closing tags.
  EXPECT_EQ(ReportBodyCellLines(cell, true).mid(1),
            (QStringList{QStringLiteral("<p class=NC style='margin-bottom:0in;margin-bottom:.0001pt;line-height:normal'>"),
                         QStringLiteral("<span style='font-family:\"Cambria\",\"serif\"'>"), QStringLiteral("7"),
                         QStringLiteral("</span></p></td>")}));
}

}  // namespace
