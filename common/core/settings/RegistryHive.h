// The contents of one registry hive in memory, and its text form: a REGEDIT4-style file
// with one "[ROOT\key path]" section per key and one line per value:
//   "name"="text"          REG_SZ (quotes, backslashes and line breaks escaped)
//   "name"=dword:0000002a  REG_DWORD
//   "name"=hex:01,02       REG_BINARY
//   "name"=hex(7):..       any other type, or data that the forms above cannot carry
//   @=...                  the value without a name
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RegistryValue {
  std::u16string name;  // as written by its creator
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

struct RegistryKeyNode {
  std::u16string path;  // as written by its creator, components joined by '\'
  // Values by FoldCase(name).
  std::map<std::u16string, RegistryValue> values;
};

struct RegistryHive {
  // Keys by FoldCase(path); the root key has the empty path and always exists.
  std::map<std::u16string, RegistryKeyNode> keys;
};

// A line of a hive file that could not be read.
struct RegistryProblem {
  int line = 0;  // 1-based; 0 for the file as a whole
  std::string reason;
};

// Reads the text of a hive file whose sections name `rootName` (such as
// "HKEY_CURRENT_USER"). Unreadable lines are skipped and listed in `problems`; every
// readable value is kept.
RegistryHive ParseRegistryText(std::string_view text, std::u16string_view rootName,
                               std::vector<RegistryProblem>* problems);

// The text of a hive file (UTF-8).
std::string FormatRegistryText(const RegistryHive& hive, std::u16string_view rootName);

// The key of `path` (a normalised path), created with its missing parents. A new key
// takes the spelling of `path`; existing parents keep theirs.
RegistryKeyNode& EnsureRegistryKey(RegistryHive& hive, const std::u16string& path);

// The registry's limits on a key path: at most 512 levels, each name at most 255
// characters. A deeper or longer path is refused wherever it comes from, so that a
// small settings file cannot make the hive grow past all bounds.
inline constexpr size_t kMaxKeyLevels = 512;
inline constexpr size_t kMaxKeyNameLength = 255;
bool IsAllowedKeyPath(std::u16string_view normalizedPath);

// A key path with empty components removed ("\A\\B\" -> "A\B").
std::u16string NormalizeKeyPath(std::u16string_view path);
