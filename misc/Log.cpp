// Log files: one file per day, lines written whole under one lock so that
// lines of several threads never interleave.
//
// The logs folder may be shared with other users, and may live on a file system that
// shows every file alike (one owner for all, or everything writable by all). A log is
// written only through the descriptor of the file the program proved to be this
// user's log: a file it made itself (new, under a name no one else can have taken,
// its first line written before it gets the day's name), or one whose first line says
// it is this user's log of that day and that is no more open to others than the files
// this process makes there. So a file that another user moved under the day's name (a
// private farm of this user's) is never appended to, and on a share where ownership
// says nothing, the day's log of an earlier start is still found again.
#include "LogFormat.h"
#include "TextLookup.h"
#include "TWACMisc.h"
#include "Utf16.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

// How the logs folder shows a file this process has just made: whose it is and which
// of the group's and the others' write bits it carries. A file system that keeps owners
// and modes shows it as this user's alone; a share that shows all its files alike shows
// it as every other file, and a log there can be no more private than that.
struct NewFileLook {
  uid_t owner;
  mode_t writers;  // of S_IWGRP | S_IWOTH
};

NewFileLook KeptLook() { return {::geteuid(), 0}; }

struct LogSlot {
  std::string folder;
  std::string prefix;
  std::string path;  // the open file's path
  int fd = -1;
  int day = 0;       // yyyymmdd of the open file
  // How this process's new files show in the folder, once one was made there.
  bool lookLearned = false;
  NewFileLook look{};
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

// The first line of this user's log of `stem` ("<prefix>_<yyyymmdd>"), whatever name
// the file has: it is written before the file gets a name of the day.
std::string Header(const std::string& stem) {
  return stem + ": the log of user " + std::to_string(::geteuid()) + "\n";
}

// Whether `bytes` begin as the logs of earlier versions did, which had no header: with
// a line's time stamp, or with the line that says why the day's name was not used.
bool EarlierLogStart(const std::string& bytes) {
  static constexpr char kRedirected[] = "The lines of this day are written here, not to ";
  if (bytes.compare(0, sizeof kRedirected - 1, kRedirected) == 0) return true;
  static constexpr char kStamp[] = "dddd-dd-dd dd:dd:dd.ddd [";
  if (bytes.size() < sizeof kStamp - 1) return false;
  for (size_t i = 0; i + 1 < sizeof kStamp; ++i) {
    const bool digit = bytes[i] >= '0' && bytes[i] <= '9';
    if (kStamp[i] == 'd' ? !digit : bytes[i] != kStamp[i]) return false;
  }
  return true;
}

// Why the entry `info` is not to be written, as far as its kind and who may write it
// tell, judged against how the folder shows this process's own new files; empty when
// it may be. `byOwner` is set when only its owner or writers refused it.
std::string Refusal(const struct stat& info, const NewFileLook& look, bool* byOwner) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (S_ISFIFO(info.st_mode)) return "it is a FIFO";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (info.st_uid != look.owner) {
    *byOwner = true;
    return "it belongs to another user, uid " + std::to_string(info.st_uid);
  }
  if (info.st_nlink != 1) return "it has more than one name";
  // The group's bits bound every entry of an access list but the others' (they are
  // its mask), so without more write in them and in the others' bits than this
  // process's own files have, no other account may write it more than those.
  if ((info.st_mode & (S_IWGRP | S_IWOTH) & ~look.writers) != 0) {
    *byOwner = true;
    return "other users may write it";
  }
  return {};
}

// Why the open file `fd` is not this user's log of `stem`, or empty when it is.
std::string NotOwnLog(int fd, const std::string& stem, const NewFileLook& look, bool* byOwner) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::strerror(errno);
  std::string why = Refusal(info, look, byOwner);
  if (!why.empty()) return why;
  const std::string header = Header(stem);
  std::string start(std::max<size_t>(header.size(), 64), '\0');
  const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
  if (got < 0) return std::strerror(errno);
  start.resize(size_t(got));
  if (start.compare(0, header.size(), header) == 0) return {};
  // An earlier version's log says nothing of its user: it is taken for this user's only
  // where the owner of a file says whose it is.
  if (look.owner == ::geteuid() && look.writers == 0 && EarlierLogStart(start)) return {};
  return "it is not a log of this user's";
}

