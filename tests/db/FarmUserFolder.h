// A test run as root acting as a farm's user (kFarmUser), as the program runs for that
// user beside other users of the computer: the home is the farm user's, and other users
// reach into it as into any home; each case gets a fresh application folder of the farm
// user's. The administrator alone makes entries another user's.
#pragma once

#include "core/files/ApplicationFolder.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmFiles.h"
#include "support/ActingUser.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include <sys/stat.h>

// Another user who may write a folder of the farm user's through the folder's group, and
// that group: a member of it by the account files, or only through a group its program
// holds, which no account file lists.
struct GroupWriter {
  const char* name;
  gid_t group;
  TestUser other;
};
inline const GroupWriter kGroupWriters[] = {
    {"a member by the account files", kOtherUser, {kOtherUser, kOtherUser, {kOtherUser}}},
    {"a member only through a group its program holds", kUnlistedGroup, {kOtherUser, kOtherUser, {kUnlistedGroup}}},
};

class FarmUserFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
    ASSERT_TRUE(GiveFolderTo(TestHome(), kFarmUser));
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0755), 0);
    acting_.emplace(kFarmUser);
    ASSERT_TRUE(acting_->ok()) << "the test program could not act as the farm's user";
  }
  void TearDown() override { acting_.reset(); }

  // Runs `work` as the administrator, who alone makes entries another user's.
  void AsAdministrator(const std::function<void()>& work) { ASSERT_TRUE(acting_->AsRoot(work)); }

  // A fresh application folder of the farm user's (0755) stored as the application
  // folder. The last case's folders go first, with what other users left in them: the
  // application folder's and the folders `alsoGone` of the home.
  QString MakeApplicationFolder(const QStringList& alsoGone = {}) {
    AsAdministrator([&] {
      for (const QString& folder : QStringList{QStringLiteral("Documents")} + alsoGone)
        QDir(TestHome() + u'/' + folder).removeRecursively();
    });
    const QString app = TestHome() + QStringLiteral("/Documents/AcrefieldManager/");
    EXPECT_TRUE(QDir().mkpath(app));
    for (const QString& folder : {TestHome() + QStringLiteral("/Documents"), app})
      EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
    EXPECT_TRUE(SaveBackupsFolder(QString()));
    return app;
  }

  // The same, made ready as a start makes it, with the farms `farms`.
  QString MakeApplicationFolderWithFarms(const QStringList& farms) {
    const QString app = MakeApplicationFolder();
    QString refusal;
    EXPECT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
    for (const QString& farm : farms) EXPECT_EQ(CreateFarmDatabase(farm).result, FarmCreateResult::Created);
    return app;
  }

  static void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
  }

  // Every entry of `folder` with its state, by name.
  static std::map<QString, EntryState> Entries(const QString& folder) {
    std::map<QString, EntryState> entries;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      entries[name] = StateOf(folder + u'/' + name);
    return entries;
  }

  std::optional<ActingUser> acting_;
};
