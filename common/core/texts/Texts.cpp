// Interface texts by number, the choice of language and the translation cache.
#include "core/texts/Texts.h"

#include "TWACMisc.h"
#include "core/files/IniFile.h"
#include "core/settings/LocaleTable.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextDirection.h"
#include "core/texts/TextUtil.h"

#include <QDir>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

// The language in effect, set by InitLanguage. Both numbers 0 mean that no translation is looked
// up and GetText answers with the default texts.
uint16_t LanguagePrimary = 0;
uint16_t LanguageSub = 0;
char16_t LanguageCode[5] = u"0000";

namespace {

// Guards the three globals above: workers read texts while the user changes the language.
std::mutex g_languageLock;
std::mutex g_folderLock;
QString g_languageFolderForTests;

// The primary languages for which InitLanguage looks for files; any other gets the built-in texts
// without a file being touched.
constexpr std::array<uint16_t, 11> kSupportedPrimaryLanguages = {6, 7, 8, 9, 10, 12, 16, 19, 20, 22, 29};
constexpr int kLanguageNameLength = 50;
constexpr int kTranslationLength = 512;
constexpr int kTextCapacity = 4096;

// Two lower-case hex digits for each number: primary 16 and sublanguage 1 give "1001". The code is
// part of the language file names and of the cache key, so both change if its form does.
QString CodeOf(uint16_t primary, uint16_t subLanguage) {
  return QStringLiteral("%1%2").arg(primary, 2, 16, QLatin1Char('0')).arg(subLanguage, 2, 16, QLatin1Char('0'));
}

// Pads to five digits, 42 to "00042": the name of a text both in the language files and in the
// cache, so writer and reader must both use it.
QString NumberName(int number) { return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')); }

std::u16string U16(const QString& text) { return text.toStdU16String(); }

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Any other character counts as 0, so a caller that must refuse it has to ask IsHexDigit first.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

// Replaces a backslash and `letter` by a blank and the control character. Two units stay two
// units, so the text keeps its length and nothing has to be moved.
void ReplacePairs(char16_t* text, char16_t letter, char16_t control) {
  for (char16_t* p = text; p[0] && p[1]; ++p) {
    if (p[0] == u'\\' && p[1] == letter) {
      p[0] = u' ';
      p[1] = control;
      ++p;
    }
  }
}

// The last-write time of a file as a FILETIME: 100-nanosecond steps since 1601.
bool LastWriteTime(const QString& path, uint64_t* fileTime) {
  struct stat info;
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
  *fileTime = (uint64_t(info.st_mtim.tv_sec) + kSecondsFrom1601To1970) * 10000000ULL + uint64_t(info.st_mtim.tv_nsec) / 100;
  return true;
}

// One of the two files a language consists of. LoadTranslations fills `ini` when the file has been
// read, and `time` only after both files have passed their version check.
struct LanguageFile {
  QString path;
  std::optional<IniFile> ini;
  uint64_t time = 0;
};

void LogLanguageProblem(int level, const QString& text) {
  fnLogMsg(0, ProductKeyPath, level, 0, u"%s", U16(text).c_str());
}

// Writes the texts MIN..MAX of one file into the cache; empty texts are left out.
void CopyTranslations(HKEY handle, const char16_t* productKeyPath, const std::u16string& cacheKey,
                      const IniFile& ini) {
  const long long first = ini.IntValue(QStringLiteral("CONTROL"), QStringLiteral("MIN"), 0);
  // Text numbers have five digits; a larger MAX must not make this loop run for ever.
  const long long last = std::min(ini.IntValue(QStringLiteral("CONTROL"), QStringLiteral("MAX"), 0), 99999LL);
  for (long long number = first; number <= last; ++number) {
    const QString name = NumberName(int(number));
    const QString text = ini.Value(QStringLiteral("TRANSLATIONS"), name).left(kTranslationLength);
    // A number without a value in the cache makes GetText use the caller's default text.
    if (text.isEmpty()) continue;
    WriteRegistryString(handle, productKeyPath, U16(name).c_str(), cacheKey.c_str(), U16(text).c_str());
  }
}

void EmptyCache(HKEY handle, const char16_t* productKeyPath, const std::u16string& cacheKey) {
  HKEY product = handle;
  if (OpenProductKey(&product, productKeyPath) != ERROR_SUCCESS) return;
  HKEY cache = nullptr;
  // A cache that does not exist yet is no error: there is nothing to empty.
  if (RegOpenKey(product, cacheKey.c_str(), &cache) == ERROR_SUCCESS) {
    DeleteRegistryValues(cache);
    RegCloseKey(cache);
  }
  // Closed only when OpenProductKey put another key in its place; the caller's own handle stays
  // open.
  if (product != handle) CloseProductKey(&product);
}

}  // namespace

// Works in place and needs no capacity, because no replacement is longer than what it replaces:
// "\n" keeps its two units and "U+" with four digits shrinks from six units to one.
void ExpandTextEscapes(char16_t* text) {
  if (!text) return;
  ReplacePairs(text, u't', u'\t');
  ReplacePairs(text, u'n', u'\n');
  size_t length = 0;
  while (text[length]) ++length;
  size_t i = 0;
  while (i + 1 < length) {
    if (text[i] != u'U' || text[i + 1] != u'+') {
      ++i;
      continue;
    }
    // A whole escape takes six units; with fewer left, none can follow and the rest stays as it
    // is.
    if (length - i < 6) break;
    if (!IsHexDigit(text[i + 2])) {
      ++i;
      continue;
    }
    char16_t value = 0;
    // "U+20AC" gives 2, 0, 10 and 12, which add up to 0x20AC, one UTF-16 unit. A character beyond
    // U+FFFF therefore needs two escapes, one for each surrogate.
    for (size_t k = 2; k < 6; ++k) value = char16_t(value * 16 + HexValue(text[i + k]));
    text[i] = value;
    // Moves what follows the six units, with the terminator (the + 1), to just behind the new
    // character; the text is then five units shorter.
    std::memmove(text + i + 1, text + i + 6, (length - i - 6 + 1) * sizeof(char16_t));
    length -= 5;
    // The search goes on at the character just written.
  }
}

// Takes the text from the cache of the language in effect and otherwise from `defaultText`; number
// 0 stands for a text that has no translation. Escapes are expanded at the end, so they work in
// translations and default texts alike.
void GetText(HKEY handle, const char16_t* productKeyPath, int number, const char16_t* defaultText, char16_t* buffer,
             int capacity) {
  if (!buffer || capacity <= 0) return;
  const QString fallback = QString::fromUtf16(defaultText ? defaultText : u"");
  if (number == 0) {
    CopyToBuffer(fallback, buffer, capacity);
  } else {
    // Cleared first, so that a lookup that writes nothing leaves an empty buffer, the sign below
    // to take the default.
    std::fill_n(buffer, capacity, u'\0');
    bool inEffect = false;
    std::u16string cacheKey;
    {
      // Both numbers are read under one lock, so a change of language cannot mix the halves of two
      // codes. The lock is released before the settings are read.
      std::lock_guard guard(g_languageLock);
      inEffect = LanguagePrimary != 0 || LanguageSub != 0;
      cacheKey = u"Lang\\" + U16(CodeOf(LanguagePrimary, LanguageSub));
    }
    if (inEffect)
      ReadRegistryString(handle, productKeyPath, U16(NumberName(number)).c_str(), cacheKey.c_str(), buffer, capacity);
    if (!buffer[0]) CopyToBuffer(fallback, buffer, capacity);
  }
  ExpandTextEscapes(buffer);
}

QString Text(int number, const char16_t* defaultText) {
  std::array<char16_t, kTextCapacity> buffer{};
  GetText(nullptr, ProductKeyPath, number, defaultText, buffer.data(), int(buffer.size()));
  return QString::fromUtf16(buffer.data());
}

QString LanguageFolder() {
  {
    std::lock_guard guard(g_folderLock);
    // A folder set by SetLanguageFolderForTests goes before the program's own.
    if (!g_languageFolderForTests.isEmpty()) return g_languageFolderForTests;
  }
  char16_t folder[4096] = {};
  GetProgramDir(folder, 4096);
  return QString::fromUtf16(folder);
}

void SetLanguageFolderForTests(const QString& folder) {
  std::lock_guard guard(g_folderLock);
  // File names are put directly behind the folder, so it must end in a slash. An empty folder
  // brings back the program's own.
  g_languageFolderForTests = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// Makes sure the cache holds the texts of one language and answers 1 when it can be used, whether
// it was refilled or already up to date; `rebuilt` tells the two apart. Both files must exist, be
// readable and have the expected version before the cache is touched, so a failure up to there
// leaves an earlier cache as it was.
int LoadTranslations(HKEY handle, const char16_t* productKeyPath, int expectedVersion, uint16_t primary,
                     uint16_t subLanguage, int* rebuilt) {
  if (rebuilt) *rebuilt = 0;
  const QString code = CodeOf(primary, subLanguage);
  const std::u16string cacheKey = u"Lang\\" + U16(code);
  const QString folder = LanguageFolder();
  LanguageFile files[2] = {{QStringLiteral("%1DSK_%2.INI").arg(folder, code), {}, 0},
                           {QStringLiteral("%1COM_%2.INI").arg(folder, code), {}, 0}};

  for (LanguageFile& file : files) {
    if (!QFile::exists(file.path)) {
      LogLanguageProblem(kLogInfo, QStringLiteral("Language file %1 not found").arg(file.path));
      return 0;
    }
    QString error;
    file.ini = IniFile::Load(file.path, &error);
    if (!file.ini) {
      LogLanguageProblem(kLogNotice, QStringLiteral("Language file %1 cannot be read: %2").arg(file.path, error));
      return 0;
    }
    const long long version = file.ini->IntValue(QStringLiteral("CONTROL"), QStringLiteral("VERSION"), 0);
    if (version != expectedVersion) {
      LogLanguageProblem(kLogNotice, QStringLiteral("Language file %1 has version %2, expected %3")
                                         .arg(file.path)
                                         .arg(version)
                                         .arg(expectedVersion));
      return 0;
    }
  }
  for (LanguageFile& file : files) {
    if (!LastWriteTime(file.path, &file.time)) {
      LogLanguageProblem(kLogNotice, QStringLiteral("Language file %1 cannot be examined").arg(file.path));
      return 0;
    }
  }

  uint32_t cachedVersion = 0;
  uint64_t cachedDsk = 0;
  uint64_t cachedCom = 0;
  // The cache is compared step by step with the version, the times of both files and the language
  // name; the first difference ends the comparison and leads to a refill.
  bool stale = ReadRegistryDword(handle, productKeyPath, &cachedVersion, cacheKey.c_str(), u"Ver") != ERROR_SUCCESS ||
               cachedVersion != uint32_t(expectedVersion);
  if (!stale) {
    ReadRegistryBinary8(handle, productKeyPath, &cachedDsk, cacheKey.c_str(), u"DateDSK");
    stale = cachedDsk != files[0].time;
  }
  if (!stale) {
    ReadRegistryBinary8(handle, productKeyPath, &cachedCom, cacheKey.c_str(), u"DateCOM");
    stale = cachedCom != files[1].time;
  }
  // Cut to the length that the buffer for the cached name below can hold, so that a longer name
  // still compares equal to its stored copy.
  const QString dskLanguage =
      files[0].ini->Value(QStringLiteral("CONTROL"), QStringLiteral("LANGUAGE")).left(kLanguageNameLength);
  const QString comLanguage =
      files[1].ini->Value(QStringLiteral("CONTROL"), QStringLiteral("LANGUAGE")).left(kLanguageNameLength);
  if (!stale) {
    char16_t cached[kLanguageNameLength + 1] = {};
    ReadRegistryString(handle, productKeyPath, u"Language", cacheKey.c_str(), cached, kLanguageNameLength + 1);
    const QString cachedLanguage = QString::fromUtf16(cached);
    // Only the name from the DSK file is stored, so both files must name the language alike, apart
    // from case, for the cache to be kept.
    stale = QLocale().toLower(cachedLanguage) != QLocale().toLower(dskLanguage) ||
            QLocale().toLower(cachedLanguage) != QLocale().toLower(comLanguage);
  }
  if (!stale) return 1;

  // The cache is refilled in one write of the settings file instead of one per text.
  RegistryWriteBatch batch;
  // The old values go first, so that texts dropped from the files do not linger. "Ver" goes with
  // them: if a check below then returns 0, the next call finds no version and takes the cache as
  // stale.
  EmptyCache(handle, productKeyPath, cacheKey);
  for (const LanguageFile& file : files) {
    const unsigned long long first = file.ini->IntValue(QStringLiteral("CONTROL"), QStringLiteral("MIN"), 0);
    const unsigned long long last = file.ini->IntValue(QStringLiteral("CONTROL"), QStringLiteral("MAX"), 0);
    // MIN equal to MAX is refused too, so a file must span at least two numbers.
    if (first == 0 || last == 0 || first >= last) {
      LogLanguageProblem(kLogNotice, QStringLiteral("Language file %1 has no valid MIN and MAX").arg(file.path));
      return 0;
    }
  }
  CopyTranslations(handle, productKeyPath, cacheKey, *files[0].ini);
  // Written second, so where both files hold a text of the same number, the one from the COM file
  // stays.
  CopyTranslations(handle, productKeyPath, cacheKey, *files[1].ini);

  const uint32_t version = uint32_t(expectedVersion);
  // From here on come the values that the next call compares to decide whether the cache is still
  // good; the times are those read from the files above.
  WriteRegistryDword(handle, productKeyPath, &version, cacheKey.c_str(), u"Ver");
  WriteRegistryString(handle, productKeyPath, u"Language", cacheKey.c_str(), U16(dskLanguage).c_str());
  WriteRegistryBinary8(handle, productKeyPath, &files[0].time, cacheKey.c_str(), u"DateDSK");
  WriteRegistryBinary8(handle, productKeyPath, &files[1].time, cacheKey.c_str(), u"DateCOM");
  if (rebuilt) *rebuilt = 1;
  return 1;
}

// Tries the language as asked, then its primary language with sublanguage 0, then settles for the
// built-in texts: primary 7 with sublanguage 2 looks for the files of "0702" and then of "0700".
// The answer tells only whether the cache was refilled; which language was chosen stands in the
// globals.
int InitLanguage(uint32_t localeId, HKEY handle, const char16_t* productKeyPath, int expectedVersion) {
  const uint32_t lcid = localeId ? localeId : LcidOfLocale(QLocale());
  uint16_t primary = PrimaryLanguageOf(lcid);
  uint16_t subLanguage = SubLanguageOf(lcid);
  int rebuilt = 0;
  const bool supported =
      std::find(kSupportedPrimaryLanguages.begin(), kSupportedPrimaryLanguages.end(), primary) !=
      kSupportedPrimaryLanguages.end();
  if (!supported) {
    primary = subLanguage = 0;
  } else if (LoadTranslations(handle, productKeyPath, expectedVersion, primary, subLanguage, &rebuilt)) {
    // the language as asked
  } else if (LoadTranslations(handle, productKeyPath, expectedVersion, primary, 0, &rebuilt)) {
    subLanguage = 0;
  } else {
    primary = subLanguage = 0;
    LogLanguageProblem(kLogInfo, QStringLiteral("No usable language files; the built-in English texts are used"));
  }
  // Locked only now, after the slow work on files, so that threads in GetText do not wait for it;
  // the three globals then change together.
  std::lock_guard guard(g_languageLock);
  LanguagePrimary = primary;
  LanguageSub = subLanguage;
  const QString code = CodeOf(primary, subLanguage);
  std::copy_n(code.utf16(), 4, LanguageCode);
  LanguageCode[4] = 0;
  return rebuilt;
}

void InstallLogTextLookup() {
  fnSetTextLookup([](const char16_t* productKeyPath, int number, const char16_t* defaultText, char16_t* buffer,
                     int capacity) {
    // A caller without a product key path gets the texts of this program's own.
    GetText(nullptr, productKeyPath ? productKeyPath : ProductKeyPath, number, defaultText, buffer, capacity);
  });
}

// Replaces %1 to %99 by the value of that number in a single pass, so a "%1" inside a value is not
// filled again. A number without a value stays as typed: with three values, "%12" remains "%12"
// and does not become the first value followed by "2".
QString FillNumbered(const QString& text, const QStringList& values) {
  const bool apart = SetsValuesApart(text, values);
  QString filled;
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype digits = 0;
    int number = 0;
    // isDigit also accepts the digits of other scripts, for which subtracting u'0' would give a
    // wrong number; the limit 0x80 leaves only the ASCII ones.
    while (text[i] == u'%' && digits < 2 && i + 1 + digits < text.size() && text[i + 1 + digits].isDigit() &&
           text[i + 1 + digits].unicode() < 0x80) {
      number = number * 10 + (text[i + 1 + digits].unicode() - u'0');
      ++digits;
    }
    if (digits > 0 && number >= 1 && number <= values.size()) {
      const QString& value = values[number - 1];
      filled += apart ? IsolateMessageField(value) : value;
      // Stops on the last digit; the loop's own step then goes past it.
      i += digits;
    } else {
      filled += text[i];
    }
  }
  return apart ? WithSentenceDirection(filled) : filled;
}

QString SubjectWithReason(const QString& subject, const QString& reason) {
  // The reason is the sentence and the subject a value in it, so the direction of the whole
  // follows the reason.
  if (!SetsValuesApart(reason, {subject})) return subject + QStringLiteral(": ") + reason;
  return WithSentenceDirection(IsolateMessageField(subject) + QStringLiteral(": ") + reason);
}

QString WithReason(const QString& text, const QString& reason) {
  return reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
}

// Fills %d, %s and %c in the order they stand, each with the next value whatever its letter: "%s
// of %d" with "a" and "3" gives "a of 3". Placeholders beyond the last value stay as typed, and
// surplus values are dropped.
QString FillPlaceholders(const QString& text, const QStringList& values) {
  const bool apart = SetsValuesApart(text, values);
  QString filled;
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool placeholder = text[i] == u'%' && i + 1 < text.size() &&
                             (text[i + 1] == u'd' || text[i + 1] == u's' || text[i + 1] == u'c');
    if (placeholder && next < values.size()) {
      filled += apart ? IsolateMessageField(values[next]) : values[next];
      ++next;
      ++i;
    } else {
      filled += text[i];
    }
  }
  // Done on the filled text, because only there can it be seen whether the first letter lies in a
  // value.
  return apart ? WithSentenceDirection(filled) : filled;
}
