#include "core/TextBuffer.h"

#include <algorithm>

int CopyToBuffer(const QString& text, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  std::fill_n(buffer, capacity, u'\0');
  const qsizetype count = std::min<qsizetype>(text.size(), capacity - 1);
  std::copy_n(text.utf16(), count, buffer);
  return count == text.size() ? 1 : 0;
}
