/*
 * Drives the wizard's frame dialog as a user would, by buttons, keys and the language list, and
 * checks both the controls and the context behind them. Each test writes a WizardFolder, prepares
 * a WizardContext from it and builds the frame on that context, except the one that calls only the
 * licence functions. The frame shares the context with the test, so currentPage or language can be
 * read there after a step. The context is declared before the frame and so outlives it. Settle()
 * after show() lets the start-up step end before the checks.
 */
#include "install/AgreementPage.h"
#include "install/FinishPage.h"
#include "install/WelcomePage.h"
#include "install/WizardFiles.h"
#include "install/WizardFrameDlg.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "tests/install/WizardFixture.h"
#include "ui/desktop/Help.h"
#include "ui/prompts/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds a button of the frame itself, which stays the same while the pages change.
QPushButton* Button(WizardFrameDlg& frame, int id) { return Control<QPushButton>(frame, id); }

// Searches the page shown at the moment of the call. Ids repeat between pages: 1011 is a label on
// the welcome page and a text box on the device page, so look a control up again after each page
// change.
template <class W = QWidget>
W* PageControl(WizardFrameDlg& frame, int id) {
  return DialogLayout::Of(frame.currentPage())->control<W>(id);
}

// Writes each UTF-16 unit with its low byte first, whatever the byte order of the machine: "ü",
// U+00FC, becomes FC 00. `bom` chooses whether the mark FF FE goes in front, as licence files come
// in both forms.
QByteArray Utf16Le(const QString& text, bool bom) {
  QByteArray bytes = bom ? QByteArray("\xFF\xFE") : QByteArray();
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

TEST(WizardFrame, WithoutSwitchesWelcomeLeadsToFinish) {
  WizardFolder wizard;
  wizard.writeFiles({});
  WizardContext context;
  wizard.prepare(context);
  WizardFrameDlg frame(context);
  frame.show();
  Settle();
  // "%s %s Setup" from the translation file, filled with the product and the version.
  EXPECT_EQ(frame.windowTitle(), "Acrefield Manager 1.14 Setup");
  EXPECT_EQ(PageControl<QLabel>(frame, 1010)->text(), "Welcome to Acrefield Manager.");
  EXPECT_FALSE(Button(frame, WizardFrameDlg::kBackId)->isEnabled());
  EXPECT_TRUE(Button(frame, WizardFrameDlg::kNextId)->isEnabled());
  EXPECT_TRUE(PageControl(frame, 1002)->isVisible());  // the language list, once the start-up step ended
  EXPECT_EQ(context.redistDone.load(), 1);
  SaveScreenshot(frame, "install-welcome-page");

  Press(frame, WizardFrameDlg::kNextId);
  EXPECT_EQ(context.currentPage, kPageFinish);
  EXPECT_NE(dynamic_cast<FinishPage*>(frame.currentPage()), nullptr);
  // The last page has no button of its own for finishing: the cancel button takes the text
  // "Finish", so the press below uses kCancelId.
  EXPECT_EQ(Button(frame, WizardFrameDlg::kCancelId)->text(), "Finish");
  EXPECT_FALSE(Button(frame, WizardFrameDlg::kBackId)->isVisible());
  EXPECT_FALSE(Button(frame, WizardFrameDlg::kNextId)->isVisible());
  SaveScreenshot(frame, "install-finish-page");
  Press(frame, WizardFrameDlg::kCancelId);
  // Escape gives this same result in the last test, so the result alone does not tell a finished
  // wizard from a cancelled one.
  EXPECT_EQ(frame.result(), WizardFrameDlg::kResultClosed);
  EXPECT_FALSE(frame.isVisible());
}

// Enter presses the button that goes on, as it does on every page: Next, and on the last
// page, where Next is hidden, Finish, which has the focus there.
TEST(WizardFrame, EnterGoesOnAndFinishesOnTheLastPage) {
  WizardFolder wizard;
  wizard.writeFiles({});
  WizardContext context;
  wizard.prepare(context);
  WizardFrameDlg frame(context);
  frame.show();
  frame.activateWindow();
  // The focus widget is known only once the window is active; without this wait the key could go
  // to the frame instead of the control under test.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  Settle();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key_Return);
  Settle();
  // Has to stop the test on failure, since the second Enter is meant for the finish page.
  ASSERT_EQ(context.currentPage, kPageFinish);
  EXPECT_EQ(QApplication::focusWidget(), Button(frame, WizardFrameDlg::kCancelId));
  EXPECT_TRUE(Button(frame, WizardFrameDlg::kCancelId)->isDefault());
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key_Return);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.result(), WizardFrameDlg::kResultClosed);
}

