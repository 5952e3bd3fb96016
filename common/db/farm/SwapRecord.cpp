#include "db/farm/SwapRecord.h"

#include "core/files/FolderEntries.h"
#include "core/files/ScratchFolder.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What lstat() finds at `path`: 0 with `info` filled, else the system's reason (ENOENT:
// nothing is there).
int LookedUp(const QString& path, struct stat* info) {
  return ::lstat(QFile::encodeName(path).constData(), info) == 0 ? 0 : errno;
}

// The file's identity, kept across renames on one file system.
QString FileIdentity(const struct stat& info) {
  return QString::number(quint64(info.st_dev)) + u':' + QString::number(quint64(info.st_ino));
}

// An entry's size and the time its content last changed.
QString SizeAndTime(const struct stat& info) {
  return QString::number(qint64(info.st_size)) + u' ' + QString::number(qint64(info.st_mtim.tv_sec)) + u'.' +
         QString::number(qint64(info.st_mtim.tv_nsec));
}

// What was found instead of an entry: "none", or why it cannot be seen.
QString Missing(int error) {
  return error == ENOENT ? QStringLiteral("none") : QStringLiteral("unreadable ") + QString::number(error);
}

// What tells whether the file or folder at `path` changed: the entry (device and inode),
// its size and the time its content last changed. Moves keep it.
QString EntryState(const QString& path) {
  struct stat info {};
  if (const int error = LookedUp(path, &info)) return Missing(error);
  return FileIdentity(info) + u' ' + SizeAndTime(info);
}

// EntryState without the device and inode.
QString WithoutIdentity(const QString& entryState) {
  return entryState.contains(u':') ? entryState.section(u' ', 1) : entryState;
}

// What an entry is without its device and inode: its kind, and but for a folder its size
// and the time its content changed.
QString Outline(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return QStringLiteral("d");
  const QChar kind = S_ISREG(info.st_mode) ? u'f' : S_ISLNK(info.st_mode) ? u'l' : u'o';
  return kind + u' ' + SizeAndTime(info);
}

QString OutlineAt(const QString& path) {
  struct stat info {};
  if (const int error = LookedUp(path, &info)) return Missing(error);
  return Outline(info);
}

// The stop of the read ahead running on this thread (FarmContentAhead), when one runs here.
thread_local const std::atomic<bool>* t_stop = nullptr;

// The SHA-256 of the plain file `fd` (closed here), opened as the entry `looked` (never a
// link, a pipe or a device, which could hold the read up); empty when it cannot be read.
QString DigestOfOpened(int fd, const struct stat& looked) {
  struct stat opened {};
  QByteArray digest;
  if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && SameFile(opened, looked))
    digest = Sha256OfFile(fd, t_stop);
  if (fd >= 0) ::close(fd);
  return QString::fromLatin1(digest.toHex());
}

constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// What a database holds: its outline and, for a plain file, the SHA-256 of its bytes
// ("f <size> <time> <digest>", "unreadable" for the digest when it cannot be read).
QString ContentOf(const struct stat& info, int fd) {
  const QString outline = Outline(info);
  if (!S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    return outline;
  }
  const QString digest = DigestOfOpened(fd, info);
  return outline + u' ' + (digest.isEmpty() ? QStringLiteral("unreadable") : digest);
}

QString ContentState(const QString& path) {
  struct stat info {};
  if (const int error = LookedUp(path, &info)) return Missing(error);
  return ContentOf(info, S_ISREG(info.st_mode) ? ::open(QFile::encodeName(path).constData(), kReadFlags) : -1);
}

// What of a ContentState tells the content: a plain file's kind, size and digest. Its
// time does not: a copy may have given the file a new one. A file whose bytes could not
// be read is told by its size and time, all there was to record.
QString ContentKey(const QString& state) {
  const QStringList parts = state.split(u' ');
  if (parts.size() != 4 || parts[0] != u'f' || parts[3] == u"unreadable") return state;
  return parts[0] + u' ' + parts[1] + u' ' + parts[3];
}

// The same of an outline: a plain file's kind and size.
QString OutlineKey(const QString& outline) {
  return outline.startsWith(QLatin1String("f ")) ? outline.section(u' ', 0, 1) : outline;
}

bool Stopped() { return t_stop && t_stop->load(std::memory_order_relaxed); }

