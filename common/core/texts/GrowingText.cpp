/*
 * Appends to a 0-terminated buffer, moving the content to a larger allocation when text and
 * terminator do not fit.
 */
#include "core/texts/GrowingText.h"

#include "TWACMisc.h"
#include "Utf16.h"

#include <algorithm>

namespace {
constexpr int kGrowthStep = 4096;
}

int AppendGrowingText(const char16_t* text, char16_t** buffer, int* capacity, int append) {
  if (!buffer || !capacity) return 0;
  if (!*buffer) {
    auto* fresh = static_cast<char16_t*>(fnTWACMisc_Alloc(kGrowthStep * sizeof(char16_t)));
    if (!fresh) return 0;
    *buffer = fresh;
    *capacity = kGrowthStep;
  }
  if (!append) (*buffer)[0] = 0;

  const long long used = static_cast<long long>(utf16::Length(*buffer));
  const long long added = static_cast<long long>(utf16::Length(text));
  if (used + added + 1 > *capacity) {
    // Rounds up in whole steps: with capacity 4096, 4000 used and 5000 added, 4905 / 4096 gives 1,
    // so the new capacity is 12288.
    const long long grown = *capacity + (used + added - *capacity + 1) / kGrowthStep * kGrowthStep + kGrowthStep;
    if (grown > INT32_MAX / static_cast<long long>(sizeof(char16_t))) return 0;
    auto* larger = static_cast<char16_t*>(fnTWACMisc_Alloc(static_cast<size_t>(grown) * sizeof(char16_t)));
    if (!larger) return 0;
    std::copy_n(*buffer, used, larger);
    // The old buffer goes before `text` is copied, so `text` must not point into it.
    fnTWACMisc_Free(*buffer);
    *buffer = larger;
    *capacity = static_cast<int>(grown);
  }
  std::copy_n(text, added, *buffer + used);
  (*buffer)[used + added] = 0;
  return 1;
}
