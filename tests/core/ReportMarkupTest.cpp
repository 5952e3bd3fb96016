/*
 * These tests pin how a report's file name and HTML pieces are built from record texts. One start
 * time is shared by the path tests, so the expected names are fixed strings. The remaining tests
 * pass raw text and cell settings in and compare the exact markup that comes back, down to the
 * order of the style entries.
 */
#include "core/ReportMarkup.h"

#include <gtest/gtest.h>

namespace {

// Month, day, minute and second have a single digit here, so the expected 20110303_140509 also
// proves the zero padding.
const QDateTime kStarted(QDate(2011, 3, 3), QTime(14, 5, 9));

TEST(ReportMarkup, FileNameFollowsFarmTitleAndStartTime) {
  EXPECT_EQ(ReportFilePath(QStringLiteral("/data/Reports/"), QStringLiteral("Hill Farm"), QStringLiteral("All Data"),
                           kStarted),
            QStringLiteral("/data/Reports/ACRF_Hill_Farm_All_Data_20110303_140509.htm"));
  // No farm entry matched: the name is empty and two underscores follow the prefix.
  EXPECT_EQ(ReportFilePath(QStringLiteral("/r/"), QString(), QStringLiteral("X"), kStarted),
            QStringLiteral("/r/ACRF__X_20110303_140509.htm"));
}

TEST(ReportMarkup, FileNamePartsCannotLeaveTheFolderOrBreakTheName) {
  struct Case {
    QString part;
    QString expected;
  };
  // Each unwanted character is replaced by one underscore, so tab, newline and \x01 give three
  // separate ones. Dots stay: without the slashes, ".._.._etc_passwd" is just a name.
  for (const Case& c : {Case{QStringLiteral("By Animal Bessie"), QStringLiteral("By_Animal_Bessie")},
                        Case{QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
                        Case{QStringLiteral("Tab\there\nnew\x01"), QStringLiteral("Tab_here_new_")},
                        Case{QStringLiteral("Ünïcode-ok.(1)"), QStringLiteral("Ünïcode-ok.(1)")}}) {
    EXPECT_EQ(ReportFileNamePart(c.part), c.expected) << c.part.toStdString();
  }
  const QString path =
      ReportFilePath(QStringLiteral("/r/"), QStringLiteral("a/b"), QStringLiteral("../x"), kStarted);
  EXPECT_EQ(path, QStringLiteral("/r/ACRF_a_b_.._x_20110303_140509.htm"));
}

TEST(ReportMarkup, TooLongAPathIsRefusedNotCut) {
  const QString folder = QStringLiteral("/r/");
  const QString fixed = QStringLiteral("ACRF_F__20110303_140509.htm");
  // The fixed text holds both underscores around the empty title, so folder and name take 30
  // characters and the rest is the longest title that fits.
  const int room = kReportPathChars - static_cast<int>(folder.size() + fixed.size());
  EXPECT_EQ(ReportFilePath(folder, QStringLiteral("F"), QString(room, u't'), kStarted).size(), kReportPathChars);
  // One character more must give an empty path. A cut name could lose its time or its extension.
  EXPECT_TRUE(ReportFilePath(folder, QStringLiteral("F"), QString(room + 1, u't'), kStarted).isEmpty());
}

TEST(ReportMarkup, RecordTextsNeverBecomeMarkup) {
  EXPECT_EQ(ReportText(QStringLiteral("<script>alert(1)</script> & \"x\"")),
            QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"));
  // An empty cell gets a blank entity unless the second argument is false, and then it stays
  // empty.
  EXPECT_EQ(ReportCellText(QString()), QStringLiteral("&nbsp"));
  EXPECT_EQ(ReportCellText(QString(), false), QString());
  EXPECT_EQ(ReportCellText(QStringLiteral("a<b")), QStringLiteral("a&lt;b"));
}

TEST(ReportMarkup, ShadedCellsCarryTheBackgroundWhereTheColumnSays) {
  ReportBodyCell cell;
  cell.width = 44;
  cell.css = QStringLiteral("33.4pt");
  cell.value = {QStringLiteral("7")};
  const QString plain = QStringLiteral(
      "<td width=44 valign=top style='width:33.4pt;border:solid #4F81BD 1.0pt;border-top:none;padding:0in 5.4pt 0in "
      "5.4pt'>");
  EXPECT_EQ(ReportBodyCellLines(cell, false).first(), plain);
  // End puts the background after the padding and Mid puts it before. The texts are compared
  // whole, so swapping the two style entries fails the test.
  cell.shade = ReportShade::End;
  EXPECT_EQ(ReportBodyCellLines(cell, true).first(),
            QStringLiteral("<td width=44 valign=top style='width:33.4pt;border:solid #4F81BD 1.0pt;border-top:none;"
                           "padding:0in 5.4pt 0in 5.4pt;background:#D3DFEE'>"));
  cell.shade = ReportShade::Mid;
  EXPECT_EQ(ReportBodyCellLines(cell, true).first(),
            QStringLiteral("<td width=44 valign=top style='width:33.4pt;border:solid #4F81BD 1.0pt;border-top:none;"
                           "background:#D3DFEE;padding:0in 5.4pt 0in 5.4pt'>"));
  // Everything after the opening tag is checked once, because shading changes only the first line.
  EXPECT_EQ(ReportBodyCellLines(cell, true).mid(1),
            (QStringList{QStringLiteral("<p class=NC style='margin-bottom:0in;margin-bottom:.0001pt;line-height:normal'>"),
                         QStringLiteral("<span style='font-family:\"Cambria\",\"serif\"'>"), QStringLiteral("7"),
                         QStringLiteral("</span></p></td>")}));
}

}  // namespace
