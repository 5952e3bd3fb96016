// The files the engine keeps beside a farm's database: the rollback journal it writes
// while it changes the farm, and the write-ahead log and its shared memory of a farm kept
// in that mode. A program ended in the middle of a change leaves its journal behind; in
// a folder several users share it belongs to whoever's program that was, and the engine
// has to write it to end it (remove or empty it, rolling the change back first where it
// holds one). Any user of such a folder can also put a file of their own, a link or a
// pipe under those names: the database library refuses to use one that is not a plain
// file of one name whose owner may write the farm, or a journal that names another file
// to be changed with it (TWACODBCSideFiles.h), and these name it for the user, with who
// may remove it.
#pragma once

#include "TWACODBC.h"

#include <QString>

#include <sys/types.h>

// Why the farm database at `databasePath` cannot be opened, read or changed now because
// of a file beside it: a side file the database library refuses (FarmSideFileRefusal),
// or a journal of another user's program that this user may not write to end it, which
// names its owner, who must open the farm first. Empty when there is neither.
QString SideFileObstacle(const QString& databasePath);

// The first side file beside the farm database at `databasePath` that the database
// library refuses, named with what is wrong with it and who may remove it; with
// `sideFilesOf`, those of that path, judged as the database's (for a farm about to take
// that name). Empty when none is refused.
QString FarmSideFileRefusal(const QString& databasePath, const QString& sideFilesOf = {});

// The same for the side file that the last failure of `database` refused (the engine met
// it while it worked); empty when that failure was another.
QString RefusedSideFileOf(DbHandle database);

// Who may remove the file at `path`, whose owner is `owner`, as WhoMayRemoveEntry says of
// the entry in its folder as that folder is now.
QString WhoMayRemove(const QString& path, uid_t owner);
