/*
 * Exercises a registry kept in a text file: the conversion between keys in memory and text, the
 * handle functions in the style of Windows, and the settings helpers on top of them. A write goes
 * to registry.reg in the test's home at once, unless a batch is open, and several tests compare
 * the bytes of that file. Others replace the file or fork writers, since the file is the state
 * that processes share. Tests in one process share it too, so they use key or value names of their
 * own or replace the file first.
 */
#include "core/texts/CaseFold.h"
#include "core/settings/Registry.h"
#include "core/settings/RegistryHive.h"
#include "core/settings/SettingsStore.h"

#include "TWACMisc.h"
#include "Utf16.h"
#include "support/ScopedEnv.h"
#include "support/ScratchLeftovers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

QString HiveFilePath() { return TestHome() + "/.config/TWK/registry.reg"; }

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadStoredFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the hive file the way another process does: a new file renamed over it.
void ReplaceHiveFile(const QByteArray& text) {
  QDir().mkpath(TestHome() + "/.config/TWK");
  // The temporary file lies in the same folder because a rename replaces its target in one step
  // within one file system. A reader finds the old file or the new one, not half of either.
  const QString temp = HiveFilePath() + ".test";
  QFile file(temp);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(HiveFilePath()).constData()), 0);
}

// Collects log lines while it lives. The handler belongs to the whole process, so one capture at a
// time can be in use, and the destructor takes it out before the lines it writes to are gone.
struct LogCapture {
  LogCapture() { fnSetMessageHandle(this, &LogCapture::Sink); }
  ~LogCapture() { fnSetMessageHandle(nullptr, nullptr); }
  // The handler is a plain function with a pointer, so the object comes back as self. The lock
  // keeps a line logged on another thread from meeting a call of All.
  static void Sink(void* self, const char16_t* line) {
    auto* capture = static_cast<LogCapture*>(self);
    std::lock_guard guard(capture->lock);
    capture->lines.push_back(QString::fromStdU16String(line));
  }
  QString All() {
    std::lock_guard guard(lock);
    return lines.join('\n');
  }
  std::mutex lock;
  QStringList lines;
};

// Any failure reads as "<missing>", so a comparison with the expected text fails with a readable
// message. The buffer starts as zeros, which ends a shorter text stored without a terminator. The
// size is given in bytes, here 1024.
std::u16string QueryText(HKEY key, const char16_t* name, uint32_t* type = nullptr) {
  char16_t buffer[512] = {};
  uint32_t size = sizeof buffer;
  if (RegQueryValue(key, name, type, buffer, &size) != ERROR_SUCCESS) return u"<missing>";
  return std::u16string(buffer);
}

