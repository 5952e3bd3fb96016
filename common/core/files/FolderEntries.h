// Entries of the folders below the application folder (Databases, Temp, Media, Backups),
// which the users of a shared application folder all write into, and of which any may
// have been put there by another user, a hostile one included. Each is reached through
// folder descriptors, a step at a time from the application folder, without following a
// link, and is judged on what was opened: a name that another user swaps for a link or
// for a folder of its own between a look and the act leads the act nowhere else.
#pragma once

#include "Permissions.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// An open folder, closed when the object goes.
class FolderFd {
 public:
  FolderFd() = default;
  explicit FolderFd(int fd) : fd_(fd) {}
  ~FolderFd();
  FolderFd(FolderFd&& other) noexcept : fd_(other.release()) {}
  FolderFd& operator=(FolderFd&& other) noexcept;
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// Opens the folder `relative` ("Media/Hill": names separated by '/', none "." or "..")
// below `base`: `base` as its path leads (a folder the user chose), every step below it
// only when it is a folder itself, never through a link. With `create`, a missing step
// is made (mode 0777 less the umask). Invalid with errno set when a step is missing, is
// not a folder or is a link (ELOOP or ENOTDIR).
FolderFd OpenFolderBelow(const QString& base, const QString& relative, bool create = false);

// The same below the application folder `application`, whose own sub-folder (the first
// step: Databases, Exports, Media ...) is taken only as a folder the farms' files may be
// kept in (ApplicationSubFolderFlaw); one that is not is refused with errno EPERM, before
// anything is made in it, and `refusal` (when given) names it and who may remove it. A
// link at Media or Backups, or at a farm's media folder (Media/<farm>), is followed only
// as FollowOwnLink follows it (a user may keep pictures or backups on another disk); one
// that is not followed answers ELOOP with `refusal` saying why, and one that would be
// but leads where nothing can be opened now (its disk not mounted) kOwnLinkUnreachable,
// with `refusal` naming it: that part of the application folder is missing, not refused.
// Any other failure leaves `refusal` empty. `reached` (when given) receives the folder's
// path with the links on the way followed.
FolderFd OpenApplicationFolderBelow(const QString& application, const QString& relative, bool create = false,
                                    QString* refusal = nullptr, QString* reached = nullptr);

// The errno of a user's own link whose way cannot be opened now ("No medium found"):
// never ENOENT, which callers take for a folder that is simply not made yet.
inline constexpr int kOwnLinkUnreachable = ENOMEDIUM;

// The same below the stored application folder; invalid (ENOENT) when none is set.
FolderFd OpenApplicationSubFolder(const QString& relative, bool create = false, QString* refusal = nullptr,
                                  QString* reached = nullptr);

// The folder a link leads to, when it is followed.
struct LinkedFolder {
  FolderFd folder;
  QString path;  // where it is, every link on the way followed
  int error = 0;  // why it is not followed (errno)
  QString refusal;  // and as the user is told, naming the link
  // It would be followed, but where it leads cannot be opened now (a disk not mounted).
  bool unreachable = false;
};

// Follows the link `name` of the open folder `folder` (at `path`; `link` names the link
// to the user) only where none but this user and the administrator could have made it or
// anything it leads through: it and every further link on the way are theirs, and the
// folder that holds it, every folder on its way (taken a step at a time, never through a
// link of its own), and the folder of every further link on the way may be written by no
// other user (OtherWriters.h: its owner, its mode and access list for the groups the
// account files give each account, and any group but this user's own, which a program
// of any user may hold), or are sticky folders of this user's or the administrator's
// whose entry on the way is theirs too (none other may then remove or rename it). The
// folder it leads to is proven as any folder of the farms: a folder, this user's or the
// administrator's, and no other user may write it. Whatever is not so is refused and
// said, with who may remove the link.
LinkedFolder FollowOwnLink(int folder, const QString& path, const QByteArray& name, const QString& link);

// Who may remove the entry `entry` of the open folder `folder`, as a message ends: this
// user, or in a sticky folder only the entry's owner, the folder's and the administrator.
QString WhoMayRemoveEntry(const struct stat& entry, int folder);

// Why a user other than this one and the administrator could have put the entry `entry`
// of the open folder `folder` (at `path`) at its name, or put it in place of another, as
// FollowOwnLink judges every entry on a link's way: it is another user's link, or the
// folder lets another user write it, unless it is a sticky folder of this user's or the
// administrator's and the entry is theirs too (and no second name of a file). Empty when
// no other user could. What the programs remove, or sweep inside, by a name in a folder
// of the application folder is surely what was given that name only then: another user
// who may write the folder can rename there a folder of this user's that it may not
// empty itself. `entryPath` names the entry in the answer.
QString EntryPlacementFlaw(int folder, const QString& path, const struct stat& entry, const QString& entryPath);

// Why the folder `info`, opened without following a link, may not be the sub-folder
// `path` of the application folder `application` (with its access list `list`): it
// belongs to a user who may not change the farms kept there. Those who may are this
// user, the administrator, the owner of the application folder, and, where it is not
// sticky, whoever may write it: each could put a folder of its own in the sub-folder's
// place at any time. A user whom only a group the account files do not give it lets
// write the application folder (its program may have held that group) is said to be
// such, with the group, not to be one who may not. Empty when it may.
QString ApplicationSubFolderFlaw(const struct stat& info, const struct stat& application,
                                 const permissions::AccessList& list, const QString& path);

// What is at `name` in the open folder `folder`, never following a link.
struct EntryLook {
  bool there = false;
  int error = 0;  // neither found nor known to be absent: the system's reason
  struct stat info {};
};
EntryLook LookAt(int folder, const QByteArray& name);

// An entry below the application folder named by its path: the folder that holds it,
// opened as OpenApplicationSubFolder opens it, and its own name there.
struct ReachedEntry {
  FolderFd folder;
  QByteArray name;
  QString path;  // as given, for messages
  int error = 0;  // why the folder that holds it cannot be opened (errno); 0 when it is open
  QString refusal;  // with EPERM: the sub-folder refused, and who may remove it

