// Which files beside a database the engine may use (TWACODBCSideFiles.h): the rule, the
// open that applies it to the file it opens, and the refusals the calling thread met.
// Internal to the library.
#pragma once

#include "TWACODBCSideFiles.h"

#include <cstddef>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace dblib {

struct ConnectionRecord;

// The length of the database's path when `path` names one of its side files, else 0.
size_t DatabaseOfSideFile(const char* path);

// What is wrong with the side file `entry` (as stat or lstat found it) of the database
// at `database` (a path of `databaseLength` bytes); kSideFileNone when it may be used.
DbSideFileFlaw JudgeSideFile(const struct stat& entry, const char* database, size_t databaseLength);

// Opens the side file `path` as `open` (the engine's open call) would with `flags` and
// `mode`, without following a link and without waiting for a pipe or a device, and only
// when the opened file passes JudgeSideFile; the descriptor keeps the engine's flags.
// Else answers -1: with errno EACCES for a refused file, which is noted for the calling
// thread (TakeSideFileRefusal) and, when this open made it, removed again; and the
// open's own errno otherwise.
using OpenCall = int (*)(const char*, int, int);
int OpenSideFile(OpenCall open, const char* path, int flags, int mode);

// Takes O_NONBLOCK off the descriptor of a plain file opened without waiting, unless
// the caller's `flags` asked for it.
void AsAskedFor(int fd, int flags);

// The last side file refused on the calling thread since the last call; each call
// forgets it. False when none was.
struct SideFileRefusal {
  DbSideFileFlaw flaw = kSideFileNone;
  uid_t owner = 0;
  std::string path;
};
bool TakeSideFileRefusal(SideFileRefusal* refusal);
// The same, for a refusal that nothing failed on.
void ForgetSideFileRefusal();

// Records `refusal` as the last error of the record (kDbErrSideFileRefused), with a
// message that names the file.
void SetSideFileError(ConnectionRecord* rec, const SideFileRefusal& refusal);

// The main journal `path` the engine opened on `fd` (OpenSideFile): `fd` when the journal
// names no super-journal, which makes it the journal of the calling thread that
// RefuseJournalInUse names; else it is closed and refused as kSideFileNamesSuperJournal
// (-1, errno EACCES), before the engine read anything of it. A super-journal is the file
// the engine ends a journal with the name of when one transaction changes several
// databases, and removes after it rolled the journal back; its record is the journal's
// last 16 bytes (the name's length, a checksum, the journal's magic number) with the name
// before them.
int UseJournal(int fd, const char* path);

// Refuses the journal the calling thread last used (UseJournal) as naming a super-journal:
// the engine reached for a file beside no database it opened, which only a journal's
// super-journal makes it do. Nothing is noted when the thread used none.
void RefuseJournalInUse();

}  // namespace dblib
