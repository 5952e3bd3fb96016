// Starting programs and choosing the application folder.
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/StartProgram.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Puts a shell script into the test home and returns its full path. The interpreter line is added
// here, so the body holds commands only.
QString WriteScript(const QString& name, const QByteArray& body) {
  const QString path = TestHome() + u'/' + name;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + body + "\n");
  // The file must be closed before it is run: closing flushes the text, and Linux refuses to
  // execute a file that is still open for writing.
  file.close();
  // This call replaces the whole permission set, so read and write are named again beside execute.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// A file that cannot be opened reads as a null string, which compares equal to an empty one.
QString ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void ConfigureSharedDocuments(const QString& folder) {
  const std::u16string subKey = std::u16string(ProductKeyPath) + u"\\" + kLocationsSubKey;
  HKEY key = nullptr;
  // A failed ASSERT leaves only this helper, not the calling test, and it compiles only because
  // the helper returns void.
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, subKey.c_str(), &key), ERROR_SUCCESS);
  // The size is in bytes and includes the terminating null: "/a" gives (2 + 1) * 2 = 6.
  ASSERT_EQ(RegSetValue(key, kSharedDocumentsValue, REG_SZ, folder.utf16(), uint32_t(folder.size() + 1) * 2),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void StorePath(const QString& path) {
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                      reinterpret_cast<const char16_t*>(path.utf16()));
}

QString UserDocuments() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Stands in where no question may come up: being called records a failure. The 0 it returns is the
// answer that cancels.
ShareQuestion NeverAsked() {
  return [] {
    ADD_FAILURE() << "the sharing question was asked";
    return 0;
  };
}

}  // namespace

TEST(StartProgram, ArgumentGoesAsOneWordAndExitCodeComesBack) {
  // The script writes its argument count and first argument to a relative path, so finding out.txt
  // in the work folder also proves the working directory.
  const QString script = WriteScript("args.sh", "printf '%s:%s' \"$#\" \"$1\" > out.txt\nexit 7");
  const QString work = TestHome() + "/work";
  QDir().mkpath(work);
  // Spaces, the semicolon and $(x) must arrive untouched as one argument, which shows that no
  // shell interprets the text. With the last flag true the script's exit code 7 is returned.
  EXPECT_EQ(StartProgram(script, "a b;c $(x)", work, true, true), 7);
  EXPECT_EQ(ReadFile(work + "/out.txt"), "1:a b;c $(x)");
  // An empty argument is left out altogether, so the count is 0. With the last flag false the
  // result is 0, although the script still exits with 7.
  EXPECT_EQ(StartProgram(script, "", work, true, false), 0);
  EXPECT_EQ(ReadFile(work + "/out.txt"), "0:");
  EXPECT_EQ(StartProgram(TestHome() + "/missing", "", "", true, true), kStartFileNotFound);
  // A folder exists but cannot be executed, so it gives a different code from a missing file.
  EXPECT_EQ(StartProgram(work, "", "", false, false), kStartAccessDenied);
}

TEST(ApplicationFolder, FirstStartTakesTheUsersDocumentsAndMakesTheSubFolders) {
  ASSERT_EQ(PrepareApplicationFolder(NeverAsked()), ApplicationFolderResult::Ready);
  const QString folder = ApplicationFolderPath();
  EXPECT_EQ(folder, UserDocuments() + "/AcrefieldManager/");
  for (const char16_t* sub : ApplicationSubFolders)
    EXPECT_TRUE(QDir(folder).exists(QString::fromUtf16(sub))) << QString::fromUtf16(sub).toStdString();

  // A stored folder that was deleted, or that is a file, is chosen again.
  const QString elsewhere = TestHome() + "/elsewhere/";
  QDir().mkpath(elsewhere);
  // A stored folder that exists is used as it stands, with the sub folders made directly in it.
  StorePath(elsewhere);
  ASSERT_EQ(PrepareApplicationFolder(NeverAsked()), ApplicationFolderResult::Ready);
  EXPECT_EQ(ApplicationFolderPath(), elsewhere);
  EXPECT_TRUE(QDir(elsewhere).exists("Databases"));
  QDir(elsewhere).removeRecursively();
  ASSERT_EQ(PrepareApplicationFolder(NeverAsked()), ApplicationFolderResult::Ready);
  EXPECT_EQ(ApplicationFolderPath(), folder);
  // The temporary QFile creates an empty file and closes it at the end of the statement.
  QFile(TestHome() + "/afile").open(QIODevice::WriteOnly);
  StorePath(TestHome() + "/afile");
  ASSERT_EQ(PrepareApplicationFolder(NeverAsked()), ApplicationFolderResult::Ready);
  EXPECT_EQ(ApplicationFolderPath(), folder);
}