// Closes its key when the scope ends, also when an ASSERT leaves the test early. operator& hands
// out the slot for a call to fill and does not close a key already held, so a guard is filled
// once.
class KeyGuard {
 public:
  explicit KeyGuard(HKEY key = nullptr) : key_(key) {}
  ~KeyGuard() {
    // The slot is still null when the open failed or was not tried.
    if (key_) RegCloseKey(key_);
  }
  HKEY* operator&() { return &key_; }
  operator HKEY() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

TEST(RegistryHive, EveryTypeAndTextRoundTripsThroughTheFileText) {
  // Gathers what could be taken for syntax of the file: quotes, a backslash before a line break,
  // both kinds of line end, a bracketed word and "=hex:". It also has a character outside the
  // basic plane.
  const std::u16string tricky = u"say \"hi\"\\ C:\\path\\\nline 2\r\nend é ✓ \U0001F404 [x] =hex:\\";
  // Half of a surrogate pair has no valid UTF-8 form, yet its bytes must come back unchanged.
  const std::u16string loneSurrogate = std::u16string(u"a") + char16_t(0xD800) + u"b";
  const uint32_t number = 0x2a;
  const uint8_t binary[] = {0, 1, 0xfe, 0xff};
  // The literal adds its own zero after the written one, so the list ends in two: 9 units, 18
  // bytes.
  const char16_t multi[] = u"one\0two\0";
  struct Case {
    std::u16string name;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  // Gives the bytes of the text and a terminator: "a" becomes 4 bytes, the last two of them zero.
  auto textData = [](const std::u16string& text) {
    std::vector<uint8_t> d((text.size() + 1) * 2, 0);
    std::memcpy(d.data(), text.data(), text.size() * 2);
    return d;
  };
  // Some data does not fit its type: a text without a terminator, one of three bytes, a number of
  // two bytes. Such values must keep their exact bytes and type and not be repaired. The value
  // with the empty name is the key's default value.
  const std::vector<Case> cases = {
      {u"Text \"quoted\" \\ name\n", REG_SZ, textData(tricky)},
      {u"Empty", REG_SZ, textData(u"")},
      {u"Lone surrogate", REG_SZ, textData(loneSurrogate)},
      {u"Unterminated", REG_SZ, {'a', 0, 'b', 0}},
      {u"Odd", REG_SZ, {'a', 0, 'b'}},
      {u"Number", REG_DWORD, {number, 0, 0, 0}},
      {u"Short dword", REG_DWORD, {1, 2}},
      {u"Binary", REG_BINARY, std::vector<uint8_t>(binary, binary + 4)},
      {u"Empty binary", REG_BINARY, {}},
      {u"Multi", REG_MULTI_SZ, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(multi),
                                                    reinterpret_cast<const uint8_t*>(multi) + sizeof multi)},
      {u"Quad", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"", REG_SZ, textData(u"default value")},
  };
  RegistryHive hive;
  hive.keys[u""];
  // The "]" inside the name must not end the section line early when the text is read. The
  // reference stays in use after the next call adds another key, so the container must not move
  // its elements when it grows.
  RegistryKeyNode& node = EnsureRegistryKey(hive, u"Software\\TWK\\Tricky]Key");
  EnsureRegistryKey(hive, u"Software\\Empty key");
  // Values are filed under the folded name, while the entry itself keeps the spelling to be
  // written out.
  for (const Case& c : cases) node.values[FoldCase(c.name)] = {c.name, c.type, c.data};

  const std::string text = FormatRegistryText(hive, u"HKEY_CURRENT_USER");
  EXPECT_NE(text.find("\"Number\"=dword:0000002a"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Binary\"=hex:00,01,fe,ff"), std::string::npos) << text;
  // A key without values needs its own section line, or it would be lost on the way through the
  // file.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Empty key]"), std::string::npos) << text;
  std::vector<RegistryProblem> problems;
  const RegistryHive back = ParseRegistryText(text, u"HKEY_CURRENT_USER", &problems);
  // The message is evaluated just when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front().reason;
  ASSERT_TRUE(back.keys.count(u"SOFTWARE\\EMPTY KEY"));
  // Keys are found by their folded path, here in capitals. The path stored in the node still has
  // the original spelling.
  const auto it = back.keys.find(u"SOFTWARE\\TWK\\TRICKY]KEY");
  ASSERT_NE(it, back.keys.end()) << text;
  EXPECT_EQ(it->second.path, u"Software\\TWK\\Tricky]Key");
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16::ToUtf8(c.name));
    const auto value = it->second.values.find(FoldCase(c.name));
    ASSERT_NE(value, it->second.values.end());
    EXPECT_EQ(value->second.name, c.name);
    EXPECT_EQ(value->second.type, c.type);
    EXPECT_EQ(value->second.data, c.data);
  }
}

TEST(Registry, NamesAreCaseInsensitiveAndKeepTheirSpelling) {
  KeyGuard key;
  uint32_t disposition = 0;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Options\\Windows", &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The size is in bytes and includes the terminator: "x" takes 2 + 2 = 4.
  ASSERT_EQ(RegSetValue(key, u"MainPos", REG_SZ, u"x", 4), ERROR_SUCCESS);

  KeyGuard again;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"SOFTWARE\\twk\\acrf\\options\\WINDOWS", &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(QueryText(again, u"MAINPOS"), u"x");
  // A write under another spelling replaces the data of the existing value and does not add a
  // second one. The enumeration and the file below still show the name as first written.
  ASSERT_EQ(RegSetValue(again, u"mainpos", REG_SZ, u"y", 4), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, u"MainPos"), u"y");

  char16_t name[64];
  uint32_t capacity = 64;
  ASSERT_EQ(RegEnumValue(key, 0, name, &capacity), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"MainPos");
  const QByteArray file = ReadStoredFile(HiveFilePath());
  EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Options\\Windows]\n\"MainPos\"=\"y\""))
      << file.toStdString();
}

