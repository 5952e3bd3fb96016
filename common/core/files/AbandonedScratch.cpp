/*
 * Sweeps a folder for scratch files and folders left behind and deletes those it may. One loop
 * picks entries by name, kind, owner and age; plain files are then unlinked at once, while a
 * folder is first judged by its owner file, unless it is empty. That file has to be the user's
 * own, writable by no other account and not locked, since a held lock means a job uses the folder.
 * The lock taken while judging is kept through the first removal attempt and then let go.
 */
#include "core/files/AbandonedScratch.h"

#include "core/files/EntryRemoval.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/OtherWriters.h"
#include "core/files/WholeFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"

#include "TWACMisc.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <functional>

namespace {

std::atomic<void (*)(const QString&)> g_scratchStepHook{nullptr};

}  // namespace

void ReachScratchStep(const QString& scratch) {
  // Loaded once into a local, so a hook cleared by another thread cannot turn null between the
  // test and the call.
  if (const auto hook = g_scratchStepHook.load()) hook(scratch);
}

void SetScratchStepHookForTests(void (*hook)(const QString& scratch)) { g_scratchStepHook = hook; }

namespace {

// Deletes from `folder` each entry whose name `isScratchName` accepts and that is of the
// user's own, of the kind `isKind` accepts (by its mode, never following a link) and
// last changed before the abandoned ones; `remove` deletes one (at, name).
int RemoveAbandonedEntries(int openFolder, bool (*isScratchName)(const QString& name), bool (*isKind)(mode_t mode),
                           const std::function<bool(int folderFd, const char* name)>& remove) {
  // AT_FDCWD is negative too, so this test keeps it from sweeping the current directory.
  if (openFolder < 0 || !isScratchName) return 0;
  // Opening "." anew gives the listing its own read position and a descriptor that closedir may
  // close, while the caller's stays open.
  const int folderFd = ::openat(openFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  DIR* entries = ::fdopendir(folderFd);
  if (!entries) {
    ::close(folderFd);
    return 0;
  }
  const time_t abandonedBefore = std::time(nullptr) - kAbandonedScratchSeconds;
  const uid_t user = ::geteuid();
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isScratchName(QFile::decodeName(entry->d_name))) continue;
    struct stat status {};
    if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The age is that of the entry itself: for a folder it moves when names are added or removed
    // in it, not when a file inside is rewritten.
    if (!isKind(status.st_mode) || status.st_uid != user || status.st_mtime >= abandonedBefore) continue;
    if (remove(folderFd, entry->d_name)) ++removed;
  }
  ::closedir(entries);  // closes folderFd too
  return removed;
}

bool IsPlainFile(mode_t mode) { return S_ISREG(mode); }
bool IsFolder(mode_t mode) { return S_ISDIR(mode); }

bool RemoveFile(int folderFd, const char* name) { return ::unlinkat(folderFd, name, 0) == 0; }

QString JoinPath(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The scratch folder `name` of `folderFd` (at `folderPath`) removed as
// RemoveScratchFolderAt removes it; one not proven is logged.
bool RemoveFolder(int folderFd, const char* name, const QString& folderPath) {
  // The raw bytes name the entry to remove, as decoding a name may not be reversible; the decoded
  // name goes into the path.
  const ScratchFolderRemoval removal =
      RemoveScratchFolderAt(folderFd, QByteArray(name), JoinPath(folderPath, QFile::decodeName(name)));
  if (!removal.said.isEmpty())
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(removal.said.utf16()));
  return removal.removed;
}

int RemoveAbandonedIn(const QString& folder, bool (*isScratchName)(const QString& name), bool (*isKind)(mode_t mode),
                      const std::function<bool(int folderFd, const char* name)>& remove) {
  const FolderFd fd = OpenFolderAnywhere(folder);
  return RemoveAbandonedEntries(fd.get(), isScratchName, isKind, remove);
}

// The owner file of the scratch folder `fd` (at `path`), opened when it proves the folder
// the program's own; -1, with why not in `why` (a clause), when it does not.
int OpenScratchRecord(int fd, const QString& path, QString* why) {
  struct stat folder {};
  if (::fstat(fd, &folder) != 0) {
    *why = SubjectWithReason(path, SystemErrorText(errno));
    return -1;
  }
  if (QString flaw = OwnEntryFlaw(folder, S_IFDIR, path); !flaw.isEmpty()) {
    *why = flaw;
    return -1;
  }
  OtherWriters writers;
  // Another user who may write it could have moved anything into it.
  if (const OtherAccounts others = writers.Of(path, folder, fd); !others.None()) {
    *why = QStringLiteral("%1 may be written by %2").arg(path, OtherAccountsText(others));
    return -1;
  }
  const QString record = JoinPath(path, QLatin1String(kScratchFolderOwnerFile));
  // Never waiting on a pipe planted under its name.
  const int owner = ::openat(fd, kScratchFolderOwnerFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (owner < 0) {
    // Saved at once, because building the texts below may change errno.
    const int error = errno;
    if (error == ENOENT) *why = QStringLiteral("there is no %1").arg(record);
    else if (error == ELOOP) *why = QStringLiteral("%1 is a symbolic link").arg(record);
    else *why = SubjectWithReason(record, SystemErrorText(error));
    return -1;
  }
  struct stat info {};
  // Checked on the open descriptor, so the file judged here is the very one that is locked later,
  // whatever happens to its name in between.
  QString flaw = ::fstat(owner, &info) != 0 ? SubjectWithReason(record, SystemErrorText(errno))
                                            : OwnEntryFlaw(info, S_IFREG, record);
  if (flaw.isEmpty())
    if (const OtherAccounts others = writers.Of(record, info, owner); !others.None())
      flaw = QStringLiteral("%1 may be written by %2").arg(record, OtherAccountsText(others));
  if (!flaw.isEmpty()) {
    ::close(owner);
    *why = flaw;
    return -1;
  }
  // The caller owns this descriptor and must close it, which also drops a lock taken through it.
  return owner;
}

bool HoldsNothing(int fd) {
  int error = 0;
  // A failed listing may also yield no names, so the error has to be 0 before the folder counts as
  // empty.
  return EntryNamesAt(fd, &error).empty() && error == 0;
}

QString NotProvenText(const QString& path, const QString& why) {
  return FillPlaceholders(Text(kTextScratchFolderNotProven), {path, why});
}

}  // namespace

