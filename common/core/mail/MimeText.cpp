/*
 * Converts mail header text, names, parameters and transfer encodings between UTF-8 and the ASCII
 * form that travels in a message. When writing, one test decides whether text can go out as it is,
 * folded at blanks or quoted, or must be wrapped in base64 encoded words. When reading, a header
 * block is first unfolded into fields, a field is looked up by name, and its value is then split
 * into addresses or parameters whose words are decoded and brought to UTF-8. Malformed input is
 * not reported: it is mostly kept as literal text. The functions share no state, so they depend on
 * order only through the values passed between them.
 */
#include "core/mail/MimeText.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <map>

namespace mime {
namespace {

// Lines of a header stay below this length where the text allows it.
constexpr size_t kFoldAt = 76;
// UTF-8 bytes in one encoded word: whole base64 groups, and the word with its
// "=?utf-8?B?" and "?=" stays within the length mail programs expect of a line.
constexpr size_t kBytesPerWord = 39;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// Works on ASCII letters alone, independent of the locale, so the bytes of UTF-8 characters pass
// through unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || IsLineBreak(text.front()))) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || IsLineBreak(text.back()))) text.remove_suffix(1);
  return text;
}

// The value 0 to 15 of a hex digit in either case, or -1; callers test both digits before they
// combine them, so a malformed escape stays literal text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsPrintableAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// Printable ASCII that a reader takes back unchanged: no encoded-word opener, no blank
// at either end, and no word too long to fold.
bool ReadsBackPlain(std::string_view text) {
  // Text that itself contains "=?" is sent encoded, because DecodeHeaderText could otherwise take
  // part of it for an encoded word.
  if (!IsPrintableAscii(text) || text.find("=?") != std::string_view::npos) return false;
  if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) return false;
  size_t word = 0;
  for (char c : text) {
    // Counts the characters since the last space, the one place where FoldPlain can break. A
    // longer run would come near the 998 characters a mail line may have, so such text goes out as
    // encoded words, which can be cut anywhere between characters.
    word = c == ' ' ? 0 : word + 1;
    if (word > 900) return false;
  }
  return true;
}

// Folds plain text by putting a line break before blanks; unfolding removes only the
// line breaks, so the text reads back exactly.
std::string FoldPlain(std::string_view text, size_t used) {
  std::string out;
  size_t column = used;
  size_t start = 0;
  while (start < text.size()) {
    // The search starts one past `start`, so each piece after the first begins with its own space,
    // and a run of spaces becomes several pieces with none lost.
    size_t next = text.find(' ', start + 1);
    if (next == std::string_view::npos) next = text.size();
    const std::string_view piece = text.substr(start, next - start);
    // `used` is what already stands on the first line. With 9 columns used, a piece that would end
    // at column 76 still fits, and one ending at 77 moves to a new line, where its leading space
    // marks the line as a continuation. The first piece has no such space and stays, however long
    // it is.
    if (column + piece.size() > kFoldAt && start > 0 && piece.front() == ' ') {
      out += "\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
    start = next;
  }
  return out;
}

// Length of the longest run of whole UTF-8 characters from `at` within `limit` bytes.
size_t WholeCharacters(std::string_view text, size_t at, size_t limit) {
  // Steps back while the byte after the run is a continuation byte (10xxxxxx), since the cut would
  // then fall inside a character. Twenty two-byte characters make 40 bytes: with a limit of 39,
  // byte 39 is a continuation, so the run becomes 38 bytes.
  size_t n = std::min(limit, text.size() - at);
  while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
  // Bytes that are not valid UTF-8 can bring the run down to 0; the full length is taken then, or
  // the loop in EncodedWords would not advance.
  return n ? n : std::min(limit, text.size() - at);
}

// Each word holds whole characters because a mail reader may decode every word by itself. A full
// word of 39 bytes gives 52 base64 characters, 64 with its opener and end. The line break and
// blank between words disappear on reading, so they add nothing to the text; empty text gives an
// empty result.
std::string EncodedWords(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t n = WholeCharacters(text, at, kBytesPerWord);
    if (!out.empty()) out += "\r\n ";
    const QByteArray chunk(text.data() + at, qsizetype(n));
    out += "=?utf-8?B?" + chunk.toBase64().toStdString() + "?=";
    at += n;
  }
  return out;
}

bool IsAtomText(std::string_view text) {
  static constexpr std::string_view kSpecials = "()<>[]:;@\\,.\"";
  for (char c : text)
    if (kSpecials.find(c) != std::string_view::npos) return false;
  // Two blanks in a row count as not plain, so the name gets quotes: a reader may shrink the
  // blanks between unquoted words to one.
  return text.find("  ") == std::string_view::npos;
}

