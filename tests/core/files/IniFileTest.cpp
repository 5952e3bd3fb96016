/*
 * Checks how INI text is parsed and looked up, how files in different encodings are decoded, and
 * how sections are listed. Lookup and listing tests parse strings directly, while the encoding
 * test writes raw bytes below the test home and loads them back, so decoding is exercised too.
 */
#include "core/files/IniFile.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The QFile closes as it goes out of scope, so the bytes are flushed before the caller loads the
// returned path.
QString WriteIniFile(const QString& name, const QByteArray& bytes) {
  const QString path = TestHome() + "/" + name;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

// Writes the low byte of each code unit first, matching the FF FE mark: ç (U+00E7) becomes E7 00.
QByteArray Utf16WithBom(const QString& text) {
  QByteArray bytes("\xFF\xFE");
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

TEST(IniFile, FollowsPrivateProfileRules) {
  const IniFile ini = IniFile::Parse(QStringLiteral(
      "ignored=before any section\r\n"
      "; a comment\r\n"
      "[Control]\r\n"
      "  Version = 1  \r\n"
      "Name=\"  quoted  \"\r\n"
      "Half=\"open\r\n"
      "List=a,b,c\r\n"
      "Escapes=tab\\there U+00E9\r\n"
      "Empty=\r\n"
      "version=2\r\n"
      "[CONTROL]\r\n"
      "Later=from a second block\r\n"
      "[Über]\r\n"
      "Straße=1\r\n"));
  EXPECT_EQ(ini.Value("control", "VERSION"), "1");  // first occurrence wins
  EXPECT_EQ(ini.IntValue("CONTROL", "version"), 1);
  EXPECT_EQ(ini.Value("Control", "Name"), "  quoted  ");
  EXPECT_EQ(ini.Value("Control", "Half"), "\"open");
  EXPECT_EQ(ini.Value("Control", "List"), "a,b,c");
  EXPECT_EQ(ini.Value("Control", "Escapes"), "tab\\there U+00E9");
  EXPECT_TRUE(ini.HasValue("Control", "Empty"));
  EXPECT_EQ(ini.Value("Control", "Empty", "default"), "");
  EXPECT_EQ(ini.Value("Control", "Later"), "from a second block");
  // Case is ignored beyond ASCII too: Ü matches ü. The ß stays as it is, since its full uppercase
  // would be SS.
  EXPECT_EQ(ini.Value("ÜBER", "STRAßE"), "1");
  EXPECT_FALSE(ini.HasValue("", "ignored"));
  EXPECT_EQ(ini.Value("Control", "Missing", "default"), "default");
  EXPECT_EQ(ini.IntValue("Control", "Missing", 7), 7);
  // The default stands in only for a missing key; a value present without leading digits, here
  // "a,b,c", gives 0.
  EXPECT_EQ(ini.IntValue("Control", "List", 7), 0);
}

TEST(IniFile, ReadsUtf8AndUtf16LeFilesAndRefusesBrokenText) {
  const QString text = QStringLiteral("[TRANSLATIONS]\n10100=Français\n");
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {{"plain.ini", text.toUtf8()},
               {"bom8.ini", "\xEF\xBB\xBF" + text.toUtf8()},
               {"bom16.ini", Utf16WithBom(text)}};
  for (const auto& f : files) {
    const std::optional<IniFile> ini = IniFile::Load(WriteIniFile(f.name, f.bytes));
    ASSERT_TRUE(ini) << f.name;
    EXPECT_EQ(ini->Value("translations", "10100"), QStringLiteral("Français")) << f.name;
  }
  QString error;
  // The literal is split because \xe7 would otherwise take the following "a" as another hex digit.
  // E7 opens a three-byte UTF-8 sequence, which "a" cannot continue.
  EXPECT_FALSE(IniFile::Load(WriteIniFile("latin1.ini", "[A]\nB=Fran\xe7" "ais\n"), &error));
  EXPECT_EQ(error, "invalid UTF-8 text");
  // The mark and four characters make 10 bytes; the extra "x" leaves half a code unit.
  EXPECT_FALSE(IniFile::Load(WriteIniFile("odd16.ini", Utf16WithBom("[A]\n") + "x"), &error));
  EXPECT_FALSE(IniFile::Load(TestHome() + "/missing.ini", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, ListsItsSectionsOnceInFileOrder) {
  const IniFile ini = IniFile::Parse(QStringLiteral("[CONTROL]\na=1\n[ 1.16 ]\n[1.15]\n[control]\nb=2\n[1.15]\n"));
  EXPECT_EQ(ini.SectionNames(), (QStringList{QStringLiteral("CONTROL"), QStringLiteral("1.16"), QStringLiteral("1.15")}));
  EXPECT_EQ(ini.Value(QStringLiteral("CONTROL"), QStringLiteral("b")), QStringLiteral("2"));
}

}  // namespace