// What an entry of a media folder holds, without inode numbers or times: a folder as
// such, a plain file by its size and the SHA-256 of its bytes (by its size and time
// when they cannot be read), a link by its target, anything else by its kind. The entry
// is `name` of the open folder `folder`, as `info` found it.
QString HeldState(int folder, const QByteArray& name, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return QStringLiteral("d");
  if (S_ISLNK(info.st_mode)) {
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(folder, name.constData(), target, sizeof target);
    return QStringLiteral("l ") +
           (size < 0 ? QStringLiteral("unreadable") : QString::fromLatin1(QByteArray(target, size).toHex()));
  }
  if (!S_ISREG(info.st_mode)) return QStringLiteral("o");
  // A read ahead that was stopped is thrown away: it reads no further.
  if (Stopped()) return QStringLiteral("stopped");
  const QString digest = DigestOfOpened(::openat(folder, name.constData(), kReadFlags), info);
  return QStringLiteral("f ") + QString::number(qint64(info.st_size)) + u' ' +
         (digest.isEmpty() ? QString::number(qint64(info.st_mtim.tv_sec)) + u'.' +
                                 QString::number(qint64(info.st_mtim.tv_nsec)) + QStringLiteral(" unreadable")
                           : digest);
}

// EntryState and Outline of an entry as `info` found it.
QString EntryStateOf(int, const QByteArray&, const struct stat& info) {
  return FileIdentity(info) + u' ' + SizeAndTime(info);
}
QString OutlineOf(int, const QByteArray&, const struct stat& info) { return Outline(info); }

// Whatever of an entry a write, a move, or a change of its mode or times changes: its
// device and inode, mode, size, and the times its content and the entry itself last
// changed, which the system alone sets.
QString Fingerprint(const struct stat& info) {
  return FileIdentity(info) + u' ' + QString::number(quint32(info.st_mode), 8) + u' ' + SizeAndTime(info) + u' ' +
         QString::number(qint64(info.st_ctim.tv_sec)) + u'.' + QString::number(qint64(info.st_ctim.tv_nsec));
}
QString FingerprintOf(int, const QByteArray&, const struct stat& info) { return Fingerprint(info); }

QString FingerprintAt(const QString& path) {
  struct stat info {};
  if (const int error = LookedUp(path, &info)) return Missing(error);
  return Fingerprint(info);
}

// What a listing of a folder tells of its entry `name`, found as `info`.
using StateOf = QString (*)(int folder, const QByteArray& name, const struct stat& info);

// `state` of the entry `name` of `folder`, as `look` found it; what was found instead
// when nothing is there.
QString StateAt(StateOf state, int folder, const QByteArray& name, const EntryLook& look) {
  if (look.error || !look.there) return Missing(look.error ? look.error : ENOENT);
  return state(folder, name, look.info);
}

// Adds to `entries` every entry below the open folder `fd`, whose path below the media
// folder is `prefix`: "<path>\n<state>", the path as the bytes the folder names it by.
// Each folder below is opened as it was seen, never through a link. `skip` leaves out
// entries of `fd` itself.
void ListBelow(int fd, const QByteArray& prefix, StateOf state, QList<QByteArray>* entries,
               bool (*skip)(const QByteArray& name) = nullptr) {
  for (const QByteArray& name : EntryNamesAt(fd)) {
    if (skip && skip(name)) continue;
    const EntryLook look = LookAt(fd, name);
    entries->append(prefix + name + '\n' + StateAt(state, fd, name, look).toUtf8());
    if (!look.there || !S_ISDIR(look.info.st_mode)) continue;
    const FolderFd sub(OpenSubFolderAt(fd, name));
    struct stat opened {};
    if (sub.valid() && ::fstat(sub.get(), &opened) == 0 && SameFile(opened, look.info))
      ListBelow(sub.get(), prefix + name + '/', state, entries);
  }
}

// A restore's scratch folder, which a restore makes in the folder a farm's own link
// leads to: no picture of the farm's.
bool IsRestoreScratch(const QByteArray& name) {
  const QString text = QFile::decodeName(name);
  return text.startsWith(QLatin1String(".restore-")) && IsScratchFolderName(text);
}

// One digest of a folder's entries: the folder's own first, the others in the order of
// their bytes.
QString DigestOf(QList<QByteArray> entries) {
  std::sort(entries.begin() + 1, entries.end());
  const QByteArray digest = QCryptographicHash::hash(entries.join('\n'), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex());
}

