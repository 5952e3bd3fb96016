// A message names what it is about, and a folder's name may be wider than a screen: every
// character of a box's text shows, inside the screen, on each screen users have. On a
// desktop with a window manager (support/WindowsOnScreen.h), a probe, this program
// started again, opens the boxes and looks at how each lays its text out; the test
// looks at where the window system put them.
#include "core/texts/Texts.h"
#include "core/texts/TextTable.h"
#include "support/DialogDriving.h"
#include "support/ReadingOrder.h"
#include "support/Screenshot.h"
#include "support/WindowsOnScreen.h"
#include "ui/prompts/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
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

// Shows `text` in an error box over `window` and hands the box, once it is on the screen
// (within `waitMs`), to `look`, then closes it; false when no box came on the screen.
bool LookAtBox(QWidget& window, const QString& text, const QString& title, int waitMs,
               const std::function<void(QMessageBox&)>& look) {
  bool looked = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no box";
      return;
    }
    if (QTest::qWaitForWindowExposed(box, waitMs)) {
      Settle();
      look(*box);
      looked = true;
    }
    box->accept();
  });
  MessageBox(&window, text, title, MB_OK | MB_ICONERROR);
  return looked;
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
    EXPECT_TRUE(LookAtBox(window, message.text, message.title, 60000, [&](QMessageBox& box) {
      ExpectTextWhole(box, message.text);
      // A text whose words fit is left as it is.
      if (message.name == std::string("words-fit") || message.name == std::string("long-title")) {
        EXPECT_EQ(box.text(), message.text);
      }
      ReportWindow(box, message.name, {});
    }));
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

// A restore refused because the pictures' link of a farm named in Arabic or Hebrew leads
// to a disk that is not there, said in English in a left-to-right window and in Arabic
// in a right-to-left one: the box shows the message whole, laid out in its sentence's
// direction, however the farm's name at its start runs.
TEST(MessageBox, AMessageStartingWithAFarmsNameRunsAsItsSentence) {
  const struct {
    const char* name;
    const char16_t* farm;
  } farms[] = {{"arabic", u"\u0645\u0632\u0631\u0639\u0629 2"}, {"hebrew", u"\u05D7\u05D5\u05D5\u05EA \u05D4\u05D2\u05D1\u05E2\u05D4"}};
  const struct {
    const char* name;
    bool rightToLeft;
    QString title;
    QString linkLeadsNowhere;
    QString reason;
  } languages[] = {
      {"english", false, Text(kTextRestoreFailed), Text(kTextLinkLeadsNowhere),
       QStringLiteral("No such file or directory")},
      {"arabic", true, QString::fromUtf16(u"\u0641\u0634\u0644\u062A \u0627\u0644\u0627\u0633\u062A\u0639\u0627\u062F\u0629"),
       QString::fromUtf16(u"%s \u0631\u0627\u0628\u0637 \u0631\u0645\u0632\u064A \u0625\u0644\u0649 %s\u060C "
                          u"\u0648\u0647\u0648 \u063A\u064A\u0631 \u0645\u0648\u062C\u0648\u062F (%s)"),
       QString::fromUtf16(u"\u0627\u0644\u0645\u0644\u0641 \u063A\u064A\u0631 \u0645\u0648\u062C\u0648\u062F")},
  };
  for (const auto& language : languages) {
    std::unique_ptr<RightToLeftApplication> rightToLeft;
    if (language.rightToLeft) rightToLeft = std::make_unique<RightToLeftApplication>();
    for (const auto& farm : farms) {
      const std::string name = std::string("MessageBox_") + farm.name + "Farm_" + language.name + "Window";
      SCOPED_TRACE(name);
      const QString farmName = QString::fromUtf16(farm.farm);
      const QString link = QStringLiteral("/home/farmer/Acrefield Manager/Media/") + farmName;
      const QString target = QStringLiteral("/media/farmer/") + farmName + QStringLiteral(" 2/pictures");
      const QString text = WithReason(
          language.title,
          SubjectWithReason(farmName, FillPlaceholders(language.linkLeadsNowhere, {link, target, language.reason})));
      QWidget window;
      window.resize(400, 300);
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      EXPECT_TRUE(LookAtBox(window, text, QString(), 5000, [&](QMessageBox& box) {
        ExpectTextWhole(box, text);
        // The label lays each paragraph out as a block of its own text document.
        const auto* document = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->findChild<QTextDocument*>();
        ASSERT_NE(document, nullptr);
        int paragraphs = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
          if (block.text().isEmpty()) continue;
          ++paragraphs;
          EXPECT_EQ(block.textDirection(), language.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight)
              << block.text().toStdString();
        }
        EXPECT_EQ(paragraphs, 2);
        SaveScreenshot(box, name.c_str());
      }));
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
