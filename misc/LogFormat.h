// printf-style formatting of char16_t texts for the log: %s takes a char16_t text
// (as the wide printf functions do), %S an UTF-8 char text.
#pragma once

#include <cstdarg>
#include <string>

std::u16string FormatLogText(const char16_t* format, va_list args);

// True when `format` takes the arguments of `original` or the first of them, of the same
// kinds in the same order, so that it may stand in for it (a translation for its default).
bool TakesArgumentsOf(const char16_t* format, const char16_t* original);
