// Opening a file, a folder or a web or e-mail address with the desktop's associated
// program. Nothing is ever run through a shell command line.
#pragma once

#include <cstdint>

// What OpenWithShell answers on success (non-zero, like the shell's own success values).
constexpr intptr_t kShellOpened = 42;

// Opens `path` with the program the desktop associates with it: an "http:", "https:" or
// "mailto:" address as such, anything else as a local file or folder. kShellOpened when
// the desktop took it, 0 when the file does not exist or the desktop refused it.
intptr_t OpenWithShell(const char16_t* path);
