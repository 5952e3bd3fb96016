#include "TWACMisc.h"
#include "core/settings/RegionalState.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextDirection.h"
#include "core/texts/Texts.h"
#include "support/ReadingOrder.h"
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


// A message as its pieces: the sentence's words and the values put between them.
struct MessagePiece {
  QString text;
  bool value = false;
};

// The characters of the pieces joined, from left to right, as a message box draws a
// message that reads `rightToLeft` whose values are set apart: each value as the same
// text alone, the pieces of the sentence one after the other in its direction.
std::vector<qsizetype> SetApartLeftToRight(const std::vector<MessagePiece>& pieces, bool rightToLeft) {
  std::vector<std::vector<qsizetype>> blocks;
  qsizetype at = 0;
  for (const MessagePiece& piece : pieces) {
    std::vector<qsizetype> block;
    if (piece.value) {
      for (const qsizetype i : CharactersLeftToRight(piece.text, Qt::LayoutDirectionAuto, QApplication::font()))
        block.push_back(at + i);
    } else {
      for (qsizetype i = 0; i < piece.text.size(); ++i) block.push_back(at + i);
      if (rightToLeft) std::reverse(block.begin(), block.end());
    }
    at += piece.text.size();
    blocks.push_back(block);
  }
  if (rightToLeft) std::reverse(blocks.begin(), blocks.end());
  std::vector<qsizetype> order;
  for (const auto& block : blocks) order.insert(order.end(), block.begin(), block.end());
  return order;
}

QString Unmarked(const QString& text) {
  QString unmarked;
  for (const QChar c : text)
    if (!IsDirectionMark(c)) unmarked += c;
  return unmarked;
}

// Whether a text block that takes its direction from its first letter, inside what is
// set apart or not (as a selectable label's does), runs right to left.
bool FirstLetterRunsRightToLeft(const QString& text) {
  for (const QChar c : text) {
    if (c.direction() == QChar::DirL) return false;
    if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return true;
  }
  return false;
}

// A farm's name in Arabic or Hebrew, with digits or without, put into a message, in
// English and in a right-to-left language: the message reads in its sentence's
// direction, also when it starts with the name, and each name, path and reason in it is
// drawn as the same text alone, never run into the one beside it. A message of
// left-to-right words and names alone is left as it was.
TEST(MessageValues, EachIsDrawnAsItselfAndTheMessageInItsSentencesDirection) {
  const char16_t* names[] = {
      u"\u0645\u0632\u0631\u0639\u0629 \u0627\u0644\u062A\u0644",  // Arabic
      u"\u0645\u0632\u0631\u0639\u0629 2",                          // Arabic with a digit
      u"\u0645\u0632\u0631\u0639\u0629 \u0663 (\u0628)",            // Arabic-Indic digit, brackets
      u"\u05D7\u05D5\u05D5\u05EA \u05D4\u05D2\u05D1\u05E2\u05D4",  // Hebrew
      u"\u05D7\u05D5\u05D5\u05D4 12",                               // Hebrew with digits
      u"Hill Farm 2",
  };
  struct Sentence {
    const char* what;
    bool rightToLeft;
    std::vector<const char16_t*> words;  // before the first value, between two, after the last
    const char16_t* reason;
  };
  const Sentence sentences[] = {
      {"English", false, {u"", u" is a symbolic link to ", u", which cannot be opened (", u")"},
       u"No such file or directory"},
      {"Arabic", true,
       {u"", u" \u0631\u0627\u0628\u0637 \u0631\u0645\u0632\u064A \u0625\u0644\u0649 ",
        u"\u060C \u0648\u0647\u0648 \u063A\u064A\u0631 \u0645\u0648\u062C\u0648\u062F (", u")"},
       u"\u0627\u0644\u0645\u0644\u0641 \u063A\u064A\u0631 \u0645\u0648\u062C\u0648\u062F"},
  };
  for (const char16_t* name : names) {
    const QString farm = QString::fromUtf16(name);
    for (const Sentence& sentence : sentences) {
      SCOPED_TRACE(farm.toStdString() + " in " + sentence.what);
      const QStringList values = {QStringLiteral("/home/farmer/Acrefield Manager/Media/") + farm,
                                  QStringLiteral("/media/farmer/") + farm + QStringLiteral(" 2/pictures"),
                                  QString::fromUtf16(sentence.reason)};
      std::vector<MessagePiece> pieces;
      QString placeholders, numbered;
      for (size_t i = 0; i < sentence.words.size(); ++i) {
        const QString words = QString::fromUtf16(sentence.words[i]);
        pieces.push_back({words});
        placeholders += words;
        numbered += words;
        if (i < size_t(values.size())) {
          pieces.push_back({values[qsizetype(i)], true});
          placeholders += QStringLiteral("%s");
          numbered += QStringLiteral("%") + QString::number(i + 1);
        }
      }
      // A failure said of the farm itself: its name first.
      const QString reason = FillPlaceholders(placeholders, values);
      std::vector<MessagePiece> subject = {{farm, true}, {QStringLiteral(": ")}};
      subject.insert(subject.end(), pieces.begin(), pieces.end());
      const struct {
        const char* how;
        QString message;
        std::vector<MessagePiece> pieces;
      } filled[] = {
          {"FillPlaceholders", reason, pieces},
          {"FillNumbered", FillNumbered(numbered, values), pieces},
          {"SubjectWithReason", SubjectWithReason(farm, reason), subject},
      };
      const bool leftAsItIs = !sentence.rightToLeft && !IsSetApart(farm);
      for (const auto& f : filled) {
        SCOPED_TRACE(f.how);
        QString plain;
        for (const MessagePiece& piece : f.pieces) plain += piece.text;
        if (leftAsItIs) {
          EXPECT_EQ(f.message, plain);
          continue;
        }
        EXPECT_EQ(Unmarked(f.message), plain);
        EXPECT_EQ(f.message.isRightToLeft(), sentence.rightToLeft);
        EXPECT_EQ(FirstLetterRunsRightToLeft(f.message), sentence.rightToLeft);
        const std::vector<qsizetype> drawn = CharactersLeftToRight(
            f.message, sentence.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, QApplication::font());
        const std::vector<qsizetype> expected = SetApartLeftToRight(f.pieces, sentence.rightToLeft);
        const auto differs = std::mismatch(drawn.begin(), drawn.end(), expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected) << "from the " << (differs.first - drawn.begin()) << "th character on the left: "
                                   << plain.mid(differs.first == drawn.end() ? 0 : *differs.first).toStdString();
      }
    }
  }
}

// Values numbered as QString::arg numbers them: each may stand more than once and in any
// order; a number beyond the values, and a "%" before no number, stay as they are.
TEST(MessageValues, NumberedValuesAreFilledAsArgFillsThem) {
  const struct {
    const char16_t* text;
    QStringList values;
    const char16_t* filled;
  } cases[] = {
      {u"%2 after %1, %1 again", {QStringLiteral("a"), QStringLiteral("b")}, u"b after a, a again"},
      {u"%3 of %1 and 100% done", {QStringLiteral("x"), QStringLiteral("y")}, u"%3 of x and 100% done"},
      {u"%12 is %1", {QStringLiteral("one")}, u"%12 is one"},
      {u"%s stays", {QStringLiteral("v")}, u"%s stays"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillNumbered(QString::fromUtf16(c.text), c.values), QString::fromUtf16(c.filled))
        << QString::fromUtf16(c.text).toStdString();
}

}  // namespace
