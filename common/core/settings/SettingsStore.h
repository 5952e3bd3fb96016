// The settings of the programs: typed values below the product key of the current
// user's registry. Every call takes an open product-key handle or 0 (then it opens the
// product key itself and closes it again) and the product key path; results are the
// registry's status numbers (ERROR_SUCCESS = 0).
//
// Argument orders differ on purpose: strings and list settings take the value name
// before the sub-key, numbers and binaries take the data pointer, then sub-key, then
// value name.
#pragma once

#include "core/settings/Registry.h"

#include <cstdint>
#include <string>

// The product key below HKEY_CURRENT_USER.
inline constexpr char16_t ProductKeyPath[] = u"Software\\TWK\\ACRF";

// Creates or opens the product key into *handle when *handle is 0 (it stays 0 on
// failure); a non-zero *handle is left as it is (result 0).
int32_t OpenProductKey(HKEY* handle, const char16_t* productKeyPath);
// Closes a non-zero *handle and sets it to 0.
int32_t CloseProductKey(HKEY* handle);

// Clears `capacity` characters of `buffer`, then reads the value whatever its type.
// A text that does not fit (terminator included), or stored bytes that are no whole
// number of characters, answer ERROR_MORE_DATA and leave the buffer cleared; a successful
// read is always terminated within the capacity.
int32_t ReadRegistryString(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                           const char16_t* subKey, char16_t* buffer, int capacity);
// Reads a text value whole, however long (a folder's path, say): what ReadRegistryString
// reads, without its capacity. Stored bytes that are no whole number of characters answer
// ERROR_MORE_DATA; `text` is empty whenever the result is not 0. A text stored with its
// terminator ends there.
int32_t ReadRegistryText(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                         const char16_t* subKey, std::u16string* text);
int32_t WriteRegistryString(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                            const char16_t* subKey, const char16_t* text);

// Stores the value into *number only when it is a REG_DWORD: the caller sets its
// default first.
int32_t ReadRegistryDword(HKEY handle, const char16_t* productKeyPath, uint32_t* number, const char16_t* subKey,
                          const char16_t* valueName);
int32_t ReadRegistryDword(HKEY handle, const char16_t* productKeyPath, int32_t* number, const char16_t* subKey,
                          const char16_t* valueName);
int32_t WriteRegistryDword(HKEY handle, const char16_t* productKeyPath, const uint32_t* number,
                           const char16_t* subKey, const char16_t* valueName);
int32_t WriteRegistryDword(HKEY handle, const char16_t* productKeyPath, const int32_t* number,
                           const char16_t* subKey, const char16_t* valueName);

// Clears the 8 bytes, then stores the value only when it is an 8-byte REG_BINARY.
// Answers 0 once the sub-key opened, whether or not the value was there.
int32_t ReadRegistryBinary8(HKEY handle, const char16_t* productKeyPath, void* data8, const char16_t* subKey,
                            const char16_t* valueName);
int32_t WriteRegistryBinary8(HKEY handle, const char16_t* productKeyPath, const void* data8,
                             const char16_t* subKey, const char16_t* valueName);

// Saved list-column settings in the sub-key Config\LV. Reading creates the sub-key when
// it is missing, and then answers 0 with an empty text; texts are read as
// ReadRegistryString reads them.
int32_t ReadListSetting(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName, char16_t* buffer,
                        int capacity);
int32_t WriteListSetting(HKEY handle, const char16_t* productKeyPath, const char16_t* valueName,
                         const char16_t* text);

// Deletes every value of the open key `key`, from the last one to the first; answers the
// first failing status.
int32_t DeleteRegistryValues(HKEY key);
// Deletes Config\LV below the product key, and with it every saved column setting.
void DeleteListSettings(const char16_t* productKeyPath);
