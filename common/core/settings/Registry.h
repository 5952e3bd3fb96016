// The registry layer: keys holding typed values, with the classic status numbers, value
// types and calls, so that settings code keeps the semantics it was designed for.
//
// Each root key is one hive file in the REGEDIT4 text form (see RegistryHive.h) in
// $XDG_CONFIG_HOME/TWK: HKEY_CURRENT_USER in registry.reg, HKEY_LOCAL_MACHINE in
// machine.reg. A change re-reads the file under a lock file, changes the one value or
// key and replaces the file atomically, so several processes (the main program and the
// reminders program) can write at once without losing each other's values. Reads use a
// parsed copy that is refreshed whenever the file changed.
//
// Key and value names are compared without regard to case. All calls are thread-safe.
#pragma once

#include <cstdint>
#include <string>

// Status numbers of every call.
constexpr int32_t ERROR_SUCCESS = 0;
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_ACCESS_DENIED = 5;
constexpr int32_t ERROR_INVALID_HANDLE = 6;
constexpr int32_t ERROR_INVALID_PARAMETER = 87;
constexpr int32_t ERROR_DISK_FULL = 112;
constexpr int32_t ERROR_MORE_DATA = 234;
constexpr int32_t ERROR_NO_MORE_ITEMS = 259;
constexpr int32_t ERROR_REGISTRY_IO_FAILED = 1016;
constexpr int32_t ERROR_KEY_DELETED = 1018;

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

// What RegCreateKey did.
constexpr uint32_t REG_CREATED_NEW_KEY = 1;
constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// An open key; 0 is no key. Handles are opaque and are closed with RegCloseKey.
using HKEY = struct RegistryKeyHandle*;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

// Opens `subKey` (a path of names joined by '\'; empty: the key itself) below `parent`,
// creating it and its missing parents. `disposition` (optional) tells whether it was new.
int32_t RegCreateKey(HKEY parent, const char16_t* subKey, HKEY* result, uint32_t* disposition = nullptr);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist (*result stays 0).
int32_t RegOpenKey(HKEY parent, const char16_t* subKey, HKEY* result);
int32_t RegCloseKey(HKEY key);

// The current user's settings file when it was found damaged since the program started
// (lines that could not be read, their values lost), else empty. Its damaged form is
// kept beside it as "<file>.bad" at the next write.
std::string DamagedSettingsFile();

// Where this thread's last change of a value or key failed because the system refused a
// file: that file (the settings file, its lock file or folder) and the system's reason in
// words ("No space left on device", UTF-8). Both empty when that change succeeded or
// failed otherwise; a status alone keeps neither, and a user needs both to mend it.
struct SettingsFileFailure {
  std::string file;
  std::string reason;
};
SettingsFileFailure LastSettingsFileFailure();
// The current user's settings file.
std::string SettingsFilePath();

// Reads a value. With `data` null only *size (bytes) and *type are set. When *size is
// smaller than the value, nothing is copied, *size becomes the size needed and the
// result is ERROR_MORE_DATA. `type` and `size` may be null when not wanted (a null size
// reads nothing).
int32_t RegQueryValue(HKEY key, const char16_t* name, uint32_t* type, void* data, uint32_t* size);
// Creates or replaces a value (`name` null or empty: the value without a name).
int32_t RegSetValue(HKEY key, const char16_t* name, uint32_t type, const void* data, uint32_t size);
int32_t RegDeleteValue(HKEY key, const char16_t* name);
// Deletes `subKey` below `key` with all its sub-keys and values.
int32_t RegDeleteTree(HKEY key, const char16_t* subKey);

// Counts of the direct sub-keys and of the values of a key (either may be null).
int32_t RegQueryInfoKey(HKEY key, uint32_t* subKeyCount, uint32_t* valueCount);
// The name of the direct sub-key or value at `index` (in a stable order) into `name`;
// *capacity is in characters with the terminator, and becomes the length on success.
// ERROR_NO_MORE_ITEMS past the last one, ERROR_MORE_DATA when the name does not fit.
int32_t RegEnumKey(HKEY key, uint32_t index, char16_t* name, uint32_t* capacity);
int32_t RegEnumValue(HKEY key, uint32_t index, char16_t* name, uint32_t* capacity, uint32_t* type = nullptr);

// Groups many changes of this process (a refilled translation cache) into one write of
// the hive file. While a batch is open its lock file stays held, so other processes
// wait to write; changes from every thread of this process are kept in memory (and
// read back from there) and written once when the last open batch ends.
class RegistryWriteBatch {
 public:
  explicit RegistryWriteBatch(HKEY root = HKEY_CURRENT_USER);
  ~RegistryWriteBatch();
  RegistryWriteBatch(const RegistryWriteBatch&) = delete;
  RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
  // Ends the batch now; the status of the write.
  int32_t End();

 private:
  int root_;
  bool open_ = false;
};
