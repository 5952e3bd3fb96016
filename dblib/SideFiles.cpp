#include "SideFiles.h"

#include "Connection.h"
#include "Permissions.h"
#include "SqlText.h"
#include "Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace dblib {
namespace {

constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

thread_local SideFileRefusal t_sideFileRefusal;
thread_local bool t_sideFileRefused = false;

// Whether the user `owner` may change the database at `database` (permissions::MayChange;
// this process as it holds its groups, another user as the account files give them):
// kSideFileNone when it may, else the flaw of a side file of that user's. A database that
// is gone is this user's own business.
DbSideFileFlaw OwnerStanding(uid_t owner, const std::string& database) {
  if (owner == 0) return kSideFileNone;
  struct stat info {};
  if (::stat(database.c_str(), &info) != 0) return owner == ::geteuid() ? kSideFileNone : kSideFileOtherUser;
  const permissions::AccessList list = permissions::ReadAccessList(database.c_str(), true);
  if (owner == info.st_uid || permissions::GrantsFor(info, list, owner, permissions::kWrite)) return kSideFileNone;
  // Another user's process may hold a group the account files do not give that user.
  if (owner != ::geteuid() &&
      !permissions::GroupsThatWouldGrant(info, list, permissions::AccountCredentials(owner), permissions::kWrite)
           .empty())
    return kSideFileGroupNotListed;
  return kSideFileOtherUser;
}

int Refuse(const char* path, DbSideFileFlaw flaw, uid_t owner) {
  t_sideFileRefusal.flaw = flaw;
  t_sideFileRefusal.owner = owner;
  t_sideFileRefusal.path = path;
  t_sideFileRefused = true;
  errno = EACCES;
  return -1;
}

void Fill(DbRefusedFile* refused, DbSideFileFlaw flaw, uid_t owner, std::string_view path) {
  refused->flaw = flaw;
  refused->owner = int64_t(owner);
  const std::u16string text = utf16::FromUtf8(path);
  FormatMessage(refused->path, kDbMessageCapacity, text);
}

}  // namespace

size_t DatabaseOfSideFile(const char* path) {
  const size_t length = path ? std::strlen(path) : 0;
  for (const char* suffix : kSideSuffixes) {
    const size_t suffixLength = std::strlen(suffix);
    if (length > suffixLength && std::strcmp(path + length - suffixLength, suffix) == 0) return length - suffixLength;
  }
  return 0;
}

DbSideFileFlaw JudgeSideFile(const struct stat& entry, const char* database, size_t databaseLength) {
  if (S_ISLNK(entry.st_mode)) return kSideFileLink;
  if (!S_ISREG(entry.st_mode)) return kSideFileNotPlain;
  // Another name of the file could be anything of anyone's: a farm's, a user's key.
  if (entry.st_nlink > 1) return kSideFileMoreNames;
  return OwnerStanding(entry.st_uid, std::string(database, databaseLength));
}

namespace {

// Opens `path` as `open` does with `flags` and `mode`, noting in *created whether the
// open made the file: one that is there is opened without O_CREAT, and one is made only
// where none is (O_EXCL), anew while other processes make and remove one between the two.
int OpenNotingCreation(OpenCall open, const char* path, int flags, int mode, bool* created) {
  // Rounds of a race between looking for the file and making it that are run again.
  constexpr int kOpenAttempts = 100;
  *created = false;
  if (!(flags & O_CREAT)) return open(path, flags, mode);
  int fd = -1;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (!(flags & O_EXCL)) {
      fd = open(path, flags & ~O_CREAT, mode);
      if (fd >= 0 || errno != ENOENT) return fd;
    }
    fd = open(path, flags | O_EXCL, mode);
    if (fd >= 0) {
      *created = true;
      return fd;
    }
    if (errno != EEXIST || (flags & O_EXCL)) return fd;
  }
  return fd;
}

// Removes the file `path` names while it still names the file `made`.
void RemoveWhileStill(const char* path, const struct stat& made) {
  struct stat now {};
  if (::lstat(path, &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino) ::unlink(path);
}

}  // namespace