// Going back follows the same switches as going on: the agreement page lies between welcome and
// location, but is passed over in both directions while its switch is N.
TEST(WizardFrame, BackFromLocationSkipsASwitchedOffAgreement) {
  WizardFolder wizard;
  wizard.writeFiles("Location=Y\nAgreement=N\n");
  WizardContext context;
  wizard.prepare(context);
  WizardFrameDlg frame(context);
  frame.show();
  Settle();
  Press(frame, WizardFrameDlg::kNextId);
  Settle();
  ASSERT_EQ(context.currentPage, kPageLocation);
  Press(frame, WizardFrameDlg::kBackId);
  EXPECT_EQ(context.currentPage, kPageWelcome);
  // Leaving the location page by Back stores no folder; the context stays as it was before the
  // page.
  EXPECT_TRUE(context.installFolder.isEmpty());
}

TEST(WizardFrame, ChoosingALanguageRetranslatesTheFrameAtOnce) {
  WizardFolder wizard;
  wizard.writeFiles({});
  WizardContext context;
  wizard.prepare(context);
  WizardFrameDlg frame(context);
  frame.show();
  Settle();
  auto* list = PageControl<QComboBox>(frame, 1002);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentText(), "English");
  list->setCurrentIndex(list->findText("Deutsch"));
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so
  // the test emits it itself.
  Q_EMIT list->activated(list->currentIndex());
  EXPECT_EQ(context.language, "0700");
  EXPECT_EQ(frame.windowTitle(), "Acrefield Manager 1.14 Installation");
  EXPECT_EQ(Button(frame, WizardFrameDlg::kNextId)->text(), "Weiter >");
  EXPECT_EQ(Button(frame, WizardFrameDlg::kCancelId)->text(), "Abbrechen");
  EXPECT_EQ(Button(frame, WizardFrameDlg::kBackId)->text(), "< Zurück");
  EXPECT_EQ(PageControl<QLabel>(frame, 1011)->text(), "");  // "*" in German
  // The German section has no Welcome3, so the English text stands in, whereas the "*" of Welcome2
  // above blocks that fallback.
  EXPECT_EQ(PageControl<QLabel>(frame, 1012)->text(), "Third line for Acrefield Manager.");
}

