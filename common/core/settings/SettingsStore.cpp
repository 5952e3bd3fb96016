/*
 * Reads, writes and deletes settings held as single values in sub-keys of a product key. A read or
 * write uses the caller's product handle or, when that is null, opens the product key for the
 * call; it then opens or creates the sub-key and handles one value. ProductKey and SubKey close
 * what the call opened, also on an early return. Status numbers are passed up to the caller, and
 * the 8-byte read is the exception that hides a failed value read behind its zeroed output.
 */
#include "core/settings/SettingsStore.h"

#include "core/settings/RegistryReadPass.h"

#include "Utf16.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr char16_t kListSettingsKey[] = u"Config\\LV";

// The product key for one call: the caller's handle, or one opened for the call and
// closed when it ends.
class ProductKey {
 public:
  // Opening creates a missing product key, so even a read with a null handle can add it. A failure
  // shows only in status(), which must be checked before get() is used.
  ProductKey(HKEY handle, const char16_t* productKeyPath) : handle_(handle) {
    if (!handle_) {
      status_ = OpenProductKey(&handle_, productKeyPath);
      owned_ = true;
    }
  }
  ~ProductKey() {
    // A handle passed in by the caller stays open, since it belongs to the caller.
    if (owned_) CloseProductKey(&handle_);
  }
  ProductKey(const ProductKey&) = delete;
  ProductKey& operator=(const ProductKey&) = delete;

  int32_t status() const { return status_; }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
  int32_t status_ = ERROR_SUCCESS;
  bool owned_ = false;
};

// A sub-key held open for the length of one call.
class SubKey {
 public:
  ~SubKey() {
    if (key_) RegCloseKey(key_);
  }
  // Open and Create write over `key_` without closing it, so use one object for one key.
  int32_t Open(HKEY parent, const char16_t* path) { return RegOpenKey(parent, path, &key_); }
  int32_t Create(HKEY parent, const char16_t* path, uint32_t* disposition = nullptr) {
    return RegCreateKey(parent, path, &key_, disposition);
  }
  // Closes the key now, for calls whose result is the close status.
  int32_t Close() {
    const int32_t status = RegCloseKey(key_);
    // Cleared so that the destructor does not close the same handle again.
    key_ = nullptr;
    return status;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Fills the whole buffer, not just its first character: ReadText takes a last character other than
// zero as a sign that the value reached it.
void ClearText(char16_t* buffer, int capacity) {
  if (buffer && capacity > 0) std::fill_n(buffer, capacity, u'\0');
}

// Reads a value of any type as text into a buffer of `capacity` characters that was
// cleared before. The stored bytes must be whole characters and leave room for a
// terminator: an odd byte count half-fills a character, and a value that reaches the
// last character counts as too long, so a successful read is always terminated.
int32_t ReadText(HKEY key, const char16_t* valueName, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return ERROR_INVALID_PARAMETER;
  const uint32_t bytes = uint32_t(capacity) * sizeof(char16_t);
  uint32_t size = bytes;
  const int32_t status = RegQueryValue(key, valueName, nullptr, buffer, &size);
  if (status != ERROR_SUCCESS) return status;
  // With a capacity of 4, "abc" and its terminator fill all 8 bytes and pass, as the last
  // character is 0. "abcd" stored without a terminator also has 8 bytes but ends in 'd' and is
  // refused.
  if (size % sizeof(char16_t) != 0 || buffer[capacity - 1] != 0) {
    ClearText(buffer, capacity);
    return ERROR_MORE_DATA;
  }
  return ERROR_SUCCESS;
}

int32_t WriteText(HKEY key, const char16_t* valueName, const char16_t* text) {
  // The terminator is stored with the text: "on" takes (2 + 1) * 2 = 6 bytes.
  const size_t length = utf16::Length(text);
  return RegSetValue(key, valueName, REG_SZ, text ? text : u"", uint32_t((length + 1) * sizeof(char16_t)));
}

// Writes one value into `subKey` (created when missing); the result is the write
// status, or the close status after a successful write.
int32_t WriteTyped(HKEY handle, const char16_t* productKeyPath, const char16_t* subKey, const char16_t* valueName,
                   uint32_t type, const void* data, uint32_t size) {
  // Declared before the sub-key, so it is destroyed after it and the sub-key is closed first.
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Create(product.get(), subKey)) return status;
  if (const int32_t status = RegSetValue(key.get(), valueName, type, data, size)) return status;
  return key.Close();
}

}  // namespace