int OpenSideFile(OpenCall open, const char* path, int flags, int mode) {
  const size_t database = DatabaseOfSideFile(path);
  struct stat entry {};
  // Only what looks like a plain file is opened at all: the open of a device may act on it.
  if (::lstat(path, &entry) == 0 && !S_ISREG(entry.st_mode))
    return Refuse(path, JudgeSideFile(entry, path, database), entry.st_uid);
  bool created = false;
  const int fd = OpenNotingCreation(open, path, flags | O_NONBLOCK | O_NOFOLLOW, mode, &created);
  if (fd < 0) {
    const int error = errno;
    // A link put there since the look.
    if (error == ELOOP && ::lstat(path, &entry) == 0 && S_ISLNK(entry.st_mode))
      return Refuse(path, kSideFileLink, entry.st_uid);
    errno = error;
    return fd;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  const DbSideFileFlaw flaw = JudgeSideFile(opened, path, database);
  if (flaw != kSideFileNone) {
    // A file this open made and may not use would stand in the way of every later writer
    // (in a sticky folder none but its owner may remove it).
    if (created) RemoveWhileStill(path, opened);
    ::close(fd);
    return Refuse(path, flaw, opened.st_uid);
  }
  AsAskedFor(fd, flags);
  return fd;
}

void AsAskedFor(int fd, int flags) {
  if (flags & O_NONBLOCK) return;
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
}

bool TakeSideFileRefusal(SideFileRefusal* refusal) {
  if (!t_sideFileRefused) return false;
  t_sideFileRefused = false;
  if (refusal) *refusal = std::move(t_sideFileRefusal);
  t_sideFileRefusal = SideFileRefusal{};
  return true;
}

void ForgetSideFileRefusal() {
  if (t_sideFileRefused) (void)TakeSideFileRefusal(nullptr);
}

namespace {

// The main journal the calling thread last opened for the engine (UseJournal), and its
// owner. Plain bytes, not a string: every write opens a journal, and the first use of a
// per-thread object that has to be destroyed takes the program loader's lock, which
// another thread loading plug-ins can hold for milliseconds. Longer than any path the
// engine opens (its VFS's longest is 512 bytes).
thread_local char t_journalInUse[1024];
thread_local uid_t t_journalOwner = 0;

// The engine's super-journal record ends with the magic number every journal starts with.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr off_t kSuperJournalTail = 16;

// NamesSuperJournal on a descriptor whose file `info` describes. Stricter than the
// engine, which also checks the name's checksum and length: a journal it would take for
// one that names nothing is refused all the same, since no connection of this library
// ever writes a super-journal.
bool NamesSuperJournal(int fd, const struct stat& info) {
  if (info.st_size < kSuperJournalTail) return false;
  unsigned char tail[kSuperJournalTail];
  ssize_t got = -1;
  do {
    got = ::pread(fd, tail, sizeof tail, info.st_size - kSuperJournalTail);
  } while (got < 0 && errno == EINTR);
  if (got != ssize_t(sizeof tail)) return false;
  const uint32_t length = uint32_t(tail[0]) << 24 | uint32_t(tail[1]) << 16 | uint32_t(tail[2]) << 8 | tail[3];
  return length > 0 && off_t(length) <= info.st_size - kSuperJournalTail &&
         std::memcmp(tail + 8, kJournalMagic, sizeof kJournalMagic) == 0;
}

// Whether the journal at `path`, which lstat found a plain file, names a super-journal;
// opened for reading only, without following a link and without waiting for a pipe put
// there since. False when it cannot be read.
bool JournalNamesSuperJournal(const char* path, uid_t* owner) {
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool names = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && NamesSuperJournal(fd, info);
  ::close(fd);
  if (names) *owner = info.st_uid;
  return names;
}

}  // namespace

int UseJournal(int fd, const char* path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (NamesSuperJournal(fd, info)) {
    ::close(fd);
    return Refuse(path, kSideFileNamesSuperJournal, info.st_uid);
  }
  const size_t length = std::strlen(path);
  if (length < sizeof t_journalInUse)
    std::memcpy(t_journalInUse, path, length + 1);
  else
    t_journalInUse[0] = '\0';
  t_journalOwner = info.st_uid;
  return fd;
}

void RefuseJournalInUse() {
  if (t_journalInUse[0]) (void)Refuse(t_journalInUse, kSideFileNamesSuperJournal, t_journalOwner);
}

void SetSideFileError(ConnectionRecord* rec, const SideFileRefusal& refusal) {
  rec->refusedFlaw = refusal.flaw;
  rec->refusedOwner = int64_t(refusal.owner);
  const std::u16string path = utf16::FromUtf8(refusal.path);
  FormatMessage(rec->refusedPath, kDbMessageCapacity, path);
  std::u16string message = u"The database's side file " + path;
  switch (refusal.flaw) {
    case kSideFileLink: message += u" is a symbolic link; it was not followed."; break;
    case kSideFileNotPlain: message += u" is not a plain file (a pipe, a device, a socket or a folder); it was not opened."; break;
    case kSideFileMoreNames: message += u" has more than one name (a hard link); it was not used."; break;
    case kSideFileNamesSuperJournal:
      message += u" names another file to be changed with it, which the library never opens or removes; it was "
                 u"not used.";
      break;
    case kSideFileGroupNotListed:
      message += u" belongs to the user " + IntText(int64_t(refusal.owner)) +
                 u", whom the account files list in no group that may write the database; it was not used.";
      break;
    default:
      message += u" belongs to the user " + IntText(int64_t(refusal.owner)) +
                 u", who may not write the database; it was not used.";
      break;
  }
  SetError(rec, kDbErrSideFileRefused, message);
}

}  // namespace dblib

using namespace dblib;

int fnODBCGetRefusedSideFile(DbHandle handle, DbRefusedFile* refused) {
  if (refused) *refused = DbRefusedFile{};
  const ConnectionRecord* rec = FindConnection(handle, false);
  if (!rec || !refused || rec->lastError != kDbErrSideFileRefused) return 0;
  refused->flaw = DbSideFileFlaw(rec->refusedFlaw);
  refused->owner = rec->refusedOwner;
  FormatMessage(refused->path, kDbMessageCapacity, rec->refusedPath);
  return 1;
}

int fnODBCFindRefusedSideFile(const char16_t* databasePath, const char16_t* sideFilesOf, DbRefusedFile* refused) {
  if (!refused) return 0;
  *refused = DbRefusedFile{};
  if (!databasePath) return 0;
  const std::string database = utf16::ToUtf8(databasePath);
  const std::string base = sideFilesOf ? utf16::ToUtf8(sideFilesOf) : database;
  for (const char* suffix : kSideSuffixes) {
    const std::string side = base + suffix;
    struct stat entry {};
    if (::lstat(side.c_str(), &entry) != 0) continue;
    DbSideFileFlaw flaw = JudgeSideFile(entry, database.c_str(), database.size());
    uid_t owner = entry.st_uid;
    if (flaw == kSideFileNone && std::string_view(suffix) == "-journal" &&
        JournalNamesSuperJournal(side.c_str(), &owner))
      flaw = kSideFileNamesSuperJournal;
    if (flaw == kSideFileNone) continue;
    Fill(refused, flaw, owner, side);
    return 1;
  }
  return 0;
}
