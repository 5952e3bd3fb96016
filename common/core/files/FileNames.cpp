#include "core/files/FileNames.h"

#include "core/files/FolderEntries.h"
#include "core/texts/CaseFold.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

QByteArray Native(const QString& path) { return path.toUtf8(); }


// Wildcard match of two folded texts (iterative, with one back-track point per '*').
bool WildcardMatch(std::u16string_view name, std::u16string_view pattern) {
  size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// The names in `dir` other than "." and "..", in listing order.
QStringList EntryNames(DIR* dir) {
  QStringList names;
  // Descriptors duplicated from one folder share its read position.
  ::rewinddir(dir);
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names << QString::fromUtf8(entry->d_name);
  }
  return names;
}

// An entry of a folder: its name as the file system holds it, and whether it is a folder.
struct FolderEntry {
  QByteArray name;
  bool folder = false;
};

// The entries of the open folder `dirFd` other than "." and "..", in listing order. Whether
// an entry is a folder comes with the listing; where the file system does not say, the
// entry itself is asked, a link as a link. Answers 0, or the errno of the failure.
int ListFolder(int dirFd, std::vector<FolderEntry>* entries) {
  const int walkFd = ::dup(dirFd);
  if (walkFd < 0) return errno;
  DirPtr dir(::fdopendir(walkFd));
  if (!dir) {
    const int error = errno;
    ::close(walkFd);
    return error;
  }
  // Descriptors duplicated from one folder share its read position.
  ::rewinddir(dir.get());
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) return errno;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    FolderEntry listed{QByteArray(entry->d_name), entry->d_type == DT_DIR};
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
      listed.folder = S_ISDIR(st.st_mode);
    }
    entries->push_back(std::move(listed));
  }
}

// A sub-folder of the open folder `dirFd`, opened only when it is a folder itself: a
// symbolic link swapped in for it is never entered.
int OpenSubFolder(int dirFd, const QByteArray& name) {
  return ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool HasSuffix(const QByteArray& name, const QByteArray& suffix) {
  return suffix.isEmpty() || (name.size() > suffix.size() && name.endsWith(suffix));
}

struct FolderDelete {
  QByteArray suffix;
  const FolderDeleteProgress* progress = nullptr;
  qint64 total = 0;
  qint64 removed = 0;
};

// The entries a delete below the open folder `dirFd` is to remove, as far as they can be
// listed: what cannot be is met again by the delete, which stops there.
qint64 CountBelow(int dirFd, const QByteArray& suffix) {
  std::vector<FolderEntry> entries;
  (void)ListFolder(dirFd, &entries);
  qint64 count = 0;
  for (const FolderEntry& entry : entries) {
    if (!entry.folder) {
      count += HasSuffix(entry.name, suffix) ? 1 : 0;
      continue;
    }
    const int subFd = OpenSubFolder(dirFd, entry.name);
    if (subFd < 0) continue;
    count += CountBelow(subFd, suffix);
    ::close(subFd);
  }
  return count;
}

// Deletes below the open folder `dirFd`; the folder is reached through descriptors, so
// a symbolic link swapped in for a sub-folder is never entered, and each entry is
// removed by its name in the folder's descriptor, never by a path.
int DeleteBelow(int dirFd, FolderDelete& work) {
  std::vector<FolderEntry> entries;
  if (const int error = ListFolder(dirFd, &entries)) return error;
  for (const FolderEntry& entry : entries) {
    const char* name = entry.name.constData();
    if (entry.folder) {
      const int subFd = OpenSubFolder(dirFd, entry.name);
      if (subFd < 0) return errno;
      const int result = DeleteBelow(subFd, work);
      ::close(subFd);
      if (result != 0) return result;
      // A folder that keeps files without the suffix stays.
      if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOTEMPTY && errno != EEXIST) return errno;
      continue;
    }
    if (!HasSuffix(entry.name, work.suffix)) continue;
    if (::unlinkat(dirFd, name, 0) != 0) return errno;
    ++work.removed;
    if (*work.progress) (*work.progress)(work.removed, std::max(work.total, work.removed));
  }
  return 0;
}

