/*
 * Stats, deletes and copies files named relative to a folder, working through open descriptors
 * instead of whole path strings. OpenParent does the shared work: it checks the name, walks it
 * folder by folder and hands back the open parent and the last step. The public functions act on
 * that pair with the *at calls, so replacing a folder by a link after the walk does not redirect
 * them. Results are 0 or an errno value, two of which double as refusals.
 */
#include "install/FolderFiles.h"

#include "core/files/FileNames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Owns one file descriptor and closes it on leaving scope or when another replaces it. Copying is
// deleted because two owners would close the same number twice; -1 means none is held.
class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(-1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// A single dot passes here: OpenParent skips it inside a name and refuses it at the end.
bool IsPlainStep(const QString& step) {
  if (step.isEmpty() || step == u"..") return false;
  for (const QChar c : step)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

// Opens the folder that holds the last step of `name`, one step at a time from `folder`
// (which the caller chose and may itself be reached through a link); `leaf` gets the
// last step. With `makeFolders` a missing step is made.
int OpenParent(const QString& folder, const QString& name, bool makeFolders, Descriptor& parent, QByteArray& leaf) {
  if (folder.isEmpty() || name.startsWith(u'/')) return kNotInFolder;
  const QStringList steps = name.split(u'/');
  // The whole name is checked before anything is opened, so a bad later step cannot leave folders
  // made for earlier ones.
  for (const QString& step : steps)
    if (!IsPlainStep(step)) return kNotInFolder;
  parent.reset(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) return errno;
  // Stops short of the last step: for "a/b/c.txt" it opens a and then b, and leaf becomes "c.txt".
  for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
    const QByteArray step = QFile::encodeName(steps[i]);
    if (step == ".") continue;
    struct stat status {};
    if (::fstatat(parent.get(), step.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !makeFolders) return errno;
      // EEXIST means the folder appeared since the status call; the openat below decides whether
      // it will do.
      if (::mkdirat(parent.get(), step.constData(), 0755) != 0 && errno != EEXIST) return errno;
    } else if (S_ISLNK(status.st_mode)) {
      return kPassesLink;
    }
    // O_NOFOLLOW covers the gap since the status call, in which a link could have taken the
    // folder's place. Together with O_DIRECTORY, Linux answers a link with ENOTDIR, hence the
    // translation; a plain file in the middle of a name gets the same answer.
    const int next = ::openat(parent.get(), step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return errno == ENOTDIR ? kPassesLink : errno;
    parent.reset(next);
  }
  leaf = QFile::encodeName(steps.last());
  if (leaf == "." ) return kNotInFolder;
  return 0;
}

constexpr int kScratchNameAttempts = 64;

// A copy is written under the name every whole-file write of the programs gives its
// scratch file (IsWholeFileScratchName), so that the sweeps know one killed part way.
QByteArray ScratchName() {
  // Padding keeps the length fixed at sixteen hex digits: 255 gives ".part-00000000000000ff".
  return ".part-" + QByteArray::number(quint64(QRandomGenerator::system()->generate64()), 16).rightJustified(16, '0');
}

int CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take less than it was offered: if 4,096 of 65,536 bytes went out, the next call
    // starts at offset 4,096.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(to, buffer + written, size_t(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      written += put;
    }
  }
}

}  // namespace

bool IsRefusedName(int error) { return error == kPassesLink || error == kNotInFolder; }

int StatInFolder(const QString& folder, const QString& name, struct stat& status) {
  Descriptor parent;
  QByteArray leaf;
  if (const int error = OpenParent(folder, name, false, parent, leaf)) return error;
  return ::fstatat(parent.get(), leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int RemoveInFolder(const QString& folder, const QString& name, bool isFolder) {
  Descriptor parent;
  QByteArray leaf;
  if (const int error = OpenParent(folder, name, false, parent, leaf)) return error;
  return ::unlinkat(parent.get(), leaf.constData(), isFolder ? AT_REMOVEDIR : 0) == 0 ? 0 : errno;
}

int CopyInFolder(const QString& sourceFolder, const QString& targetFolder, const QString& name) {
  Descriptor sourceParent;
  QByteArray leaf;
  if (const int error = OpenParent(sourceFolder, name, false, sourceParent, leaf)) return error;
  Descriptor source;
  // A link as the last step makes this fail with ELOOP, which is kPassesLink.
  source.reset(::openat(sourceParent.get(), leaf.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (source.get() < 0) return errno;
  struct stat status {};
  // The type and mode come from the open file, not from its name, so they describe what will be
  // read.
  if (::fstat(source.get(), &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return kNotInFolder;

  Descriptor targetParent;
  if (const int error = OpenParent(targetFolder, name, true, targetParent, leaf)) return error;
  // Made with the source's mode, which the umask can only narrow (the owner may read and
  // write it meanwhile), then given that mode whole.
  const mode_t mode = status.st_mode & 0777;
  QByteArray temporary;
  Descriptor target;
  int made = EEXIST;
  // O_EXCL fails with EEXIST when the name is taken, and only that leads to another name; success
  // or a different error ends the loop.
  for (int attempt = 0; attempt < kScratchNameAttempts && made == EEXIST; ++attempt) {
    temporary = ScratchName();
    target.reset(::openat(targetParent.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode | S_IRUSR | S_IWUSR));
    made = target.get() < 0 ? errno : 0;
  }
  if (made != 0) return made;
  int error = CopyBytes(source.get(), target.get());
  if (error == 0) error = GiveMode(target.get(), mode);
  // Closed before the rename, because Linux refuses to run a program file that is still open for
  // writing.
  target.reset(-1);
  if (error == 0 && ::renameat(targetParent.get(), temporary.constData(), targetParent.get(), leaf.constData()) != 0)
    error = errno;
  // On failure the scratch file goes and an older target stays as it was.
  if (error != 0) ::unlinkat(targetParent.get(), temporary.constData(), 0);
  return error;
}

int GiveMode(int fd, mode_t mode) {
  if (::fchmod(fd, mode) == 0) return 0;
  const int refusal = errno;
  if (!IsModeChangeRefused(refusal)) return refusal;
  struct stat made {};
  if (::fstat(fd, &made) != 0) return refusal;
  // Only the owner's bits are compared: for a wanted 0755, a file made 0700 passes and one made
  // 0600 fails for lack of execute.
  return (made.st_mode & mode & S_IRWXU) == (mode & S_IRWXU) ? 0 : refusal;
}
