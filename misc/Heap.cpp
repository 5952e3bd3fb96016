/*
 * Provides zeroed memory blocks and a bounded text copy.
 */
#include "TWACMisc.h"
#include "Utf16.h"

#include <cstdlib>
#include <cstring>

// A request for 0 bytes becomes 1, because calloc may answer null for 0.
void* fnTWACMisc_Alloc(size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void fnTWACMisc_Free(void* block) { std::free(block); }

// Answers 1 only for a whole copy: four characters into capacity 4 store three and answer 0.
int fnStoreText(const char16_t* source, char16_t* destination, int capacity, int) {
  if (!destination || capacity <= 0) return 0;
  const size_t length = utf16::Length(source);
  const size_t n = length < size_t(capacity) ? length : size_t(capacity - 1);
  if (n) std::memcpy(destination, source, n * sizeof(char16_t));
  destination[n] = 0;
  return n == length ? 1 : 0;
}
