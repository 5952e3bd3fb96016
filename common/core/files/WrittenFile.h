// A file the program writes and later reads, sends or removes by its name: the copy of
// an export or a report written for e-mail. Its folder may be one that other users write
// into (Exports and Reports of a shared application folder), and one of them may put
// any file of this user's under that name meanwhile (a private farm moved there). The
// name is trusted only while it leads to the very file written: the same device and
// inode, holding the bytes written.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QIODevice>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// What the program knows of a file it wrote. Unknown (empty digest) for a file it did not
// write, which nothing is proven of.
struct WrittenFileProof {
  dev_t device = 0;
  ino_t inode = 0;
  QByteArray digest;  // of the content written

  bool known() const { return !digest.isEmpty(); }
};

// The digest a proof keeps of `content`.
QByteArray WrittenContentDigest(const QByteArray& content);

// Passes every write on to `target` and keeps the digest of what went: the writer of a
// file that is to be proven writes through it.
class DigestingDevice final : public QIODevice {
 public:
  explicit DigestingDevice(QIODevice& target);
  ~DigestingDevice() override;
  bool isSequential() const override { return true; }
  QByteArray digest() const { return hash_.result(); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  QIODevice& target_;
  QCryptographicHash hash_;
};

// Once the file at `path` was written whole with the content whose digest is `digest`:
// opens it (below the application folder through its folders' descriptors, never
// through a link, never waiting on a pipe) and answers its proof when it is this user's
// own plain file holding exactly that content. Else an unknown proof, with the reason,
// naming the file, in `why`.
WrittenFileProof ProveWrittenFile(const QString& path, const QByteArray& digest, QString* why);

// Whether the opened file `info` is the file `proof` proves, by device and inode; its
// content is proven by ContentIsWritten. An unknown proof proves nothing and passes.
bool IsWrittenFile(const struct stat& info, const WrittenFileProof& proof);
bool ContentIsWritten(const QByteArray& content, const WrittenFileProof& proof);

// Removes the file at `path` only when it is the file `proof` proves (device, inode and
// content, read through the file opened; the name still leads to it when it is
// unlinked). True when it is removed or already gone; false, with the reason naming it
// in `why`, when something else stands under its name (which is left as it is) or it
// cannot be removed. An unknown proof removes nothing.
bool RemoveWrittenFile(const QString& path, const WrittenFileProof& proof, QString* why);
