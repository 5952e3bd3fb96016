// Hands a QString to a caller's fixed-capacity UTF-16 buffer.
#pragma once

#include <QString>

// Clears `capacity` characters of `buffer` and copies `text` into it, cut to
// capacity - 1 characters. Returns 1 when the whole text fitted, else 0.
int CopyToBuffer(const QString& text, char16_t* buffer, int capacity);

// `text` trimmed as TrimText does it with `mode` ('B': blanks at both ends).
QString TrimmedText(char16_t mode, const QString& text);
