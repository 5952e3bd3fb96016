// A browser draws each mixed right-to-left field of a page, among the page's words, with
// its characters where the same text alone puts them.
#include "core/reports/ListExportWriter.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace {

// The page as a browser lays it out: for each element with an id, the middle of each of
// its characters from the left, in the order of the text.
std::map<QString, std::vector<double>> LaidOut(const QString& body) {
  // Returns an empty map when nothing could be measured. The checks here add failures but do not
  // stop, because a function that returns a value cannot use ASSERT. The caller's ASSERT on the
  // looked-up ids then ends the test.
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (chromium.isEmpty()) {
    ADD_FAILURE() << "chromium is not installed (scripts/install-deps installs it)";
    return {};
  }
  const QString page = TestHome() + QStringLiteral("/page.htm");
  // One font and no wrapping keep a field on a single line. A wrapped line would start again at
  // the left, and the middles would no longer give one order from left to right. The script walks
  // the text nodes of each div with an id and measures one UTF-16 unit at a time, so its counts
  // compare with QString::size().
  QFile file(page);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write((QStringLiteral("<!DOCTYPE html><html><head><meta charset=utf-8><style>div{font:20px 'DejaVu Sans';"
                             "white-space:nowrap}</style></head><body>") +
              body + QStringLiteral("<pre id=out></pre><script>"
                                    "const out = [];"
                                    "for (const div of document.querySelectorAll('div[id]')) {"
                                    "  const xs = [];"
                                    "  const walk = document.createTreeWalker(div, NodeFilter.SHOW_TEXT);"
                                    "  for (let n = walk.nextNode(); n; n = walk.nextNode())"
                                    "    for (let i = 0; i < n.data.length; ++i) {"
                                    "      const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + 1);"
                                    "      const b = r.getBoundingClientRect(); xs.push((b.left + b.right) / 2);"
                                    "    }"
                                    "  out.push(div.id + ' ' + xs.join(' '));"
                                    "}"
                                    "document.getElementById('out').textContent = out.join('\\n');"
                                    "</script></body></html>"))
                 .toUtf8());
  // Closing writes out what is still buffered, so the browser started below finds the whole page.
  file.close();
  QProcess browser;
  EndWithTestProgram(browser);
  // The script runs while the page loads, and --dump-dom prints the document after it, so the
  // positions arrive on standard output inside the pre element. The profile folder lies in the
  // test's home, apart from the user's own.
  browser.start(chromium, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                           QStringLiteral("--disable-background-networking"), QStringLiteral("--no-first-run"),
                           QStringLiteral("--user-data-dir=") + TestHome() + QStringLiteral("/browser"),
                           QStringLiteral("--dump-dom"), QUrl::fromLocalFile(page).toString()});
  EXPECT_TRUE(browser.waitForFinished(120000)) << "the browser did not end";
  StopProcess(browser);
  const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
  // The page is written with id=out, but the browser prints attributes in quotes, so the pattern
  // asks for id="out". Ids and numbers contain no "<", so the text up to the next tag is the whole
  // result.
  const QRegularExpressionMatch out = QRegularExpression(QStringLiteral("<pre id=\"out\">([^<]*)</pre>")).match(dom);
  EXPECT_TRUE(out.hasMatch()) << dom.toStdString() << browser.readAllStandardError().toStdString();
  std::map<QString, std::vector<double>> laidOut;
  for (const QString& line : out.captured(1).split(u'\n', Qt::SkipEmptyParts)) {
    QStringList fields = line.split(u' ');
    // A line reads like "cell3 12.5 30.25". Taking the id off the front leaves just the numbers
    // for the loop below.
    std::vector<double>& xs = laidOut[fields.takeFirst()];
    for (const QString& x : fields) xs.push_back(x.toDouble());
  }
  return laidOut;
}

// The characters from left to right, as their places in the text.
std::vector<size_t> LeftToRight(const std::vector<double>& xs) {
  // Middles {30, 10, 20} give {1, 2, 0}. Comparing orders instead of positions lets a field match
  // although "Name: " moves it to the right. The stable sort keeps characters with the same middle
  // in text order, so a tie gives the same answer each time.
  std::vector<size_t> order(xs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xs[a] < xs[b]; });
  return order;
}

}  // namespace

