/*
 * Decides whether an entry may be removed and then removes it, holding on to one descriptor from
 * the judgement to the end. The entry is opened without following a link, judged by its kind, then
 * its place, then the caller's record, and emptied through that same descriptor if it is a folder.
 * Just before the unlink the name is looked up again and compared with the judged entry, since a
 * name can change hands between any two calls.
 */
#include "core/files/EntryRemoval.h"

#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Why `opened` is not of the kind `kind` (0: any), naming it as `what`.
QString KindFlaw(const struct stat& opened, mode_t kind, const QString& what) {
  if (kind == 0 || (opened.st_mode & S_IFMT) == kind) return {};
  const QString kindName = kind == S_IFDIR ? QStringLiteral("folder") : QStringLiteral("plain file");
  if (S_ISLNK(opened.st_mode)) return FillNumbered(QStringLiteral("%1 is a symbolic link, not a %2"), {what, kindName});
  return FillNumbered(QStringLiteral("%1 is not a %2"), {what, kindName});
}

}  // namespace

QString RemovalFlaw(int folder, const QString& folderPath, int fd, const struct stat& opened, const RemovalAsk& ask) {
  if (QString flaw = KindFlaw(opened, ask.kind, ask.path); !flaw.isEmpty()) return flaw;
  QString placed;
  if (ask.placeTells) {
    placed = EntryPlacementFlaw(folder, folderPath, opened, ask.path);
    // An entry of another user is not refused yet: the text set here is only the reason so far,
    // and a record that tells the entry still lets it go.
    if (placed.isEmpty() && ask.own && opened.st_uid != ::geteuid())
      placed = FillPlaceholders(Text(kTextEntryOfAnotherUser), {ask.path, UserAccountName(opened.st_uid)});
    if (placed.isEmpty()) return {};
  }
  // With `placeTells` false and no record nothing can vouch for the entry, so it is refused.
  if (!ask.record)
    return placed.isEmpty() ? SubjectWithReason(ask.path, QStringLiteral("nothing tells it for the program's own"))
                            : placed;
  const QString unrecorded = ask.record(fd, opened);
  if (unrecorded.isEmpty()) return {};
  // Where its place could tell it, that is why the record was asked.
  return placed.isEmpty() ? unrecorded : placed;
}

OpenedEntry OpenEntryAt(int folder, const QByteArray& name) {
  OpenedEntry entry;
  const EntryLook look = LookAt(folder, name);
  if (!look.there) {
    entry.error = look.error;
    return entry;
  }
  int fd = -1;
  int error = 0;
  // O_NONBLOCK matters if a pipe took the name since the look: the open would otherwise wait for a
  // writer.
  if (S_ISDIR(look.info.st_mode)) fd = OpenSubFolderAt(folder, name);
  else if (S_ISREG(look.info.st_mode))
    fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // For a link, pipe or device no open was tried, so `error` stays 0 and the O_PATH open below is
  // reached.
  if (fd < 0 && (S_ISDIR(look.info.st_mode) || S_ISREG(look.info.st_mode))) error = errno;
  // A link, a pipe, a device, a file this user may not read: taken by its place alone,
  // which opens nothing behind it.
  if (fd < 0 && error != ENOENT) {
    fd = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) error = errno;
  }
  if (fd < 0) {
    if (error != ENOENT) entry.error = error;
    return entry;
  }
  entry.fd = FolderFd(fd);
  // Taken from the descriptor, not from the look before: the name may have changed between the
  // two, and the judgement must be of what was opened.
  if (::fstat(fd, &entry.info) != 0) {
    entry.error = errno;
    entry.fd = FolderFd();
    return entry;
  }
  entry.there = true;
  return entry;
}

bool RemoveEntryIfMayAt(int folder, const QString& folderPath, const QByteArray& name, const RemovalAsk& ask,
                        QString* why, const QByteArray& last) {
  const OpenedEntry entry = OpenEntryAt(folder, name);
  if (!entry.there) {
    // Not there with error 0 means absent, which counts as removed.
    if (entry.error) *why = SubjectWithReason(ask.path, SystemErrorText(entry.error));
    return entry.error == 0;
  }
  if (QString flaw = RemovalFlaw(folder, folderPath, entry.fd.get(), entry.info, ask); !flaw.isEmpty()) {
    *why = flaw;
    return false;
  }
  const bool isFolder = S_ISDIR(entry.info.st_mode);
  const int emptied = isFolder ? EmptyFolderAt(entry.fd.get(), last) : 0;
  // The entry removed is the one judged: one put in its place since stays.
  const EntryLook now = LookAt(folder, name);
  if (!now.there) return true;
  if (!SameFile(now.info, entry.info)) {
    *why = SubjectWithReason(
        ask.path, QStringLiteral("another entry took its place while it was removed; that one is left as it is"));
    return false;
  }
  int error = emptied;
  // A failed emptying skips the unlink and its error is the one reported; ENOENT here means the
  // name went by itself, which is success.
  if (!error && ::unlinkat(folder, name.constData(), isFolder ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
    error = errno;
  if (error) *why = SubjectWithReason(ask.path, SystemErrorText(error));
  return error == 0;
}