int32_t OpenProductKey(HKEY* handle, const char16_t* productKeyPath) {
  if (!handle) return ERROR_INVALID_PARAMETER;
  // An open handle is kept as it is, so calling this again neither opens a second key nor looks at
  // the path.
  if (*handle) return ERROR_SUCCESS;
  return RegCreateKey(HKEY_CURRENT_USER, productKeyPath, handle);
}

int32_t CloseProductKey(HKEY* handle) {
  // Nothing to close counts as success. The handle is nulled after a close, so a second call does
  // no harm.
  if (!handle || !*handle) return ERROR_SUCCESS;
  const int32_t status = RegCloseKey(*handle);
  *handle = nullptr;
  return status;
}

int32_t ReadRegistryString(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                           const char16_t* subKey, char16_t* buffer, int capacity) {
  // Done before anything can fail, so the caller finds an empty text when a key cannot be opened.
  ClearText(buffer, capacity);
  // Made before the keys are opened and alive until the return, so that opening them and reading
  // the value share one look at the file.
  const RegistryReadPass pass;
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Open(product.get(), subKey)) return status;
  return ReadText(key.get(), valueName, buffer, capacity);
}

int32_t ReadRegistryText(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                         const char16_t* subKey, std::u16string* text) {
  if (!text) return ERROR_INVALID_PARAMETER;
  text->clear();
  const RegistryReadPass pass;
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Open(product.get(), subKey)) return status;
  // The size asked first may have grown by the read (another program wrote meanwhile).
  std::vector<char16_t> buffer;
  int32_t status = ERROR_MORE_DATA;
  // Asks for the size, then reads with it. If the value grew in between, the read gives
  // ERROR_MORE_DATA and the loop asks again; any other status ends it.
  for (uint32_t size = 0; status == ERROR_MORE_DATA;) {
    if (const int32_t asked = RegQueryValue(key.get(), valueName, nullptr, nullptr, &size)) return asked;
    // The extra character stays zero and ends the text even when the stored data has no
    // terminator. It also makes room for an odd size: 5 bytes give 2 + 1 characters, or 6 bytes.
    buffer.assign(size / sizeof(char16_t) + 1, u'\0');
    status = RegQueryValue(key.get(), valueName, nullptr, buffer.data(), &size);
    if (status == ERROR_SUCCESS && size % sizeof(char16_t) != 0) return ERROR_MORE_DATA;
  }
  if (status != ERROR_SUCCESS) return status;
  // Copies up to the first null, so of data holding several texts only the first is returned.
  text->assign(buffer.data());
  return ERROR_SUCCESS;
}

int32_t WriteRegistryString(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                            const char16_t* subKey, const char16_t* text) {
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Create(product.get(), subKey)) return status;
  return WriteText(key.get(), valueName, text);
}

int32_t ReadRegistryDword(HKEY handle, const char16_t* productKeyPath, uint32_t* number, const char16_t* subKey,
                          const char16_t* valueName) {
  const RegistryReadPass pass;
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Open(product.get(), subKey)) return status;
  uint8_t bytes[4];
  uint32_t size = sizeof bytes;
  uint32_t type = REG_NONE;
  const int32_t status = RegQueryValue(key.get(), valueName, &type, bytes, &size);
  // The number is touched only by a REG_DWORD of exactly 4 bytes, so a default set by the caller
  // survives otherwise. The status can still be ERROR_SUCCESS then, for example for a 2-byte
  // value, so it does not prove that a number was read.
  if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof bytes && number)
    std::memcpy(number, bytes, sizeof bytes);
  return status;
}

int32_t ReadRegistryDword(HKEY handle, const char16_t* productKeyPath, int32_t* number, const char16_t* subKey,
                          const char16_t* valueName) {
  // The bits are passed unchanged: a stored ffffffff is read as -1.
  return ReadRegistryDword(handle, productKeyPath, reinterpret_cast<uint32_t*>(number), subKey, valueName);
}

