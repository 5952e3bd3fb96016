#include "core/files/PrivateFolder.h"

#include "core/files/OtherWriters.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the folder's owner and mode let no other user put something in it or take
// something out: this user's or root's, and open to writing by others only when others
// may not remove or rename what is not theirs (sticky, like the temporary folder), by its
// group only when the group is the user's own (a home of the user's private group).
bool OthersCannotReplaceEntries(const struct stat& folder) {
  if (folder.st_uid != ::getuid() && folder.st_uid != 0) return false;
  if ((folder.st_mode & S_ISVTX) != 0) return true;
  if ((folder.st_mode & S_IWOTH) != 0) return false;
  return (folder.st_mode & S_IWGRP) == 0 || GroupIsThisUsersOwn(folder.st_gid);
}

}  // namespace

int OpenPrivateFolder(const QByteArray& path, bool create, QByteArray* refused) {
  refused->clear();
  const qsizetype slash = path.lastIndexOf('/');
  if (!path.startsWith('/') || slash == path.size() - 1) {
    *refused = path;
    return -1;
  }
  char* parent = ::realpath(slash == 0 ? "/" : path.left(slash).constData(), nullptr);
  if (!parent) {
    *refused = path.left(slash);
    return -1;
  }
  const QList<QByteArray> steps = QByteArray(parent).split('/') << path.mid(slash + 1);
  std::free(parent);
  // The folder open at each step, and its path for naming it when it is refused.
  QByteArray at = "/";
  int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (qsizetype i = 0; folder >= 0 && i < steps.size(); ++i) {
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !OthersCannotReplaceEntries(info)) {
      ::close(folder);
      *refused = at;
      return -1;
    }
    if (steps[i].isEmpty()) continue;
    const bool last = i == steps.size() - 1;
    const QByteArray stepPath = (at == "/" ? at : at + '/') + steps[i];
    if (last && create) ::mkdirat(folder, steps[i].constData(), S_IRWXU);
    const int next = ::openat(folder, steps[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    folder = next;
    if (folder < 0 && !last) {
      *refused = stepPath;
      return -1;
    }
    at = stepPath;
  }
  struct stat info {};
  if (folder >= 0 &&
      (::fstat(folder, &info) != 0 || info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
    ::close(folder);
    folder = -1;
  }
  if (folder < 0) *refused = path;
  return folder;
}

void MakeMissingFoldersPrivate(const QByteArray& path) {
  for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
    ::mkdir((end < 0 ? path : path.left(end)).constData(), S_IRWXU);
    if (end < 0) break;
  }
}
