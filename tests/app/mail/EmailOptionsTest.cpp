// "Options - Email" as the user drives it: what OK asks and stores for each kind of
// change, the test send against a real local server, and where the password goes when
// no keyring answers.
#include "mail/EmailOptionsDlg.h"
#include "mail/SmtpTestDlg.h"

#include "core/mail/SmtpPassword.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An unusual text, so that finding it in some file below the test's home means the password was
// written there and is not a chance match.
constexpr char kStoredPassword[] = "Stored-Bale-51";

// Each test starts and ends by deleting the stored password, so a password kept by one test cannot
// turn up in the next.
class EmailOptions : public ::testing::Test {
 protected:
  // The address has to be replaced before the password is deleted, or the delete could reach the
  // keyring of the desktop session the tests run in.
  void SetUp() override {
    // No keyring answers here: a bus address where nothing listens.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + TestHome() + "/no-bus").toUtf8().constData(), 1);
    (void)DeleteSmtpPassword();
  }
  // The order is the reverse of SetUp: the delete runs while the dead address is still in force.
  void TearDown() override {
    (void)DeleteSmtpPassword();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Puts down settings that OK accepts without a port warning or an error: port 587 with STARTTLS
  // and a time-out within 30 to 600. The password is kept for this run only, so no password file
  // comes from here. A failed ASSERT_TRUE leaves this helper but not the test that called it.
  static void Store(uint32_t status) {
    EmailSettings s;
    s.name = "Hilltop Farm";
    s.address = "farm@example.org";
    s.signature = "Hilltop Farm, Dale Road";
    s.user = "farmer";
    s.server = "smtp.example.org";
    s.port = 587;
    s.timeout = 45;
    s.encryption = kEncryptionStartTls;
    s.status = status;
    ASSERT_TRUE(WriteEmailSettings(s));
    KeepSmtpPasswordForThisRun(kStoredPassword);
  }

  static void Type(QDialog& dialog, int id, const QString& text) { Control<QLineEdit>(dialog, id)->setText(text); }

  // True when a file below the test's home holds `text`, the password file left aside.
  static bool AnyOtherFileHolds(const QByteArray& text) {
    // Hidden files and subfolders are included, since settings and logs may well lie in either. A
    // file that cannot be opened counts as not holding the text.
    QDirIterator files(TestHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      QFile file(path);
      if (path != SmtpPasswordFilePath() && file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) return true;
    }
    return false;
  }
};

// Boxes are compared by how their text starts, so this need not be the whole question.
const char kValidate[] = "Validate SMTP connectivity?";

}  // namespace

TEST_F(EmailOptions, OpensWithTheStoredSettingsAndAMaskedPassword) {
  Store(kEmailValidated);
  EmailOptionsDlg dialog;
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Options (Email)");
  EXPECT_EQ(Control<QLineEdit>(dialog, EmailOptionsDlg::kName)->text(), "Hilltop Farm");
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, EmailOptionsDlg::kSignature)->toPlainText(), "Hilltop Farm, Dale Road");
  EXPECT_EQ(Control<QLineEdit>(dialog, EmailOptionsDlg::kPort)->text(), "587");
  // The list calls STARTTLS simply "TLS".
  EXPECT_EQ(Control<QComboBox>(dialog, EmailOptionsDlg::kEncryption)->currentText(), "TLS");
  auto* password = Control<QLineEdit>(dialog, EmailOptionsDlg::kPassword);
  // The masking affects only what is painted; text() still returns the password itself, so both
  // can be checked.
  EXPECT_EQ(password->text(), kStoredPassword);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  SaveScreenshot(dialog, "email-options");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  // Escape ends the dialog with 2, which keeps it apart from 1 for a saved OK and 0 for a dialog
  // still open.
  EXPECT_EQ(dialog.result(), 2);
}

