#include "core/files/WholeFile.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

// The scratch file's descriptor as a device that gathers writes into blocks of its own.
// A buffered QFile forgets the system's reason when a write goes through in part (a
// disk that fills up in the middle of a block) and answers "Unknown error"; here the
// first failure's errno is kept, whether it came from a write or from writing a block.
class WholeFile::Device final : public QIODevice {
 public:
  explicit Device(int fd) : fd_(fd) {
    if (fd_ < 0) return;
    block_.reserve(kBlockBytes);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  ~Device() override { Release(); }

  bool isSequential() const override { return true; }
  bool Failed() const { return failure_ != 0; }

  // Writes the block, flushes the file to disk and closes it; false with the reason
  // kept when any of them fails.
  bool Finish() {
    if (!Failed()) WriteBlock();
    if (!Failed() && ::fsync(fd_) != 0) Fail(errno);
    if (::close(fd_) != 0 && !Failed()) Fail(errno);
    fd_ = -1;
    QIODevice::close();
    return !Failed();
  }

  // Closes the file; what is gathered is dropped with it.
  void Release() {
    block_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (isOpen()) QIODevice::close();
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }

  qint64 writeData(const char* data, qint64 size) override {
    if (Failed() || fd_ < 0) return -1;
    const auto bytes = size_t(size);
    if (block_.size() + bytes > kBlockBytes && !WriteBlock()) return -1;
    if (bytes >= kBlockBytes) {
      if (!WriteOut(data, bytes)) return -1;  // no copy of what fills a block by itself
    } else {
      block_.insert(block_.end(), data, data + bytes);
    }
    return size;
  }

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;

  bool WriteBlock() {
    const bool written = WriteOut(block_.data(), block_.size());
    block_.clear();
    return written;
  }

  bool WriteOut(const char* data, size_t size) {
    if (const int error = WriteAllBytes(fd_, data, size); error != 0) {
      Fail(error);
      return false;
    }
    return true;
  }

  void Fail(int error) {
    failure_ = error;
    setErrorString(SystemErrorText(error));
  }

  int fd_;
  int failure_ = 0;
  std::vector<char> block_;
};

namespace {

constexpr int kNameAttempts = 64;
constexpr QLatin1StringView kScratchPrefix(".part-");
constexpr int kScratchDigits = 16;
constexpr size_t kCopyBlockBytes = 256 * 1024;

QString FolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

QByteArray NameOf(const QString& path) { return QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1)); }

// What is at `path`, or with a folder descriptor (not -1) at its name in that folder,
// never following a link.
int LookAtPath(int folder, const QString& path, struct stat* info) {
  if (folder < 0) return ::lstat(QFile::encodeName(path).constData(), info);
  return ::fstatat(folder, NameOf(path).constData(), info, AT_SYMLINK_NOFOLLOW);
}

// The mode the file must have, when it is not simply the umask's: a private file's, that
// of the plain file at `path` that it will replace, or the one asked for a new file.
std::optional<mode_t> SettledMode(FileAccess access, int folder, const QString& path,
                                  std::optional<mode_t> newFileMode) {
  if (access == FileAccess::Private) return mode_t(0600);
  if (access == FileAccess::OwnerWritable) return mode_t(0644);
  if (access == FileAccess::FarmFile) return std::nullopt;
  struct stat info {};
  if (LookAtPath(folder, path, &info) == 0 && S_ISREG(info.st_mode))
    return mode_t(info.st_mode & 0777);
  return newFileMode;
}

// The read bits of a file for those who may reach into `folder`: its group, others.
mode_t FolderReaders(int folderFd, const QString& folder) {
  struct stat info {};
  if (folderFd >= 0 ? ::fstat(folderFd, &info) != 0
                    : ::stat(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(), &info) != 0)
    return 0;
  return ((info.st_mode & S_IXGRP) ? S_IRGRP : 0) | ((info.st_mode & S_IXOTH) ? S_IROTH : 0);
}

