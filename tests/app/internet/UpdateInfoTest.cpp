#include "internet/UpdateInfo.h"

#include "core/files/IniFile.h"
#include "core/internet/VersionOrder.h"
#include "support/TestEnv.h"


#include <gtest/gtest.h>

namespace {

TEST(VersionOrderTest, ComponentsCompareAsNumbersAndSuffixesAfterTheBareNumber) {
  const char* ascending[] = {"1.9", "1.14", "1.14.1", "1.14.1a", "1.14.1B", "1.14.2", "2", "10.0"};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const QString lower = QString::fromLatin1(ascending[i]);
    const QString higher = QString::fromLatin1(ascending[i + 1]);
    EXPECT_LT(CompareVersions(lower, higher), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(CompareVersions(higher, lower), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  EXPECT_EQ(CompareVersions(u"1.14", u"1.14.0"), 0);
  EXPECT_EQ(CompareVersions(u"1.14A", u"1.14a"), 0);
  EXPECT_LT(CompareVersions(u"1.14", u"1.14a"), 0);
  EXPECT_LT(CompareVersions(u"NOTES", u"1.14"), 0);  // a section that is no version is never newer
  EXPECT_GT(CompareVersions(u"99999999999999999999.1", u"1.14"), 0);
}

TEST(UpdateInfoTest, TagsMarkTheRowAndTheRestIsTheDescription) {
  const struct {
    const char* line;
    bool basic, advanced, desktop, device;
    const char* description;
  } cases[] = {
      {"<Basic><Advanced>  Faster reports ", true, true, false, false, "Faster reports"},
      {"Sync fixed <Device>", false, false, false, true, "Sync fixed"},
      {"<Desktop>New <Desktop>wizard", false, false, true, false, "New          wizard"},
      {"No tags at all", false, false, false, false, "No tags at all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const UpdateRow row = ParseUpdateLine(QStringLiteral("1.15"), QString::fromUtf8(c.line));
    EXPECT_EQ(row.version, QStringLiteral("1.15"));
    EXPECT_EQ(row.basic, c.basic);
    EXPECT_EQ(row.advanced, c.advanced);
    EXPECT_EQ(row.desktop, c.desktop);
    EXPECT_EQ(row.device, c.device);
    EXPECT_EQ(row.description, QString::fromUtf8(c.description));
  }
  EXPECT_EQ(ParseUpdateLine(QStringLiteral("1.14.12345678"), QString(600, u'd')).version.size(), 10);
  EXPECT_EQ(ParseUpdateLine(QStringLiteral("1.15"), QString(600, u'd')).description.size(), 499);
}

TEST(UpdateInfoTest, OnlyNewerVersionsGiveRowsInFileOrder) {
  const IniFile file = IniFile::Parse(QStringLiteral(
      "[CONTROL]\nProgram=Acrefield Manager\nDownloadURL=https://example.org/update.htm\n"
      "[1.16]\n0001=<Basic>Newest\nUpdateCost=no\n"
      "[1.9]\n0001=Old\nDatabaseChanges=Yes\n"
      "[1.14]\n0001=Ours\n"
      "[1.15]\nDatabaseChanges=y\n0001=First\n0002=Second\n0003=  \n0004=After the gap\n"));
  const UpdateInfo info = ReadUpdateInfo(file, QStringLiteral("1.14"));
  EXPECT_EQ(info.program, QStringLiteral("Acrefield Manager"));
  EXPECT_EQ(info.newerVersions, (QStringList{QStringLiteral("1.16"), QStringLiteral("1.15")}));
  ASSERT_EQ(info.rows.size(), 3u);
  EXPECT_EQ(info.rows[0].description, QStringLiteral("Newest"));
  EXPECT_TRUE(info.rows[0].basic);
  EXPECT_EQ(info.rows[1].description, QStringLiteral("First"));
  EXPECT_EQ(info.rows[2].description, QStringLiteral("Second"));
  EXPECT_TRUE(info.databaseChanges);  // from 1.15; the older 1.9 does not count
  EXPECT_FALSE(info.updateCost);

  const UpdateInfo none = ReadUpdateInfo(IniFile::Parse(QStringLiteral("[CONTROL]\nProgram=P\n[1.14]\n0001=Ours\n")),
                                         QStringLiteral("1.14"));
  EXPECT_TRUE(none.newerVersions.isEmpty());
  EXPECT_TRUE(none.rows.empty());
}

TEST(UpdateInfoTest, TheCheckAtStartIsDueByCalendarDays) {
  const QDate today(2026, 3, 30);  // the day after the change to summer time in Europe
  const struct {
    int32_t everyDays, lastCheck;
    bool due;
  } cases[] = {
      {0, 20260330, true},   // every start
      {7, 0, true},          // never checked
      {7, 20260323, true},   // a week ago
      {7, 20260324, false},  // six days ago
      {30, 20260228, true},
      {30, 20260301, false},
      {7, 20261399, true},   // a stored date that is no date
  };
  for (const auto& c : cases)
    EXPECT_EQ(UpdateCheckDue(c.everyDays, c.lastCheck, today), c.due) << c.everyDays << " " << c.lastCheck;
  EXPECT_EQ(UpdateCheckDate(today), 20260330);
}

TEST(UpdateInfoTest, TheFileIsCheckedBeforeItIsRead) {
  const struct {
    const char* content;
    bool usable;
    const char* reason;
  } cases[] = {
      {"", false, "Invalid Update File"},
      {"<html><head><TITLE>Service Unavailable</TITLE></head><body>down</body></html>", false, "Service Unavailable"},
      {"[CONTROL]\r\nDownloadURL=https://example.org/\r\n", false, "Invalid Update File"},
      {"[CONTROL]\r\nProgram=\r\n", false, "Invalid Update File"},
      {"[CONTROL]\r\nProgram=\xC3\x28\xFF\r\n", false, "invalid UTF-8 text"},  // not text at all
      {"[CONTROL]\r\nProgram=P <title>never closed\r\n", true, ""},
      {"[control]\r\nprogram=Acrefield Manager\r\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    QString reason;
    const std::optional<IniFile> file = CheckUpdateFile(QByteArray(c.content), &reason);
    EXPECT_EQ(file.has_value(), c.usable);
    EXPECT_EQ(reason, QString::fromLatin1(c.reason));
  }
}

}  // namespace
