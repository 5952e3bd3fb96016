/*
 * Drives the question dialog the way a user would, against the https server of the fixture. A test
 * fills the fields, clicks the submit button and then looks at three things: what a UiScript
 * caught on screen, whether the dialog is still visible, and what the server recorded as posted.
 * Answers to boxes and prompts have to be planned before the click, because they appear while the
 * click is still being handled.
 */
#include "internet/AskQuestionDlg.h"
#include "internet/QuestionForm.h"

#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/Prompt.h"

#include "HttpsServer.h"

#include "internet/InternetProgressDlg.h"

#include <QApplication>
#include <QTimer>

#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class AskQuestionTest : public HttpsTest {
 protected:
  void SetUp() override {
    HttpsTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here;
    // otherwise the settings would be pointed at a server that did not start.
    if (IsSkipped()) return;
    server_.useForPrograms();
  }

  static void Fill(AskQuestionDlg& dialog, const QString& email, const QString& name, const QString& question) {
    DialogLayout* layout = dialog.dialogLayout();
    layout->control<QLineEdit>(AskQuestionDlg::kEmail)->setText(email);
    layout->control<QLineEdit>(AskQuestionDlg::kName)->setText(name);
    layout->control<QPlainTextEdit>(AskQuestionDlg::kQuestion)->setPlainText(question);
  }
  static void Submit(AskQuestionDlg& dialog) {
    dialog.dialogLayout()->control<QPushButton>(AskQuestionDlg::kSubmit)->click();
  }
  // The text of the next prompt, which is then closed with OK.
  static void PlanPrompt(UiScript& script, QString* text) {
    // The handler keeps the pointer, so the caller's string must outlive the planned prompt. The
    // text is read before done() closes it.
    script.planDialog([text](QDialog& prompt) {
      *text = prompt.findChild<QPlainTextEdit*>()->toPlainText();
      prompt.done(kPromptFirst);
    });
  }
};

TEST_F(AskQuestionTest, AnEmptyFieldIsRefusedBeforeAnythingIsSent) {
  AskQuestionDlg dialog;
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Ask a question or suggest a program enhancement"));
  EXPECT_EQ(dialog.dialogLayout()->control<QLineEdit>(AskQuestionDlg::kEmail)->maxLength(), 50);
  SaveScreenshot(dialog, "AskQuestion");
  UiScript script;
  script.planAnswer(IDOK);
  // Three spaces as the name count as a missing field.
  Fill(dialog, QStringLiteral("jo@example.org"), QStringLiteral("   "), QStringLiteral("Why?"));
  Submit(dialog);
  // An assertion that stops the test, since the next lines index the first box.
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Name"));
  EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Error: Missing information"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(server_.posted().isEmpty());
}

TEST_F(AskQuestionTest, TheConfirmedQuestionClosesTheFormAndAnyOtherReplyKeepsItOpen) {
  AskQuestionDlg dialog;
  dialog.show();
  // The blanks around the address must be gone from the posted body, and the question holds
  // characters that would break a form body if sent unescaped: + becomes %2B, & becomes %26, ü
  // becomes %C3%BC.
  Fill(dialog, QStringLiteral(" jo@example.org "), QStringLiteral("Jo"), QStringLiteral("a+b=c & 100% ü"));

  server_.put(QStringLiteral("reply.html"), "<html><body>Sorry, try later</body></html>");
  QString prompt;
  {
    UiScript script;
    PlanPrompt(script, &prompt);
    Submit(dialog);
    EXPECT_TRUE(script.boxes().empty());
  }
  EXPECT_EQ(prompt, QStringLiteral("Your submission was unsuccessful.\n\nYou can manually send the request at the "
                                   "link listed below:\n") +
                        server_.address() + QStringLiteral("/question.htm"));
  EXPECT_TRUE(dialog.isVisible());

  // The dialog is still open and filled, so the same question is sent again and the reply alone
  // differs.
  server_.put(QStringLiteral("reply.html"), QByteArray("<html><body>") + kQuestionConfirmation + "</body></html>");
  {
    UiScript script;
    PlanPrompt(script, &prompt);
    Submit(dialog);
  }
  EXPECT_EQ(prompt, QStringLiteral("Your submission was successful.\n\nYou should receive a response within 1 "
                                   "business day."));
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(server_.posted(), QByteArray("application/x-www-form-urlencoded; charset=UTF-8\n"
                                         "Email1=jo%40example.org&Name=Jo&Question=a%2Bb%3Dc+%26+100%25+%C3%BC"));
}

// Cancel while the server is still answering: the user asked to stop, so the form stays
// open with what was typed and no "unsuccessful" prompt follows.
TEST_F(AskQuestionTest, ACancelledSubmissionLeavesTheFormOpenWithoutAPrompt) {
  server_.put(QStringLiteral("reply-delay.txt"), "3");
  // The delayed reply is a confirmation, so a cancel that was ignored would close the dialog and
  // show the success prompt.
  server_.put(QStringLiteral("reply.html"), QByteArray("<html><body>") + kQuestionConfirmation + "</body></html>");
  AskQuestionDlg dialog;
  dialog.show();
  Fill(dialog, QStringLiteral("jo@example.org"), QStringLiteral("Jo"), QStringLiteral("When is the next version?"));
  // Submit() does not return until the submission ends, so the cancel has to come from a timer
  // that fires during it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* progress = qobject_cast<InternetProgressDlg*>(QApplication::activeModalWidget());
    if (!progress || !progress->messageLine()->text().startsWith(QStringLiteral("Submitting"))) return;
    // Stopped before the click so that it happens once; the stopped timer is also the proof,
    // checked below, that this point was reached.
    poll.stop();
    progress->cancelButton()->click();
  });
  poll.start(20);
  UiScript script;  // any prompt or box now is unplanned and fails the test
  Submit(dialog);
  EXPECT_FALSE(poll.isActive()) << "the submission was never under way";
  EXPECT_TRUE(script.boxes().empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.dialogLayout()->control<QPlainTextEdit>(AskQuestionDlg::kQuestion)->toPlainText(),
            QStringLiteral("When is the next version?"));
}

}  // namespace