TEST(Registry, QueryReportsSizesMoreDataAndMissingValues) {
  KeyGuard key;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"K", &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(key, u"V", REG_BINARY, "abcdef", 6), ERROR_SUCCESS);
  uint32_t type = 0, size = 0;
  // Without a buffer the call answers just the type and the size.
  EXPECT_EQ(RegQueryValue(key, u"V", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 6u);
  // The dashes show that a buffer too small for the value is left untouched, not partly filled.
  // The size comes back as the 6 bytes needed.
  char small[4] = {'-', '-', '-', '-'};
  size = 4;
  EXPECT_EQ(RegQueryValue(key, u"V", nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(small, 4), "----");
  EXPECT_EQ(RegQueryValue(key, u"missing", nullptr, small, &size), ERROR_FILE_NOT_FOUND);
  KeyGuard none;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"No\\Such\\Key", &none), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(static_cast<HKEY>(none), nullptr);
  // An invented handle must be recognised as unknown and not followed as a pointer.
  EXPECT_EQ(RegQueryValue(reinterpret_cast<HKEY>(uintptr_t{12345}), u"V", nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
}

TEST(Registry, EnumeratesDeletesTreesAndRefusesHandlesOfDeletedKeys) {
  KeyGuard top;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Top", &top), ERROR_SUCCESS);
  // Creating "B\\Deep" also creates B. Top therefore has the three direct keys A, B and C, and
  // Deep is not counted among them.
  for (const char16_t* sub : {u"A", u"B\\Deep", u"C"}) {
    KeyGuard k;
    ASSERT_EQ(RegCreateKey(top, sub, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValue(k, u"v", REG_DWORD, "\1\0\0\0", 4), ERROR_SUCCESS);
  }
  // The 9 shows that the call really writes the count: Top has no values of its own, and those of
  // its subkeys do not count.
  uint32_t subKeys = 0, values = 9;
  ASSERT_EQ(RegQueryInfoKey(top, &subKeys, &values), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(values, 0u);
  std::vector<std::u16string> names;
  char16_t name[16];
  for (uint32_t i = 0;; ++i) {
    // Set again for each call, because it is passed by address and the call may change it.
    uint32_t capacity = 16;
    const int32_t status = RegEnumKey(top, i, name, &capacity);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B", u"C"}));

  KeyGuard deep;
  ASSERT_EQ(RegOpenKey(top, u"b\\deep", &deep), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(top, u"B"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(top, u"B"), ERROR_FILE_NOT_FOUND);
  // The handle was opened before its tree was deleted. A write through it must fail and not bring
  // the key back.
  EXPECT_EQ(RegSetValue(deep, u"v", REG_DWORD, "\1\0\0\0", 4), ERROR_KEY_DELETED);
  ASSERT_EQ(RegQueryInfoKey(top, &subKeys, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_FALSE(ReadStoredFile(HiveFilePath()).contains("Deep"));
}

TEST(Registry, SeesChangesThatAnotherProcessMadeToTheFile) {
  uint32_t number = 0;
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &(number = 1), u"Options\\Defaults", u"Seen"), ERROR_SUCCESS);
  QByteArray text = ReadStoredFile(HiveFilePath());
  ASSERT_TRUE(text.contains("\"Seen\"=dword:00000001"));
  // Nothing tells the store about the replaced file, so the read below has to notice the change by
  // itself.
  text.replace("\"Seen\"=dword:00000001", "\"Seen\"=dword:00000002");
  ReplaceHiveFile(text);
  EXPECT_EQ(ReadRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"Seen"), ERROR_SUCCESS);
  EXPECT_EQ(number, 2u);
}

// A settings write killed between its scratch file and the rename leaves the scratch
// file beside the settings; the next start removes it when it first reads the settings,
// and nothing else of the folder.
TEST(Registry, TheFirstReadRemovesOldScratchFilesOfKilledWrites) {
  // A settings folder of its own, because the clean-up belongs to the first read of the settings.
  const QString config = TestHome() + "/next-start";
  const QString folder = config + "/TWK/";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString outside = TestHome() + "/outside.reg";
  ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
  // The link's target is made old as well, so a fresh target cannot be the reason why the link is
  // spared.
  ASSERT_TRUE(MakeAbandoned(outside));
  // A file goes when three things hold together: its name is ".part-" with 16 hex digits, it is
  // old, and it is no link. Just the first row meets them all; the others each miss at least one.
  const struct {
    const char* name;
    bool link;
    bool old;
    bool removed;
  } files[] = {
      {".part-0123456789abcdef", false, true, true},
      {".part-9876543210fedcba", false, false, false},  // a write of another program may still be using it
      {".part-1111111111111111", true, true, false},
      {"registry.reg.bad", false, true, false},  // the damaged file kept aside
      {"registry.reg.lock", false, true, false},
      // The user's own files, however much they look like a write's.
      {"registry.reg.backup", false, true, false},
      {"machine.reg.before", false, true, false},
      {"registry.reg.241215", false, true, false},
      {"registry.reg.Ab12Cd", false, true, false},
      {"notes.part-1", false, true, false},
  };
  for (const auto& file : files) {
    const QString path = folder + file.name;
    ASSERT_TRUE(file.link ? QFile::link(outside, path) : QFile(path).open(QIODevice::WriteOnly)) << file.name;
    if (file.old) {
      ASSERT_TRUE(MakeAbandoned(path)) << file.name;
    }
  }
  {
    // The variable points to the new folder inside this block alone. The value does not exist
    // there, so the read fails, but it is still a first read and cleans the folder.
    ScopedEnv env("XDG_CONFIG_HOME", &config);
    uint32_t number = 0;
    EXPECT_NE(ReadRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"Any"), ERROR_SUCCESS);
  }
  for (const auto& file : files) {
    const QFileInfo info(folder + file.name);
    // exists() follows a link to its target, so a link is asked for separately. A link left
    // without a target would otherwise count as removed.
    EXPECT_EQ(!info.exists() && !info.isSymLink(), file.removed) << file.name;
  }
  EXPECT_TRUE(QFileInfo(outside).isFile());
}

// In the running program reads look at the file once per event-loop turn: a value
// another program wrote must still be read from the next turn on.
TEST(Registry, InARunningEventLoopAnotherProcessWriteIsSeenFromTheNextTurn) {
  uint32_t number = 1;
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"Turn"), ERROR_SUCCESS);
  uint32_t before = 0;
  uint32_t after = 0;
  bool written = false;
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    // This read makes the program look at the file in the current turn, before the other process
    // writes.
    EXPECT_EQ(ReadRegistryDword(0, ProductKeyPath, &before, u"Options\\Defaults", u"Turn"), ERROR_SUCCESS);
    // The child changes its own copy of the memory, so the parent can learn of the new value
    // through the file alone. _exit ends the child without running the rest of the test or the
    // exit handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
      uint32_t two = 2;
      ::_exit(WriteRegistryDword(0, ProductKeyPath, &two, u"Options\\Defaults", u"Turn") == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    // Waiting here makes sure that the write is complete before the next turn begins.
    written = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A timer started inside a callback fires in a later turn, which is where the new value must
    // be seen.
    QTimer::singleShot(0, &loop, [&] {
      EXPECT_EQ(ReadRegistryDword(0, ProductKeyPath, &after, u"Options\\Defaults", u"Turn"), ERROR_SUCCESS);
      loop.quit();
    });
  });
  loop.exec();
  ASSERT_TRUE(written);
  EXPECT_EQ(before, 1u);
  EXPECT_EQ(after, 2u);
}

TEST(Registry, DamagedFileKeepsReadableValuesLogsAndIsSavedAside) {
  LogCapture log;
  const QByteArray damaged =
      "REGEDIT4\n\n"
      "[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Options\\Defaults]\n"
      "\"Good\"=\"kept\"\n"
      "garbage \x01\xff line\n"
      "\"BadNumber\"=dword:xyz\n"
      "\"Count\"=dword:00000007\n"
      "[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Options\\Locations\n"
      "\"Lost\"=\"in a broken section\"\n"
      "[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Options\\Windows]\n"
      "\"MainPos\"=dword:00100020\n"
      "\"Truncated\"=\"no closing quo";
  ReplaceHiveFile(damaged);

  char16_t text[32];
  EXPECT_EQ(ReadRegistryString(0, ProductKeyPath, u"Good", u"Options\\Defaults", text, 32), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"kept");
  uint32_t number = 99;
  EXPECT_EQ(ReadRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"Count"), ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(ReadRegistryDword(0, ProductKeyPath, &number, u"Options\\Windows", u"MainPos"), ERROR_SUCCESS);
  EXPECT_EQ(number, 0x00100020u);
  // A failed read must leave the caller's number as it was, so that a default put there beforehand
  // survives.
  number = 5;
  EXPECT_NE(ReadRegistryDword(0, ProductKeyPath, &number, u"Options\\Defaults", u"BadNumber"), ERROR_SUCCESS);
  EXPECT_EQ(number, 5u);
  EXPECT_NE(ReadRegistryString(0, ProductKeyPath, u"Truncated", u"Options\\Windows", text, 32), ERROR_SUCCESS);

  const QString logged = log.All();
  EXPECT_TRUE(logged.contains("registry.reg, line 5 cannot be read")) << logged.toStdString();
  EXPECT_TRUE(logged.contains("line 6 cannot be read")) << logged.toStdString();
  EXPECT_TRUE(logged.contains("line 12 cannot be read")) << logged.toStdString();
  EXPECT_TRUE(logged.contains("values that could be read are kept")) << logged.toStdString();

  // The next write keeps the readable values and saves the damaged file beside.
  ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"New", u"Options\\Defaults", u"v"), ERROR_SUCCESS);
  // The copy has the same bytes as the damaged file, so the lines that could not be read are not
  // lost when the file is rewritten.
  EXPECT_EQ(ReadStoredFile(HiveFilePath() + ".bad"), damaged);
  const QByteArray rewritten = ReadStoredFile(HiveFilePath());
  EXPECT_TRUE(rewritten.contains("\"Good\"=\"kept\"")) << rewritten.toStdString();
  EXPECT_TRUE(rewritten.contains("\"Count\"=dword:00000007"));
  std::vector<RegistryProblem> problems;
  ParseRegistryText(rewritten.toStdString(), u"HKEY_CURRENT_USER", &problems);
  EXPECT_TRUE(problems.empty());
}