// A change to the server, port, time-out or encryption brings the question whether to validate,
// and answering No saves the settings as not validated. A new signature alone keeps the validated
// status. Input that is refused, or a question that is cancelled, leaves the dialog open and the
// stored settings as they were.
TEST_F(EmailOptions, WhatChangedDecidesWhatOkAsksAndStores) {
  struct Case {
    const char* what;
    uint32_t storedStatus;
    std::function<void(QDialog&)> edit;
    std::vector<int> answers;           // for the boxes in the order they come
    std::vector<const char*> boxes;     // the start of each box's text
    int result;                         // 1 saved, 0 still open
    uint32_t status;                    // stored afterwards
  };
  // The spaces around the text are there for the check further down that the signature is stored
  // trimmed.
  const auto signature = [](QDialog& d) {
    Control<QPlainTextEdit>(d, EmailOptionsDlg::kSignature)->setPlainText("  Dale Road Farm  ");
  };
  const Case cases[] = {
      {"signature only", kEmailValidated, signature, {}, {}, 1, kEmailValidated},
      {"signature and server", kEmailValidated,
       [&](QDialog& d) { signature(d); Type(d, EmailOptionsDlg::kServer, "mail.example.org"); },
       {IDNO}, {kValidate}, 1, kEmailNotValidated},
      {"nothing changed, never validated", kEmailNotValidated, [](QDialog&) {}, {IDNO}, {kValidate}, 1,
       kEmailNotValidated},
      {"validation cancelled", kEmailNotValidated, [](QDialog&) {}, {IDCANCEL}, {kValidate}, 0, kEmailNotValidated},
      {"server, user and password cleared", kEmailValidated,
       [](QDialog& d) {
         // With all three cleared, OK saves without a question and the status stays validated,
         // although the server has changed.
         for (int id : {EmailOptionsDlg::kServer, EmailOptionsDlg::kUser, EmailOptionsDlg::kPassword}) Type(d, id, "");
       },
       {}, {}, 1, kEmailValidated},
      {"no name", kEmailValidated, [](QDialog& d) { Type(d, EmailOptionsDlg::kName, "   "); }, {IDOK},
       {"Error: Missing information"}, 0, kEmailValidated},
      {"time-out 29", kEmailValidated, [](QDialog& d) { Type(d, EmailOptionsDlg::kTimeout, "29"); }, {IDOK},
       {"Error: Timeout must be between 30 and 600 seconds"}, 0, kEmailValidated},
      {"time-out 601", kEmailValidated, [](QDialog& d) { Type(d, EmailOptionsDlg::kTimeout, "601"); }, {IDOK},
       {"Error: Timeout must be between 30 and 600 seconds"}, 0, kEmailValidated},
      {"time-out 30", kEmailValidated, [](QDialog& d) { Type(d, EmailOptionsDlg::kTimeout, "30"); }, {IDNO},
       {kValidate}, 1, kEmailNotValidated},
      {"time-out 600", kEmailValidated, [](QDialog& d) { Type(d, EmailOptionsDlg::kTimeout, "600"); }, {IDNO},
       {kValidate}, 1, kEmailNotValidated},
      {"port 465 without SSL, not continued", kEmailValidated,
       [](QDialog& d) { Type(d, EmailOptionsDlg::kPort, "465"); }, {IDNO}, {"Port 465 is usually used with SSL"}, 0,
       kEmailValidated},
      {"SSL on 465", kEmailValidated,
       [](QDialog& d) {
         // The port and the encryption have to change together. Port 465 alone brings the SSL
         // advice, as the case before shows; with the SSL entry chosen, only the validation
         // question is left.
         Type(d, EmailOptionsDlg::kPort, "465");
         Control<QComboBox>(d, EmailOptionsDlg::kEncryption)->setCurrentIndex(2);
       },
       {IDNO}, {kValidate}, 1, kEmailNotValidated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from freshly stored settings, because the cases before it may have saved a
    // different server, port or status.
    Store(c.storedStatus);
    UiScript script;
    // The answers must be planned before OK is pressed, since the boxes open and are answered
    // while Press is still running.
    for (int answer : c.answers) script.planAnswer(answer);
    EmailOptionsDlg dialog;
    dialog.show();
    c.edit(dialog);
    Press(dialog, EmailOptionsDlg::kOk);
    // This stops the test on a mismatch, so the loop below cannot index past the boxes that really
    // came.
    ASSERT_EQ(script.boxes().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_TRUE(script.boxes()[i].text.startsWith(c.boxes[i])) << i;
    EXPECT_EQ(dialog.result(), c.result);
    // A result of 0 is also what a dialog has before it is closed, so its visibility is checked
    // with it.
    EXPECT_EQ(dialog.isVisible(), c.result == 0);
    const EmailSettings stored = ReadEmailSettings();
    EXPECT_EQ(stored.status, c.status);
    // The check is tied to the wording of `what`: it covers "signature only" and "signature and
    // server", and renaming those cases would silently switch it off.
    if (c.result == 1 && std::string(c.what).starts_with("signature")) {
      EXPECT_EQ(stored.signature, "Dale Road Farm") << "stored trimmed";
    }
    if (c.result == 0) {
      EXPECT_EQ(stored.signature, "Hilltop Farm, Dale Road") << "nothing written";
    }
  }
  // A refused time-out hands the focus back to its field.
  Store(kEmailValidated);
  UiScript script;
  script.planAnswer(IDOK);
  EmailOptionsDlg dialog;
  dialog.show();
  // focusWidget() reports the focus of the active window, so the dialog is made active first;
  // otherwise the last check could get null.
  QApplication::setActiveWindow(&dialog);
  Type(dialog, EmailOptionsDlg::kTimeout, "29");
  Press(dialog, EmailOptionsDlg::kOk);
  EXPECT_EQ(script.boxes().at(0).title, "Timeout");
  EXPECT_EQ(QApplication::focusWidget(), Control(dialog, EmailOptionsDlg::kTimeout));
}

TEST_F(EmailOptions, TheTestSendValidatesAndAFailedTestSavesNothing) {
  SmtpTestServer server;
  QString reason;
  if (!server.Start(TestHome() + "/smtp", &reason)) GTEST_SKIP() << reason.toStdString();
  // This status differs from both "validated" and "not validated", so the failed attempt can be
  // seen to have left it alone.
  Store(kEmailNotConfigured);
  // The wrong password goes first: nothing is saved then, and the good one starts from the same
  // stored settings.
  for (const char* password : {"not-it", SmtpTestServer::kPassword}) {
    SCOPED_TRACE(password);
    const bool good = QString(password) == SmtpTestServer::kPassword;
    UiScript script;
    script.planAnswer(IDYES);  // port advice: 127.0.0.1 listens on an unusual port
    script.planAnswer(IDYES);  // validate
    // The question where to keep the password comes only after a successful test, so it is planned
    // for the good password alone. This gives three boxes against two.
    if (good) script.planAnswer(IDNO);  // no keyring: keep the new password for this run
    // The callback runs while the test dialog is open. It waits up to 30 seconds for the send to
    // end, and only then presses the button.
    script.planDialog([&](QDialog& shown) {
      auto& test = static_cast<SmtpTestDlg&>(shown);
      ASSERT_TRUE(QTest::qWaitFor([&] { return test.ended(); }, 30000));
      Press(test, SmtpTestDlg::kButton);
    });
    EmailOptionsDlg dialog;
    dialog.setTrustedCertificates(server.CaFile());
    dialog.show();
    Type(dialog, EmailOptionsDlg::kServer, "127.0.0.1");
    Type(dialog, EmailOptionsDlg::kPort, QString::number(server.StartTlsPort()));
    Type(dialog, EmailOptionsDlg::kPassword, password);
    Press(dialog, EmailOptionsDlg::kOk);
    EXPECT_EQ(script.boxes().size(), good ? 3u : 2u);
    EXPECT_EQ(dialog.result(), good ? 1 : 0);
    const EmailSettings stored = ReadEmailSettings();
    EXPECT_EQ(stored.status, good ? kEmailValidated : kEmailNotConfigured);
    EXPECT_EQ(stored.server, good ? "127.0.0.1" : "smtp.example.org");
  }
  // Two attempts, one message: the one with the wrong password delivered nothing.
  EXPECT_EQ(server.Received().size(), 1u);
}

// Yes writes the password file, No keeps the password for this run and writes no file, and Cancel
// returns to the dialog. The file is deleted after each case, so its presence speaks for that case
// alone.
TEST_F(EmailOptions, WithoutAKeyringTheUserChoosesWhereThePasswordGoes) {
  const QByteArray typed = "New-Bale-2024";
  struct Case {
    const char* what;
    int answer;
    int result;
    bool file;
  };
  const Case cases[] = {{"user-only file", IDYES, 1, true},
                        {"this run only", IDNO, 1, false},
                        {"back to the settings", IDCANCEL, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(kEmailValidated);
    UiScript script;
    // The changed password first brings the validation question. Declining it leads to the second
    // box, the one about the keyring, which the case's own answer is meant for.
    script.planAnswer(IDNO);  // not validated now
    script.planAnswer(c.answer);
    EmailOptionsDlg dialog;
    dialog.show();
    Type(dialog, EmailOptionsDlg::kPassword, typed);
    Press(dialog, EmailOptionsDlg::kOk);
    ASSERT_EQ(script.boxes().size(), 2u);
    EXPECT_TRUE(script.boxes()[1].text.startsWith("The password cannot be kept in the desktop keyring"));
    EXPECT_EQ(dialog.result(), c.result);

    QString password;
    EXPECT_EQ(ReadSmtpPassword(&password), SecretResult::Ok);
    // After Cancel the password read back is still the old one, so what was typed has not replaced
    // it.
    EXPECT_EQ(password, c.result == 1 ? QString(typed) : QString(kStoredPassword));
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(SmtpPasswordFilePath()).constData(), &info) == 0;
    EXPECT_EQ(exists, c.file);
    if (exists) {
      // The mask drops the file type bits. What is left, 0600, is read and write for the owner and
      // nothing for group or others.
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(AnyOtherFileHolds(typed)) << "the settings file and the log never hold it";
    EXPECT_FALSE(AnyOtherFileHolds(kStoredPassword));
    (void)DeleteSmtpPassword();
  }
}
