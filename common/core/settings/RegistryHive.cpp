/*
 * Converts a registry hive between its REGEDIT4 text and the maps that hold it in memory. Parsing
 * goes line by line: a key line picks the current key, and the value lines after it are stored
 * there until the next key line. A line that cannot be read is reported and skipped, so it does
 * not cost the lines after it. Formatting walks the maps in the order of their folded names and
 * falls back to typed hex where no simpler form carries the bytes. The two directions mirror each
 * other, so a changed text form needs a change on both sides.
 */
#include "core/settings/RegistryHive.h"

#include "core/texts/CaseFold.h"
#include "core/settings/Registry.h"

#include "Utf16.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// `prefix` must be given in lower case, since only `s` is folded: 'D' (68) + 32 is 'd' (100).
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char a = s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] + 32) : s[i];
    if (a != prefix[i]) return false;
  }
  return true;
}

// A quoted text starting at s[pos] == '"'; on success pos is just past the closing quote.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out) {
  out.clear();
  for (size_t i = pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    // A backslash at the very end has no partner and is taken as it stands; the loop then runs out
    // and the text counts as unclosed.
    if (c == '\\' && i + 1 < s.size()) {
      const char e = s[++i];
      if (e == 'n') out.push_back('\n');
      else if (e == 'r') out.push_back('\r');
      else if (e == '\\' || e == '"') out.push_back(e);
      else {  // not one of ours: keep it as it stands
        out.push_back('\\');
        out.push_back(e);
      }
      continue;
    }
    out.push_back(c);
  }
  return false;
}

