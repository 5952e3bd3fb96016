#include "db/farm/FarmMarkers.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/OtherWriters.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/CaseFold.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/SwapRecord.h"

#include "Permissions.h"
#include "TWACMisc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kMarkerBytes = 64 * 1024;
// Up to this many markers, or farms sharing one outcome, are said one line each; more
// are summed up.
constexpr qsizetype kMarkersSaidOneByOne = 3;
// A summed-up line names this many farms, then how many more there are.
constexpr qsizetype kFarmsNamed = 10;

const QString kMarkerSuffixes[] = {QStringLiteral(".restoring"), QStringLiteral(".renaming"),
                                   QStringLiteral(".deleting"), QStringLiteral(".notrenamed")};

QString Folded(const QString& name) { return QString::fromStdU16String(FoldCase(name.toStdU16String())); }

// Why the file `info` describes is no marker its owner's program wrote.
QString Flaw(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return QStringLiteral("it is a symbolic link");
  if (!S_ISREG(info.st_mode)) return QStringLiteral("it is not a plain file");
  if (info.st_nlink != 1)
    return QStringLiteral("it is one of %1 names of one file, as a link to another file is").arg(quint64(info.st_nlink));
  return {};
}

// Whether `user` may write the file `path` (`info`), as an open of it would, through a
// link: this user with the groups it holds, another with those its account's give it.
bool MayWrite(uid_t user, const QString& path, const struct stat& info) {
  const QByteArray name = QFile::encodeName(path);
  struct stat target = info;
  if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &target) != 0) return false;
  return permissions::GrantsFor(target, permissions::ReadAccessList(name.constData(), true), user,
                                permissions::kWrite);
}

// The users who own `markers`, with how many each: "ann: 2999, bob: 1".
template <typename Markers>
QString Users(const Markers& markers) {
  QMap<uid_t, int> counts;
  for (const auto& marker : markers) ++counts[marker.owner];
  QStringList users;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    users << FillNumbered(QStringLiteral("%1: %2"), {UserAccountName(it.key()), QString::number(it.value())});
  return users.join(QStringLiteral(", "));
}

// "Hill, Dale, ... and 12 more".
QString FarmNames(const QStringList& farms) {
  QString names = farms.mid(0, kFarmsNamed).join(QStringLiteral(", "));
  if (farms.size() > kFarmsNamed) names += QStringLiteral(" and %1 more").arg(farms.size() - kFarmsNamed);
  return names;
}

// The marker `name` of the open folder `folder` (`path` names it) as this user finds it,
// `writers` asked who else could have changed it; `seen` receives the state of the entry
// that was judged.
MarkerFile ReadMarkerFile(int folder, const QByteArray& name, const QString& path, OtherWriters& writers,
                          struct stat* seen) {
  MarkerFile file;
  file.path = path;
  *seen = {};
  if (folder < 0) return file;
  // Never through a link, and never waiting on a pipe planted under the name.
  const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat& info = *seen;
  if (fd >= 0) {
    if (::fstat(fd, &info) != 0) {
      ::close(fd);
      info = {};
      return file;
    }
  } else if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    info = {};
    return file;
  }
  file.there = true;
  file.owner = info.st_uid;
  file.size = qint64(info.st_size);
  file.flaw = Flaw(info);
  // Acted on only as a whole: the first part of a longer file could record other work
  // than the whole does, and no marker the program writes comes near the bound.
  const auto tooLong = [] {
    return QStringLiteral("it is longer than any marker the program writes (%1 KiB)").arg(kMarkerBytes / 1024);
  };
  const bool tooLongToRead = qint64(info.st_size) > kMarkerBytes;
  if (file.flaw.isEmpty() && tooLongToRead) file.flaw = tooLong();
  if (fd >= 0 && S_ISREG(info.st_mode) && !tooLongToRead) {
    // One byte more than the bound tells a file that grew past it since the look.
    file.content.resize(kMarkerBytes + 1);
    qint64 read = 0;
    bool failed = false;
    while (read < file.content.size()) {
      const ssize_t got = ::read(fd, file.content.data() + read, size_t(file.content.size() - read));
      if (got < 0 && errno == EINTR) continue;
      failed = got < 0;
      if (got <= 0) break;
      read += got;
    }
    file.content.resize(failed ? 0 : read);
    file.readable = !failed;
    if (read > kMarkerBytes) {
      if (file.flaw.isEmpty()) file.flaw = tooLong();
      file.content.clear();
      file.readable = false;
    }
  }
  // What the mode lets others do matters only to this user's own markers: another
  // user's are that user's to judge.
  if (file.flaw.isEmpty() && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH))) {
    if (const OtherAccounts others = writers.Of(path, info, fd); !others.None())
      file.openTo =
          FillNumbered(QStringLiteral("its mode %1 lets %2 change it"),
                       {QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0'), OtherAccountsText(others)});
  }
  if (fd >= 0) ::close(fd);
  return file;
}

// Whether the entry `now` is still the file `then` described, unchanged since.
bool SameUnchanged(const struct stat& now, const struct stat& then) {
  return SameFile(now, then) && now.st_mode == then.st_mode && now.st_uid == then.st_uid &&
         now.st_nlink == then.st_nlink && now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == then.st_mtim.tv_nsec && now.st_ctim.tv_sec == then.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

}  // namespace

bool MarkerFile::ActedOnHere() const { return Trusted() && owner == ::geteuid() && openTo.isEmpty(); }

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
    *reason = FillNumbered(
        QStringLiteral("%1: a file of the user %2 is in its place (%3); only that user or an administrator may "
                       "remove it"),
        {path, UserAccountName(info.st_uid), *reason});
  else
    *reason = SubjectWithReason(path, *reason);
  return false;
}

