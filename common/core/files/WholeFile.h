// A file that appears under its name only when it was written whole. It is written to
// a new scratch file in the same folder, created exclusively so that nothing planted
// there (a symbolic link, another file) is ever opened, and Commit renames it onto its
// name, replacing the entry of that name as an entry: a link there is replaced, never
// followed. A write that failed, or a file never committed, leaves no file behind.
//
// Who may read it is settled when the scratch file is made, so that it is never wider
// for a moment: a private file is the user's alone (0600) whatever the umask; an
// ordinary one keeps the mode of the plain file it replaces, and a new one gets the
// umask's. Where the file system does not change modes (a network share), the file
// keeps the mode it was made with: an ordinary or owner-writable one is written all the
// same, a private one only when that mode gives group and others nothing.
//
// Every failure is answered with the system's own reason ("No space left on device"),
// kept from the call that failed.
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

enum class FileAccess {
  Ordinary,  // the replaced file's mode, else 0666 less the umask
  Private,   // 0600: messages, attachments, passwords
  // As Ordinary, and readable by whoever may reach into its folder: files every user of
  // a shared folder reads whatever the umask of the user who wrote them (ready-made data)
  FolderReadable,
  // The farm's mode for its files (0666 unless its writer gives it) less the umask,
  // whatever the file replaces or copies: for what belongs to the farm (its pictures),
  // which every user who may read the farm must read, and nobody else
  FarmFile,
  // 0644 whatever the umask and whatever it replaces: a file every user may read and only
  // its writer may change, which other users' programs must be able to tell as its
  // writer's own (the markers of work pending on farms). Where the file system keeps no
  // modes it is written as that file system shows it, and its readers judge who else
  // may change it there
  OwnerWritable,
};

class WholeFile {
 public:
  explicit WholeFile(QString path, FileAccess access = FileAccess::Ordinary);
  // An ordinary file that, when it is new, gets `newFileMode` (the permission bits)
  // whatever the umask, as a copy takes its source's.
  WholeFile(QString path, mode_t newFileMode);
  // A farm's file (FileAccess::FarmFile) made with the permission bits `farmFileMode`.
  WholeFile(QString path, FileAccess access, mode_t farmFileMode);
  ~WholeFile();  // discards an uncommitted file
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Writes into the open folder `folder` (one the caller proved, which another user may
  // not swap for a folder or link of its own under the path's name): the scratch file is
  // made, committed and removed there by name, the path's folder used in messages only.
  // Before Open; false with errno when the descriptor cannot be kept.
  bool InFolder(int folder);
  // Creates the scratch file; false with the reason in `error` when it cannot be made.
  [[nodiscard]] bool Open(QString* error);
  // Open in the folder that holds the path, reached as ReachEntryAnywhere reaches it:
  // below the application folder a step at a time and never through a link, a refused
  // sub-folder named in `error`. For a path the user chose, which may lie anywhere.
  [[nodiscard]] bool OpenReached(QString* error);
  // Writes are gathered and go to the scratch file in large blocks. After a failed
  // write the device refuses every further write and its errorString() is the
  // system's reason; a write taken into the block that fails later fails Commit.
  QIODevice& device();
  bool IsOpen() const;
  const QString& path() const { return path_; }
  // Writes what is gathered, flushes to disk, closes and renames onto the path. False
  // with the reason in `error` when any write, the flush or the rename failed: then the
  // scratch file is gone and the path untouched.
  [[nodiscard]] bool Commit(QString* error);
  // Like Commit, for a file that must never replace another: once the file is written
  // and flushed, `take(scratch, error)` gives the scratch file its name without replacing
  // any entry (RenameNoReplace), trying the names it will, and answers the path taken, or
  // empty with the reason in `error`. Answers the path taken; empty with the reason when
  // a write, the flush or `take` failed: then the scratch file is gone.
  [[nodiscard]] QString CommitToFreeName(
      const std::function<QString(const QString& scratch, QString* error)>& take, QString* error);
  // Closes and removes the scratch file; the path is untouched.
  void Discard();

 private:
  class Device;

  void RemoveScratch();

  QString path_;
  int folder_ = -1;
  FileAccess access_;
  std::optional<mode_t> newFileMode_;
  mode_t farmFileMode_ = 0666;
  QString scratch_;
  std::unique_ptr<Device> device_;
};

// Copies the file `source` onto `target` as a WholeFile writes it: under a scratch name
// beside the target, flushed to disk and renamed onto it, so that a copy ended early
// leaves the target as it was. A file at `target` is replaced, and its mode kept; a new
// copy gets the source's permission bits, so a private file stays private (a
// FolderReadable or FarmFile copy, the mode that access settles; a FarmFile's bits are
// `farmFileMode`). False with the system's reason in
// `error` (when given) when the source cannot be read or the copy cannot be written.
// With `targetFolder` (not -1), the copy is written into that open folder (InFolder).
[[nodiscard]] bool CopyWholeFile(const QString& source, const QString& target, QString* error = nullptr,
                                 FileAccess access = FileAccess::Ordinary, int targetFolder = -1,
                                 mode_t farmFileMode = 0666);

// Whether `name` is that of a WholeFile's scratch file: ".part-" and 16 lower-case hex
// digits. A write ended before its commit (a crash, a power cut) leaves one beside its
// target.
bool IsWholeFileScratchName(const QString& name);

// A new path for a scratch file in `folder` that carries the same mark: the folder, then
// ".part-" and 16 random lower-case hex digits. For a writer whose scratch file is not a
// WholeFile (a copy, a file a library writes); it must create the file exclusively, as a
// name is only unlikely to be taken, never sure to be free.
QString NewScratchFilePath(const QString& folder);
// Creates a new scratch file of that name in `folder`, exclusively and never through a
// link, with `mode` (less the umask); answers its descriptor and sets `path`, or -1 with
// errno set and `path` empty.
int CreateScratchFile(const QString& folder, mode_t mode, QString* path);
// The same in the open folder `folderFd` (`folder` its path, for `path`).
int CreateScratchFileAt(int folderFd, const QString& folder, mode_t mode, QString* path);