TEST(Registry, BinaryJunkAndEmptyFilesDoNotCrash) {
  LogCapture log;
  // The length 9 is given because the bytes start with zeros, where a plain C string would end.
  // The last text stops in the middle of a hex byte.
  for (const QByteArray& junk : {QByteArray(), QByteArray("\0\0\0\xff\xfe[[[", 9), QByteArray(5000, '\\'),
                                 QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:0")}) {
    ReplaceHiveFile(junk);
    char16_t text[8];
    EXPECT_NE(ReadRegistryString(0, ProductKeyPath, u"x", u"A", text, 8), ERROR_SUCCESS);
    // Junk in the file must not block later writes: after one write the value reads back.
    EXPECT_EQ(WriteRegistryString(0, ProductKeyPath, u"x", u"A", u"ok"), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegistryString(0, ProductKeyPath, u"x", u"A", text, 8), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"ok");
  }
}

TEST(Registry, KeyPathsDeeperOrLongerThanTheRegistryAllowsAreRefused) {
  LogCapture log;
  // 40 KB of levels: read as one refused line, not as twenty thousand keys.
  QByteArray deep = "REGEDIT4\n[HKEY_CURRENT_USER";
  // Each turn adds two characters, 40,000 in all.
  for (int i = 0; i < 20000; ++i) deep += "\\a";
  deep += "]\n\"x\"=\"y\"\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"kept\"\n";
  std::vector<RegistryProblem> problems;
  const RegistryHive hive = ParseRegistryText(deep.toStdString(), u"HKEY_CURRENT_USER", &problems);
  // The two keys are the root and A. The refused line adds no levels, and the section after it is
  // read as usual.
  EXPECT_EQ(hive.keys.size(), 2u);
  ASSERT_GE(problems.size(), 1u);  // the key line (its values are skipped with it)
  EXPECT_EQ(problems[0].line, 2);

  HKEY key = nullptr;
  // 255 units is the longest name allowed for one level; the same name with one more letter is
  // refused below.
  const std::u16string longest(255, u'n');
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, (u"Software\\" + longest).c_str(), &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, (u"Software\\" + longest + u"n").c_str(), &key, nullptr),
            ERROR_INVALID_PARAMETER);
  std::u16string levels = u"Software";
  // Starts at 1 because "Software" is the first level. The path then has exactly kMaxKeyLevels
  // levels, and one more is refused.
  for (size_t i = 1; i < kMaxKeyLevels; ++i) levels += u"\\k";
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, levels.c_str(), &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, (levels + u"\\k").c_str(), &key, nullptr), ERROR_INVALID_PARAMETER);
}

