// A file held by a descriptor that only names it (O_PATH): nothing of the file is read or
// written through it, it takes no lock, and its close lets go of none of the locks the
// process holds on the file (the database engine's among them), as the close of any other
// descriptor of the file would. While it is held the file is not freed, even once its
// last name is removed, so no other file can take its inode number: its device and inode
// stand for it and no other for as long as the hold lasts. A proven identity kept past
// the open that proved it is kept with its hold, or with the file's birth time where it
// is kept for many files at once (TWACODBCDatabaseFile.h): a hold each would soon use up
// the descriptors a process may have.
#pragma once

#include <QString>

#include <sys/stat.h>

class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // The file open as `fd`; not valid when it cannot be held.
  static HeldFile Of(int fd);
  // The entry at `path`, a symbolic link at its end held itself, never followed.
  static HeldFile At(const QString& path);

  bool valid() const { return fd_ >= 0; }
  const struct stat& info() const { return info_; }
  // The descriptor, for asking the kernel about the file (faccessat), never to open it
  // again: a descriptor that reads or writes the file lets go of the process's locks on it
  // when it is closed.
  int fd() const { return fd_; }

 private:
  void Take(int fd);

  int fd_ = -1;
  struct stat info_ {};
};
