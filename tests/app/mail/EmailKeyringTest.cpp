// "Options - Email" with a real keyring and a real server: the password the dialog shows
// comes from the keyring, and a validated change goes back there and nowhere else.
#include "mail/EmailOptionsDlg.h"
#include "mail/SmtpTestDlg.h"

#include "support/DialogDriving.h"
#include "support/KeyringSession.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST_F(KeyringSession, EmailOptionsTakeThePasswordFromTheKeyringAndPutAValidatedOneBack) {
  SmtpTestServer server;
  QString reason;
  if (!server.Start(TestHome() + "/smtp", &reason)) GTEST_SKIP() << reason.toStdString();
  EmailSettings s;
  s.name = "Hilltop Farm";
  s.address = "farm@example.org";
  s.user = SmtpTestServer::kUser;
  s.server = "127.0.0.1";
  s.port = uint32_t(server.StartTlsPort());
  s.encryption = kEncryptionStartTls;
  s.status = kEmailNotValidated;
  ASSERT_TRUE(WriteEmailSettings(s));
  ASSERT_EQ(WriteSmtpPassword("Old-Bale-1"), SecretResult::Ok);

  UiScript script;
  script.planAnswer(IDYES);  // the unusual port of the test server
  script.planAnswer(IDYES);  // validate
  script.planDialog([](QDialog& shown) {
    auto& test = static_cast<SmtpTestDlg&>(shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return test.ended(); }, 30000));
    EXPECT_EQ(Control<QLabel>(test, SmtpTestDlg::kMessageLine)->text(), "Successful");
    Press(test, SmtpTestDlg::kButton);
  });
  EmailOptionsDlg dialog;
  dialog.setTrustedCertificates(server.CaFile());
  dialog.show();
  auto* password = Control<QLineEdit>(dialog, EmailOptionsDlg::kPassword);
  EXPECT_EQ(password->text(), "Old-Bale-1");
  password->setText(SmtpTestServer::kPassword);
  Press(dialog, EmailOptionsDlg::kOk);
  EXPECT_EQ(script.boxes().size(), 2u) << "no question where to keep the password";
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(ReadEmailSettings().status, kEmailValidated);
  EXPECT_EQ(server.Received().size(), 1u);

  QString stored;
  EXPECT_EQ(ReadSmtpPassword(&stored), SecretResult::Ok);
  EXPECT_EQ(stored, SmtpTestServer::kPassword);
  EXPECT_FALSE(QFile::exists(SmtpPasswordFilePath()));
  // No file in the home (the settings file included) holds it as typed.
  QDirIterator files(TestHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(file.readAll().contains(SmtpTestServer::kPassword)) << file.fileName().toStdString();
    }
  }
}
