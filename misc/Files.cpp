// The program's folder and the clean-up of old files.
#include "TWACMisc.h"
#include "Utf16.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>

void fnGetExePath(char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  std::fill_n(buffer, capacity, u'\0');
  char path[PATH_MAX];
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

int fnCleanupFiles(const char16_t* folder, const char16_t* pattern, int days) {
  std::string dir = utf16::ToUtf8(folder);
  std::string glob = utf16::ToUtf8(pattern);
  if (dir.empty() || glob.empty()) return 0;
  if (dir.back() != '/') dir.push_back('/');
  // "*.*" matches every name on the platform this pattern language comes from, also
  // names without a dot.
  if (glob.size() >= 3 && glob.compare(glob.size() - 3, 3, "*.*") == 0) glob.erase(glob.size() - 2);
  // Not where a link put in the folder's place leads.
  std::string folderPath = dir;
  while (folderPath.size() > 1 && folderPath.back() == '/') folderPath.pop_back();
  const int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return 0;
  // The listing reads its own descriptor; the names are judged and removed in `folderFd`.
  const int listed = ::dup(folderFd);
  DIR* d = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!d) {
    if (listed >= 0) ::close(listed);
    ::close(folderFd);
    return 0;
  }
  const std::time_t limit = std::time(nullptr) - std::time_t(days) * 86400;
  const uid_t self = ::geteuid();
  int deleted = 0;
  while (dirent* e = ::readdir(d)) {
    if (::fnmatch(glob.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    struct stat st;
    if (::fstatat(folderFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_uid != self) continue;
    if (st.st_mtime < limit && ::unlinkat(folderFd, e->d_name, 0) == 0) ++deleted;
  }
  ::closedir(d);
  ::close(folderFd);
  return deleted;
}
