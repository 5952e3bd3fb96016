#include "core/files/ScratchFolder.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FolderEntries.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString ScratchTempFolder() { return ApplicationFolderPath() + QStringLiteral("Temp"); }

// The names below are checked by hand, not by patterns: the start-up worker runs these
// checks, and a thread's first pattern match takes the program loader's lock, which the
// user-interface thread holds for milliseconds while it loads the picture plug-ins.

namespace {

// The six letters or digits that make a temporary name unique.
bool IsUniquePart(QStringView text) {
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) {
           return c.unicode() < 128 && c.isLetterOrNumber();
         });
}

}  // namespace

bool IsScratchFolderName(QStringView name) {
  if (!name.startsWith(u'.')) return false;
  for (const char* purpose : kScratchPurposes) {
    const QLatin1StringView prefix(purpose);
    if (name.sliced(1).startsWith(prefix) && name.size() > prefix.size() + 1 && name[prefix.size() + 1] == u'-')
      return IsUniquePart(name.sliced(prefix.size() + 2));
  }
  return false;
}

ScratchFolder::ScratchFolder(const QString& purpose) {
  FolderFd temp = OpenApplicationSubFolder(QStringLiteral("Temp"), true);
  if (temp.valid()) Make(purpose, temp.release(), ScratchTempFolder());
}

ScratchFolder::ScratchFolder(const QString& purpose, int in, const QString& inPath) {
  const int own = ::fcntl(in, F_DUPFD_CLOEXEC, 0);
  if (own >= 0) Make(purpose, own, inPath);
}

void ScratchFolder::Make(const QString& purpose, int in, const QString& inPath) {
  FolderFd temp(in);
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray name;
  int made = -1;
  for (int attempt = 0; attempt < 100 && made != 0; ++attempt) {
    name = '.' + QFile::encodeName(purpose) + '-';
    for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)];
    made = ::mkdirat(temp.get(), name.constData(), S_IRWXU) == 0 ? 0 : errno;
    if (made != 0 && made != EEXIST) break;
  }
  if (made != 0) {
    errno = made;
    return;
  }
  FolderFd folder(OpenSubFolderAt(temp.get(), name));
  // The owner file is made new in the folder just made: nothing planted is opened.
  if (folder.valid())
    lock_ = ::openat(folder.get(), kScratchFolderOwnerFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    RemoveEntryAt(temp.get(), name);
    errno = error;
    return;
  }
  temp_ = temp.release();
  folder_ = folder.release();
  name_ = name;
  path_ = inPath + u'/' + QFile::decodeName(name);
}

ScratchFolder::~ScratchFolder() {
  // The owner file is let go first: a file system through FUSE keeps a file removed while
  // open under a hidden name of its own until it is closed, which would keep the folder.
  if (lock_ >= 0) ::close(std::exchange(lock_, -1));
  if (folder_ >= 0) {
    // What this object made, emptied through its own descriptor; its name only while the
    // name is still that folder's. The owner file last: a folder killed while emptied
    // still tells that it is a job's. A folder kept for a swap goes here only once the
    // swap emptied it whole, as it does where it was left emptied but for that hidden name.
    if (!keep_) EmptyFolderAt(folder_, kScratchFolderOwnerFile);
    struct stat self {};
    const EntryLook look = LookAt(temp_, name_);
    if (::fstat(folder_, &self) == 0 && look.there && SameFile(look.info, self))
      ::unlinkat(temp_, name_.constData(), AT_REMOVEDIR);
  }
  for (int fd : {folder_, temp_})
    if (fd >= 0) ::close(fd);
}
