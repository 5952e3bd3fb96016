// Log files: one file per day, lines written whole under one lock so that
// lines of several threads never interleave.
#include "LogFormat.h"
#include "TextLookup.h"
#include "TWACMisc.h"
#include "Utf16.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/time.h>

namespace {

struct LogSlot {
  std::string folder;
  std::string prefix;
  std::string path;  // the open file's path
  int fd = -1;
  int day = 0;       // yyyymmdd of the open file
};

struct LogState {
  std::mutex lock;
  LogSlot log;
  void* sinkTarget = nullptr;
  TWACMiscMessageSink sink = nullptr;
  int languagePrimary = 0;
  int languageSub = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

void CloseSlot(LogSlot& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.path.clear();
  s.day = 0;
}

// Why the entry `info` under the day's name is not to be written, or empty when it is
// this user's alone: a regular file of its own with one name that no other account may
// write. The group's bits bound every entry of an access list but the others' (they are
// its mask), so without write in them and in the others' bits only the owner writes.
std::string Refusal(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (S_ISFIFO(info.st_mode)) return "it is a FIFO";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (info.st_uid != ::geteuid()) return "it belongs to another user, uid " + std::to_string(info.st_uid);
  if (info.st_nlink != 1) return "it has more than one name";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write it";
  return {};
}

// The day's log under its own name: opened without following a link and without
// waiting on a FIFO, and kept only when it is this user's alone. Otherwise -1, with why.
int OpenDayLog(int folder, const std::string& name, std::string* why) {
  const int fd = ::openat(folder, name.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // The system's refusal (of a link, of a FIFO no one reads, of another's file in a
    // sticky folder) says less than what stands there.
    const int error = errno;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) *why = Refusal(info);
    if (why->empty()) *why = std::strerror(error);
    return -1;
  }
  struct stat info {};
  *why = ::fstat(fd, &info) == 0 ? Refusal(info) : std::strerror(errno);
  const int flags = why->empty() ? ::fcntl(fd, F_GETFL) : -1;
  if (why->empty() && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) *why = std::strerror(errno);
  if (why->empty()) return fd;
  ::close(fd);
  return -1;
}

// A log of the day's that no other user can have made: "<stem>-XXXXXX.log", created new.
int OpenOwnLog(int folder, const std::string& stem, std::string* name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
    std::string candidate = stem + '-';
    for (unsigned char byte : random) candidate.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    candidate += ".log";
    const int fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The folder at `path` (a trailing '/' is no step of its own), its last step never
// through a link.
int OpenFolderNoLink(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    left -= size_t(w);
  }
}

// Opens (or rolls over to) the file of today; call with the lock held. The logs folder
// may be shared with other users: when the day's name is not this user's own file, the
// day's lines go to a file of a new name, which says first why.
bool EnsureOpen(LogSlot& s, const std::tm& now) {
  if (s.folder.empty()) return false;
  const int day = (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
  if (s.fd >= 0 && s.day == day) return true;
  CloseSlot(s);
  std::string path = s.folder;
  if (path.back() != '/') path.push_back('/');
  // Not where a link put in the folder's place leads.
  const int folder = OpenFolderNoLink(path);
  if (folder < 0) return false;
  char date[16];
  std::snprintf(date, sizeof date, "_%08d", day);
  const std::string stem = s.prefix + date;
  std::string name = stem + ".log";
  std::string why;
  int fd = OpenDayLog(folder, name, &why);
  if (fd < 0) {
    const std::string refused = name;
    fd = OpenOwnLog(folder, stem, &name);
    if (fd >= 0) WriteAll(fd, "The lines of this day are written here, not to " + refused + ": " + why + ".\n");
  }
  ::close(folder);
  if (fd < 0) return false;
  s.fd = fd;
  s.day = day;
  s.path = path + name;
  return true;
}

}  // namespace

void fnSetLogName(int, const char16_t* folder, const char16_t* prefix) {
  auto& st = State();
  std::lock_guard guard(st.lock);
  CloseSlot(st.log);
  st.log.folder = utf16::ToUtf8(folder);
  st.log.prefix = utf16::ToUtf8(prefix);
}

void fnCloseLog(int) {
  auto& st = State();
  std::lock_guard guard(st.lock);
  CloseSlot(st.log);
}

void fnGetLogName(int, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  auto& st = State();
  std::string path;
  {
    std::lock_guard guard(st.lock);
    auto& s = st.log;
    if (s.fd < 0) {
      std::time_t t = std::time(nullptr);
      std::tm now{};
      localtime_r(&t, &now);
      EnsureOpen(s, now);
    }
    path = s.path;
  }
  const std::u16string text = utf16::FromUtf8(path);
  const size_t n = std::min<size_t>(text.size(), size_t(capacity - 1));
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
}

void fnSetLogLocale(int primaryLanguage, int subLanguage, const char16_t*) {
  auto& st = State();
  std::lock_guard guard(st.lock);
  st.languagePrimary = primaryLanguage;
  st.languageSub = subLanguage;
}

void fnSetMessageHandle(void* target, TWACMiscMessageSink sink) {
  auto& st = State();
  std::lock_guard guard(st.lock);
  st.sinkTarget = target;
  st.sink = sink;
}

void fnLogMsg(int, const char16_t* productKeyPath, int level, int textNumber, const char16_t* format, ...) {
  auto& st = State();
  // The translated format of the text number, with the given format as its default.
  char16_t translated[1024];
  const char16_t* fmt = format;
  if (textNumber != 0) {
    LookupText(productKeyPath, textNumber, format, translated, 1024);
    // A translation comes from a language file: it is used only when it takes the
    // default's arguments (or fewer of them), so a damaged file cannot make the log read
    // arguments that were never passed.
    if (TakesArgumentsOf(translated, format)) fmt = translated;
  }
  va_list args;
  va_start(args, format);
  const std::u16string message = FormatLogText(fmt, args);
  va_end(args);

  struct timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm now{};
  localtime_r(&tv.tv_sec, &now);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%d] ", now.tm_year + 1900,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, int(tv.tv_usec / 1000),
                level);
  std::string line = stamp;
  std::string body = utf16::ToUtf8(message);
  // One log line per message: line breaks inside the text are kept visible but escaped.
  for (char c : body) {
    if (c == '\n') line += "\\n";
    else if (c == '\r') line += "\\r";
    else line.push_back(c);
  }
  line.push_back('\n');

  TWACMiscMessageSink sink;
  void* target;
  {
    std::lock_guard guard(st.lock);
    auto& s = st.log;
    if (EnsureOpen(s, now)) WriteAll(s.fd, line);
    sink = st.sink;
    target = st.sinkTarget;
  }
  if (sink) sink(target, message.c_str());
}