// Whether anything but folders lies below the open folder `dirFd` (which it closes not),
// reached through descriptors as DeleteBelow does; true where a folder cannot be listed.
bool HoldsFilesBelow(int dirFd) {
  const int walkFd = ::dup(dirFd);
  if (walkFd < 0) return true;
  DirPtr dir(::fdopendir(walkFd));
  if (!dir) {
    ::close(walkFd);
    return true;
  }
  for (const QString& name : EntryNames(dir.get())) {
    const QByteArray native = Native(name);
    struct stat st {};
    if (::fstatat(dirFd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return true;
    const int subFd = ::openat(dirFd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (subFd < 0) return true;
    const bool holds = HoldsFilesBelow(subFd);
    ::close(subFd);
    if (holds) return true;
  }
  return false;
}

}  // namespace

bool IsHiddenFileName(const QString& name) { return name.startsWith(u'.'); }

bool MatchesFilePattern(const QString& name, const QString& pattern) {
  if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*")) return true;
  return WildcardMatch(FoldCase(View(name)), FoldCase(View(pattern)));
}

namespace {

// The names MatchingFiles answers, of the open folder `fd`.
QStringList MatchingFilesAt(int fd, const QString& pattern) {
  QStringList files;
  for (const QByteArray& entry : EntryNamesAt(fd)) {
    const QString name = QString::fromUtf8(entry);
    if (IsHiddenFileName(name) || !MatchesFilePattern(name, pattern)) continue;
    struct stat st {};
    if (::fstatat(fd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    files << name;
  }
  return files;
}

}  // namespace

QStringList MatchingFiles(const QString& folder, const QString& pattern) {
  // Below the application folder reached a step at a time (a sub-folder that is a link
  // or refused lists nothing), elsewhere as its path leads.
  const FolderFd fd = OpenFolderAnywhere(folder, false, nullptr, OutsideFolder::AsPathLeads);
  return fd.valid() ? MatchingFilesAt(fd.get(), pattern) : QStringList();
}

int CountMatchingFiles(const QString& folder, const QString& pattern) {
  return int(MatchingFiles(folder, pattern).size());
}

int DeleteMatchingFiles(const QString& folder, const QString& pattern) {
  const FolderFd fd = OpenFolderAnywhere(folder, false, nullptr, OutsideFolder::AsPathLeads);
  if (!fd.valid()) return 0;
  int deleted = 0;
  for (const QString& name : MatchingFilesAt(fd.get(), pattern)) {
    if (::unlinkat(fd.get(), Native(name).constData(), 0) == 0) ++deleted;
  }
  return deleted;
}

bool RenameNoReplace(const QString& from, const QString& to, QString* error) {
  // Both names are reached as every entry of the farms' folders is: below the application
  // folder a step at a time, never through a link in a folder's place.
  const ReachedEntry source = ReachEntryAnywhere(from);
  const ReachedEntry target = source.valid() ? ReachEntryAnywhere(to) : ReachedEntry{};
  const ReachedEntry& unreached = source.valid() ? target : source;
  if (!unreached.valid()) {
    if (error) *error = unreached.refusal.isEmpty() ? SystemErrorText(unreached.error) : unreached.refusal;
    errno = unreached.error ? unreached.error : EIO;
    return false;
  }
  const int result = RenameNoReplaceAt(source.folder.get(), source.name, target.folder.get(), target.name);
  if (result != 0 && error) *error = SystemErrorText(result);
  errno = result;
  return result == 0;
}

int DeleteFolderFiles(const QString& folder, const QString& suffix, const FolderDeleteProgress& progress) {
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = DeleteFolderFilesAt(fd, suffix, progress);
  ::close(fd);
  return result;
}

int DeleteFolderFilesAt(int fd, const QString& suffix, const FolderDeleteProgress& progress) {
  FolderDelete work{Native(suffix), &progress};
  if (progress) work.total = CountBelow(fd, work.suffix);
  return DeleteBelow(fd, work);
}

bool IsFolderEmpty(const QString& folder) {
  DirPtr dir(::opendir(Native(folder).constData()));
  if (!dir) return errno == ENOENT;
  return EntryNames(dir.get()).isEmpty();
}

bool FolderHoldsFiles(const QString& folder) {
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  const int result = HoldsFilesBelow(fd);
  ::close(fd);
  return result;
}

int WriteAllBytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;  // a write that takes nothing leaves errno as it was
    data += written;
    size -= size_t(written);
  }
  return 0;
}

QString PrintableName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (const char32_t c : name.toUcs4()) {
    switch (QChar::category(c)) {
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        if (c == u'\n') out += QStringLiteral("\\n");
        else if (c == u'\r') out += QStringLiteral("\\r");
        else if (c == u'\t') out += QStringLiteral("\\t");
        else if (c < 0x100) out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        break;
      default:
        if (c == u'\\') out += QStringLiteral("\\\\");
        else out += QString::fromUcs4(&c, 1);
    }
  }
  return out;
}

QString SystemErrorText(int error) {
  char buffer[256] = {};
  // The GNU strerror_r answers the text, which may or may not be the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return QString::fromLocal8Bit(text);
}

bool IsModeChangeRefused(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }
