#include "core/files/WrittenFile.h"

#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/texts/Texts.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr auto kDigestAlgorithm = QCryptographicHash::Sha256;

// Opens the entry without following a link or waiting on a pipe: -1 with errno.
int OpenNoWait(const ReachedEntry& entry) {
  return ::openat(entry.folder.get(), entry.name.constData(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// The digest of the content of the open file `fd`; empty when it cannot be read.
QByteArray DigestOf(int fd) {
  QCryptographicHash hash(kDigestAlgorithm);
  char buffer[64 * 1024];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    hash.addData(QByteArrayView(buffer, n));
    offset += n;
  }
  return hash.result();
}

QString Failure(const QString& path, int error) { return SubjectWithReason(path, SystemErrorText(error)); }

QString NotTheFileWritten(const QString& path) {
  return FillNumbered(
      QStringLiteral("%1 is no longer the file the program wrote (another file was put under its name); it is "
                     "left as it is"),
      {path});
}

}  // namespace

QByteArray WrittenContentDigest(const QByteArray& content) {
  return QCryptographicHash::hash(content, kDigestAlgorithm);
}

DigestingDevice::DigestingDevice(QIODevice& target) : target_(target), hash_(kDigestAlgorithm) {
  QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

DigestingDevice::~DigestingDevice() = default;

qint64 DigestingDevice::writeData(const char* data, qint64 size) {
  const qint64 written = target_.write(data, size);
  // A part the target did not take is no part of the file.
  if (written > 0) hash_.addData(QByteArrayView(data, written));
  if (written < 0) setErrorString(target_.errorString());
  return written;
}

bool IsWrittenFile(const struct stat& info, const WrittenFileProof& proof) {
  return !proof.known() || (info.st_dev == proof.device && info.st_ino == proof.inode);
}

bool ContentIsWritten(const QByteArray& content, const WrittenFileProof& proof) {
  return !proof.known() || WrittenContentDigest(content) == proof.digest;
}

WrittenFileProof ProveWrittenFile(const QString& path, const QByteArray& digest, QString* why) {
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (!entry.valid()) {
    *why = entry.refusal.isEmpty() ? Failure(path, entry.error) : entry.refusal;
    return {};
  }
  const int fd = OpenNoWait(entry);
  if (fd < 0) {
    *why = Failure(path, errno);
    return {};
  }
  struct stat info {};
  WrittenFileProof proof;
  if (::fstat(fd, &info) != 0) {
    *why = Failure(path, errno);
  } else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || DigestOf(fd) != digest) {
    *why = NotTheFileWritten(path);
  } else {
    proof = {info.st_dev, info.st_ino, digest};
  }
  ::close(fd);
  return proof;
}

bool RemoveWrittenFile(const QString& path, const WrittenFileProof& proof, QString* why) {
  if (!proof.known()) {
    *why = NotTheFileWritten(path);
    return false;
  }
  const ReachedEntry entry = ReachEntryAnywhere(path);
  if (!entry.valid()) {
    if (entry.error == ENOENT) return true;
    *why = entry.refusal.isEmpty() ? Failure(path, entry.error) : entry.refusal;
    return false;
  }
  const int fd = OpenNoWait(entry);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *why = errno == ELOOP ? NotTheFileWritten(path) : Failure(path, errno);
    return false;
  }
  struct stat opened {};
  const bool same = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && IsWrittenFile(opened, proof) &&
                    DigestOf(fd) == proof.digest;
  ::close(fd);
  // The name is unlinked only while it still leads to the file proven. Between this look
  // and the unlink another user could put a different file under the name only by
  // renaming it there, which takes the right to change both folders; whoever holds that
  // right could remove the file itself, so the unlink hands no one anything new, and a
  // second name of a file leaves the file whole.
  const EntryLook now = LookAt(entry.folder.get(), entry.name);
  if (!same || (now.there && !SameFile(now.info, opened))) {
    *why = NotTheFileWritten(path);
    return false;
  }
  if (now.there && ::unlinkat(entry.folder.get(), entry.name.constData(), 0) != 0 && errno != ENOENT) {
    *why = Failure(path, errno);
    return false;
  }
  return true;
}
