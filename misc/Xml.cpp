// A small reader of XML elements by name, enough for the flat files the programs read
// (picture metadata, update information). It does not decode entities: callers that
// store escaped text unescape it themselves.
#include "TWACMisc.h"
#include "Utf16.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool IsNameEnd(char16_t c) { return c == u'>' || c == u'/' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

const char16_t* fnXMLExtractByKeyword(const char16_t* text, const char16_t* name, char16_t** content,
                                      int* capacity, char16_t* attributes, int attributesCapacity) {
  if (attributes && attributesCapacity > 0) attributes[0] = 0;
  if (!text || !name || !*name) return nullptr;
  const std::u16string_view all(text);
  const std::u16string_view tag(name);
  const std::u16string open = u"<" + std::u16string(tag);
  const std::u16string close = u"</" + std::u16string(tag) + u">";

  size_t start = 0;
  while (true) {
    start = all.find(open, start);
    if (start == std::u16string_view::npos) return nullptr;
    const size_t afterName = start + open.size();
    if (afterName < all.size() && IsNameEnd(all[afterName])) break;
    start = afterName;
  }
  const size_t tagEnd = all.find(u'>', start);
  if (tagEnd == std::u16string_view::npos) return nullptr;
  std::u16string_view attr = all.substr(start + open.size(), tagEnd - start - open.size());
  const bool selfClosing = !attr.empty() && attr.back() == u'/';
  if (selfClosing) attr.remove_suffix(1);
  while (!attr.empty() && (attr.front() == u' ' || attr.front() == u'\t')) attr.remove_prefix(1);

  std::u16string_view body;
  size_t end;
  if (selfClosing) {
    end = tagEnd + 1;
  } else {
    const size_t closeAt = all.find(close, tagEnd + 1);
    if (closeAt == std::u16string_view::npos) return nullptr;
    body = all.substr(tagEnd + 1, closeAt - tagEnd - 1);
    end = closeAt + close.size();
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
