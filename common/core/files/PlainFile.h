// Files the program reads where other users may put entries of their own (the
// application folder and everything below it): opened without following a link and
// without waiting, and used only when what was opened is a plain file. The open of a
// named pipe waits until somebody opens its other end, for good when nobody does; a
// device may act on being opened; a link leads where its maker chose. Elsewhere (the
// files beside the program) a path is followed as it leads, without waiting all the same.
#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>

#include <sys/stat.h>

class PlainFile {
 public:
  PlainFile() = default;
  ~PlainFile();
  PlainFile(PlainFile&& other) noexcept;
  PlainFile& operator=(PlainFile&& other) noexcept;
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  // The entry `name` of the open folder `folder`.
  static PlainFile OpenAt(int folder, const QByteArray& name);
  // The file at `path`: below the application folder every step from it is reached
  // without following a link (ReachEntry), elsewhere the path leads as it will.
  static PlainFile Open(const QString& path);
  // The file at `path` as the path leads, links and all, for files that never lie in
  // the application folder (beside the program, a setup folder): it consults no setting.
  static PlainFile OpenAsPathLeads(const QString& path);

  // A plain file is open: its descriptor reads as a file opened to wait (a plain file
  // never makes a read wait for long).
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const struct stat& info() const { return info_; }
  // Nothing is at the name (or a folder on the way to it is missing).
  bool missing() const { return fd_ < 0 && error_ == ENOENT; }
  // Why there is no open file: "it is a named pipe, not a plain file", or the system's
  // reason; empty when one is open.
  QString why() const { return why_; }
  // Whether the name holds an entry that is no plain file (a link, a pipe, a folder...),
  // which is left as it is.
  bool refused() const { return refused_; }

  // Reads the rest of the file; false with the system's reason in `why` when a read failed.
  bool ReadAll(QByteArray* bytes, QString* why = nullptr);

 private:
  void Take(int fd);
  void Refuse(const struct stat& entry);
  void Fail(int error);

  int fd_ = -1;
  int error_ = 0;
  bool refused_ = false;
  struct stat info_ {};
  QString why_;
};

// The kind of the entry `info` as a message names it: "a symbolic link", "a named pipe".
QString EntryKindText(const struct stat& info);
