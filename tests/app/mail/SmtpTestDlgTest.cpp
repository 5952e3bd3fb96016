// The SMTP test dialog against a real local server: what it shows at the end of a good
// and of a failed test, and Cancel while the server keeps the worker waiting.
#include "mail/SmtpTestDlg.h"

#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own started `server_`, and a test is skipped, with the server's own reason,
// when it cannot start. `Settings()` gives a set that this server accepts, so a case or a test
// spoils only the part it is about.
class SmtpTestDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    QString reason;
    if (!server_.Start(TestHome() + "/smtp", &reason)) GTEST_SKIP() << reason.toStdString();
  }

  SmtpTestSettings Settings() const {
    SmtpTestSettings s;
    s.name = "Hilltop Farm";
    s.address = "farm@example.org";
    s.server = "127.0.0.1";
    s.user = SmtpTestServer::kUser;
    s.password = SmtpTestServer::kPassword;
    s.port = server_.StartTlsPort();
    // Encryption 1 goes with the STARTTLS port and 0 with the plain port; a test that changes one
    // has to change the other too.
    s.encryption = 1;
    s.timeout = 30;
    s.caFile = server_.CaFile();
    return s;
  }

  static QString Message(SmtpTestDlg& dialog) { return Control<QLabel>(dialog, SmtpTestDlg::kMessageLine)->text(); }
  static QPushButton* Button(SmtpTestDlg& dialog) { return Control<QPushButton>(dialog, SmtpTestDlg::kButton); }

  SmtpTestServer server_;
};

}  // namespace

// `TestSmtpSettings` blocks until its dialog closes, so the checks are planned first and run
// inside the dialog. The planned step ends by pressing OK, and only then is the answer compared.
TEST_F(SmtpTestDialog, EndsWithTheReasonAndAnswersOnlyAfterOk) {
  struct Case {
    const char* what;
    std::function<void(SmtpTestSettings&)> change;
    int result;
    const char* lastText;
  };
  const Case cases[] = {
      {"sound settings", [](SmtpTestSettings&) {}, 1, "Successful"},
      {"wrong password", [](SmtpTestSettings& s) { s.password = "not-it"; }, 0, "Login information is invalid"},
      {"unknown host", [](SmtpTestSettings& s) { s.server = "no-such-host.invalid"; }, 0,
       "Server is invalid (unknown host)"},
      // The login is set but the server cannot encrypt: the server, not the login, is named.
      {"login on a server without STARTTLS",
       [this](SmtpTestSettings& s) {
         s.port = server_.PlainPort();
         s.encryption = 0;
       },
       0, "The server offers no encryption (STARTTLS)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpTestSettings settings = Settings();
    c.change(settings);
    UiScript script;
    script.planDialog([&](QDialog& shown) {
      auto& dialog = static_cast<SmtpTestDlg&>(shown);
      ExpectDialogWindowButtons(dialog);
      EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager");
      EXPECT_EQ(Button(dialog)->text(), "Cancel");
      // A bar whose minimum and maximum are both 0 is drawn by Qt as busy, without a percentage.
      EXPECT_EQ(Control<QProgressBar>(dialog, SmtpTestDlg::kProgressBar)->maximum(), 0) << "a running bar";
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ended(); }, 30000));
      EXPECT_EQ(Message(dialog), c.lastText);
      EXPECT_EQ(Button(dialog)->text(), "OK");
      EXPECT_EQ(Control<QProgressBar>(dialog, SmtpTestDlg::kProgressBar)->value(), 100);
      EXPECT_TRUE(dialog.isVisible()) << "the dialog waits for the user";
      if (c.result == 1) SaveScreenshot(dialog, "smtp-test-successful");
      // Only "wrong password" begins with a 'w', so the other two failing cases take no picture.
      if (c.result == 0 && c.what[0] == 'w') SaveScreenshot(dialog, "smtp-test-login-refused");
      Press(dialog, SmtpTestDlg::kButton);
    });
    EXPECT_EQ(TestSmtpSettings(nullptr, settings), c.result);
  }
  // Four tests ran, but only the one with sound settings may deliver a message, hence exactly one.
  const auto received = server_.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].rcptTo, QStringList{"farm@example.org"});
  EXPECT_TRUE(received[0].data.contains("Testing Email Connectivity from Acrefield Manager"));
}

TEST_F(SmtpTestDialog, CancelEndsAtOnceAndTheWorkerFinishingLaterReachesNothing) {
  // A server that takes the connection and never greets keeps the send waiting.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  // The system still completes the connection from the listen backlog, so the client connects and
  // then waits for a greeting that never comes.
  silent.pauseAccepting();
  SmtpTestSettings settings = Settings();
  settings.port = silent.serverPort();
  settings.encryption = 0;
  settings.user.clear();

  {
    SmtpTestDlg dialog(settings);
    dialog.show();
    // Cancel is pressed only after the dialog says it is sending; earlier, it would not test a
    // waiting worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Message(dialog).startsWith("Sending Test Email to farm@example.org"); },
                                10000));
    SaveScreenshot(dialog, "smtp-test-sending");
    Press(dialog, SmtpTestDlg::kButton);
    EXPECT_EQ(Message(dialog), "Cancelled");
    EXPECT_EQ(Button(dialog)->text(), "OK");
    EXPECT_TRUE(Button(dialog)->isEnabled());
    EXPECT_EQ(dialog.testResult(), 0);
    // Closed while the worker still waits for the server; it ends later on its own.
    Press(dialog, SmtpTestDlg::kButton);
    // The dialog's own result is 1 because OK closed it; `testResult()` stays 0 because the test
    // was cancelled.
    EXPECT_EQ(dialog.result(), 1);
    Settle();
    EXPECT_EQ(Message(dialog), "Cancelled");
  }
  // The block has destroyed the dialog by now while `silent` still listens, so this covers a
  // worker that outlives its dialog.
  Settle();

  // Escape cancels as the button does.
  SmtpTestDlg dialog(settings);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Message(dialog).startsWith("Sending"); }, 10000));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(Message(dialog), "Cancelled");
  // `QDialog` closes on Escape by default; here the first Escape must only cancel and leave the
  // message readable.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.testResult(), 0);
}