// Gives the new file `fd` its settled mode. A file system that does not change modes
// leaves the file as it was made: enough for an ordinary file and for an owner-writable
// one (whose readers judge who else may change it), and for a private one as long as
// group and others get nothing. Empty, or why the file cannot be used.
QString GiveSettledMode(int fd, mode_t mode, FileAccess access) {
  if (::fchmod(fd, mode) == 0) return {};
  const int refusal = errno;
  if (!IsModeChangeRefused(refusal)) return SystemErrorText(refusal);
  if (access != FileAccess::Private) return {};
  struct stat made {};
  if (::fstat(fd, &made) == 0 && (made.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
  return QStringLiteral("other users could read it here, as the file system will not make it private (%1)")
      .arg(SystemErrorText(refusal));
}

}  // namespace

WholeFile::WholeFile(QString path, FileAccess access) : path_(std::move(path)), access_(access) {}

WholeFile::WholeFile(QString path, mode_t newFileMode)
    : path_(std::move(path)), access_(FileAccess::Ordinary), newFileMode_(newFileMode & 0777) {}

WholeFile::WholeFile(QString path, FileAccess access, mode_t farmFileMode)
    : path_(std::move(path)), access_(access), farmFileMode_(farmFileMode & 0777) {}

WholeFile::~WholeFile() {
  Discard();
  if (folder_ >= 0) ::close(folder_);
}

bool WholeFile::InFolder(int folder) {
  if (folder_ >= 0) ::close(folder_);
  folder_ = folder < 0 ? -1 : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  return folder < 0 || folder_ >= 0;
}

bool WholeFile::OpenReached(QString* error) {
  const ReachedEntry place = ReachEntryAnywhere(QDir::current().absoluteFilePath(path_));
  if (!place.valid()) {
    const QString reason = place.refusal.isEmpty() ? SystemErrorText(place.error) : place.refusal;
    if (error) *error = reason;
    return false;
  }
  if (!InFolder(place.folder.get())) {
    if (error) *error = SystemErrorText(errno);
    return false;
  }
  return Open(error);
}

QIODevice& WholeFile::device() {
  // Before Open (or after a failed one) a closed device, which refuses writes.
  if (!device_) device_ = std::make_unique<Device>(-1);
  return *device_;
}

bool WholeFile::IsOpen() const { return device_ && device_->isOpen() && !scratch_.isEmpty(); }

bool WholeFile::Open(QString* error) {
  Discard();
  const QString folder = FolderOf(path_);
  const std::optional<mode_t> mode = SettledMode(access_, folder_, path_, newFileMode_);
  // Made with its settled mode, which the umask can only narrow (the owner may read and
  // write it meanwhile), then given that mode whole.
  const mode_t made = mode ? *mode | S_IRUSR | S_IWUSR : access_ == FileAccess::FarmFile ? farmFileMode_ : 0666;
  int fd = folder_ >= 0 ? CreateScratchFileAt(folder_, folder, made, &scratch_) : CreateScratchFile(folder, made, &scratch_);
  const int reason = fd < 0 ? errno : 0;
  QString refused;
  if (fd >= 0 && access_ == FileAccess::FolderReadable) {
    struct stat made {};
    if (::fstat(fd, &made) == 0)
      refused = GiveSettledMode(fd, (mode ? *mode : made.st_mode & 0777) | FolderReaders(folder_, folder), access_);
  } else if (fd >= 0 && mode) {
    refused = GiveSettledMode(fd, *mode, access_);
  }
  if (!refused.isEmpty()) {
    ::close(fd);
    RemoveScratch();
    fd = -1;
  }
  if (fd < 0) {
    scratch_.clear();
    if (error) *error = refused.isEmpty() ? SystemErrorText(reason) : refused;
    return false;
  }
  device_ = std::make_unique<Device>(fd);
  return true;
}

bool WholeFile::Commit(QString* error) {
  return !CommitToFreeName(
              [this](const QString& scratch, QString* reason) {
                const int renamed =
                    folder_ >= 0 ? ::renameat(folder_, NameOf(scratch).constData(), folder_, NameOf(path_).constData())
                                 : ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path_).constData());
                if (renamed == 0) return path_;
                *reason = SystemErrorText(errno);
                return QString();
              },
              error)
              .isEmpty();
}

