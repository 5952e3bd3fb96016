/*
 * Resolves a text number through one shared, replaceable lookup, falling back to the caller's
 * default, cut to fit.
 */
#include "TextLookup.h"

#include "TWACMisc.h"
#include "Utf16.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<TWACMiscTextLookup> g_lookup{nullptr};
}

void fnSetTextLookup(TWACMiscTextLookup lookup) { g_lookup = lookup; }

void LookupText(const char16_t* productKeyPath, int number, const char16_t* defaultText, char16_t* buffer,
                int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  // Read once, so that a concurrent fnSetTextLookup(nullptr) cannot null it before the call.
  TWACMiscTextLookup lookup = g_lookup;
  if (number != 0 && lookup) {
    lookup(productKeyPath, number, defaultText ? defaultText : u"", buffer, capacity);
    // An empty answer falls through to the default.
    if (buffer[0]) return;
  }
  const size_t n = std::min<size_t>(utf16::Length(defaultText), size_t(capacity - 1));
  std::copy_n(defaultText ? defaultText : u"", n, buffer);
  buffer[n] = 0;
}
