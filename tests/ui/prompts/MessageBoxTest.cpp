// A message names what it is about, and a folder's name may be wider than a screen: every
// character of a box's text shows, inside the screen, on each screen users have. On a
// desktop with a window manager (support/WindowsOnScreen.h), a probe, this program
// started again, opens the boxes and looks at how each lays its text out; the test
// looks at where the window system put them.
#include "support/DialogDriving.h"
#include "support/WindowsOnScreen.h"
#include "ui/prompts/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

struct BoxMessage {
  const char* name;  // no blanks
  Qt::LayoutDirection window;
  QString text;
  QString title = {};  // the program's name where none
};

QString RepeatedPiece(const char16_t* piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += QString::fromUtf16(piece);
  return text;
}

// A folder's name with neither blanks nor "/" in it, in a path; the same in Hebrew in a
// right-to-left window; a word of letters with their marks and of characters outside the
// basic plane; a text whose words fit, which breaks where it always did; and such a text
// under a title wider than any screen, which the window manager shortens.
std::vector<BoxMessage> BoxMessages() {
  return {
      {"long-folder", Qt::LeftToRight,
       QStringLiteral("The settings could not be saved: '/home/farmer/Documents/") +
           RepeatedPiece(u"HillFarmRecords", 14) + QStringLiteral("/registry.reg' cannot be written (Permission denied).")},
      {"right-to-left", Qt::RightToLeft,
       QString::fromUtf16(u"\u05DC\u05D0 \u05E0\u05D9\u05EA\u05DF \u05DC\u05E9\u05DE\u05D5\u05E8: '/home/") +
           RepeatedPiece(u"\u05E8\u05E9\u05D5\u05DE\u05D5\u05EA\u05D4\u05D7\u05D5\u05D5\u05D4", 20) +
           QString::fromUtf16(u"/registry.reg' (\u05D0\u05D9\u05DF \u05D4\u05E8\u05E9\u05D0\u05D4).")},
      {"marks-and-pairs", Qt::LeftToRight,
       QStringLiteral("Cannot read ") + RepeatedPiece(u"Fe\u0301rme\U0001D4D0\u00E0", 30) + QStringLiteral(".")},
      {"words-fit", Qt::LeftToRight,
       QStringLiteral("The Acrefield 'Hill Farm' cannot be opened because "
                      "'/home/farmer/Documents/Acrefield/Databases/Hill Farm.db' is being written by another "
                      "program. Close the other program and try again.")},
      {"long-title", Qt::LeftToRight, QStringLiteral("The backup of the Acrefield 'Hill Farm' is complete."),
       RepeatedPiece(u"Backup of Hill Farm Records ", 12)},
  };
}

// The box shows `text` whole: its label holds the text with nothing but line separators
// added, each between two characters as they are drawn; every line, as the label lays
// the text out at its width, fits that width; and the label lies inside the box (which
// the test finds inside the screen, with the label as high as its lines).
void ExpectTextWhole(const QMessageBox& box, const QString& text) {
  const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  const QString shown = label->text();
  QString kept = shown;
  EXPECT_EQ(kept.remove(QChar(QChar::LineSeparator)), text);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  qsizetype at = 0;
  for (const QChar c : shown) {
    if (c != QChar::LineSeparator) {
      ++at;
      continue;
    }
    characters.setPosition(at);
    EXPECT_TRUE(characters.isAtBoundary()) << "broken inside a character at " << at;
  }
  const int width = label->contentsRect().width() - 2 * label->margin();
  // At a fractional scale the box's size in whole device pixels comes back a part of a
  // pixel smaller than asked: a pixel less is rounding, not a cut word.
  const qreal ratio = box.devicePixelRatioF();
  const int slack = ratio == qRound(ratio) ? 0 : 1;
  QTextLayout layout(QString(shown).replace(u'\n', QChar(QChar::LineSeparator)), label->font());
  QTextOption option(label->alignment());
  option.setWrapMode(QTextOption::WordWrap);
  option.setTextDirection(label->layoutDirection());
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    EXPECT_LE(line.naturalTextWidth(), width + slack)
        << "cut at the label's edge: " << shown.mid(line.textStart(), line.textLength()).toStdString();
  }
  layout.endLayout();
  EXPECT_TRUE(box.rect().contains(QRect(label->mapTo(&box, QPoint()), label->size())));
}