// Works on UTF-8 bytes, which is sound because the four escaped characters are ASCII and their
// bytes never occur inside a longer UTF-8 sequence. Escaped line breaks keep a value on one line,
// as the line-based parser needs.
std::string EscapeText(std::u16string_view text) {
  std::string out;
  for (const char c : utf16::ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// An empty list is valid and gives no bytes, but an empty item is refused, so "01,,02" and a
// trailing comma fail. "1f" gives 1 * 16 + 15 = 31. On failure `out` may hold the bytes read so
// far.
bool ParseHexBytes(std::string_view s, std::vector<uint8_t>& out) {
  out.clear();
  s = TrimSpaces(s);
  if (s.empty()) return true;
  while (true) {
    const std::string_view item = TrimSpaces(s.substr(0, s.find(',')));
    if (item.size() != 2 || !IsHexDigit(item[0]) || !IsHexDigit(item[1])) return false;
    out.push_back(uint8_t(HexValue(item[0]) * 16 + HexValue(item[1])));
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

// Adds the terminator that stored text carries: "ab" becomes (2 + 1) * 2 = 6 bytes.
std::vector<uint8_t> TextData(std::u16string_view text) {
  std::vector<uint8_t> data((text.size() + 1) * sizeof(char16_t), 0);
  if (!text.empty()) std::memcpy(data.data(), text.data(), text.size() * sizeof(char16_t));
  return data;
}

// The text of REG_SZ data when it is one terminated text that the quoted form carries
// unchanged; else the data is written in the hex form.
bool DataAsPlainText(const std::vector<uint8_t>& data, std::u16string& text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  // The last character is the terminator and is left out: 6 bytes are 3 characters, of which 2 are
  // kept.
  text.assign(data.size() / 2 - 1, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
  if (data[data.size() - 1] != 0 || data[data.size() - 2] != 0) return false;
  // EscapeText has no escape for a null character, so data with one inside goes to the hex form.
  if (text.find(u'\0') != std::u16string::npos) return false;
  // Text that does not come back equal from UTF-8 would be changed by a save and a load, so it
  // goes to hex too.
  return utf16::FromUtf8(utf16::ToUtf8(text)) == text;
}

class Parser {
 public:
  // The root name is kept as a view, so its text must outlive the parser. The root key is made
  // here, so even an empty file gives a hive that has one.
  Parser(std::u16string_view rootName, std::vector<RegistryProblem>* problems)
      : rootName_(rootName), problems_(problems) {
    hive_.keys[u""];
  }

  void Feed(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    bool sawHeader = false;
    bool sawContent = false;
    while (!text.empty()) {
      std::string_view line = NextLine(text, number);
      const std::string_view trimmed = TrimSpaces(line);
      if (trimmed.empty() || trimmed.front() == ';') continue;
      // The header counts only as the first line that is neither blank nor a comment; a later one
      // ends up in Value and is reported there.
      if (!sawContent && trimmed == "REGEDIT4") {
        sawHeader = true;
        sawContent = true;
        continue;
      }
      sawContent = true;
      if (trimmed.front() == '[') {
        Section(trimmed, number);
        continue;
      }
      std::string joined;
      if (trimmed.back() == '\\' && trimmed.find("=hex") != std::string_view::npos) {
        // A long hex list may go on over several lines, each but the last ending in '\'.
        joined.assign(trimmed.substr(0, trimmed.size() - 1));
        while (!text.empty()) {
          const std::string_view more = TrimSpaces(NextLine(text, number));
          if (!more.empty() && more.back() == '\\') {
            joined.append(more.substr(0, more.size() - 1));
            continue;
          }
          joined.append(more);
          break;
        }
        Value(joined, number);
        continue;
      }
      Value(trimmed, number);
    }
    // A missing header is reported but nothing is dropped for it, and a file without content is no
    // problem.
    if (sawContent && !sawHeader) Problem(0, "the file does not start with REGEDIT4");
  }

  // Moves the hive out, so this is the last call on a parser.
  RegistryHive Take() { return std::move(hive_); }

 private:
  // Cuts the first line off `text`. The last line may lack its line break, and a '\r' before the
  // break is dropped, so both line-end styles read alike.
  static std::string_view NextLine(std::string_view& text, int& number) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  void Problem(int line, std::string reason) {
    if (problems_) problems_->push_back({line, std::move(reason)});
  }

  void Section(std::string_view line, int number) {
    // Cleared before the checks, so that the values below a refused key line are dropped instead
    // of landing in the key before it.
    current_ = nullptr;
    if (line.back() != ']') {
      Problem(number, "a key line without its closing bracket");
      return;
    }
    const std::u16string full = utf16::FromUtf8(line.substr(1, line.size() - 2));
    const size_t slash = full.find(u'\\');
    const std::u16string_view root = std::u16string_view(full).substr(0, slash);
    if (!EqualsIgnoringCase(root, rootName_)) {
      Problem(number, "a key outside " + utf16::ToUtf8(rootName_));
      return;
    }
    const std::u16string path =
        slash == std::u16string::npos ? std::u16string() : NormalizeKeyPath(std::u16string_view(full).substr(slash + 1));
    if (!IsAllowedKeyPath(path)) {
      Problem(number, "a key path deeper or longer than the registry allows");
      return;
    }
    // The pointer stays good while later sections add keys, because a std::map does not move its
    // elements.
    current_ = &EnsureRegistryKey(hive_, path);
  }

  void Value(std::string_view line, int number) {
    RegistryValue value;
    size_t pos = 0;
    std::string name;
    if (line.front() == '@') {
      pos = 1;
    } else if (line.front() != '"' || !ReadQuoted(line, pos, name)) {
      Problem(number, "a line that is neither a key nor a value");
      return;
    }
    value.name = utf16::FromUtf8(name);
    const std::string_view rest = TrimSpaces(line.substr(pos));
    if (rest.empty() || rest.front() != '=') {
      Problem(number, "a value without '='");
      return;
    }
    const std::string_view data = TrimSpaces(rest.substr(1));
    if (!ParseData(data, value)) {
      Problem(number, "the data of value \"" + name + "\" cannot be read");
      return;
    }
    if (!current_) return;  // a value of a section that was refused (already reported)
    // When a name occurs twice in a key, in whatever case, the later line wins. std::move is only
    // a cast here, so the name is still whole when it is folded.
    current_->values[FoldCase(value.name)] = std::move(value);
  }

  static bool ParseData(std::string_view data, RegistryValue& value) {
    if (!data.empty() && data.front() == '"') {
      size_t pos = 0;
      std::string text;
      // Anything but spaces after the closing quote makes the whole line unreadable.
      if (!ReadQuoted(data, pos, text) || !TrimSpaces(data.substr(pos)).empty()) return false;
      value.type = REG_SZ;
      value.data = TextData(utf16::FromUtf8(text));
      return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
      const std::string_view digits = data.substr(6);
      // Eight hex digits fill 32 bits, so more would overflow. Fewer are accepted: "2a" gives 2 *
      // 16 + 10 = 42.
      if (digits.empty() || digits.size() > 8) return false;
      uint32_t number = 0;
      for (const char c : digits) {
        if (!IsHexDigit(c)) return false;
        number = number * 16 + uint32_t(HexValue(c));
      }
      value.type = REG_DWORD;
      value.data.resize(4);
      std::memcpy(value.data.data(), &number, 4);
      return true;
    }
    if (StartsWithNoCase(data, "hex:")) {
      value.type = REG_BINARY;
      return ParseHexBytes(data.substr(4), value.data);
    }
    if (StartsWithNoCase(data, "hex(")) {
      const size_t close = data.find("):");
      // `close` is also 4 plus the count of type digits, so this demands 1 to 8 of them: "hex(b):"
      // has its bracket at 5 and gives type 11.
      if (close == std::string_view::npos || close == 4 || close > 12) return false;
      uint32_t type = 0;
      for (const char c : data.substr(4, close - 4)) {
        if (!IsHexDigit(c)) return false;
        type = type * 16 + uint32_t(HexValue(c));
      }
      value.type = type;
      return ParseHexBytes(data.substr(close + 2), value.data);
    }
    return false;
  }

  std::u16string_view rootName_;
  std::vector<RegistryProblem>* problems_;
  RegistryHive hive_;
  RegistryKeyNode* current_ = nullptr;
};

void AppendHex(std::string& out, const std::vector<uint8_t>& data) {
  // Just enough for a comma, two digits and the terminator.
  char byte[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
    out += byte;
  }
}

}  // namespace

// Walks the path from the top and makes each missing level: "A\B\C" ensures "A", "A\B" and
// "A\B\C". The empty path gives the root key. Limits are not checked here, so callers test
// IsAllowedKeyPath first when the path comes from outside.
RegistryKeyNode& EnsureRegistryKey(RegistryHive& hive, const std::u16string& path) {
  size_t from = 0;
  while (true) {
    const size_t slash = path.find(u'\\', from);
    const std::u16string prefix = path.substr(0, slash);
    auto [it, inserted] = hive.keys.try_emplace(FoldCase(prefix));
    if (inserted) it->second.path = prefix;
    if (slash == std::u16string::npos) return it->second;
    from = slash + 1;
  }
}

bool IsAllowedKeyPath(std::u16string_view normalizedPath) {
  if (normalizedPath.empty()) return true;
  size_t levels = 0;
  size_t from = 0;
  while (true) {
    const size_t slash = normalizedPath.find(u'\\', from);
    const size_t end = slash == std::u16string_view::npos ? normalizedPath.size() : slash;
    // The level is counted as its name is checked, so the scan stops at the first level past the
    // limit, however long the path is.
    if (end - from > kMaxKeyNameLength || ++levels > kMaxKeyLevels) return false;
    if (slash == std::u16string_view::npos) return true;
    from = slash + 1;
  }
}

std::u16string NormalizeKeyPath(std::u16string_view path) {
  std::u16string out;
  size_t from = 0;
  // `<=` lets `from` reach the end once more after a trailing '\'; that last round finds an empty
  // component and adds nothing.
  while (from <= path.size()) {
    size_t slash = path.find(u'\\', from);
    if (slash == std::u16string_view::npos) slash = path.size();
    if (slash > from) {
      if (!out.empty()) out.push_back(u'\\');
      out.append(path.substr(from, slash - from));
    }
    from = slash + 1;
  }
  return out;
}

RegistryHive ParseRegistryText(std::string_view text, std::u16string_view rootName,
                               std::vector<RegistryProblem>* problems) {
  Parser parser(rootName, problems);
  parser.Feed(text);
  return parser.Take();
}

std::string FormatRegistryText(const RegistryHive& hive, std::u16string_view rootName) {
  std::string out = "REGEDIT4\n";
  const std::string root = utf16::ToUtf8(rootName);
  for (const auto& [folded, key] : hive.keys) {
    // A key without values still gets its section, or it would be lost on the next load. Only an
    // empty root is left out, as the parser always makes one.
    if (key.path.empty() && key.values.empty()) continue;
    out += "\n[" + root;
    if (!key.path.empty()) out += "\\" + utf16::ToUtf8(key.path);
    out += "]\n";
    for (const auto& [foldedName, value] : key.values) {
      out += value.name.empty() ? std::string("@") : "\"" + EscapeText(value.name) + "\"";
      out += '=';
      std::u16string text;
      // The order matters: text and numbers that fail their size or content test fall through to
      // the typed hex form, so a REG_DWORD of 2 bytes is written as hex(4) and keeps its type and
      // bytes.
      if (value.type == REG_SZ && DataAsPlainText(value.data, text)) {
        out += "\"" + EscapeText(text) + "\"";
      } else if (value.type == REG_DWORD && value.data.size() == 4) {
        uint32_t number;
        // Read in the machine's own byte order, as ParseData stored it, so the digits spell the
        // number itself: 300 becomes 0000012c.
        std::memcpy(&number, value.data.data(), 4);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        out += digits;
      } else if (value.type == REG_BINARY) {
        out += "hex:";
        AppendHex(out, value.data);
      } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        out += prefix;
        AppendHex(out, value.data);
      }
      out += '\n';
    }
  }
  return out;
}
