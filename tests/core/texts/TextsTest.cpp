#include "TWACMisc.h"
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/Texts.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kFrenchTexts = 1036;

QString ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Language files live in a folder of the test's own, so tests may change them.
class LanguageFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = TestHome() + "/program/";
    QDir().mkpath(folder_);
    SetLanguageFolderForTests(folder_);
    QDir().mkpath(TestHome() + "/Logs");
    const std::u16string logs = (TestHome() + "/Logs/").toStdU16String();
    fnSetLogName(kProgramLog, logs.c_str(), u"ACRF");
  }
  void TearDown() override {
    fnCloseLog(kProgramLog);
    SetLanguageFolderForTests({});
    InitLanguage(0x0411, nullptr, ProductKeyPath, kLanguageFileVersion);  // back to built-in English
  }

  // Copies the French fixture pair under the code `code`.
  void InstallFixture(const QString& code) {
    for (const char* kind : {"DSK", "COM"}) {
      const QString target = folder_ + kind + "_" + code + ".INI";
      QFile::remove(target);
      ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("lang/%1_0c00.INI").arg(kind)), target));
      QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
  }
  QString File(const char* kind, const QString& code) const { return folder_ + kind + "_" + code + ".INI"; }

  QString LogText() {
    char16_t path[261];
    fnGetLogName(kProgramLog, path, 261);
    fnCloseLog(kProgramLog);
    return ReadAll(QString::fromUtf16(path));
  }

  QString folder_;
};

TEST_F(LanguageFiles, FilePairTranslatesTextsAndComWins) {
  InstallFixture("0c00");
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 1);
  // French of France (sub-language 1) falls back to the files of sub-language 0.
  EXPECT_EQ(LanguagePrimary, 12);
  EXPECT_EQ(LanguageSub, 0);
  EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0c00"));
  EXPECT_EQ(Text(10279, u"About"), QStringLiteral("Environ"));
  EXPECT_EQ(Text(10302, u"Desk"), QStringLiteral("Texte commun"));
  EXPECT_EQ(Text(10800, u"Empty in the file"), QStringLiteral("Empty in the file"));
  EXPECT_EQ(Text(11000, u"Not in the files"), QStringLiteral("Not in the files"));
  EXPECT_EQ(Text(0, u"Number 0"), QStringLiteral("Number 0"));
  EXPECT_EQ(Text(10300, u""), QStringLiteral("Caf\u00e9 \tcr\u00e8me"));
  EXPECT_EQ(Text(10301, u""), QStringLiteral("Ligne un \nLigne deux"));
  EXPECT_EQ(FormatStoredDate(QStringLiteral("e1995000020000000"), kDateLongWords),
            QStringLiteral("Between 1995 et 2000"));

  char16_t cached[64];
  ASSERT_EQ(ReadRegistryString(nullptr, ProductKeyPath, u"10279", u"Lang\\0c00", cached, 64), ERROR_SUCCESS);
  EXPECT_EQ(QString::fromUtf16(cached), QStringLiteral("Environ"));
  ASSERT_EQ(ReadRegistryString(nullptr, ProductKeyPath, u"Language", u"Lang\\0c00", cached, 64), ERROR_SUCCESS);
  EXPECT_EQ(QString::fromUtf16(cached), QStringLiteral("Français"));

  // The exact sub-language is preferred when its files exist.
  InstallFixture("0c01");
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 1);
  EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0c01"));
  EXPECT_EQ(Text(10279, u"About"), QStringLiteral("Environ"));
}

TEST_F(LanguageFiles, TouchingAFileRebuildsTheCache) {
  InstallFixture("0c00");
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 1);
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 0);

  const QString com = File("COM", "0c00");
  QByteArray text = ReadAll(com).toUtf8().replace("10298=et", "10298=ainsi que");
  WriteAll(com, text);
  QFile touched(com);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  touched.close();
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 1);
  EXPECT_EQ(Text(10298, u"and"), QStringLiteral("ainsi que"));
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 0);

  // A cache whose recorded language no longer matches the files is rebuilt too.
  ASSERT_EQ(WriteRegistryString(nullptr, ProductKeyPath, u"Language", u"Lang\\0c00", u"Deutsch"), ERROR_SUCCESS);
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 1);
}