// Opens the existing entry `name` of `folder` for appending and reading, without
// following a link, waiting on a FIFO or making it; -1 with why when it cannot be, and
// `missing` set when there is no such entry.
int OpenExisting(int folder, const std::string& name, std::string* why, bool* missing) {
  *missing = false;
  const int fd = ::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
    *why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // The system's refusal (of a link, of another's file) says less than what stands there.
  const int error = errno;
  *missing = error == ENOENT;
  struct stat info {};
  bool byOwner = false;
  if (error != ENOENT && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    *why = Refusal(info, KeptLook(), &byOwner);
  if (why->empty()) *why = std::strerror(error);
  return -1;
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

// A new log of `stem` that no other user can have made: "<stem>-XXXXXX.log", created
// new, its header written.
int MakeOwnLog(int folder, const std::string& stem, std::string* name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
    std::string candidate = stem + '-';
    for (unsigned char byte : random) candidate.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    candidate += ".log";
    const int fd = ::openat(folder, candidate.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      *name = candidate;
      WriteAll(fd, Header(stem));
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Whether `name` in `folder` is still the very file open as `fd`.
bool IsSameFile(int folder, const std::string& name, int fd) {
  struct stat named {}, open {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes `name` from `folder` when it is still the file open as `fd`.
bool RemoveIfSame(int folder, const std::string& name, int fd) {
  return IsSameFile(folder, name, fd) && ::unlinkat(folder, name.c_str(), 0) == 0;
}

// The folder at `path` (a trailing '/' is no step of its own), its last step never
// through a link.
int OpenFolderNoLink(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names of `folder` (read through a descriptor of its own), sorted.
std::vector<std::string> FolderNames(int folder) {
  std::vector<std::string> names;
  const int listed = ::dup(folder);
  DIR* d = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!d) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The stem "<prefix>_<yyyymmdd>" of a log's name "<stem>.log" or "<stem>-XXXXXX.log" of
// `prefix`; empty for any other name.
std::string LogStem(const std::string& name, const std::string& prefix) {
  const size_t stemSize = prefix.size() + 9;
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < stemSize || name[prefix.size()] != '_') return {};
  for (size_t i = prefix.size() + 1; i < stemSize; ++i)
    if (name[i] < '0' || name[i] > '9') return {};
  const std::string rest = name.substr(stemSize);
  const bool own = rest.size() == 11 && rest[0] == '-' && rest.compare(7, 4, ".log") == 0 &&
                   std::all_of(rest.begin() + 1, rest.begin() + 7, [](char c) { return std::isalnum((unsigned char)c); });
  if (rest != ".log" && !own) return {};
  return name.substr(0, stemSize);
}

// Notes how this process's new files show in the folder, from `fd`, one it made there.
void LearnLook(LogSlot& s, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
  s.look = {info.st_uid, mode_t(info.st_mode & (S_IWGRP | S_IWOTH))};
  s.lookLearned = true;
}

NewFileLook LookOf(const LogSlot& s) { return s.lookLearned ? s.look : KeptLook(); }

// Opens (or rolls over to) the file of today; call with the lock held. The day's name is
// used when it is this user's log; else a log of the day this user made under a name of
// its own earlier (the day's name was taken, or the file system gives no name without
// replacing what stands there); else a new log, given the day's name when that is free.
// A new log that cannot have it says first why.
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
  const std::string dayName = stem + ".log";

  // A new log of this process's, made when a judgement needs to know how the folder
  // shows such a file, or when no log of the day is found.
  int made = -1;
  std::string madeName;
  const auto make = [&] {
    if (made < 0 && (made = MakeOwnLog(folder, stem, &madeName)) >= 0) LearnLook(s, made);
    return made >= 0;
  };
  // The entry `name` when it is this user's log of the day, else -1 with why.
  const auto ownLog = [&](const std::string& name, std::string* why, bool* missing) {
    const int fd = OpenExisting(folder, name, why, missing);
    if (fd < 0) return -1;
    bool byOwner = false;
    *why = NotOwnLog(fd, stem, LookOf(s), &byOwner);
    // Refused by whose it is or who may write it: what this process's own files look like
    // there decides, where it is not known yet.
    if (byOwner && !s.lookLearned && make()) *why = NotOwnLog(fd, stem, LookOf(s), &byOwner);
    if (why->empty()) return fd;
    ::close(fd);
    return -1;
  };

  std::string name = dayName;
  std::string why;  // why the day's name is not used
  bool missing = false;
  int fd = ownLog(dayName, &why, &missing);
  if (fd < 0) {
    for (const std::string& other : FolderNames(folder)) {
      if (other == dayName || other == madeName || LogStem(other, s.prefix) != stem) continue;
      std::string ignored;
      bool gone = false;
      if ((fd = ownLog(other, &ignored, &gone)) >= 0) {
        name = other;
        break;
      }
    }
  }
  // Two starts of one day may both find its name free: the second to name its log
  // takes the first's.
  for (int round = 0; fd < 0 && missing && round < 3 && make(); ++round) {
    if (::renameat2(folder, madeName.c_str(), folder, dayName.c_str(), RENAME_NOREPLACE) == 0) {
      if (IsSameFile(folder, dayName, made)) {
        std::swap(fd, made);
        name = dayName;
      } else {
        // What the name held meanwhile is not this process's; its own log is somewhere
        // else now.
        why = "another file was put there meanwhile";
        missing = false;
        ::close(made);
        made = -1;
        madeName.clear();
      }
    } else if (errno == EEXIST) {
      fd = ownLog(dayName, &why, &missing);
    } else {
      why = std::strerror(errno);
      missing = false;
    }
  }
  if (fd < 0 && make()) {
    std::swap(fd, made);
    name = madeName;
    WriteAll(fd, "The lines of this day are written here, not to " + dayName + ": " + why + ".\n");
  }
  if (made >= 0) {
    RemoveIfSame(folder, madeName, made);
    ::close(made);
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
  st.log.lookLearned = false;
  st.log.folder = utf16::ToUtf8(folder);
  st.log.prefix = utf16::ToUtf8(prefix);
}

int fnCleanupFiles(const char16_t* folderPath, const char16_t* pattern, int days) {
  std::string glob = utf16::ToUtf8(pattern);
  if (glob.empty()) return 0;
  // "*.*" matches every name on the platform this pattern language comes from, also
  // names without a dot.
  if (glob.size() >= 3 && glob.compare(glob.size() - 3, 3, "*.*") == 0) glob.erase(glob.size() - 2);
  auto& st = State();
  std::lock_guard guard(st.lock);
  auto& s = st.log;
  // Only the log's own folder holds files that can prove to be this user's logs.
  const auto trimmed = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  if (s.folder.empty() || trimmed(utf16::ToUtf8(folderPath)) != trimmed(s.folder)) return 0;
  // Opening the day's log learns how this process's files show in the folder.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  EnsureOpen(s, today);
  const int folder = OpenFolderNoLink(s.folder);
  if (folder < 0) return 0;
  const std::time_t limit = now - std::time_t(days) * 86400;
  int removed = 0;
  for (const std::string& name : FolderNames(folder)) {
    const std::string stem = LogStem(name, s.prefix);
    if (stem.empty() || ::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    bool byOwner = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < limit &&
        NotOwnLog(fd, stem, LookOf(s), &byOwner).empty() && RemoveIfSame(folder, name, fd))
      ++removed;
    ::close(fd);
  }
  ::close(folder);
  return removed;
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

namespace {

// The message as the log keeps it: without the marks that set its values apart where it
// is shown (the isolates, and the mark of its sentence's direction put before a message
// whose first letter lies in one), which order what is drawn and are no part of what is
// read: a path or a name copied from the log is the path or the name. The message as
// shown keeps them.
std::u16string AsKept(const std::u16string& shown) {
  const auto isolate = [](char16_t c) { return c >= u'\u2066' && c <= u'\u2069'; };
  if (std::none_of(shown.begin(), shown.end(), isolate)) return shown;
  std::u16string kept;
  kept.reserve(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const char16_t c = shown[i];
    const bool sentenceMark = (c == u'\u200E' || c == u'\u200F') && (i == 0 || shown[i - 1] == u'\n');
    if (!isolate(c) && !sentenceMark) kept.push_back(c);
  }
  return kept;
}

}  // namespace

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
  std::string body = utf16::ToUtf8(AsKept(message));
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
