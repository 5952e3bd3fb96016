#include "db/farm/FarmMarkers.h"

#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "core/texts/CaseFold.h"
#include "db/farm/FarmFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kMarkerBytes = 64 * 1024;
// Up to this many markers are said one line each; more are summed up.
constexpr qsizetype kMarkersSaidOneByOne = 3;

QString Folded(const QString& name) { return QString::fromStdU16String(FoldCase(name.toStdU16String())); }

// Why the file `info` describes is no marker its owner's program wrote.
QString Flaw(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return QStringLiteral("it is a symbolic link");
  if (!S_ISREG(info.st_mode)) return QStringLiteral("it is not a plain file");
  if (info.st_nlink != 1)
    return QStringLiteral("it is one of %1 names of one file, as a link to another file is").arg(quint64(info.st_nlink));
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("users other than its owner may change it");
  return {};
}

// Whether `user` may write the file `path` (`info`): this user as the system answers for
// its own groups, another as its account's groups give it.
bool MayWrite(uid_t user, const QString& path, const struct stat& info) {
  if (user == ::geteuid()) return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
  if (user == info.st_uid) return info.st_mode & S_IWUSR;
  if ((info.st_mode & S_IWGRP) && UserInGroup(user, info.st_gid)) return true;
  return info.st_mode & S_IWOTH;
}

// The users who own `markers`, with how many each: "ann: 2999, bob: 1".
template <typename Markers>
QString Users(const Markers& markers) {
  QMap<uid_t, int> counts;
  for (const auto& marker : markers) ++counts[marker.owner];
  QStringList users;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    users << QStringLiteral("%1: %2").arg(UserAccountName(it.key())).arg(it.value());
  return users.join(QStringLiteral(", "));
}

}  // namespace

QStringList MarkerNames(const QString& suffix, const QString& folder) {
  QStringList markers = QDir(folder.isEmpty() ? DatabasesFolder() : folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  markers.removeIf([&](const QString& name) {
    return name.size() <= suffix.size() || !name.startsWith(QLatin1Char('.')) ||
           !name.endsWith(suffix, Qt::CaseInsensitive);
  });
  return markers;
}

bool WriteMarkerFile(const QString& path, const QByteArray& content, QString* reason) {
  WholeFile file(path, FileAccess::OwnerWritable);
  bool written = file.Open(reason);
  if (written) {
    file.device().write(content);
    written = file.Commit(reason);  // answers a failed write too
  }
  if (written) return true;
  // In a folder where only a file's owner may replace it, a stray file of another user
  // under the marker's name keeps the marker out, and with it the work.
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::geteuid())
    *reason = QStringLiteral("%1: a file of the user %2 is in its place (%3); only that user or an administrator may "
                             "remove it")
                  .arg(path, UserAccountName(info.st_uid), *reason);
  else
    *reason = path + QStringLiteral(": ") + *reason;
  return false;
}

MarkerFile ReadMarkerFile(const QString& path) {
  MarkerFile file;
  file.path = path;
  const QByteArray name = QFile::encodeName(path);
  // Never through a link, and never waiting on a pipe planted under the name.
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  if (fd >= 0) {
    if (::fstat(fd, &info) != 0) {
      ::close(fd);
      return file;
    }
  } else if (::lstat(name.constData(), &info) != 0) {
    return file;
  }
  file.there = true;
  file.owner = info.st_uid;
  file.size = qint64(info.st_size);
  file.flaw = Flaw(info);
  if (fd >= 0 && S_ISREG(info.st_mode)) {
    const qint64 bytes = qMin(qint64(info.st_size), kMarkerBytes);
    file.content.resize(bytes);
    qint64 read = 0;
    while (read < bytes) {
      const ssize_t got = ::read(fd, file.content.data() + read, size_t(bytes - read));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      read += got;
    }
    file.content.resize(read);
    file.readable = true;
  }
  if (fd >= 0) ::close(fd);
  return file;
}

FarmDatabaseFiles::FarmDatabaseFiles(const QString& databasesFolder) : folder_(databasesFolder) {
  for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
    if (name.size() > 3 && name.endsWith(QLatin1String(".db")) && !IsHiddenFileName(name))
      names_[Folded(name.chopped(3))].append(name);
  }
}

bool FarmDatabaseFiles::Find(const QString& farm, struct stat* info, QString* path) const {
  const auto it = names_.find(Folded(farm));
  if (it == names_.end()) return false;
  // The file a farm's work acts on is the one spelled as the farm is; another user's
  // file of the same name in other letters is not that farm's.
  const QString exact = farm + QLatin1String(".db");
  const QString& name = it->contains(exact) ? exact : it->first();
  if (::lstat(QFile::encodeName(folder_ + name).constData(), info) != 0) return false;
  if (path) *path = folder_ + name;
  return true;
}

