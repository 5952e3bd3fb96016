// A small reader of XML elements by name, enough for the flat files the programs read
// (picture metadata, update information, the title of a server's HTML error page). It does not decode entities: callers that
// store escaped text unescape it themselves.
#include "TWACMisc.h"
#include "Utf16.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool IsNameEnd(char16_t c) { return c == u'>' || c == u'/' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// True when `text` at `at` starts with `word`, letters compared without regard to case.
bool StartsWithAt(std::u16string_view text, size_t at, std::u16string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(text[at + i]) != AsciiLower(word[i])) return false;
  return true;
}

// The position of the next "<name" followed by the end of the name, or npos.
size_t FindOpenTag(std::u16string_view text, std::u16string_view name, size_t from) {
  for (size_t at = text.find(u'<', from); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
    const size_t afterName = at + 1 + name.size();
    if (StartsWithAt(text, at + 1, name) && afterName < text.size() && IsNameEnd(text[afterName])) return at;
  }
  return std::u16string_view::npos;
}

// The next "</name>" (blanks allowed before '>') from `from`: its start, and its end in *end.
size_t FindCloseTag(std::u16string_view text, std::u16string_view name, size_t from, size_t* end) {
  for (size_t at = text.find(u"</", from); at != std::u16string_view::npos; at = text.find(u"</", at + 2)) {
    if (!StartsWithAt(text, at + 2, name)) continue;
    size_t p = at + 2 + name.size();
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p < text.size() && text[p] == u'>') {
      *end = p + 1;
      return at;
    }
  }
  return std::u16string_view::npos;
}

}  // namespace

const char16_t* fnXMLExtractByKeyword(const char16_t* text, const char16_t* name, char16_t** content,
                                      int* capacity, char16_t* attributes, int attributesCapacity) {
  if (attributes && attributesCapacity > 0) attributes[0] = 0;
  if (!text || !name || !*name) return nullptr;
  const std::u16string_view all(text);
  const std::u16string_view tag(name);

  const size_t start = FindOpenTag(all, tag, 0);
  if (start == std::u16string_view::npos) return nullptr;
  const size_t tagEnd = all.find(u'>', start);
  if (tagEnd == std::u16string_view::npos) return nullptr;
  const size_t attrStart = start + 1 + tag.size();
  std::u16string_view attr = all.substr(attrStart, tagEnd - attrStart);
  const bool selfClosing = !attr.empty() && attr.back() == u'/';
  if (selfClosing) attr.remove_suffix(1);
  while (!attr.empty() && IsBlank(attr.front())) attr.remove_prefix(1);
  while (!attr.empty() && IsBlank(attr.back())) attr.remove_suffix(1);

  std::u16string_view body;
  size_t end;
  if (selfClosing) {
    end = tagEnd + 1;
  } else {
    const size_t closeAt = FindCloseTag(all, tag, tagEnd + 1, &end);
    if (closeAt == std::u16string_view::npos) return nullptr;
    body = all.substr(tagEnd + 1, closeAt - tagEnd - 1);
  }

  if (attributes && attributesCapacity > 0) {
    const size_t n = std::min<size_t>(attr.size(), size_t(attributesCapacity - 1));
    std::copy_n(attr.begin(), n, attributes);
    attributes[n] = 0;
  }
  if (content && capacity) {
    const int needed = int(body.size()) + 1;
    if (!*content || *capacity < needed) {
      fnTWACMisc_Free(*content);
      *content = static_cast<char16_t*>(fnTWACMisc_Alloc(size_t(needed) * sizeof(char16_t)));
      *capacity = *content ? needed : 0;
    }
    if (*content) {
      std::copy(body.begin(), body.end(), *content);
      (*content)[body.size()] = 0;
    }
  }
  return text + end;
}