// One encoded word at `at` ("=?charset?B|Q?text?="): its decoded text and its end.
bool DecodeWordAt(std::string_view value, size_t at, std::string* decoded, size_t* end) {
  const size_t q1 = value.find('?', at + 2);
  if (q1 == std::string_view::npos || q1 + 2 >= value.size() || value[q1 + 2] != '?') return false;
  const char encoding = AsciiLower(value[q1 + 1]);
  // The search begins behind the '?' that follows the encoding letter. In "=?utf-8?Q?=C3=A9?="
  // that '?' at 9 and the '=' at 10 would otherwise pass for the end of the word.
  const size_t close = value.find("?=", q1 + 3);
  if (close == std::string_view::npos) return false;
  const std::string_view text = value.substr(q1 + 3, close - q1 - 3);
  // An encoded word has no blanks inside, so ordinary text that happens to contain "=?" and "?="
  // is refused here and stays as written.
  for (char c : text)
    if (IsBlank(c) || IsLineBreak(c)) return false;
  std::string_view charset = value.substr(at + 2, q1 - at - 2);
  charset = charset.substr(0, charset.find('*'));  // a language tag may follow the charset
  std::string bytes;
  if (encoding == 'b') {
    bytes = DecodeBase64(text);
  } else if (encoding == 'q') {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '_') {
        bytes += ' ';
      } else if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
        bytes += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
      } else {
        bytes += text[i];
      }
    }
  } else {
    return false;
  }
  *decoded = CharsetToUtf8(bytes, charset);
  *end = close + 2;
  return true;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Text without an opening quote is only trimmed. Otherwise the result ends at the first quote that
// no backslash precedes, what follows it is dropped, and each escaping backslash is removed.
std::string Unquote(std::string_view text) {
  text = Trim(text);
  if (text.size() < 2 || text.front() != '"') return std::string(text);
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') break;
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// "name=value" pairs after the first ';' of a field value; quoted values keep their quotes.
std::vector<std::pair<std::string, std::string>> Parameters(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = value.find(';');
  while (at != std::string_view::npos && at < value.size()) {
    ++at;
    const size_t equals = value.find('=', at);
    if (equals == std::string_view::npos) break;
    const std::string name = Lower(Trim(value.substr(at, equals - at)));
    size_t end = equals + 1;
    while (end < value.size() && IsBlank(value[end])) ++end;
    // A quoted value is stepped over first, so that a ';' inside it, as in name="a;b.txt", does
    // not end the parameter; backslash pairs are skipped so that an escaped quote does not close
    // it.
    if (end < value.size() && value[end] == '"') {
      for (++end; end < value.size() && value[end] != '"'; ++end)
        if (value[end] == '\\') ++end;
      // An unclosed quote, or a backslash as the last character, carries `end` past the text; this
      // brings it back to the size before it is used again.
      end = std::min(end + 1, value.size());
    }
    end = std::min(value.find(';', end), value.size());
    out.emplace_back(name, std::string(Trim(value.substr(equals + 1, end - equals - 1))));
    at = end;
  }
  return out;
}

}  // namespace

std::string EncodeHeaderText(std::string_view text, size_t used) {
  return ReadsBackPlain(text) ? FoldPlain(text, used) : EncodedWords(text);
}

