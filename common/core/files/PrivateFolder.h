// Folders of the user's own that no other user can have prepared or can swap: the
// single-instance guard keeps its sockets only in such a folder, so that nobody else can
// choose what a copy of the program talks to.
#pragma once

#include <QByteArray>

#include <sys/types.h>

// Opens the folder `path` (made when `create` and missing) when it is a folder of this
// user that nobody else may enter (0700, not a link) and that no other user could have
// made first or can swap: every folder on its way (where links lead to) is this user's or
// root's, and writable by others only when sticky and by its group only when the group is
// the user's own (GroupIsThisUsersOwn, OtherWriters.h). -1 otherwise; `refused` then
// names the first folder that did not pass: `path` itself, or a folder on its way by its
// real path.
int OpenPrivateFolder(const QByteArray& path, bool create, QByteArray* refused);

// Makes the missing folders of the absolute `path` open to this user only: under a umask
// that leaves new folders writable by the group they would not pass the check above.
void MakeMissingFoldersPrivate(const QByteArray& path);
