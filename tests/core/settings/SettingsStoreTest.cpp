/*
 * Checks that settings survive the way into the settings file and back, and what the readers leave
 * in their output when a value is missing, too long or of another type. Values are stored with the
 * writers and read through a matching or deliberately mismatched reader; byte counts that form no
 * whole character are planted by replacing the file's text. Outputs are preset to recognisable
 * values, so stale data shows up. Passing 0 as the key handle works without opening a key first,
 * while the last test opens one and passes it on.
 */
#include "core/settings/SettingsStore.h"

#include "core/files/ApplicationFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr char16_t kDefaults[] = u"Options\\Defaults";

// The reader is told only the capacity, not the real size. With capacity 3 the buffer holds 7
// characters, and the last 4 must still be '#'. The result is cut at the first zero, so a reader
// that forgot the terminator would return '#' characters instead of the expected text.
std::u16string ReadText(const char16_t* name, const char16_t* subKey, int capacity, int32_t* status) {
  std::u16string buffer(size_t(capacity) + 4, u'#');  // guard characters behind the capacity
  *status = ReadRegistryString(0, ProductKeyPath, name, subKey, buffer.data(), capacity);
  EXPECT_EQ(buffer.substr(size_t(capacity)), u"####") << "wrote past the capacity";
  return std::u16string(buffer.c_str());
}

// Puts a settings file in place as a user or another program could have written it.
void PlantSettingsFile(const QByteArray& text) {
  const QString folder = TestHome() + "/.config/TWK";
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile file(folder + "/registry.reg");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("REGEDIT4\n\n" + text);
}

// The bytes as the settings file writes binary data: "41,00,42".
QByteArray HexBytes(const QByteArray& bytes) { return bytes.toHex(','); }

}  // namespace

TEST(SettingsStore, NumberReadsKeepTheDefaultUnlessADwordIsStored) {
  uint32_t stored = 42;
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &stored, kDefaults, u"Stored"), ERROR_SUCCESS);
  // "5" and its terminator take 2 x 2 = 4 bytes, the size of a DWORD, so only the stored type
  // tells this value from a number.
  ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"AsText", kDefaults, u"5"), ERROR_SUCCESS);
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(WriteRegistryBinary8(0, ProductKeyPath, eight, kDefaults, u"AsBinary"), ERROR_SUCCESS);

  struct Case {
    const char16_t* subKey;
    const char16_t* name;
    bool ok;
    uint32_t expected;
  };
  // An expected 7 is the preset coming back untouched. "STORED" finds the value written as
  // "Stored": names are looked up without regard to case.
  const Case cases[] = {
      {kDefaults, u"Stored", true, 42},
      {kDefaults, u"STORED", true, 42},
      {kDefaults, u"Missing", false, 7},
      {u"No\\Such\\Key", u"Stored", false, 7},
      {kDefaults, u"AsText", true, 7},      // a text of 4 bytes: read, but not a number
      {kDefaults, u"AsBinary", false, 7},   // 8 bytes do not fit 4: more data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    // Set anew for each case, or the 42 read by one case could pass for the result of the next.
    uint32_t number = 7;
    const int32_t status = ReadRegistryDword(0, ProductKeyPath, &number, c.subKey, c.name);
    EXPECT_EQ(status == ERROR_SUCCESS, c.ok) << status;
    EXPECT_EQ(number, c.expected);
  }
  // The same DWORD calls take signed numbers: the 32 bits are stored unchanged, and -3 must not
  // come back as 4294967293.
  int32_t negative = -3;
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &negative, kDefaults, u"Signed"), ERROR_SUCCESS);
  int32_t back = 0;
  EXPECT_EQ(ReadRegistryDword(0, ProductKeyPath, &back, kDefaults, u"Signed"), ERROR_SUCCESS);
  EXPECT_EQ(back, -3);
}

TEST(SettingsStore, TextReadsNeedRoomForTheTerminator) {
  // The quotes, the backslash and the line break are characters a line-based file with quoted
  // names has to encode, so the round trip covers that too.
  const std::u16string text = u"Hill \"Farm\" \\ 1\nline";
  ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"Name", kDefaults, text.c_str()), ERROR_SUCCESS);
  // The text has 20 characters: a capacity of 21 holds it with its terminator, 20 is refused. The
  // refused read returns an empty text, not the first 19 characters.
  const int length = int(text.size());
  int32_t status = -1;
  EXPECT_EQ(ReadText(u"Name", kDefaults, length + 1, &status), text);
  EXPECT_EQ(status, ERROR_SUCCESS);
  EXPECT_EQ(ReadText(u"Name", kDefaults, length, &status), u"");
  EXPECT_EQ(status, ERROR_MORE_DATA);
  EXPECT_EQ(ReadText(u"Missing", kDefaults, 8, &status), u"");
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);

  // A text reader takes whatever bytes are stored.
  const uint32_t number = 0x00420041;  // "AB" in UTF-16
  // In little-endian order the bytes are 41 00 42 00: two characters and no terminator. The reader
  // has to add one, hence success with room for 3 and refusal with room for 2.
  ASSERT_EQ(WriteRegistryDword(0, ProductKeyPath, &number, kDefaults, u"Number"), ERROR_SUCCESS);
  EXPECT_EQ(ReadText(u"Number", kDefaults, 3, &status), u"AB");
  EXPECT_EQ(status, ERROR_SUCCESS);
  // ... but never hands back an unterminated buffer.
  EXPECT_EQ(ReadText(u"Number", kDefaults, 2, &status), u"");
  EXPECT_EQ(status, ERROR_MORE_DATA);
}

TEST(SettingsStore, TextReadsOfStoredBytesAreTerminatedOrRefused) {
  PlantSettingsFile(
      "[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Options\\Defaults]\n"
      "\"\"=hex:41\n"
      "\"Odd\"=hex:41,00,42\n"
      "\"Whole\"=hex:41,00,42,00\n"
      "\"Terminated\"=hex:41,00,00,00\n"
      "[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Config\\LV]\n"
      "\"ANI_1_W\"=hex:31,00,30\n");
  struct Case {
    const char16_t* name;
    int capacity;
    int32_t status;
    std::u16string text;
  };
  // "Whole" is 4 bytes, so 2 characters, and needs a third place for the added terminator.
  // "Terminated" is also 4 bytes but brings its own zero, so room for 2 is enough.
  const Case cases[] = {
      {u"", 1, ERROR_MORE_DATA, u""},      // one byte fills half of the only character
      {u"Odd", 4, ERROR_MORE_DATA, u""},   // room enough, but half a character
      {u"Whole", 2, ERROR_MORE_DATA, u""},  // no room for the terminator
      {u"Whole", 3, ERROR_SUCCESS, u"AB"},
      {u"Terminated", 2, ERROR_SUCCESS, u"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " in " +
                 std::to_string(c.capacity));
    int32_t status = -1;
    EXPECT_EQ(ReadText(c.name, kDefaults, c.capacity, &status), c.text);
    EXPECT_EQ(status, c.status);
  }

  // The planted value is 3 bytes, one and a half characters. On refusal the list reader zeroes all
  // 4 characters of the capacity, not just the first, and leaves those behind it alone.
  std::u16string buffer(8, u'#');
  EXPECT_EQ(ReadListSetting(0, ProductKeyPath, u"ANI_1_W", buffer.data(), 4), ERROR_MORE_DATA);
  EXPECT_EQ(buffer, std::u16string(4, u'\0') + u"####");
}

// Folders the settings keep are read whole, however long; only stored bytes that are no
// whole number of characters are refused.
TEST(SettingsStore, APathTheSettingsKeepIsReadWhole) {
  for (const int length : {260, 261, 345, 5000}) {
    SCOPED_TRACE(length);
    // The leading slash counts towards the length, so 260 means a slash and 259 letters.
    const QString folder = u'/' + QString(length - 1, u'f');
    ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"Backups", kLocationsSubKey, folder.toStdU16String().c_str()),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey,
                                  folder.toStdU16String().c_str()),
              ERROR_SUCCESS);
    // The preset text shows that the reader replaces the string and does not append to it.
    std::u16string text = u"left over";
    EXPECT_EQ(ReadRegistryText(0, ProductKeyPath, u"Backups", kLocationsSubKey, &text), ERROR_SUCCESS);
    EXPECT_EQ(QString::fromStdU16String(text), folder);
    EXPECT_EQ(LocationSetting(u"Backups"), folder);
    // The application folder gains a closing slash that is not stored, while LocationSetting
    // returns the stored text as it is.
    EXPECT_EQ(ApplicationFolderPath(), folder + u'/');
  }
  std::u16string text = u"left over";
  EXPECT_EQ(ReadRegistryText(0, ProductKeyPath, u"Missing", kLocationsSubKey, &text), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(text.empty());

  // 8,191 bytes: the last character is half there.
  PlantSettingsFile("[HKEY_CURRENT_USER\\Software\\TWK\\ACRF\\Options\\Locations]\n"
                    "\"ApplicationPath\"=hex:" +
                    HexBytes(QByteArray("/\0", 2).repeated(4095) + "x") + "\n");
  text = u"left over";
  EXPECT_EQ(ReadRegistryText(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, &text), ERROR_MORE_DATA);
  EXPECT_TRUE(text.empty());
  // In Qt an empty string equals a null one, so this asks for no path at all: a refused value must
  // not turn into a lone slash.
  EXPECT_EQ(ApplicationFolderPath(), QString());
}