// Picks the lightest form that reads back: Ann Smith goes out bare, "Smith, Ann" needs quotes
// because a bare comma would split the address list, and a name with non-ASCII letters becomes
// encoded words. Inside the quotes, '"' and '\' are escaped, which Unquote undoes.
std::string EncodeDisplayName(std::string_view name, size_t used) {
  if (!ReadsBackPlain(name)) return EncodedWords(name);
  if (IsAtomText(name)) return FoldPlain(name, used);
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A value with a quote or backslash is encoded instead of escaped, so nothing inside the outer
// quotes can end them early. Parameter reads the encoded form back by unquoting first and decoding
// the words afterwards.
std::string EncodeParameter(std::string_view value, size_t) {
  if (IsPrintableAscii(value) && value.find('"') == std::string_view::npos &&
      value.find('\\') == std::string_view::npos && value.find("=?") == std::string_view::npos)
    return "\"" + std::string(value) + "\"";
  return "\"" + EncodedWords(value) + "\"";
}

std::string DecodeHeaderText(std::string_view value) {
  std::string out;
  size_t at = 0;
  bool lastWasEncoded = false;
  while (at < value.size()) {
    const size_t open = value.find("=?", at);
    const std::string_view between = value.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at);
    std::string decoded;
    size_t end = 0;
    if (open == std::string_view::npos || !DecodeWordAt(value, open, &decoded, &end)) {
      // An opener that starts no valid word is copied along with the text before it, and the
      // search goes on behind it; this moves `at` forward, so the loop ends on any input.
      const size_t stop = open == std::string_view::npos ? value.size() : open + 2;
      out += value.substr(at, stop - at);
      at = stop;
      lastWasEncoded = false;
      continue;
    }
    // Blanks between two encoded words only separate them.
    bool blanksOnly = true;
    for (char c : between)
      if (!IsBlank(c) && !IsLineBreak(c)) blanksOnly = false;
    // "=?utf-8?B?QQ==?= =?utf-8?B?Qg==?=" gives "AB", while a blank between a word and plain text
    // is kept. Dropping the separators undoes the line breaks that EncodedWords puts in.
    if (!(lastWasEncoded && blanksOnly)) out += between;
    out += decoded;
    at = end;
    lastWasEncoded = true;
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64();
  std::string out;
  out.reserve(size_t(encoded.size()) + size_t(encoded.size()) / kBase64LineLength * 2 + 2);
  for (qsizetype at = 0; at < encoded.size(); at += qsizetype(kBase64LineLength)) {
    // Breaks stand between lines, not after the last one, so the caller supplies the final line
    // end; empty input gives an empty result.
    if (at) out += "\r\n";
    out.append(encoded.constData() + at, size_t(std::min<qsizetype>(qsizetype(kBase64LineLength), encoded.size() - at)));
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  QByteArray clean;
  clean.reserve(qsizetype(text.size()));
  // Line breaks and other foreign characters are skipped, and reading stops at the first '=', so
  // anything after the padding is ignored. The padding itself is not needed for decoding.
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/') clean += c;
    if (c == '=') break;
  }
  return QByteArray::fromBase64(clean).toStdString();
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '=' at a line end is a soft break and vanishes together with the break, whether that is LF
    // or CRLF. Before two hex digits it stands for one byte; any other '=' is kept as it is.
    if (text[i] != '=') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\n') {
      i += 1;  // soft line break
    } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The block should hold the header alone: an empty line does not stop the parsing, so lines of a
// body that contain a colon would be read as fields.
std::vector<HeaderField> ParseHeaderFields(std::string_view block) {
  std::vector<HeaderField> fields;
  bool continuing = false;
  size_t at = 0;
  while (at < block.size()) {
    size_t end = block.find('\n', at);
    if (end == std::string_view::npos) end = block.size();
    std::string_view line = block.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (!line.empty() && IsBlank(line.front())) {
      // The continuation is joined with its leading blank, so "Subject: a" followed by " b" reads
      // "a b", as it was before folding. Continuations of a line that was no field are dropped
      // with it.
      if (continuing) fields.back().value += line;
      continue;
    }
    const size_t colon = line.find(':');
    continuing = colon != std::string_view::npos && colon > 0;
    if (continuing) fields.push_back({std::string(Trim(line.substr(0, colon))), std::string(line.substr(colon + 1))});
  }
  // Trimming waits until all lines are joined, because a blank at the end of an inner line belongs
  // to the text.
  for (HeaderField& field : fields) field.value = std::string(Trim(field.value));
  return fields;
}

// The first field of that name wins, and a missing field looks the same as an empty one. The view
// points into `fields`, so it is valid only while that vector lives unchanged.
std::string_view FieldValue(const std::vector<HeaderField>& fields, std::string_view name) {
  for (const HeaderField& field : fields)
    if (EqualNoCase(field.name, name)) return field.value;
  return {};
}

std::string MediaType(std::string_view contentType) {
  const std::string type = Lower(Trim(contentType.substr(0, contentType.find(';'))));
  return type.empty() ? "text/plain" : type;
}

std::string Parameter(std::string_view value, std::string_view name) {
  const std::string wanted = Lower(name);
  std::string plain;
  bool havePlain = false;
  // Extended values (name*=charset'language'text) and continuations (name*0, name*1*, ...).
  std::map<int, std::pair<std::string, bool>> sections;
  for (const auto& [key, raw] : Parameters(value)) {
    if (key == wanted) {
      if (!havePlain) plain = Unquote(raw);
      havePlain = true;
    } else if (key.size() > wanted.size() && key.compare(0, wanted.size(), wanted) == 0 && key[wanted.size()] == '*') {
      std::string_view rest = std::string_view(key).substr(wanted.size() + 1);
      const bool extended = !rest.empty() && rest.back() == '*';
      if (extended) rest.remove_suffix(1);
      int index = 0;
      if (rest.empty()) {
        if (!extended) continue;
      } else {
        for (char c : rest) {
          // The limit is tested before the multiplication, so the index stays at 9999 or below and
          // cannot overflow; a section with any non-digit in its number is left out.
          if (c < '0' || c > '9' || index > 999) { index = -1; break; }
          index = index * 10 + (c - '0');
        }
        if (index < 0) continue;
      }
      // The map puts the sections in numeric order whatever their order in the header, and emplace
      // keeps the first of two with the same number.
      sections.emplace(index, std::make_pair(Unquote(raw), extended));
    }
  }
  // Numbered sections take precedence over a plain value of the same name.
  if (sections.empty()) return DecodeHeaderText(plain);
  std::string charset;
  std::string bytes;
  for (auto& [index, section] : sections) {
    std::string_view text = section.first;
    if (section.second) {
      if (index == 0) {
        // Section 0 may open with charset and language: utf-8'en'a%20b gives the charset "utf-8"
        // and the text "a%20b", and the language is dropped. Without both apostrophes the whole
        // text counts as value.
        const size_t q1 = text.find('\'');
        const size_t q2 = q1 == std::string_view::npos ? q1 : text.find('\'', q1 + 1);
        if (q2 != std::string_view::npos) {
          charset = std::string(text.substr(0, q1));
          text = text.substr(q2 + 1);
        }
      }
      bytes += PercentDecode(text);
    } else {
      bytes += text;
    }
  }
  // Conversion comes after joining because a character may be split between sections:
  // name*0*=utf-8''%C3 and name*1*=%A9 together give one "é".
  return CharsetToUtf8(bytes, charset.empty() ? "utf-8" : charset);
}

// For UTF-8, ASCII and any charset the decoder does not know, the bytes come back unchanged and
// unchecked, so the result is not certain to be valid UTF-8.
std::string CharsetToUtf8(std::string_view bytes, std::string_view charset) {
  const std::string name = Lower(Trim(charset));
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii")
    return std::string(bytes);
  QStringDecoder decoder(name.c_str());
  if (!decoder.isValid()) return std::string(bytes);
  const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  return text.toStdString();
}

bool IsUsableAddress(std::string_view address) {
  if (address.empty() || address.size() > 254) return false;
  static constexpr std::string_view kDelimiters = "<>()[]\\,;:\"";
  for (char c : address) {
    // Without the cast, bytes above 0x7F would be negative where char is signed and be refused as
    // control characters. Blanks, CR and LF are refused, so an accepted address stays on one line.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || kDelimiters.find(c) != std::string_view::npos) return false;
  }
  const size_t at = address.rfind('@');
  return at != std::string_view::npos && at > 0 && at + 1 < address.size();
}

// The last '<' counts, since a quoted name may contain one. For "Ann <a@b>" `open` is 4 and the
// size 9, so the address is the 3 characters from 5. The name comes back as written, for
// DisplayName to decode, and the address is not checked here.
std::string MailboxAddress(std::string_view mailbox, std::string* name) {
  mailbox = Trim(mailbox);
  const size_t open = mailbox.rfind('<');
  if (open == std::string_view::npos || mailbox.back() != '>') {
    if (name) name->clear();
    return std::string(mailbox);
  }
  if (name) *name = std::string(Trim(mailbox.substr(0, open)));
  return std::string(Trim(mailbox.substr(open + 1, mailbox.size() - open - 2)));
}

// Unquoting comes first, so encoded words inside quotes are decoded too, and quotes that appear
// only through decoding remain part of the name.
std::string DisplayName(std::string_view written) { return DecodeHeaderText(Unquote(written)); }

// Splits at commas outside quotes and angle brackets: "Smith, Ann" <a@b>, c@d gives two entries,
// each still with its quotes and brackets. Empty pieces are dropped.
std::vector<std::string> SplitAddressList(std::string_view value) {
  std::vector<std::string> out;
  const auto add = [&](size_t from, size_t to) {
    const std::string_view piece = Trim(value.substr(from, to - from));
    if (!piece.empty()) out.emplace_back(piece);
  };
  bool quoted = false;
  int angle = 0;
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted) {
      // The escaped character is skipped, so \" inside a quoted name does not end the quoted part.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '<') {
      ++angle;
    } else if (c == '>' && angle > 0) {
      --angle;
    } else if (c == ',' && angle == 0) {
      add(start, i);
      start = i + 1;
    }
  }
  // No comma follows the last address, so it is added here; after a trailing comma the piece is
  // empty and add leaves it out.
  add(start, value.size());
  return out;
}

}  // namespace mime