QString FarmChangeRefusal(uid_t user, const QStringList& farms, const FarmDatabaseFiles& files, FarmChange change) {
  if (user == 0) return {};
  for (const QString& farm : farms) {
    struct stat info {};
    QString path;
    if (!files.Find(farm, &info, &path)) continue;
    const QString spelled = QFileInfo(path).completeBaseName();
    if (change == FarmChange::RenameOrDelete && info.st_uid != user)
      return QStringLiteral("the farm %1 belongs to the user %2, and only that user may rename or delete it")
          .arg(spelled, UserAccountName(info.st_uid));
    if (change == FarmChange::Restore && !MayWrite(user, path, info))
      return QStringLiteral("the user %1 may not change the farm %2").arg(UserAccountName(user), spelled);
  }
  return {};
}

MarkerStanding JudgeMarker(const MarkerFile& file, const QStringList& named, const QString& formatFlaw,
                           const FarmDatabaseFiles& files, FarmChange change) {
  MarkerStanding standing{named, {}};
  if (!file.there) standing.flaw = QStringLiteral("it is gone");
  else if (!file.Trusted()) standing.flaw = file.flaw;
  else if (file.size == 0) standing.flaw = QStringLiteral("it is empty");
  else if (file.readable && !formatFlaw.isEmpty()) standing.flaw = formatFlaw;
  else standing.flaw = FarmChangeRefusal(file.owner, named, files, change);
  return standing;
}

QString MarkerFarm(const QString& path, const QString& suffix) {
  const QString name = QFileInfo(path).fileName();
  return name.mid(1, name.size() - 1 - suffix.size());
}

MarkersLeft::MarkersLeft(QString folder, QString work) : folder_(std::move(folder)), work_(std::move(work)) {}

void MarkersLeft::Pending(const MarkerFile& file) { pending_.append({file.path, file.owner, {}}); }

void MarkersLeft::Stray(const MarkerFile& file, const QString& flaw) { stray_.append({file.path, file.owner, flaw}); }

bool MarkersLeft::Concerns(const MarkerFile& file, const QStringList& farms, const FarmDatabaseFiles& files) {
  const uid_t user = ::geteuid();
  if (file.owner == user) return true;
  for (const QString& farm : farms) {
    struct stat info {};
    if (files.Find(farm, &info) && info.st_uid == user) return true;
  }
  return false;
}

bool MarkersLeft::ToFinish(const MarkerFile& file, const MarkerStanding& standing, const FarmDatabaseFiles& files,
                           QStringList* left) {
  if (!standing.flaw.isEmpty()) {
    if (Concerns(file, standing.farms, files)) Stray(file, standing.flaw);
    return false;
  }
  // Only its writer can see into what the work staged, and only its writer may decide
  // what becomes of it.
  if (file.owner != ::geteuid()) {
    Pending(file);
    return false;
  }
  if (!file.readable) {
    left->append(file.path + QStringLiteral(": cannot be read (%1); left as it is").arg(SystemErrorText(EACCES)));
    return false;
  }
  return true;
}

QStringList MarkersLeft::Lines() const {
  QStringList lines;
  if (pending_.size() <= kMarkersSaidOneByOne) {
    for (const Left& left : pending_)
      lines << left.path + QStringLiteral(": left by the user %1, for that user's next start to finish")
                               .arg(UserAccountName(left.owner));
  } else {
    lines << QStringLiteral("%1 markers of other users' unfinished %2s in %3 are left for those users' next starts to "
                            "finish (%4).")
                 .arg(pending_.size())
                 .arg(work_, folder_, Users(pending_));
  }
  if (stray_.size() <= kMarkersSaidOneByOne) {
    for (const Left& left : stray_) {
      const QString remover = left.owner == ::geteuid()
                                  ? QStringLiteral("this user may remove it")
                                  : QStringLiteral("only the user %1 or an administrator may remove it")
                                        .arg(UserAccountName(left.owner));
      lines << QStringLiteral("%1: %2. It holds nothing, and is left as it is; %3.").arg(left.path, left.flaw, remover);
    }
  } else {
    lines << QStringLiteral("%1 files in %2 are named as markers of unfinished %3s of this user or on this user's "
                            "farms, but none of them is one the program could have written (%4). They hold nothing, "
                            "and are left as they are; only their owners or an administrator may remove them.")
                 .arg(stray_.size())
                 .arg(folder_, work_, Users(stray_));
  }
  return lines;
}

bool EntryThere(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

QString MarkedFileIdentity(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return QStringLiteral("%1:%2 %3 %4.%5")
      .arg(quint64(info.st_dev))
      .arg(quint64(info.st_ino))
      .arg(qint64(info.st_size))
      .arg(qint64(info.st_mtim.tv_sec))
      .arg(qint64(info.st_mtim.tv_nsec));
}

bool IsMarkedFile(const QString& path, const QString& recorded) {
  const QString now = MarkedFileIdentity(path);
  if (now.isEmpty() || recorded.isEmpty()) return false;
  const QString inode = recorded.section(u' ', 0, 0);
  if (now.section(u' ', 0, 0) == inode) return true;
  return recorded != inode && now.section(u' ', 1) == recorded.section(u' ', 1);
}