// Names, payees and notes mixing Arabic, Hebrew, Persian and Latin with brackets, "&",
// digits of both kinds and dates, in a cell among the page's words ("Name: ... [6]") and
// in a list item: each is drawn as the same text alone draws it, and after "Name:".
TEST(PageTextInBrowser, MixedFieldsAreDrawnAsTheSameTextAlone) {
  const char16_t* const fields[] = {
      u"Bella (\u0628\u064A\u0644\u0627 2)",
      u"\u062D\u0642\u0646\u0629 (2 \u0645\u0644)",
      u"\u0634\u0631\u0643\u0629 \u0627\u0644\u0639\u0644\u0641 3 & \u0623\u0648\u0644\u0627\u062F\u0647",
      u"before 31 Dec 1899 \u05E7\u05D5\u05D3\u05DD",
      u"Paddock 7 \u0637\u0648\u064A\u0644\u0629",
      u"\u06AF\u0627\u0648 \u06F1\u06F2 (\u0633\u06CC\u0627\u0647) & Co",
      u"\u05E8\u05E4\u05EA 3 (\u05E6\u05E4\u05D5\u05DF) - 12/5/2024",
      u"Farm & Sons (\u05D7\u05D5\u05D5\u05D4 5)",
      u"\u0628\u0642\u0631\u0629 \u0661\u0662 (\u0623) [6]",
      u"Lot 4 [\u062F\u0627\u0645\u0627\u0646 1400] <x>",
      u"\u06F1\u06F5 \u0641\u0631\u0648\u0631\u062F\u06CC\u0646 \u06F1\u06F4\u06F0\u06F3",
      u"Ahmad & \u0623\u062D\u0645\u062F 2 (B) 10%",
  };
  QString body;
  for (size_t i = 0; i < std::size(fields); ++i) {
    const QString field = QString::fromUtf16(fields[i]);
    // The reference drawing: dir=auto takes the direction from the field's first strong letter, so
    // "Bella (...)" runs left to right and a field that starts in Arabic runs right to left. The
    // number goes in before the text, so the percent sign in "10%" is not searched for a place
    // marker.
    body += QStringLiteral("<div dir=auto id=alone%1>%2</div>").arg(i).arg(EscapeExportMarkup(field));
    // Here the surrounding line is fixed left to right whatever the field starts with, so what
    // PageText returns has to give the field its own direction.
    body += QStringLiteral("<div dir=ltr id=cell%1>Name: %2 [6]</div>").arg(i).arg(PageText(field, false));
    body += QStringLiteral("<ul><li><div dir=ltr id=item%1>%2, x</div></li></ul>").arg(i).arg(PageText(field, false));
  }
  // One page carries the three drawings of all fields, so the browser starts once.
  const auto laidOut = LaidOut(body);
  for (size_t i = 0; i < std::size(fields); ++i) {
    const QString field = QString::fromUtf16(fields[i]);
    SCOPED_TRACE(field.toStdString());
    const auto alone = laidOut.find(QStringLiteral("alone%1").arg(i));
    const auto cell = laidOut.find(QStringLiteral("cell%1").arg(i));
    const auto item = laidOut.find(QStringLiteral("item%1").arg(i));
    ASSERT_TRUE(alone != laidOut.end() && cell != laidOut.end() && item != laidOut.end());
    const size_t length = size_t(field.size());
    // Tags add no characters and an entity such as &amp; counts as one. "Name: " and " [6]" add 6
    // + 4 = 10 characters and ", x" adds 3. A direction mark written as a character would make
    // these lengths differ.
    ASSERT_EQ(alone->second.size(), length);
    ASSERT_EQ(cell->second.size(), length + 10);
    ASSERT_EQ(item->second.size(), length + 3);
    // Leaves out the six characters of "Name: ", so that index 0 is the field's first character,
    // as in the drawing alone.
    const std::vector<double> inCell(cell->second.begin() + 6, cell->second.begin() + 6 + std::ptrdiff_t(length));
    const std::vector<double> inItem(item->second.begin(), item->second.begin() + std::ptrdiff_t(length));
    EXPECT_EQ(LeftToRight(inCell), LeftToRight(alone->second)) << "in a cell";
    EXPECT_EQ(LeftToRight(inItem), LeftToRight(alone->second)) << "in a list";
    // The edges are searched for, because in right-to-left text the first character is not the
    // leftmost.
    const double fieldLeft = *std::min_element(inCell.begin(), inCell.end());
    const double fieldRight = *std::max_element(inCell.begin(), inCell.end());
    // Index 4 is the colon of "Name:". After the field come a blank, "[" and "6" at length + 6, +
    // 7 and + 8, so the second check looks at the digit.
    EXPECT_LT(cell->second[4], fieldLeft) << "\"Name:\" before the field";
    EXPECT_GT(cell->second[length + 8], fieldRight) << "\"[6]\" after the field";
  }
}
