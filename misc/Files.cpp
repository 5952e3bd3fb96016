// The program's folder.
#include "TWACMisc.h"
#include "Utf16.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

// "/opt/af/bin/tool" gives "/opt/af/bin/". If the link cannot be read, the current folder serves,
// and failing that "/". Longer text is cut to capacity - 1 units, with the zero fill as
// terminator.
void fnGetExePath(char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  std::fill_n(buffer, capacity, u'\0');
  char path[PATH_MAX];
  // readlink writes no terminator, so one byte is kept for it.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string folder;
  if (n > 0) {
    path[n] = 0;
    folder = path;
    folder.erase(folder.rfind('/') + 1);
  } else if (::getcwd(path, sizeof path)) {
    folder = path;
  }
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  const std::u16string text = utf16::FromUtf8(folder);
  const size_t count = std::min<size_t>(text.size(), size_t(capacity - 1));
  std::copy_n(text.begin(), count, buffer);
}