QString WholeFile::CommitToFreeName(const std::function<QString(const QString& scratch, QString* error)>& take,
                                    QString* error) {
  if (!IsOpen()) {
    if (error) *error = QStringLiteral("the file is not open");
    return {};
  }
  QString reason;
  QString taken;
  if (!device_->Finish()) {
    reason = device_->errorString();
  } else {
    ReachScratchStep(scratch_);
    taken = take(scratch_, &reason);
  }
  if (!taken.isEmpty()) {
    scratch_.clear();
    return taken;
  }
  if (error) *error = reason;
  Discard();
  return {};
}

void WholeFile::Discard() {
  if (device_) device_->Release();
  RemoveScratch();
}

void WholeFile::RemoveScratch() {
  if (scratch_.isEmpty()) return;
  if (folder_ >= 0) ::unlinkat(folder_, NameOf(scratch_).constData(), 0);
  else ::unlink(QFile::encodeName(scratch_).constData());
  scratch_.clear();
}

bool CopyWholeFile(const QString& source, const QString& target, QString* error, FileAccess access, int targetFolder,
                   mode_t farmFileMode) {
  const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    if (error) *error = SystemErrorText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(from, &info) != 0) {
    if (error) *error = SystemErrorText(errno);
    ::close(from);
    return false;
  }
  // An ordinary new copy takes its source's permission bits, so a private file stays
  // private; a file every reader of its folder or farm must see is settled by those.
  std::optional<WholeFile> made;
  if (access == FileAccess::Ordinary)
    made.emplace(target, mode_t(info.st_mode));
  else
    made.emplace(target, access, farmFileMode);
  WholeFile& copy = *made;
  bool copied = copy.InFolder(targetFolder);
  if (!copied && error) *error = SystemErrorText(errno);
  copied = copied && copy.Open(error);
  std::vector<char> block(kCopyBlockBytes);
  while (copied) {
    const ssize_t read = ::read(from, block.data(), block.size());
    if (read == 0) break;
    if (read < 0) {
      if (errno == EINTR) continue;
      if (error) *error = SystemErrorText(errno);
      copied = false;
    } else if (copy.device().write(block.data(), read) != read) {
      if (error) *error = copy.device().errorString();
      copied = false;
    }
  }
  ::close(from);
  return copied && copy.Commit(error);
}

int CreateScratchFile(const QString& folder, mode_t mode, QString* path) {
  return CreateScratchFileAt(AT_FDCWD, folder, mode, path);
}

int CreateScratchFileAt(int folderFd, const QString& folder, mode_t mode, QString* path) {
  int fd = -1;
  int reason = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0 && reason == EEXIST; ++attempt) {
    *path = NewScratchFilePath(folder);
    const QByteArray name = folderFd == AT_FDCWD ? QFile::encodeName(*path) : NameOf(*path);
    fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    reason = fd < 0 ? errno : 0;
  }
  if (fd < 0) {
    path->clear();
    errno = reason;
  }
  return fd;
}

QString NewScratchFilePath(const QString& folder) {
  QString path = folder;
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  return path + kScratchPrefix +
         QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(kScratchDigits, u'0');
}

bool IsWholeFileScratchName(const QString& name) {
  if (name.size() != kScratchPrefix.size() + kScratchDigits || !name.startsWith(kScratchPrefix)) return false;
  for (const QChar c : QStringView(name).sliced(kScratchPrefix.size()))
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}
