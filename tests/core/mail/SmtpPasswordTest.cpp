#include "core/mail/EmailSettings.h"
#include "core/mail/SmtpPassword.h"
#include "support/KeyringSession.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr char kPassword[] = "Hay-Bale-7319";

using Keyring = KeyringSession;

// True when some file below the test's home holds `text` as it was typed.
bool AnyFileHolds(const QByteArray& text) {
  QDirIterator files(TestHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) return true;
  }
  return false;
}

}  // namespace

// First: a process keeps its first working bus connection, so this test must not
// come after one that had a keyring.
TEST(KeyringMissing, NothingIsStoredWhenNoKeyringAnswers) {
  // A bus address where nothing listens.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + TestHome() + "/no-bus").toUtf8().constData(), 1);
  QString error;
  EXPECT_NE(WriteSmtpPassword(kPassword, &error), SecretResult::Ok);
  EXPECT_FALSE(error.contains(kPassword));
  QString password;
  EXPECT_NE(ReadSmtpPassword(&password), SecretResult::Ok);
  EXPECT_EQ(password, "");
  EXPECT_FALSE(AnyFileHolds(kPassword));
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(KeyringMissing, ThePasswordIsKeptForThisRunOrInAFileOnlyTheUserCanRead) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + TestHome() + "/no-bus").toUtf8().constData(), 1);
  const QByteArray file = QFile::encodeName(SmtpPasswordFilePath());
  QString password;

  KeepSmtpPasswordForThisRun(kPassword);
  EXPECT_EQ(ReadSmtpPassword(&password), SecretResult::Ok);
  EXPECT_EQ(password, kPassword);
  EXPECT_FALSE(AnyFileHolds(kPassword)) << "kept in memory only";

  // A file the user chose; a link planted where it goes is replaced, not followed.
  const QString elsewhere = TestHome() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(SmtpPasswordFilePath()).path()));
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), file.constData()), 0);
  ::umask(0);
  ASSERT_TRUE(WriteSmtpPasswordFile("Other-Bale-8"));
  ::umask(022);
  EXPECT_FALSE(QFile::exists(elsewhere));
  struct stat info {};
  ASSERT_EQ(::lstat(file.constData(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadSmtpPassword(&password), SecretResult::Ok);
  EXPECT_EQ(password, "Other-Bale-8") << "the file replaces the copy of this run";

  // Keeping it for this run removes the file, so the older password cannot come back.
  KeepSmtpPasswordForThisRun(kPassword);
  EXPECT_FALSE(QFile::exists(SmtpPasswordFilePath()));
  ASSERT_TRUE(WriteSmtpPasswordFile("Other-Bale-8"));
  EXPECT_NE(DeleteSmtpPassword(), SecretResult::Ok) << "no keyring to remove it from";
  EXPECT_FALSE(QFile::exists(SmtpPasswordFilePath()));
  EXPECT_NE(ReadSmtpPassword(&password), SecretResult::Ok);
  EXPECT_EQ(password, "");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(Keyring, PasswordIsWrittenReadChangedAndRemovedAndNeverLandsInAFile) {
  ASSERT_EQ(WriteSmtpPassword(kPassword), SecretResult::Ok);
  EmailSettings settings;
  settings.name = "Hilltop Farm";
  settings.address = "farm@example.org";
  settings.password = kPassword;
  ASSERT_TRUE(WriteEmailSettings(settings));

  QString password;
  EXPECT_EQ(ReadSmtpPassword(&password), SecretResult::Ok);
  EXPECT_EQ(password, kPassword);
  ASSERT_EQ(WriteSmtpPassword("Other-Bale-8"), SecretResult::Ok);
  EXPECT_EQ(ReadSmtpPassword(&password), SecretResult::Ok);
  EXPECT_EQ(password, "Other-Bale-8");

  // Neither the settings file nor anything else in the home holds it in the clear.
  EXPECT_FALSE(AnyFileHolds(kPassword));
  EXPECT_FALSE(AnyFileHolds("Other-Bale-8"));
  EXPECT_FALSE(AnyFileHolds(QString("Other-Bale-8").toUtf8().toHex()));

  // Once the keyring holds it, a copy in the user's file goes.
  ASSERT_TRUE(WriteSmtpPasswordFile("Other-Bale-8"));
  ASSERT_EQ(WriteSmtpPassword("Other-Bale-8"), SecretResult::Ok);
  EXPECT_FALSE(QFile::exists(SmtpPasswordFilePath()));

  ASSERT_EQ(WriteSmtpPassword(""), SecretResult::Ok);
  EXPECT_EQ(ReadSmtpPassword(&password), SecretResult::NotFound);
  EXPECT_EQ(password, "");
  EXPECT_EQ(DeleteSmtpPassword(), SecretResult::Ok) << "removing a password that is not there";
}