TEST(ApplicationFolder, SharedFolderIsOfferedOnlyWhenItDiffers) {
  ConfigureSharedDocuments(UserDocuments());
  ASSERT_EQ(PrepareApplicationFolder(NeverAsked()), ApplicationFolderResult::Ready);
  EXPECT_EQ(ApplicationFolderPath(), UserDocuments() + "/AcrefieldManager/");

  // Clears the path kept by the first run. Otherwise that folder would be used again and the
  // question would not come up.
  StorePath("");
  const QString shared = TestHome() + "/shared";
  ConfigureSharedDocuments(shared);
  int asked = 0;
  // The comma expression counts the call and then answers 0. Cancelling must leave the stored path
  // empty.
  EXPECT_EQ(PrepareApplicationFolder([&] { return ++asked, 0; }), ApplicationFolderResult::Cancelled);
  EXPECT_EQ(ApplicationFolderPath(), "");
  // Answer 2 takes the shared folder. The total of two calls means that each run asked exactly
  // once.
  EXPECT_EQ(PrepareApplicationFolder([&] { return ++asked, 2; }), ApplicationFolderResult::Ready);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ApplicationFolderPath(), shared + "/AcrefieldManager/");
  EXPECT_TRUE(QDir(shared + "/AcrefieldManager/Temp").exists());
}

TEST(ApplicationFolder, AFolderThatCannotBeWrittenIsNamedAndAnotherIsChosen) {
  // Documents is a file: nothing can be made in it, whoever runs the test.
  ASSERT_TRUE(QDir(UserDocuments()).removeRecursively());
  QFile blocker(UserDocuments());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  QStringList named;
  // The shift binds tighter than the comma, so the callback notes the refused folder and returns
  // an empty string, which means that no other folder was picked.
  EXPECT_EQ(PrepareApplicationFolder(NeverAsked(), [&](const QString& folder) { return named << folder, QString(); }),
            ApplicationFolderResult::Unwritable);
  EXPECT_EQ(named, QStringList{UserDocuments() + "/AcrefieldManager/"});

  // The user picks another folder: the data goes into it, and it is kept for the next start.
  const QString other = TestHome() + "/Farm data";
  named.clear();
  EXPECT_EQ(PrepareApplicationFolder(NeverAsked(), [&](const QString& folder) { return named << folder, other; }),
            ApplicationFolderResult::Ready);
  EXPECT_EQ(named.size(), 1);
  EXPECT_EQ(ApplicationFolderPath(), other + "/AcrefieldManager/");
  EXPECT_TRUE(QDir(other + "/AcrefieldManager").exists("Databases"));
  // Only folders may be left behind. Hidden files are listed too, so a leftover write test under a
  // dotted name would be found.
  EXPECT_TRUE(QDir(other + "/AcrefieldManager").entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no probe left";
  // Documents is still blocked, and an empty reply would end as Unwritable, so Ready shows that
  // the stored folder was used.
  EXPECT_EQ(PrepareApplicationFolder(NeverAsked(), [](const QString&) { return QString(); }),
            ApplicationFolderResult::Ready);
  // Choosing the application folder itself does not nest a second one.
  EXPECT_EQ(ApplicationFolderIn(other + "/AcrefieldManager/"), other + "/AcrefieldManager/");
}
