// Files named inside a folder the wizard works in (its own folder, the install folder,
// the desktop's entry folders), reached step by step from that folder without following
// a symbolic link at any step: a name from a control file or a list can never make the
// wizard read, write or delete anything outside the folder it names.
#pragma once

#include <QString>

#include <cerrno>

#include <sys/stat.h>

// A step of the name is a symbolic link (or a link took its place meanwhile).
inline constexpr int kPassesLink = ELOOP;
// The name is empty, absolute, holds "..", an empty step or a control character.
inline constexpr int kNotInFolder = EINVAL;

// Whether `error` (an answer of the functions below) means the name was refused, not
// that the file system failed.
bool IsRefusedName(int error);

// The status of `name` under `folder` (the last step itself, not what a link there
// points to). Answers 0, or errno: ENOENT for a missing name, kPassesLink or
// kNotInFolder for a refused one.
int StatInFolder(const QString& folder, const QString& name, struct stat& status);

// Deletes `name` under `folder`; a folder when `isFolder` (only when empty). A last
// step that is a link is deleted as a link. Answers 0 or errno as above.
int RemoveInFolder(const QString& folder, const QString& name, bool isFolder = false);

// Copies the plain file `name` under `sourceFolder` to the same name under
// `targetFolder`, making the missing folders of the name there. The copy is written
// beside the target first, under a whole-file write's scratch name (IsWholeFileScratchName,
// which the sweeps of abandoned scratch files know), and renamed into place, so a
// program running from the old file keeps it and the new one replaces it whole. It gets
// the source's mode (GiveMode).
// A source that is a link is refused. Answers 0 or errno as above.
int CopyInFolder(const QString& sourceFolder, const QString& targetFolder, const QString& name);

// Gives the open file `fd` the permission bits `mode`. Where the file system does not
// change modes (a network share), the file as it was made will do when its owner has
// all that `mode` gives the owner: a program must stay one the user can run, while who
// else may read it is the share's to say. Answers 0, or errno: the refusal's when the
// owner would lack something.
int GiveMode(int fd, mode_t mode);
