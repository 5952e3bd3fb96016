// The one judgement every part of the programs asks before it removes an entry by its
// name in a folder of the application folder (the open's sweep of a farm's pictures, a
// farm's delete, a restore's set-aside and what it set aside, the start's removal of
// scratch folders): may this program remove the entry now at that name? Another user
// who may write the folder that holds the name can rename there any entry of the folder,
// a folder of this user's among them whose content that user may not remove itself, at
// any moment: what a remover found at the name a moment before, or moved away itself,
// tells nothing. The entry is judged as it is opened, through its descriptor, the files
// as they are now, and removed only as so judged.
#pragma once

#include "core/files/FolderEntries.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/stat.h>

// What a remover means to remove at a name.
struct RemovalAsk {
  // The entry's path, as the answer names it.
  QString path;
  // The kind it must be (S_IFDIR, S_IFREG), or 0 for any.
  mode_t kind = 0;
  // Whether it must be this user's own where only its place tells it.
  bool own = false;
  // The program's own record of the entry it means there (what a restore's marker
  // recorded of the farm's files, a scratch folder's owner file), asked of the entry as
  // opened (`fd`, found as `opened`): empty when it tells the entry for that one, else
  // why not. None where the remover keeps no record. Asked only where the entry's place
  // does not tell it: it may read all the entry holds.
  std::function<QString(int fd, const struct stat& opened)> record;
  // Whether an entry that no other user could have put at its name (EntryPlacementFlaw)
  // is what the remover means; false where only the record tells it (a folder under a
  // scratch folder's name, which a folder of the user's own may have been given).
  bool placeTells = true;
};

// Why this program may not remove the entry at its name in the open folder `folder` (at
// `folderPath`), opened as `fd` (or -1) and found there as `opened`: it is not of the
// kind asked; or neither its place tells it (no other user could have put it at that
// name, and it is this user's own where that is asked) nor the record does. The answer
// names the entry: why another user could have put it there, or what the record says.
// Empty when it may.
QString RemovalFlaw(int folder, const QString& folderPath, int fd, const struct stat& opened, const RemovalAsk& ask);

// The entry `name` of the open folder `folder`, opened as the judgement takes it, never
// following a link: a folder for listing, a plain file for reading where this user may
// read it, anything else (and a file this user may not read) by its place alone.
struct OpenedEntry {
  FolderFd fd;
  struct stat info {};
  bool there = false;
  int error = 0;  // neither opened nor known to be absent: the system's reason
};
OpenedEntry OpenEntryAt(int folder, const QByteArray& name);

// Removes the entry `name` of the open folder `folder` (at `folderPath`) where
// RemovalFlaw, asked of the entry as opened, lets this program: a folder is emptied
// through the descriptor it was judged on (its entry `last` last, EmptyFolderAt) and its
// name removed only while it is still that folder's; anything else is unlinked only while
// the name is still that entry's (another entry renamed in at the last instant is one
// whoever renamed it there may remove). True when it is gone, or was not there; false
// with `why` (naming the entry) when it may not be removed, or its removal failed.
bool RemoveEntryIfMayAt(int folder, const QString& folderPath, const QByteArray& name, const RemovalAsk& ask,
                        QString* why, const QByteArray& last = {});