TEST(WizardFrame, RedistProgramsAreNeverRun) {
  WizardFolder wizard;
  wizard.writeFiles({}, "[Redist]\nvcredist.sh = /q \nplain.sh\n");
  // The script would create this file if anything started it, so its absence is the proof.
  const QString marker = TestHome() + "/ran";
  wizard.write("vcredist.sh", "#!/bin/sh\ntouch " + marker.toUtf8() + "\n");
  // With the right to execute, the script could really run. Without it a failed start would also
  // leave no marker, and the test would pass for the wrong reason.
  QFile(wizard.path("vcredist.sh")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  WizardContext context;
  wizard.prepare(context);
  // The names come back in the order of the section, without the options after "=", and a line
  // with no "=" counts as well.
  EXPECT_EQ(SkipRedistPrograms(context), QStringList({"vcredist.sh", "plain.sh"}));
  WizardFrameDlg frame(context);
  frame.show();
  Settle();
  // The step is marked as done although no program ran.
  EXPECT_EQ(context.redistDone.load(), 1);
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(WizardFrame, AgreementShowsTheLicenceFilesSideBySide) {
  WizardFolder wizard;
  wizard.writeFiles("Agreement=Y\n");
  wizard.write("AF_License.0000", Utf16Le("English terms.", true));
  wizard.write("AF_License.0700", Utf16Le("Deutsche Bedingungen.", false));
  struct Case {
    QLocale locale;
    bool sideBySide;
    const char* screenshot;
  };
  // German picks 0700 and shows its licence beside the English one in 1036 and 1038; US English
  // ends at 0000, where a single text fills 1035.
  const Case cases[] = {{QLocale(QLocale::German, QLocale::Germany), true, "install-agreement-page-two"},
                        {QLocale(QLocale::English, QLocale::UnitedStates), false, "install-agreement-page"}};
  for (const Case& c : cases) {
    // A new context for each case, because the frame moves currentPage and the start picks the
    // language anew.
    WizardContext context;
    wizard.prepare(context, c.locale);
    WizardFrameDlg frame(context);
    frame.show();
    Settle();
    Press(frame, WizardFrameDlg::kNextId);
    ASSERT_EQ(context.currentPage, kPageAgreement);
    // The text is AgreeAccept, which the German section lacks, so both cases expect the English
    // word.
    EXPECT_EQ(Button(frame, WizardFrameDlg::kNextId)->text(), "Accept");
    EXPECT_TRUE(Button(frame, WizardFrameDlg::kNextId)->isEnabled());
    EXPECT_EQ(PageControl(frame, 1035)->isVisible(), !c.sideBySide);
    EXPECT_EQ(PageControl(frame, 1036)->isVisible(), c.sideBySide);
    if (c.sideBySide) {
      EXPECT_EQ(PageControl<QPlainTextEdit>(frame, 1036)->toPlainText(), "English terms.");
      EXPECT_EQ(PageControl<QPlainTextEdit>(frame, 1038)->toPlainText(), "Deutsche Bedingungen.");
    } else {
      EXPECT_EQ(PageControl<QPlainTextEdit>(frame, 1035)->toPlainText(), "English terms.");
    }
    Settle();
    SaveScreenshot(frame, c.screenshot);
  }
}

TEST(WizardFrame, LicenceTextsDecode) {
  WizardFolder wizard;
  wizard.writeFiles({});
  WizardContext context;
  wizard.prepare(context);
  // The umlauts make a wrong decoding visible: "ü" is FC 00 in UTF-16 but C3 BC in UTF-8.
  const QString text = QStringLiteral("Bedingungen für Höfe");
  struct Case {
    const char* code;
    QByteArray bytes;
  };
  const Case cases[] = {{"0001", Utf16Le(text, true)},
                        {"0002", Utf16Le(text, false)},
                        {"0003", "\xEF\xBB\xBF" + text.toUtf8()},
                        {"0004", Utf16Le(text, true) + "\x41"}};  // an odd last byte is dropped
  for (const Case& c : cases) {
    wizard.write(QStringLiteral("AF_License.") + c.code, c.bytes);
    EXPECT_EQ(LoadLicenseText(context, c.code), text) << c.code;
  }
  // No file was written for this code, and the result is then empty rather than an empty text.
  EXPECT_FALSE(LoadLicenseText(context, "0700"));
  // A code that would lead out of the wizard folder counts as having no licence file.
  EXPECT_FALSE(LicenseFileExists(context, "/../x"));
  // Only the first 8,192 bytes are read.
  wizard.write("AF_License.0005", Utf16Le(QString(5000, u'a'), true));
  // The file has 2 + 5000 * 2 = 10,002 bytes. Of the 8,192 read, the mark takes 2, and the other
  // 8,190 make 4,095 characters.
  EXPECT_EQ(LoadLicenseText(context, "0005")->size(), 4095);
}

TEST(WizardFrame, HelpOpensThePageTopicOnlyWhereThereIsOne) {
  WizardFolder wizard;
  wizard.writeFiles("ActiveSync=Y\n");
  WizardContext context;
  wizard.prepare(context);
  std::vector<QUrl> opened;
  SetHelpOpenHook([&](const QUrl& url) { opened.push_back(url); });
  WizardFrameDlg frame(context);
  frame.show();
  Settle();
  EXPECT_TRUE(Control(frame, WizardFrameDlg::kHelpId)->isVisible());
  int boxes = 0;
  // Answers in place of a real box, which would wait for a user and hold up the test.
  SetMessageBoxHook([&](const MessageBoxCall&) {
    ++boxes;
    return IDOK;
  });
  Press(frame, WizardFrameDlg::kHelpId);
  // Counts both outcomes together, since whether the topic opens or the note appears depends on
  // the help files present.
  const size_t onWelcome = opened.size() + size_t(boxes);
  EXPECT_EQ(onWelcome, 1u);  // the topic, or the note that help is not installed
  Press(frame, WizardFrameDlg::kNextId);
  ASSERT_EQ(context.currentPage, kPageDevice);
  SaveScreenshot(frame, "install-device-page");
  Press(frame, WizardFrameDlg::kHelpId);
  // The device page has no topic, so Help neither opens a page nor shows a box, and the sum stays
  // at 1.
  EXPECT_EQ(opened.size() + size_t(boxes), onWelcome);
  // The device page lets the user go on.
  EXPECT_TRUE(Button(frame, WizardFrameDlg::kNextId)->isEnabled());
  EXPECT_EQ(PageControl<QPlainTextEdit>(frame, 1011)->toPlainText(), "No devices for Acrefield Manager.");
  Press(frame, WizardFrameDlg::kNextId);
  EXPECT_EQ(context.currentPage, kPageFinish);
  EXPECT_TRUE(context.deviceManagerPath.isEmpty());
  // Both hooks refer to local variables of this test, so they must be gone before those are.
  SetHelpOpenHook(nullptr);
  SetMessageBoxHook(nullptr);
}

TEST(WizardFrame, EscapeCancelsButNotWhileAWorkerRuns) {
  WizardFolder wizard;
  wizard.writeFiles({});
  WizardContext context;
  wizard.prepare(context);
  WizardFrameDlg frame(context);
  frame.show();
  Settle();
  // No worker runs here; disabling all the buttons stands for one, as that is the state in which
  // Escape must do nothing.
  frame.enableButtons(false, false, false);
  QTest::keyClick(&frame, Qt::Key_Escape);
  EXPECT_TRUE(frame.isVisible());
  frame.enableButtons(false, true, true);
  QTest::keyClick(&frame, Qt::Key_Escape);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.result(), WizardFrameDlg::kResultClosed);
}

}  // namespace