  bool valid() const { return folder.valid(); }
};
// `path` must lie below the application folder; an entry elsewhere, or whose folder is
// reached through a link (but a link of this user's own that OpenApplicationFolderBelow
// follows), answers an invalid entry (error ELOOP, ENOTDIR or EXDEV), and so does one in
// a refused sub-folder (EPERM). With `create`, missing folders on the way
// are made.
ReachedEntry ReachEntry(const QString& path, bool create = false);

// Whether `path` lies below the application folder, as spelled.
bool IsBelowApplicationFolder(const QString& path);

// The same for a path anywhere: outside the application folder (a folder the user chose
// for exports or reports) the folder that holds it is opened as its path leads, and
// `create` makes nothing there.
ReachedEntry ReachEntryAnywhere(const QString& path, bool create = false);

// What is at `path`, never following a link at its end, its folder reached as
// ReachEntryAnywhere reaches it (below the application folder never through a link): an
// entry whose folder is missing is not there; one whose folder cannot be reached
// (refused, a link on the way) has that reason as `error`.
EntryLook LookAtPath(const QString& path);

// Unlinks the entry at `path`, its folder reached as ReachEntryAnywhere reaches it; a
// folder is never removed. 0, or the errno of the failure; an entry already gone is 0.
int UnlinkAtPath(const QString& path);

// The name of the entry `path` in its folder, as the system spells it.
QByteArray NameInFolder(const QString& path);

// Opens the folder at `folder` (a path; a trailing '/' is no step of its own) with its
// last step never through a link: -1 with errno when it is none (ELOOP for a link).
int OpenFolderNoLink(const QString& folder);

// Opens the folder at the path `folder`: below the application folder as
// OpenApplicationSubFolder opens it (a step at a time, never through a link, a refused
// sub-folder with EPERM and `refusal`, when given, naming it); elsewhere as `outside`
// says. With `create`, missing folders are made: below the application folder a step
// at a time, elsewhere as the path leads.
enum class OutsideFolder {
  NoLinkLastStep,  // as OpenFolderNoLink opens it
  AsPathLeads,     // a folder the user chose, links and all
};
FolderFd OpenFolderAnywhere(const QString& folder, bool create = false, QString* refusal = nullptr,
                            OutsideFolder outside = OutsideFolder::NoLinkLastStep);

// Opens the folder `name` of `folder` without following a link: -1 with errno when it is
// none (ELOOP for a link, ENOTDIR for another kind).
int OpenSubFolderAt(int folder, const QByteArray& name);

// Why the opened entry `info` is not one of this user's own that none but this user (and
// the administrator) can change: not of the kind `kind` (S_IFDIR, S_IFREG), not the
// user's, a second link to a file, writable by others. Empty when it is. `what` names it
// in the answer.
QString OwnEntryFlaw(const struct stat& info, mode_t kind, const QString& what);

// Deletes the entry `name` of the open folder `folder` with everything below it: a
// folder is opened without following a link and emptied through its descriptors (what
// lies in it as a link is deleted as a link), everything else is unlinked. Nothing is
// ever followed out of the folder. 0, or the errno of the first removal that failed (the
// entry then stays, perhaps emptied in part); an entry already gone is 0.
int RemoveEntryAt(int folder, const QByteArray& name);

// Empties the open folder `fd` as RemoveEntryAt empties a folder, the entry `last` (when
// given) only once all else is gone. 0 or the first errno.
int EmptyFolderAt(int fd, const QByteArray& last = {});

// The names in the open folder `fd` but "." and "..", in listing order; `error` (when
// given) receives why the listing ended early.
std::vector<QByteArray> EntryNamesAt(int fd, int* error = nullptr);

// RemoveEntryAt for the entry at `path` below the application folder (ReachEntry).
int RemoveEntryBelow(const QString& path);

// Renames the entry `from` of `fromFolder` to `to` of `toFolder`, never replacing an
// existing entry: EEXIST when one is there. A file system without that flag links a
// plain file and unlinks it; one without hard links either (FAT and exFAT on a stick)
// moves an entry only where nothing is seen at `to`, and looks again after: an entry put
// at `to` in the instant between is replaced, which the caller rules out by a name only
// holders of its lock write, or one no one else takes. 0 or errno.
int RenameNoReplaceAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);

// Whether the entry found at the path `other` is the entry at `path`, its name spelled in
// another case, as a file system that does not tell case apart (FAT and exFAT) finds it:
// both in one folder, and no entry there spelled as `other` is.
bool IsSameEntryInOtherCase(const QString& path, const QString& other);

// Whether two stat results name one file.
inline bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
