/*
 * Bridges QString and the UTF-16 buffer functions of TextUtil, which do the copying, cutting and
 * trimming.
 */
#include "core/texts/TextBuffer.h"

#include "core/texts/TextUtil.h"

#include <string>

int CopyToBuffer(const QString& text, char16_t* buffer, int capacity) {
  return CopyText(reinterpret_cast<const char16_t*>(text.utf16()), buffer, capacity, 0);
}

QString LeftWhole(const QString& text, qsizetype limit) {
  // A negative limit keeps the whole text.
  if (limit < 0 || limit >= text.size()) return text;
  return text.left(WholeCharsLength(Utf16Chars(text), int(text.size()), int(limit)));
}

QString TrimmedText(char16_t mode, const QString& text) {
  std::u16string buffer = text.toStdU16String();
  // Trims a copy in place, then reads it up to its terminator.
  TrimText(mode, buffer.data());
  return QString::fromUtf16(buffer.c_str());
}