TEST_F(LanguageFiles, MissingFilesFallBackToBuiltInEnglishWithALogLine) {
  EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 0);
  EXPECT_EQ(LanguagePrimary, 0);
  EXPECT_EQ(LanguageSub, 0);
  EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0000"));
  EXPECT_EQ(Text(10279, u"About"), QStringLiteral("About"));
  const QString log = LogText();
  EXPECT_TRUE(log.contains("DSK_0c01.INI not found")) << log.toStdString();
  EXPECT_TRUE(log.contains("built-in English")) << log.toStdString();
}

TEST_F(LanguageFiles, MalformedFilesFallBackToBuiltInEnglish) {
  const struct {
    const char* name;
    QByteArray com;
    const char* logged;
  } cases[] = {
      {"bad encoding", "[CONTROL]\nVERSION=1\nMIN=10200\nMAX=10900\n[TRANSLATIONS]\n10298=\xff\xfe\xfd\n",
       "invalid UTF-8"},
      {"other version", "[CONTROL]\nVERSION=2\nMIN=10200\nMAX=10900\n", "has version 2"},
      {"MIN equals MAX", "[CONTROL]\nVERSION=1\nMIN=10298\nMAX=10298\n[TRANSLATIONS]\n10298=et\n",
       "no valid MIN and MAX"},
      {"no MIN", "[CONTROL]\nVERSION=1\nMAX=10900\n", "no valid MIN and MAX"},
  };
  for (const auto& c : cases) {
    InstallFixture("0c00");
    WriteAll(File("COM", "0c00"), c.com);
    EXPECT_EQ(InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion), 0) << c.name;
    EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0000")) << c.name;
    EXPECT_EQ(Text(10279, u"About"), QStringLiteral("About")) << c.name;
    EXPECT_TRUE(LogText().contains(c.logged)) << c.name;
  }
  // The rejected rebuild left the cache empty.
  char16_t cached[64];
  ReadRegistryString(nullptr, ProductKeyPath, u"10279", u"Lang\\0c00", cached, 64);
  EXPECT_EQ(cached[0], 0);
}

TEST_F(LanguageFiles, LanguagesWithoutFilesUseBuiltInTexts) {
  InstallFixture("0c00");
  // Primary language 11 is not one the programs translate.
  EXPECT_EQ(InitLanguage(0x040B, nullptr, ProductKeyPath, kLanguageFileVersion), 0);
  EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0000"));
  // The user's default locale stands for locale 0.
  const QLocale userDefault;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
  InitLanguage(0, nullptr, ProductKeyPath, kLanguageFileVersion);
  QLocale::setDefault(userDefault);
  EXPECT_EQ(QString::fromUtf16(LanguageCode), QStringLiteral("0c00"));
}

TEST_F(LanguageFiles, LogLinesWithTextNumbersAreTranslated) {
  InstallFixture("0c00");
  InitLanguage(kFrenchTexts, nullptr, ProductKeyPath, kLanguageFileVersion);
  InstallLogTextLookup();
  fnLogMsg(0, ProductKeyPath, kLogInfo, 10302, u"Desk text %d", 7);
  EXPECT_TRUE(LogText().contains("Texte commun")) << "log line not translated";
}

TEST(TextEscapes, ExpandInPlace) {
  const struct {
    const char16_t* text;
    const char16_t* expanded;
  } cases[] = {
      {u"a\\tb", u"a \tb"},
      {u"one\\ntwo\\n", u"one \ntwo \n"},
      {u"Caf\u0055+00E9!", u"Caf\u00e9!"},
      {u"U+00e9U+00E8", u"\u00e9\u00e8"},
      {u"U+0041U+0042", u"AB"},
      {u"U+00G9", u"\t"},  // only the first digit must be one; others count as 0
      {u"xU+G0E9", u"xU+G0E9"},
      {u"U+00E", u"U+00E"},
      {u"U+ U+00E9", u"U+ \u00e9"},
      {u"\\x and \\", u"\\x and \\"},
  };
  for (const auto& c : cases) {
    char16_t buffer[64] = {};
    std::u16string_view source(c.text);
    std::copy(source.begin(), source.end(), buffer);
    ExpandTextEscapes(buffer);
    EXPECT_EQ(QString::fromUtf16(buffer), QString::fromUtf16(c.expanded)) << QString::fromUtf16(c.text).toStdString();
  }
  char16_t small[4];
  GetText(nullptr, ProductKeyPath, 10279, u"About", small, 4);
  EXPECT_EQ(QString::fromUtf16(small), QStringLiteral("Abo"));
}

}  // namespace