// Run by the test below on its desktop: each box over a window of the direction its text
// is written in.
TEST(DISABLED_MessageBoxProbe, LongWords) {
  for (const BoxMessage& message : BoxMessages()) {
    SCOPED_TRACE(message.name);
    QWidget window;
    window.setLayoutDirection(message.window);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    bool looked = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        ADD_FAILURE() << "no box";
        return;
      }
      if (QTest::qWaitForWindowExposed(box, 60000)) {
        Settle();
        ExpectTextWhole(*box, message.text);
        // A text whose words fit is left as it is.
        if (message.name == std::string("words-fit") || message.name == std::string("long-title")) {
          EXPECT_EQ(box->text(), message.text);
        }
        ReportWindow(*box, message.name, {});
        looked = true;
      }
      box->accept();
    });
    MessageBox(&window, message.text, message.title, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(looked);
  }
}

// A title wider than any box is shortened by the window manager; the box does not give
// up its text's room for it: on a small screen the box stays within the screen, a word
// that fits the box shows whole, and a folder's name wider than the screen still breaks.
TEST(MessageBox, ATitleWiderThanTheScreenLeavesTheTextItsRoom) {
  const QString title = RepeatedPiece(u"Backup of Hill Farm Records ", 12);
  const QString fits = QStringLiteral("The backup of the Acrefield 'Hill Farm' is complete.");
  const QString folder = BoxMessages().front().text;
  for (const QString& text : {fits, folder}) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QString shown;
    QRect box;
    QTimer::singleShot(0, [&] {
      auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!open) {
        ADD_FAILURE() << "no box";
        return;
      }
      EXPECT_TRUE(QTest::qWaitForWindowExposed(open));
      Settle();
      ExpectTextWhole(*open, text);
      shown = open->text();
      box = open->frameGeometry();
      open->accept();
    });
    MessageBox(&window, text, title, MB_OK | MB_ICONERROR);
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE(box.width(), screen.width()) << box.width() << "x" << box.height();
    EXPECT_LE(box.height(), screen.height()) << box.width() << "x" << box.height();
    if (text == fits) {
      EXPECT_EQ(shown, text) << "no word broken";
    } else {
      EXPECT_NE(shown, text) << "the folder's name broken";
      EXPECT_TRUE(shown.startsWith(QStringLiteral("The settings could not be saved: '/"))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(QStringLiteral(" cannot be written (Permission denied)."))) << shown.toStdString();
    }
  }
}

// The screens users have, and a small laptop's.
std::vector<DesktopScreen> BoxScreens() {
  std::vector<DesktopScreen> screens(std::begin(kUsersScreens), std::end(kUsersScreens));
  screens.push_back({"1024x600", {1024, 600}, nullptr});
  return screens;
}

class MessageBoxScreens : public testing::TestWithParam<DesktopScreen> {};

TEST_P(MessageBoxScreens, EveryCharacterOfAWordWiderThanTheScreenShowsInsideIt) {
  const ProbeRun run = WatchProbe(GetParam(), "DISABLED_MessageBoxProbe.LongWords", {}, 150, false);
  if (IsSkipped()) return;
  QStringList expected;
  for (const BoxMessage& message : BoxMessages()) expected << QLatin1String(message.name);
  EXPECT_EQ(run.seen, expected) << run.said;
}

INSTANTIATE_TEST_SUITE_P(Desktops, MessageBoxScreens, testing::ValuesIn(BoxScreens()),
                         [](const testing::TestParamInfo<DesktopScreen>& info) { return std::string(info.param.name); });

}  // namespace
