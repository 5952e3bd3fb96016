// Log files: one file per day, lines written whole under one lock so that
// lines of several threads never interleave.
#include "LogFormat.h"
#include "TextLookup.h"
#include "TWACMisc.h"
#include "Utf16.h"

#include <fcntl.h>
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

// Opens (or rolls over to) the file of today; call with the lock held.
bool EnsureOpen(LogSlot& s, const std::tm& now) {
  if (s.folder.empty()) return false;
  const int day = (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
  if (s.fd >= 0 && s.day == day) return true;
  CloseSlot(s);
  char name[64];
  std::snprintf(name, sizeof name, "_%08d.log", day);
  std::string path = s.folder;
  if (path.back() != '/') path.push_back('/');
  path += s.prefix + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  s.fd = fd;
  s.day = day;
  s.path = path;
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
    if (EnsureOpen(s, now)) {
      const char* p = line.data();
      size_t left = line.size();
      while (left > 0) {
        ssize_t w = ::write(s.fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        p += w;
        left -= size_t(w);
      }
    }
    sink = st.sink;
    target = st.sinkTarget;
  }
  if (sink) sink(target, message.c_str());
}