// The state of a media folder and of everything below it, as one digest: `state` of the
// folder and of every entry below it by name. The folder that holds it is reached as the
// farms' folders are, through the user's own link at Media to another disk too; in place
// of the folder itself only the user's own link is followed (FollowOwnLink), its state
// that of the link, and what lies in the folder it leads to but restores' scratch folders
// listed. Names are the bytes on the disk, whether or not they are UTF-8.
QString FolderDigest(const QString& folder, StateOf state) {
  const QFileInfo place(folder);
  const QByteArray name = QFile::encodeName(place.fileName());
  const FolderFd parent = OpenFolderAnywhere(place.absolutePath());
  EntryLook look;
  if (parent.valid()) look = LookAt(parent.get(), name);
  else look.error = errno;
  QList<QByteArray> entries{StateAt(state, parent.get(), name, look).toUtf8()};
  if (look.there && S_ISDIR(look.info.st_mode)) {
    const FolderFd opened(OpenSubFolderAt(parent.get(), name));
    struct stat info {};
    if (opened.valid() && ::fstat(opened.get(), &info) == 0 && SameFile(info, look.info))
      ListBelow(opened.get(), "/", state, &entries);
  } else if (look.there && S_ISLNK(look.info.st_mode) && IsBelowApplicationFolder(folder)) {
    const FolderFd linked = OpenFolderAnywhere(folder);
    if (linked.valid()) ListBelow(linked.get(), "/", state, &entries, IsRestoreScratch);
  }
  return DigestOf(std::move(entries));
}

// The same of the folder open as `fd`, found as `info`.
QString OpenedFolderDigest(int fd, const struct stat& info, StateOf state) {
  QList<QByteArray> entries{state(-1, {}, info).toUtf8()};
  ListBelow(fd, "/", state, &entries);
  return DigestOf(std::move(entries));
}

// Of every entry its EntryState.
QString FolderState(const QString& folder) { return FolderDigest(folder, EntryStateOf); }

// Every entry by name and outline: the listing of the folder, times included.
QString ListingState(const QString& folder) { return FolderDigest(folder, OutlineOf); }

// Every entry by name and what it holds.
QString MediaContentState(const QString& folder) { return FolderDigest(folder, HeldState); }

// Every entry by name and Fingerprint.
QString FolderFingerprint(const QString& folder) { return FolderDigest(folder, FingerprintOf); }

// The record's fields by the names a marker gives them.
constexpr std::pair<const char*, QString SwapRecord::*> kRecordFields[] = {
    {"stagedDatabaseFile", &SwapRecord::stagedDatabaseFile},
    {"farmDatabase", &SwapRecord::farmDatabase},
    {"restoredDatabase", &SwapRecord::restoredDatabase},
    {"farmMedia", &SwapRecord::farmMedia},
    {"farmDatabaseContent", &SwapRecord::farmDatabaseContent},
    {"restoredDatabaseContent", &SwapRecord::restoredDatabaseContent},
    {"farmMediaListing", &SwapRecord::farmMediaListing},
    {"farmMediaContent", &SwapRecord::farmMediaContent},
    {"farmMediaFolder", &SwapRecord::farmMediaFolder},
    {"farmSideFiles", &SwapRecord::farmSideFiles},
};

}  // namespace

FarmContentAhead::FarmContentAhead(const QString& database, const QString& media)
    : database_(database), media_(media) {
  // Where the system gives no thread, the record reads it all when it is taken.
  try {
    thread_ = std::thread([this] { Read(); });
  } catch (const std::system_error&) {
  }
}

FarmContentAhead::~FarmContentAhead() {
  stop_ = true;
  Wait();
}

