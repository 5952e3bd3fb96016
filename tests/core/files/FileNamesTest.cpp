#include "core/files/FileNames.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// A name from outside goes into the log and the status on one line, and shows what it
// holds: nothing that breaks the line, hides or turns the text around.
TEST(PrintableName, ControlAndInvisibleCharactersAreWrittenAsEscapes) {
  const struct {
    const char16_t* name;
    const char16_t* shown;
  } cases[] = {
      {u"20260329140509.que", u"20260329140509.que"},
      {u"K\u00fche \u2013 M\u00e4rz.que", u"K\u00fche \u2013 M\u00e4rz.que"},
      {u"a\nb\r\tc.que", u"a\\nb\\r\\tc.que"},
      {u"bell\a esc\x1b[31m del\x7f nel\u0085", u"bell\\x07 esc\\x1b[31m del\\x7f nel\\x85"},
      {u"line\u2028para\u2029", u"line\\u2028para\\u2029"},
      {u"invoice\u202egnp.que", u"invoice\\u202egnp.que"},
      {u"looks\\nescaped", u"looks\\\\nescaped"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrintableName(QString::fromUtf16(c.name)), QString::fromUtf16(c.shown))
        << QString::fromUtf16(c.name).toStdString();
}

namespace {

void WriteEmptyFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

// Below the application folder a sub-folder is listed, and cleared, only as the folder it
// is: one swapped for a link into the user's home lists nothing and has nothing deleted
// through it. A folder the user chose elsewhere is reached as its path leads.
TEST(MatchingFiles, BelowTheApplicationFolderNoLinkInASubFoldersPlaceIsListedOrClearedThrough) {
  const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
  const QString home = TestHome() + QStringLiteral("/Documents/backups");
  ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("Backups")) && QDir().mkpath(home));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  WriteEmptyFile(app + QStringLiteral("Backups/Hill_20260101_000000.bdb"));
  WriteEmptyFile(home + QStringLiteral("/Dale_20260101_000000.bdb"));
  ASSERT_TRUE(QFile::link(home, app + QStringLiteral("Exports")));
  ASSERT_TRUE(QFile::link(home, TestHome() + QStringLiteral("/chosen")));
  const struct {
    const char* folder;
    QStringList listed;
  } cases[] = {
      {"/Acrefield Manager/Backups", {QStringLiteral("Hill_20260101_000000.bdb")}},
      {"/Acrefield Manager/Exports", {}},
      {"/Acrefield Manager/Exports/", {}},
      {"/chosen", {QStringLiteral("Dale_20260101_000000.bdb")}},
  };
  for (const auto& c : cases) {
    const QString folder = TestHome() + QLatin1String(c.folder);
    EXPECT_EQ(MatchingFiles(folder, QStringLiteral("*.bdb")), c.listed) << c.folder;
  }
  EXPECT_EQ(DeleteMatchingFiles(app + QStringLiteral("Exports"), QStringLiteral("*.bdb")), 0);
  EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Dale_20260101_000000.bdb")));
}