QJsonObject MarkerObjectOf(const QByteArray& content) {
  // U+FEFF can stand only inside the strings of a JSON text, where its escape means it.
  return QJsonDocument::fromJson(QByteArray(content).replace("\xEF\xBB\xBF", "\\ufeff")).object();
}

MarkerScan::MarkerScan(const QString& databasesFolder)
    : folder_(databasesFolder.isEmpty() && !ApplicationFolderPath().isEmpty() ? DatabasesFolder() : databasesFolder) {}

namespace {

// The application's folder of farms is reached a step at a time below the application
// folder, never through a link; another one as its path leads.
FolderFd OpenFarmsFolder(const QString& folder) {
  if (folder.isEmpty()) return {};
  return folder == DatabasesFolder() ? OpenApplicationSubFolder(QStringLiteral("Databases"))
                                     : OpenFolderBelow(folder, QString());
}

}  // namespace

int MarkerScan::OpenedFolder() {
  if (!opened_) {
    opened_ = true;
    fd_ = OpenFarmsFolder(folder_);
  }
  return fd_.get();
}

QStringList MarkerScan::Names(const QString& suffix) {
  if (!names_) {
    names_.emplace();
    const int folder = OpenedFolder();
    for (const QByteArray& entry : folder >= 0 ? EntryNamesAt(folder) : std::vector<QByteArray>()) {
      const QString name = QFile::decodeName(entry);
      const bool marked = name.startsWith(QLatin1Char('.')) &&
                          std::any_of(std::begin(kMarkerSuffixes), std::end(kMarkerSuffixes), [&](const QString& end) {
                            return name.size() > end.size() && name.endsWith(end, Qt::CaseInsensitive);
                          });
      // A folder is no marker's; what else lies under a marker's name is judged on reading.
      if (marked && !S_ISDIR(LookAt(folder, entry).info.st_mode)) names_->append(name);
    }
    // In the order of their names, as the user is told of them, not in the file system's.
    std::sort(names_->begin(), names_->end(), [](const QString& a, const QString& b) {
      const int folded = a.compare(b, Qt::CaseInsensitive);
      return folded != 0 ? folded < 0 : a < b;
    });
  }
  QStringList names = *names_;
  names.removeIf([&](const QString& name) { return !name.endsWith(suffix, Qt::CaseInsensitive); });
  return names;
}

const MarkerFile& MarkerScan::Read(const QString& name) {
  const QByteArray entry = QFile::encodeName(name);
  auto [it, first] = read_.try_emplace(name);
  Kept& kept = it->second;
  if (!first && kept.recheck) {
    kept.recheck = false;
    const EntryLook look = LookAt(OpenedFolder(), entry);
    const bool same = look.there ? kept.file.there && SameUnchanged(look.info, kept.seen)
                                 : !look.error && !kept.file.there;
    if (same) return kept.file;
  } else if (!first) {
    return kept.file;
  }
  kept.file = ReadMarkerFile(OpenedFolder(), entry, folder_ + name, writers_, &kept.seen);
  return kept.file;
}

void MarkerScan::Removed(const QString& name) {
  Kept& kept = read_[name];
  kept = Kept{};
  kept.file.path = folder_ + name;
}

void MarkerScan::Refresh() {
  names_.reset();
  farms_.reset();
  for (auto& [name, kept] : read_) kept.recheck = true;
}

const FarmDatabaseFiles& MarkerScan::Farms() {
  if (!farms_) farms_.emplace(folder_);
  return *farms_;
}

