// Files and folders with the rules the farm files rely on: names compared without
// regard to case, a dot-file is hidden and not listed, a rename never replaces an
// existing file, and a delete never follows a symbolic link out of the folder it was
// asked to clear.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A dot-file (".", "..", lock files and scratch files are all hidden).
bool IsHiddenFileName(const QString& name);

// A name someone else may have chosen, as a log line or a status text shows it: on one
// line and with nothing hidden. Control characters, line and paragraph separators and
// invisible format characters (a right-to-left override can make a name read backwards)
// are written as escapes ("\n", "\r", "\t", "\x1b", "\u202e"); a backslash is doubled,
// so that a name cannot hold what looks like an escape.
QString PrintableName(const QString& name);

// `name` matches `pattern` ('*' any run, '?' one character) without regard to case;
// "*.*" matches every name, also names without a dot.
bool MatchesFilePattern(const QString& name, const QString& pattern);

// The plain files of `folder` whose names match `pattern`, in the order the folder
// lists them: hidden files, folders and symbolic links are left out. Below the
// application folder the folder is reached as OpenFolderAnywhere reaches it (one that is
// a link or refused lists nothing), elsewhere as its path leads.
QStringList MatchingFiles(const QString& folder, const QString& pattern);
int CountMatchingFiles(const QString& folder, const QString& pattern);
// Deletes each file MatchingFiles lists; failures are ignored. Answers the number deleted.
int DeleteMatchingFiles(const QString& folder, const QString& pattern);

// Renames `from` to `to` only when nothing exists at `to`; a name that differs only in
// case is a new name (where case is not told apart, the entry's own, spelled anew).
// Below the application folder each folder on the way is reached without following a
// link (ReachEntryAnywhere). On failure errno is set, and `error` (when given) receives
// the system's reason, or the refusal of a sub-folder.
bool RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

// Told after each entry a delete removed: how many went so far, of how many it found to
// remove when it began.
using FolderDeleteProgress = std::function<void(qint64 removed, qint64 total)>;

// Deletes below `folder` every entry that is not a folder and whose name ends with
// `suffix` (every one when it is empty; case-sensitive, and the name must be longer
// than the suffix), walking sub-folders and removing those left empty. A symbolic link
// is deleted as a link, never followed. Stops at the first failure: answers its errno,
// 0 when all went well. With `progress`, the entries are counted first and each removal
// is reported.
int DeleteFolderFiles(const QString& folder, const QString& suffix, const FolderDeleteProgress& progress = {});
// The same below the open folder `fd` (which stays open).
int DeleteFolderFilesAt(int fd, const QString& suffix, const FolderDeleteProgress& progress = {});

// True when `folder` holds nothing, or is not there; false when it holds anything or
// cannot be listed (what this user cannot see may be there all the same).
bool IsFolderEmpty(const QString& folder);

// Whether anything but folders lies in `folder` or any folder below it (a file, a link);
// true too when it or a folder below it cannot be listed, and for a link in its place.
// False when it is not there.
bool FolderHoldsFiles(const QString& folder);

// The system's text for an errno value.
QString SystemErrorText(int error);

// Whether `error`, the answer to a change of a file's mode, means that the file system
// does not change modes at all (a network share, some FUSE file systems): the file
// keeps the mode it was made with.
bool IsModeChangeRefused(int error);

// Writes all `size` bytes to the descriptor; 0, or the errno of the write that failed. A
// write that went through in part is followed by one that says why it stopped.
int WriteAllBytes(int fd, const char* data, size_t size);
