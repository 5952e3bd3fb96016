/*
 * Lends the string's UTF-16 data to CopyText for the length of the call.
 */
#include "core/TextBuffer.h"

#include "core/TextUtil.h"

int CopyToBuffer(const QString& text, char16_t* buffer, int capacity) {
  return CopyText(reinterpret_cast<const char16_t*>(text.utf16()), buffer, capacity, 0);
}