FarmDatabaseFiles::FarmDatabaseFiles(const QString& databasesFolder) : folder_(databasesFolder) {
  // Each database is looked at through the folder as it was opened, never through a
  // link, as it is when listed.
  const FolderFd folder = OpenFarmsFolder(folder_);
  if (!folder.valid()) return;
  QStringList names;
  for (const QByteArray& entry : EntryNamesAt(folder.get())) {
    const QString name = QFile::decodeName(entry);
    if (name.size() <= 3 || !name.endsWith(QLatin1String(".db")) || IsHiddenFileName(name)) continue;
    const EntryLook look = LookAt(folder.get(), entry);
    if (!look.there || S_ISDIR(look.info.st_mode)) continue;
    names << name;
    found_[name] = look.info;
  }
  names.sort(Qt::CaseInsensitive);
  for (const QString& name : names) names_[Folded(name.chopped(3))].append(name);
}

bool FarmDatabaseFiles::Find(const QString& farm, struct stat* info, QString* path) const {
  const auto it = names_.find(Folded(farm));
  if (it == names_.end()) return false;
  // The file a farm's work acts on is the one spelled as the farm is; another user's
  // file of the same name in other letters is not that farm's.
  const QString exact = farm + QLatin1String(".db");
  const QString& name = it->contains(exact) ? exact : it->first();
  *info = found_.value(name);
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
      return FillNumbered(
          QStringLiteral("the farm %1 belongs to the user %2, and only that user may rename or delete it"),
          {spelled, UserAccountName(info.st_uid)});
    if (change == FarmChange::Restore && !MayWrite(user, path, info))
      return FillNumbered(QStringLiteral("the user %1 may not change the farm %2"), {UserAccountName(user), spelled});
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

QString PendingWorkText(const MarkerFile& file, const QString& work) {
  if (file.owner == ::geteuid() && !file.openTo.isEmpty())
    return FillNumbered(
        QStringLiteral("%1 is not finished (%2), and users other than this user could have changed that file "
                       "(%3), so the program does not act on it as it is. Check that it records just that, then "
                       "make it writable by this user alone (chmod go-w on it) or move the application folder "
                       "where no other user can reach it: the next start of the program then finishes the work"),
        {work, file.path, file.openTo});
  return FillNumbered(
      QStringLiteral("%1 is not finished (%2); the next start of the program by the user %3 finishes it"),
      {work, file.path, UserAccountName(file.owner)});
}

MarkersLeft::MarkersLeft(QString folder, QString work) : folder_(std::move(folder)), work_(std::move(work)) {}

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
                           const QString& work) {
  if (!standing.flaw.isEmpty()) {
    if (Concerns(file, standing.farms, files)) stray_.append({file.path, file.owner, standing.flaw});
    return false;
  }
  // Only its writer can see into what the work staged, and only its writer may decide
  // what becomes of it.
  if (file.owner != ::geteuid()) {
    pending_.append({file.path, file.owner, {}});
    return false;
  }
  if (!file.readable) {
    unreadable_.append({file.path, file.owner, {}});
    return false;
  }
  if (!file.openTo.isEmpty()) {
    open_.append({file.path, file.owner, file.openTo, work, standing.farms});
    return false;
  }
  return true;
}

void MarkersLeft::Said(const QString& farm, const QString& line, const QString& summary) {
  auto it = std::find_if(outcomes_.begin(), outcomes_.end(), [&](const Outcome& each) { return each.summary == summary; });
  if (it == outcomes_.end()) it = outcomes_.insert(outcomes_.end(), Outcome{summary, {}, {}});
  it->farms << farm;
  it->lines << line;
}

