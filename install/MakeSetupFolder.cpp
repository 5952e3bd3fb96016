// The `setup` target's program: MakeSetupFolder <from> <to> <control> makes the setup
// folder <to>, which the wizard is started from, out of the build's program folder
// <from>. It gets copies of the files the control file <control> lists under
// [Desktop_Files] and [Device_Files], read as the wizard reads them, and of the control
// file itself. It holds nothing else: every other entry in it goes, whatever its name,
// and nothing outside it is touched. Names are kept as the bytes the folder holds, so no
// character of a name (";", blanks, a line break) can split it or make it a path.
#include "core/files/FileNames.h"
#include "core/files/IniFile.h"
#include "install/FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in the open folder `folderFd`, other than "." and "..".
int ReadNames(int folderFd, std::vector<std::string>& names) {
  const int listFd = ::dup(folderFd);
  if (listFd < 0) return errno;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listFd));
  if (!dir) {
    const int error = errno;
    ::close(listFd);
    return error;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    errno = 0;
  }
  return errno;
}

// Whether a kept name lies below the folder `prefix` (which ends with '/').
bool HoldsKept(const std::string& prefix, const std::set<std::string>& kept) {
  const auto next = kept.lower_bound(prefix);
  return next != kept.end() && next->compare(0, prefix.size(), prefix) == 0;
}

// Deletes below the open folder `folderFd`, whose path in the setup folder is `prefix`,
// every entry that is not a plain file named in `kept`, and every folder that holds none
// of them. Folders are entered through descriptors, so a link is deleted as a link and
// never followed. Answers 0 or the first errno, with `failed` the entry's path.
int ClearBelow(int folderFd, const std::string& prefix, const std::set<std::string>& kept, std::string& failed) {
  std::vector<std::string> names;
  if (const int error = ReadNames(folderFd, names)) {
    failed = prefix;
    return error;
  }
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    failed = path;
    struct stat status {};
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(status.st_mode)) {
      const int subFd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (subFd < 0) return errno;
      const int error = ClearBelow(subFd, path + '/', kept, failed);
      ::close(subFd);
      if (error != 0) return error;
      if (!HoldsKept(path + '/', kept) && ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) {
        failed = path;
        return errno;
      }
      continue;
    }
    if (S_ISREG(status.st_mode) && kept.count(path) != 0) continue;
    if (::unlinkat(folderFd, name.c_str(), 0) != 0) return errno;
  }
  return 0;
}

// Whether the two files hold the same bytes; a copy that is already right keeps its time.
bool SameContent(const QString& first, const QString& second) {
  QFile a(first);
  QFile b(second);
  if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size()) return false;
  while (!a.atEnd()) {
    const QByteArray block = a.read(1 << 20);
    if (block.isEmpty() || b.read(block.size()) != block) return false;
  }
  return true;
}

int Fail(const QString& message) {
  std::fprintf(stderr, "MakeSetupFolder: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail(QStringLiteral("usage: MakeSetupFolder <from> <to> <control>"));
  const QString from = QFile::decodeName(argv[1]);
  const QString to = QFile::decodeName(argv[2]);
  const QString control = QFile::decodeName(argv[3]);
  QString error;
  const std::optional<IniFile> controlFile = IniFile::Load(from + u'/' + control, &error);
  if (!controlFile) return Fail(control + QStringLiteral(": ") + error);

  QStringList files = {control};
  files += controlFile->SectionLines(QStringLiteral("Desktop_Files"));
  files += controlFile->SectionLines(QStringLiteral("Device_Files"));
  std::set<std::string> kept;
  for (const QString& name : files) {
    struct stat status {};
    const int result = StatInFolder(from, name, status);
    if (IsRefusedName(result) || (result == 0 && !S_ISREG(status.st_mode)))
      return Fail(control + QStringLiteral(" lists ") + name + QStringLiteral(", which is not a plain file in ") + from);
    if (result != 0) return Fail(control + QStringLiteral(" lists ") + name + QStringLiteral(", which the build did not make"));
    kept.insert(QFile::encodeName(name).toStdString());
  }

  if (!QDir().mkpath(to)) return Fail(QStringLiteral("cannot make ") + to);
  const int folderFd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return Fail(to + QStringLiteral(": ") + SystemErrorText(errno));
  std::string failed;
  const int cleared = ClearBelow(folderFd, {}, kept, failed);
  ::close(folderFd);
  if (cleared != 0)
    return Fail(QStringLiteral("cannot delete ") + QFile::decodeName(QByteArray::fromStdString(failed)) +
                QStringLiteral(" in ") + to + QStringLiteral(": ") + SystemErrorText(cleared));

  for (const QString& name : files) {
    if (SameContent(from + u'/' + name, to + u'/' + name)) continue;
    // A copy of the file itself, never a link into the build: the wizard deletes what it
    // copied when it has installed elsewhere.
    if (const int result = CopyInFolder(from, to, name))
      return Fail(QStringLiteral("cannot copy ") + name + QStringLiteral(": ") +
                  SystemErrorText(result));
  }
  return 0;
}