TEST(SettingsStore, Binary8IsClearedAndReadOnlyWhenItIsEightBinaryBytes) {
  const uint8_t stamp[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  ASSERT_EQ(WriteRegistryBinary8(0, ProductKeyPath, stamp, u"Lang\\ENU", u"DateDSK"), ERROR_SUCCESS);
  ASSERT_EQ(WriteRegistryString(0, ProductKeyPath, u"Text", u"Lang\\ENU", u"12345678"), ERROR_SUCCESS);
  uint8_t out[8];
  EXPECT_EQ(ReadRegistryBinary8(0, ProductKeyPath, out, u"Lang\\ENU", u"DateDSK"), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(out, stamp, 8), 0);
  const uint8_t zeros[8] = {};
  // A missing value in an existing key and a value of another type both count as success with
  // eight zero bytes. Only the missing key further down gives an error, and the output is cleared
  // there as well.
  for (const char16_t* name : {u"DateCOM", u"Text"}) {
    // Filled anew before each read, so the zeros can only come from the reader.
    std::memset(out, 0xAA, 8);
    EXPECT_EQ(ReadRegistryBinary8(0, ProductKeyPath, out, u"Lang\\ENU", name), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(out, zeros, 8), 0);
  }
  std::memset(out, 0xAA, 8);
  EXPECT_EQ(ReadRegistryBinary8(0, ProductKeyPath, out, u"Lang\\DEU", u"DateDSK"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(std::memcmp(out, zeros, 8), 0);
}

TEST(SettingsStore, ListSettingsAfterDeletion) {
  ASSERT_EQ(WriteListSetting(0, ProductKeyPath, u"ANI_1_W", u"100,50,50"), ERROR_SUCCESS);
  char16_t buffer[32];
  EXPECT_EQ(ReadListSetting(0, ProductKeyPath, u"ANI_1_W", buffer, 32), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"100,50,50");
  EXPECT_EQ(ReadListSetting(0, ProductKeyPath, u"ANI_1_O", buffer, 32), ERROR_FILE_NOT_FOUND);

  DeleteListSettings(ProductKeyPath);
  DeleteListSettings(ProductKeyPath);  // nothing left to delete: does nothing
  HKEY key = 0;
  // Has to be checked before the next list read, because that read creates the key again.
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Config\\LV", &key), ERROR_FILE_NOT_FOUND);

  buffer[0] = u'x';
  // The first read after the deletion finds no key, creates it and reports success with an empty
  // text. The second read below finds the key without the value and reports it as not found.
  EXPECT_EQ(ReadListSetting(0, ProductKeyPath, u"ANI_1_W", buffer, 32), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"");
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Software\\TWK\\ACRF\\Config\\LV", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ReadListSetting(0, ProductKeyPath, u"ANI_1_W", buffer, 32), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(WriteListSetting(0, ProductKeyPath, u"ANI_1_W", u"80"), ERROR_SUCCESS);
  EXPECT_EQ(ReadListSetting(0, ProductKeyPath, u"ANI_1_W", buffer, 32), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"80");
}

TEST(SettingsStore, GivenHandlesStayOpenAndDeleteRegistryValuesEmptiesAKey) {
  HKEY product = 0;
  ASSERT_EQ(OpenProductKey(&product, ProductKeyPath), ERROR_SUCCESS);
  ASSERT_NE(product, nullptr);
  // A handle that is already set is kept: the call succeeds and opens nothing in its place.
  HKEY same = product;
  EXPECT_EQ(OpenProductKey(&same, ProductKeyPath), ERROR_SUCCESS);
  EXPECT_EQ(same, product);

  for (const char16_t* name : {u"10100", u"10101", u"10102"})
    ASSERT_EQ(WriteRegistryString(product, ProductKeyPath, name, u"Lang\\ENU", u"text"), ERROR_SUCCESS);
  HKEY lang = 0;
  // Opening a subkey through the handle shows that the three writes did not close it.
  ASSERT_EQ(RegOpenKey(product, u"Lang\\ENU", &lang), ERROR_SUCCESS);
  EXPECT_EQ(DeleteRegistryValues(lang), ERROR_SUCCESS);
  // Preset to 9 so that the 0 must come from the query. The key itself outlives the deletion, as
  // its handle still answers.
  uint32_t values = 9;
  ASSERT_EQ(RegQueryInfoKey(lang, nullptr, &values), ERROR_SUCCESS);
  EXPECT_EQ(values, 0u);
  RegCloseKey(lang);

  // Closing also sets the handle to null, which makes the second close harmless. The copy in
  // `same` is not reset and must not be used from here on.
  EXPECT_EQ(CloseProductKey(&product), ERROR_SUCCESS);
  EXPECT_EQ(product, nullptr);
  EXPECT_EQ(CloseProductKey(&product), ERROR_SUCCESS);
}