QStringList MarkersLeft::Lines() const {
  QStringList lines;
  for (const Outcome& outcome : outcomes_) {
    if (outcome.lines.size() <= kMarkersSaidOneByOne) {
      lines << outcome.lines;
      continue;
    }
    for (const QString& line : outcome.lines)
      fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
    lines << outcome.summary.arg(outcome.farms.size()).arg(FarmNames(outcome.farms));
  }
  if (unreadable_.size() <= kMarkersSaidOneByOne) {
    for (const Left& left : unreadable_)
      lines << SubjectWithReason(left.path,
                                 QStringLiteral("cannot be read (%1); left as it is").arg(SystemErrorText(EACCES)));
  } else {
    lines << FillNumbered(
        QStringLiteral("%1 markers of this user's unfinished %2s in %3 cannot be read (%4); they are left as they "
                       "are."),
        {QString::number(unreadable_.size()), work_, folder_, SystemErrorText(EACCES)});
  }
  if (open_.size() <= kMarkersSaidOneByOne) {
    for (const Left& left : open_) {
      const QString farms = left.farms.size() == 1
                                ? QStringLiteral("the farm ") + left.farms.constFirst()
                                : QStringLiteral("the farms ") + left.farms.join(QStringLiteral(" and "));
      lines << FillNumbered(
          QStringLiteral("%1: %2 is not finished, as users other than this user could have changed this marker "
                         "(%3): the program does not act on what it says, and keeps %4 closed meanwhile. Check "
                         "that it records just that, then make it writable by this user alone (chmod go-w on it) "
                         "or move the application folder where no other user can reach it: the next start then "
                         "finishes the %5."),
          {left.path, left.work, left.flaw, farms, work_});
    }
  } else {
    lines << FillNumbered(
        QStringLiteral("%1 markers of this user's unfinished %2s in %3 could have been changed by users other "
                       "than this user, so those %2s are not finished and their farms stay closed meanwhile. "
                       "Check that each records just the %2 of the farm of its name, then make them writable by "
                       "this user alone (chmod go-w on them) or move the application folder where no other user "
                       "can reach it: the next start then finishes them."),
        {QString::number(open_.size()), work_, folder_});
  }
  if (pending_.size() <= kMarkersSaidOneByOne) {
    for (const Left& left : pending_)
      lines << SubjectWithReason(left.path, FillNumbered(QStringLiteral("left by the user %1, for that user's next "
                                                                        "start to finish"),
                                                         {UserAccountName(left.owner)}));
  } else {
    lines << FillNumbered(
        QStringLiteral("%1 markers of other users' unfinished %2s in %3 are left for those users' next starts to "
                       "finish (%4)."),
        {QString::number(pending_.size()), work_, folder_, Users(pending_)});
  }
  if (stray_.size() <= kMarkersSaidOneByOne) {
    for (const Left& left : stray_) {
      const QString remover = left.owner == ::geteuid()
                                  ? QStringLiteral("this user may remove it")
                                  : FillNumbered(QStringLiteral("only the user %1 or an administrator may remove it"),
                                                 {UserAccountName(left.owner)});
      lines << FillNumbered(QStringLiteral("%1: %2. It holds nothing, and is left as it is; %3."),
                            {left.path, left.flaw, remover});
    }
  } else {
    lines << FillNumbered(
        QStringLiteral("%1 files in %2 are named as markers of unfinished %3s of this user or on this user's "
                       "farms, but none of them is one the program could have written (%4). They hold nothing, "
                       "and are left as they are; only their owners or an administrator may remove them."),
        {QString::number(stray_.size()), folder_, work_, Users(stray_)});
  }
  return lines;
}

bool EntryThere(const QString& path) {
  const EntryLook look = LookAtPath(path);
  return look.there || look.error != 0;
}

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

MarkedDatabase MarkedDatabase::Take(const QString& farm, FarmContentAhead* ahead) {
  MarkedDatabase marked;
  const QString path = FarmDatabasePath(farm);
  marked.entry = MarkedFileIdentity(path);
  const FolderFd folder = OpenApplicationSubFolder(QStringLiteral("Databases"));
  if (!folder.valid()) return marked;
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  if (ahead) {
    const EntryLook look = LookAt(folder.get(), name);
    if (look.there && !look.error) marked.content = ahead->DatabaseContentOf(look.info);
  }
  if (marked.content.isEmpty()) marked.content = ContentStateAt(folder.get(), name);
  return marked;
}

void MarkedDatabase::WriteTo(QJsonObject* object) const {
  (*object)[QStringLiteral("database")] = entry;
  (*object)[QStringLiteral("databaseContent")] = content;
}

MarkedDatabase MarkedDatabase::ReadFrom(const QJsonObject& object) {
  return {object[QStringLiteral("database")].toString(), object[QStringLiteral("databaseContent")].toString()};
}

DatabaseMatch MatchMarkedDatabase(const QString& path, const MarkedDatabase& marked) {
  if (!marked.content.isEmpty()) {
    SwapRecord record;
    record.farmDatabase = marked.entry;
    record.farmDatabaseContent = marked.content;
    return {RecordedFiles(record).IsFarmDatabase(path), {}};
  }
  const QString now = MarkedFileIdentity(path);
  const QString& recorded = marked.entry;
  if (now.isEmpty() || recorded.isEmpty()) return {};
  const QString inode = recorded.section(u' ', 0, 0);
  if (now.section(u' ', 0, 0) == inode) return {true, {}};
  // Markers of the program before that recorded the device and inode alone.
  if (recorded == inode) return {false, QStringLiteral("to new inode numbers")};
  if (now.section(u' ', 1) == recorded.section(u' ', 1)) return {true, {}};
  // Another size is other content; the same size at another time may be a copy.
  if (now.section(u' ', 1, 1) != recorded.section(u' ', 1, 1)) return {};
  return {false, QStringLiteral("with new file times")};
}

QString NotMarkedDatabaseText(const QString& path, const DatabaseMatch& match, const QString& work) {
  if (match.untold.isEmpty())
    return FillNumbered(QStringLiteral("%1 is not the database %2 began with (what it holds differs)"), {path, work});
  return FillNumbered(
      QStringLiteral("%1 cannot be told for the database %2 began with (its marker, written by an earlier "
                     "version of the program, records only its inode number, size and time, which a copy of the "
                     "folder %3 changes)"),
      {path, work, match.untold});
}