void FarmContentAhead::Read() {
  t_stop = &stop_;
  // Each entry is looked at before its content is read: a change while it is read shows.
  // The database is known by the file that was opened and read, never by what its name
  // led to before or after.
  struct stat looked {};
  if (LookedUp(database_, &looked) == 0 && S_ISREG(looked.st_mode)) {
    const int fd = ::open(QFile::encodeName(database_).constData(), kReadFlags);
    struct stat opened {};
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && SameFile(opened, looked)) {
      databaseBefore_ = Fingerprint(opened);
      databaseContent_ = ContentOf(opened, fd);
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  if (stop_ || media_.isEmpty()) return;
  mediaBefore_ = FolderFingerprint(media_);
  mediaContent_ = MediaContentState(media_);
}

void FarmContentAhead::Wait() {
  if (thread_.joinable()) thread_.join();
}

QString FarmContentAhead::DatabaseContent(const QString& database) {
  Wait();
  return database == database_ && !databaseBefore_.isEmpty() && FingerprintAt(database) == databaseBefore_
             ? databaseContent_
             : QString();
}

QString FarmContentAhead::DatabaseContentOf(const struct stat& entry) {
  Wait();
  return !databaseBefore_.isEmpty() && Fingerprint(entry) == databaseBefore_ ? databaseContent_ : QString();
}

QString FarmContentAhead::MediaContent(const QString& media) {
  Wait();
  return media == media_ && !media_.isEmpty() && FolderFingerprint(media) == mediaBefore_ ? mediaContent_ : QString();
}

SwapRecord SwapRecord::Take(const QString& database, const QString& media, const struct stat& staged,
                            const QString& stagedContent, FarmContentAhead* ahead) {
  SwapRecord record;
  record.stagedDatabaseFile = FileIdentity(staged);
  record.restoredDatabase = FileIdentity(staged) + u' ' + SizeAndTime(staged);
  record.restoredDatabaseContent = stagedContent;
  record.farmDatabase = EntryState(database);
  if (ahead) record.farmDatabaseContent = ahead->DatabaseContent(database);
  if (record.farmDatabaseContent.isEmpty()) record.farmDatabaseContent = ContentState(database);
  record.farmMedia = FolderState(media);
  struct stat folder {};
  const int error = LookedUp(media, &folder);
  record.farmMediaFolder = error ? Missing(error) : S_ISDIR(folder.st_mode) ? FileIdentity(folder) : QString();
  record.farmMediaListing = ListingState(media);
  if (ahead) record.farmMediaContent = ahead->MediaContent(media);
  if (record.farmMediaContent.isEmpty()) record.farmMediaContent = MediaContentState(media);
  QStringList sides;
  for (const char* suffix : kDatabaseSideSuffixes)
    sides << QLatin1String(suffix) + u' ' + EntryState(database + QLatin1String(suffix));
  record.farmSideFiles = sides.join(u'\n');
  return record;
}

void SwapRecord::WriteTo(QJsonObject* object) const {
  for (const auto& [key, field] : kRecordFields) (*object)[QLatin1String(key)] = this->*field;
}

SwapRecord SwapRecord::ReadFrom(const QJsonObject& object) {
  SwapRecord record;
  for (const auto& [key, field] : kRecordFields) record.*field = object[QLatin1String(key)].toString();
  return record;
}

QString SwapRecord::MediaCopyUntold() const {
  if (!farmMediaContent.isEmpty() || (farmMedia.isEmpty() && farmMediaListing.isEmpty())) return {};
  return farmMediaListing.isEmpty() ? QStringLiteral("to new inode numbers") : QStringLiteral("with new file times");
}

QString ContentStateAt(int folder, const QByteArray& name) {
  const EntryLook look = LookAt(folder, name);
  if (look.error) return Missing(look.error);
  if (!look.there) return Missing(ENOENT);
  return ContentOf(look.info, S_ISREG(look.info.st_mode) ? ::openat(folder, name.constData(), kReadFlags) : -1);
}

bool RecordedFiles::IsFarmDatabase(const QString& path) {
  return (record_.farmDatabase.isEmpty() && record_.farmDatabaseContent.isEmpty()) ||
         IsFile(path, record_.farmDatabase, record_.farmDatabaseContent);
}

bool RecordedFiles::IsFarmMedia(const QString& path) {
  const SwapRecord& record = record_;
  if (record.farmMedia.isEmpty() && record.farmMediaListing.isEmpty() && record.farmMediaContent.isEmpty())
    return true;
  const QString entries = FolderState(path);
  if (!record.farmMedia.isEmpty() && entries == record.farmMedia) return true;
  // Where the content is recorded it decides: names, sizes and times can be the same over
  // other bytes.
  if (record.farmMediaContent.isEmpty())
    return !record.farmMediaListing.isEmpty() && ListingState(path) == record.farmMediaListing;
  auto known = mediaContents_.constFind(entries);
  if (known == mediaContents_.cend()) known = mediaContents_.insert(entries, MediaContentState(path));
  return *known == record.farmMediaContent;
}

bool RecordedFiles::IsRecordedFarmDatabase(int fd, const struct stat& info) {
  const SwapRecord& record = record_;
  if (record.farmDatabase.isEmpty() && record.farmDatabaseContent.isEmpty()) return false;
  const QString now = EntryStateOf(fd, {}, info);
  if (!record.farmDatabase.isEmpty() && now == record.farmDatabase) return true;
  if (record.farmDatabaseContent.isEmpty())
    return !record.farmDatabase.isEmpty() && WithoutIdentity(now) == WithoutIdentity(record.farmDatabase);
  // Only an entry of the recorded kind and size can hold the recorded content.
  const QString outline = OutlineKey(Outline(info));
  if (record.farmDatabaseContent != outline && !record.farmDatabaseContent.startsWith(outline + u' ')) return false;
  auto known = contents_.constFind(now);
  if (known == contents_.cend()) {
    const int own = S_ISREG(info.st_mode) ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    known = contents_.insert(now, ContentOf(info, own));
  }
  return ContentKey(*known) == ContentKey(record.farmDatabaseContent);
}

bool RecordedFiles::IsRecordedSideFile(const QString& suffix, const struct stat& info) const {
  const QString entry = EntryStateOf(-1, {}, info);
  for (const QString& line : record_.farmSideFiles.split(u'\n', Qt::SkipEmptyParts))
    if (line.section(u' ', 0, 0) == suffix) return line.section(u' ', 1) == entry;
  return false;
}

bool RecordedFiles::IsRecordedFarmMedia(int fd, const struct stat& info) {
  const SwapRecord& record = record_;
  if (!S_ISDIR(info.st_mode)) return false;
  if (!record.farmMediaFolder.isEmpty() && FileIdentity(info) == record.farmMediaFolder) return true;
  if (!record.farmMedia.isEmpty() && OpenedFolderDigest(fd, info, EntryStateOf) == record.farmMedia) return true;
  if (!record.farmMediaContent.isEmpty()) return OpenedFolderDigest(fd, info, HeldState) == record.farmMediaContent;
  return !record.farmMediaListing.isEmpty() && OpenedFolderDigest(fd, info, OutlineOf) == record.farmMediaListing;
}

bool RecordedFiles::MayBeFarmMedia(const QString& path) {
  return !record_.MediaCopyUntold().isEmpty() || IsFarmMedia(path);
}

bool RecordedFiles::IsRestoredUntouched(const QString& path) {
  return (!record_.restoredDatabase.isEmpty() || !record_.restoredDatabaseContent.isEmpty()) &&
         IsFile(path, record_.restoredDatabase, record_.restoredDatabaseContent);
}

bool RecordedFiles::IsRestoredDatabase(const QString& path) {
  struct stat info {};
  if (LookedUp(path, &info) != 0) return false;
  if (!record_.stagedDatabaseFile.isEmpty() && FileIdentity(info) == record_.stagedDatabaseFile) return true;
  return IsRestoredUntouched(path);
}

QString RecordedFiles::StagedDatabaseMismatch(const struct stat& staged,
                                              const std::function<QString()>& content) const {
  if (!record_.stagedDatabaseFile.isEmpty() && FileIdentity(staged) == record_.stagedDatabaseFile) return {};
  if (record_.restoredDatabaseContent.isEmpty())
    return record_.stagedDatabaseFile.isEmpty() ? QString() : QStringLiteral("it is another file");
  return ContentKey(content()) == ContentKey(record_.restoredDatabaseContent) ? QString()
                                                                              : QStringLiteral("its content differs");
}

// The entry `entry` (EntryState) or, once it changed, the content `content`
// (ContentState); without a recorded content, the same size and time.
bool RecordedFiles::IsFile(const QString& path, const QString& entry, const QString& content) {
  const QString now = EntryState(path);
  if (!entry.isEmpty() && now == entry) return true;
  if (content.isEmpty()) return !entry.isEmpty() && WithoutIdentity(now) == WithoutIdentity(entry);
  // Only an entry of the recorded kind and size can hold the recorded content.
  const QString outline = OutlineKey(OutlineAt(path));
  if (content != outline && !content.startsWith(outline + u' ')) return false;
  auto known = contents_.constFind(now);
  if (known == contents_.cend()) known = contents_.insert(now, ContentState(path));
  return ContentKey(*known) == ContentKey(content);
}