int RemoveAbandonedScratchFiles(const QString& folder, bool (*isScratchName)(const QString& name)) {
  return RemoveAbandonedIn(folder, isScratchName, IsPlainFile, RemoveFile);
}

int RemoveAbandonedScratchFilesAt(int folder, bool (*isScratchName)(const QString& name)) {
  return RemoveAbandonedEntries(folder, isScratchName, IsPlainFile, RemoveFile);
}

ScratchFolderLook JudgeScratchFolder(int fd, const QString& path) {
  ScratchFolderLook look;
  QString why;
  const int owner = OpenScratchRecord(fd, path, &why);
  if (owner < 0) {
    // A folder without entries has nothing to lose, so it counts as empty whichever reason was
    // found, and that reason is dropped.
    if (HoldsNothing(fd)) look.standing = ScratchFolderStanding::Empty;
    else look.said = NotProvenText(path, why);
    return look;
  }
  int status;
  do {
    // LOCK_NB returns at once when another holder has the lock. An interrupted call is repeated;
    // any other failure counts as in use, so the folder is kept.
    status = ::flock(owner, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    ::close(owner);
    look.standing = ScratchFolderStanding::InUse;
    return look;
  }
  look.standing = ScratchFolderStanding::Abandoned;
  // The lock goes to the caller still held. Closing the descriptor releases it, so it has to stay
  // open until the removal is done.
  look.lock = owner;
  return look;
}

ScratchFolderRemoval RemoveScratchFolderAt(int folder, const QByteArray& name, const QString& path) {
  ScratchFolderRemoval removal;
  ScratchFolderLook judged;
  struct stat proven {};
  // An empty text from this callback lets the removal go on, any other is the reason against it.
  // The verdict goes out through captured variables, because the lock and the folder's identity
  // are needed after the call.
  RemovalAsk ask{path, S_IFDIR, true, [&](int fd, const struct stat& opened) -> QString {
                   if (QString flaw = OwnEntryFlaw(opened, S_IFDIR, path); !flaw.isEmpty()) return flaw;
                   judged = JudgeScratchFolder(fd, path);
                   removal.judged = true;
                   removal.standing = judged.standing;
                   proven = opened;
                   switch (judged.standing) {
                     case ScratchFolderStanding::Empty:
                     case ScratchFolderStanding::Abandoned: return {};
                     case ScratchFolderStanding::InUse: return SubjectWithReason(path, QStringLiteral("a job uses it"));
                     case ScratchFolderStanding::Unproven: break;
                   }
                   removal.said = judged.said;
                   return judged.said;
                 },
                 false};
  const QString folderPath = path.section(u'/', 0, -2);
  QString why;
  removal.removed = RemoveEntryIfMayAt(folder, folderPath, name, ask, &why, kScratchFolderOwnerFile);
  // Let go only after the first attempt, so that nobody else could take the lock while the folder
  // was being removed.
  if (judged.lock >= 0) ::close(judged.lock);
  // Through FUSE the owner file, removed while locked, stays under a hidden name of the
  // file system's until it is let go, and keeps the folder: that goes once it is, told
  // by the very folder judged a moment ago.
  if (!removal.removed && removal.judged && removal.said.isEmpty() &&
      removal.standing != ScratchFolderStanding::InUse) {
    // The owner file may be gone by now, so judging again could refuse the folder. Comparing it
    // with the status kept in `proven` carries the earlier verdict over to this attempt.
    ask.record = [&](int, const struct stat& opened) {
      return SameFile(opened, proven) ? QString() : SubjectWithReason(path, QStringLiteral("another folder took its place"));
    };
    removal.removed = RemoveEntryIfMayAt(folder, folderPath, name, ask, &why);
  }
  return removal;
}

QString ScratchFolderRecordFlaw(int fd, const QString& path) {
  QString why;
  const int owner = OpenScratchRecord(fd, path, &why);
  // No lock is tried here, so a folder in use has no flaw to report either, and neither has an
  // empty one.
  if (owner >= 0) {
    ::close(owner);
    return {};
  }
  return HoldsNothing(fd) ? QString() : NotProvenText(path, why);
}

int RemoveAbandonedScratchFolders(const QString& folder) {
  return RemoveAbandonedIn(folder, IsWholeFileScratchName, IsFolder,
                           [&folder](int at, const char* name) { return RemoveFolder(at, name, folder); });
}

int RemoveAbandonedScratchFoldersAt(int folder, const QString& path) {
  return RemoveAbandonedEntries(folder, IsWholeFileScratchName, IsFolder,
                                [&path](int at, const char* name) { return RemoveFolder(at, name, path); });
}