// Two processes writing different values at the same time: every value survives.
TEST(Registry, ConcurrentWritersInTwoProcessesLoseNoValue) {
  constexpr int kWriters = 2;
  constexpr int kWrites = 60;
  std::vector<pid_t> children;
  // Both children are started before the parent waits for either, so that their writes overlap.
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A failed check inside a child would not reach the parent's test result, so failures are
      // counted and passed on through the exit status.
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        const std::u16string name = utf16::FromUtf8("W" + std::to_string(writer) + "_" + std::to_string(i));
        // Writer 1 at step 5 stores 1005. No two writes have the same number, so a value that
        // landed under the wrong name shows as well as a lost one.
        uint32_t value = uint32_t(writer * 1000 + i);
        if (WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Defaults", name.c_str()) != ERROR_SUCCESS)
          ++failures;
        if (WriteRegistryString(0, ProductKeyPath, name.c_str(), u"Options\\Texts", name.c_str()) != ERROR_SUCCESS)
          ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int missing = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kWrites; ++i) {
      const std::u16string name = utf16::FromUtf8("W" + std::to_string(writer) + "_" + std::to_string(i));
      // No writer stores this number, so a read that left it unchanged cannot pass for a correct
      // one.
      uint32_t value = 0xffffffff;
      char16_t text[16];
      if (ReadRegistryDword(0, ProductKeyPath, &value, u"Options\\Defaults", name.c_str()) != ERROR_SUCCESS ||
          value != uint32_t(writer * 1000 + i))
        ++missing;
      if (ReadRegistryString(0, ProductKeyPath, name.c_str(), u"Options\\Texts", text, 16) != ERROR_SUCCESS ||
          std::u16string(text) != name)
        ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST(Registry, AWriteBatchWritesTheFileOnceAtItsEnd) {
  // Gives the file some content first, so the comparison inside the batch has real bytes to hold
  // against.
  ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"Before", u"Lang\\ENU", u"x"), ERROR_SUCCESS);
  const QByteArray before = ReadStoredFile(HiveFilePath());
  {
    RegistryWriteBatch batch;
    // Ending the inner batch reports success but writes nothing, because the outer one is still
    // open. The file is written when the outer batch ends with the block.
    RegistryWriteBatch nested;
    for (int i = 10000; i < 10300; ++i) {
      const std::u16string name = utf16::FromUtf8(std::to_string(i));
      ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, name.c_str(), u"Lang\\ENU", u"text"), ERROR_SUCCESS);
    }
    EXPECT_EQ(nested.End(), ERROR_SUCCESS);
    char16_t text[8];
    // Reads in this process already see the values that wait in the batch, although the file does
    // not have them yet.
    EXPECT_EQ(ReadRegistryString(0, ProductKeyPath, u"10299", u"Lang\\ENU", text, 8), ERROR_SUCCESS);
    EXPECT_EQ(ReadStoredFile(HiveFilePath()), before);  // other processes still see the old file
  }
  const QByteArray after = ReadStoredFile(HiveFilePath());
  EXPECT_TRUE(after.contains("\"10000\"=\"text\"") && after.contains("\"10299\"=\"text\""));
  EXPECT_TRUE(after.contains("\"Before\"=\"x\""));
}