int32_t WriteRegistryDword(HKEY handle, const char16_t* productKeyPath, const uint32_t* number,
                           const char16_t* subKey, const char16_t* valueName) {
  if (!number) return ERROR_INVALID_PARAMETER;
  return WriteTyped(handle, productKeyPath, subKey, valueName, REG_DWORD, number, sizeof *number);
}

int32_t WriteRegistryDword(HKEY handle, const char16_t* productKeyPath, const int32_t* number,
                           const char16_t* subKey, const char16_t* valueName) {
  return WriteRegistryDword(handle, productKeyPath, reinterpret_cast<const uint32_t*>(number), subKey, valueName);
}

int32_t ReadRegistryBinary8(HKEY handle, const char16_t* productKeyPath, void* data8, const char16_t* subKey,
                            const char16_t* valueName) {
  // Zeroed first, so a value that is missing or has another type or size reads as eight zero
  // bytes.
  if (data8) std::memset(data8, 0, 8);
  const RegistryReadPass pass;
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Open(product.get(), subKey)) return status;
  uint8_t bytes[8];
  uint32_t size = sizeof bytes;
  uint32_t type = REG_NONE;
  if (RegQueryValue(key.get(), valueName, &type, bytes, &size) == ERROR_SUCCESS && type == REG_BINARY &&
      size == sizeof bytes && data8)
    std::memcpy(data8, bytes, sizeof bytes);
  // The result tells whether the keys could be opened and closed, not whether the value was found.
  return key.Close();
}

int32_t WriteRegistryBinary8(HKEY handle, const char16_t* productKeyPath, const void* data8,
                             const char16_t* subKey, const char16_t* valueName) {
  // `data8` must point to at least 8 readable bytes, as the size is fixed.
  if (!data8) return ERROR_INVALID_PARAMETER;
  return WriteTyped(handle, productKeyPath, subKey, valueName, REG_BINARY, data8, 8);
}

int32_t ReadListSetting(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName, char16_t* buffer,
                        int capacity) {
  ClearText(buffer, capacity);
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  uint32_t disposition = 0;
  // Unlike the other reads, this one creates the sub-key when it is missing. A new key cannot hold
  // the value yet, so the call then succeeds with the cleared buffer; in an existing key a missing
  // value gives the status of the read.
  if (const int32_t status = key.Create(product.get(), kListSettingsKey, &disposition)) return status;
  if (disposition == REG_CREATED_NEW_KEY) return ERROR_SUCCESS;
  return ReadText(key.get(), valueName, buffer, capacity);
}

int32_t WriteListSetting(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                         const char16_t* text) {
  ProductKey product(handle, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return product.status();
  SubKey key;
  if (const int32_t status = key.Create(product.get(), kListSettingsKey)) return status;
  return WriteText(key.get(), valueName, text);
}

int32_t DeleteRegistryValues(HKEY key) {
  uint32_t count = 0;
  if (const int32_t status = RegQueryInfoKey(key, nullptr, &count)) return status;
  std::vector<char16_t> name(16384);
  // Runs from the last index down, so a deletion does not shift the values still to come: with 3
  // values it takes 2, 1, 0. Counting up would skip every second one.
  for (uint32_t index = count; index-- > 0;) {
    // Set anew each round, because RegEnumValue replaces it with the length of the name it found.
    // A failure stops the loop and leaves the remaining values in place.
    uint32_t capacity = uint32_t(name.size());
    if (const int32_t status = RegEnumValue(key, index, name.data(), &capacity)) return status;
    if (const int32_t status = RegDeleteValue(key, name.data())) return status;
  }
  return ERROR_SUCCESS;
}

void DeleteListSettings(const char16_t* productKeyPath) {
  ProductKey product(nullptr, productKeyPath);
  if (product.status() != ERROR_SUCCESS) return;
  // Removes the list key with everything below it. The status is dropped, so the caller does not
  // learn whether there was anything to delete.
  RegDeleteTree(product.get(), kListSettingsKey);
}
