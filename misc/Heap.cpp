#include "TWACMisc.h"
#include "Utf16.h"

#include <cstdlib>
#include <cstring>

void* fnTWACMisc_Alloc(size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void fnTWACMisc_Free(void* block) { std::free(block); }

char16_t* fnStoreText(const char16_t* text) {
  const size_t n = utf16::Length(text);
  auto* copy = static_cast<char16_t*>(fnTWACMisc_Alloc((n + 1) * sizeof(char16_t)));
  if (copy && n) std::memcpy(copy, text, n * sizeof(char16_t));
  return copy;
}
