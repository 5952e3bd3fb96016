// A farm's media folder "Media/<farm>" as the farm's users may trust it. Every user of a
// shared application folder may make a folder under Media, a link or a folder of its own
// among them, before the farm's first picture: a folder is taken for the farm's only
// when it is a real folder, reached without following a link (but a link of the user's
// own that no other user could have made, to a folder on another disk: FollowOwnLink),
// made by a user who may change the farm, and writable by no user who may not. Whatever the programs put in it,
// remove from it or back up of it goes through the folder so proven.
#pragma once

#include "core/files/FolderEntries.h"

#include "Permissions.h"

#include <QString>

#include <vector>

#include <sys/stat.h>

// A farm's database as who may change it is judged: as looked at, with its access list.
struct FarmDatabaseLook {
  struct stat info {};
  permissions::AccessList accessList;
};

// Why the folder `folder` (as opened through `fd`, or as looked at) may not hold the
// pictures of the farm whose database is `database` (null: a farm that has no database
// yet, which only this user may have made it for): made by, or writable by, an account
// that may not change the farm (Permissions.h), which it names with the entry that lets
// it write, or by a group whose every holder may not (its program may hold the group
// whatever the account files say); `path` names the folder. Empty when it may.
QString MediaFolderFlaw(const struct stat& folder, const FarmDatabaseLook* database, const QString& path, int fd = -1);

// The media folder of a farm, opened.
struct FarmMediaFolderAccess {
  FolderFd folder;  // valid when it is there and may hold the farm's pictures
  bool there = false;
  QString refusal;  // why it is there and may not, naming it; or why it cannot be opened or made
  // The permission bits the farm's pictures are made with in it, less the umask:
  // FarmFileMode, or 0666 for a farm that has no database yet.
  mode_t fileMode = 0666;
  // The user's own link at Media or at the folder leads where nothing can be opened now
  // (a disk not mounted): the pictures are missing, not refused; `refusal` names the link.
  bool unreachable = false;
  // A link at Media or at the folder is not followed (FollowOwnLink): the pictures are
  // out of reach as with a disk away, not refused for good; `refusal` names the link,
  // why and how to go on.
  bool notFollowed = false;
  // Asked for: why this program may not remove the folder now at the farm's name, nor
  // what it holds, as the one judgement of removals tells it (RemovalFlaw, EntryRemoval.h):
  // another user could have put it there, and it may be another farm's folder renamed
  // there. Empty when it may; for the user's own link, FollowOwnLink proved its way.
  QString removal;
};

// Opens the media folder of `farm` when it may hold the farm's pictures (MediaFolderFlaw),
// also where the user's own link leads; another user's entry at its name that is no
// folder is named with its owner and who may remove it. With `create`, a missing one is
// made, no more open than the farm's database. With
// neither a folder nor `create`, the folder is invalid and nothing refused. With
// `judgeRemoval`, whether it may be removed is judged too.
FarmMediaFolderAccess OpenFarmMediaFolder(const QString& farm, bool create, bool judgeRemoval = false);

// Why the media folder of `farm` may not be used by a command that moves, replaces or
// removes it (empty when it is missing or may).
QString FarmMediaFolderRefusal(const QString& farm);

// Deletes the plain files `paths`, copies "Media/<farm>/<name>" of farms' pictures, each
// from its farm's media folder only when that folder may hold the farm's pictures, and
// through the descriptor it was proven on: a path elsewhere, a link or a folder stays.
void RemoveFarmMediaFiles(const std::vector<QString>& paths);

// The farm's database as it is now, as spelled or as the folder spells it in other
// letters; false when the farm has no database (a plain file, never through a link).
bool LookAtFarmDatabase(const QString& farm, FarmDatabaseLook* database);

// The one rule of what a file or folder of a farm's that this user makes (a picture, the
// media folder, what a restore puts back) is open to: no more than the farm. A new file
// gets the database's read and write bits (its group's as its access list gives them),
// less the umask; a new folder the same with search where it may be read.
mode_t FarmFileMode(const FarmDatabaseLook& database);
mode_t FarmFolderMode(const FarmDatabaseLook& database);

// Gives the file or folder `fd`, made by this user for the farm whose database is
// `database`, the farm's group where its bits let a group in: a file made in a folder of
// another group (one a restore unpacks into) would let that group in. A group this user
// cannot give is let in to nothing. False with errno when neither could be done.
bool KeepToFarmGroup(int fd, const FarmDatabaseLook& database);
