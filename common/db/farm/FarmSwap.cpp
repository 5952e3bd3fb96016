#include "db/farm/FarmSwap.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/EntryRemoval.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/OtherWriters.h"
#include "core/files/PlainFile.h"
#include "core/files/ScratchFolder.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/SwapRecord.h"

#include "TWACMisc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <map>
#include <ctime>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


QString TempFolder() { return ScratchTempFolder(); }

// Whether an entry is at `path`, looked at as LookAtPath looks (below the application
// folder never through a link); one that cannot be told counts as there, so that nothing
// is taken for missing that may not be.
bool Exists(const QString& path) {
  const EntryLook look = LookAtPath(path);
  return look.there || look.error != 0;
}

// Renames `from` to `to`, both below the application folder and reached without
// following a link, never over an entry at `to`; false with errno set.
bool RenamePath(const QString& from, const QString& to) {
  const ReachedEntry source = ReachEntry(from);
  const ReachedEntry target = ReachEntry(to);
  int error = !source.valid() ? source.error : !target.valid() ? target.error : 0;
  if (!error) error = RenameNoReplaceAt(source.folder.get(), source.name, target.folder.get(), target.name);
  errno = error;
  return error == 0;
}

// The hidden name a farm file is moved to before its replacement takes its place.
QString AsidePath(const QString& path) {
  const QFileInfo info(path);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".replaced");
}

// What is at a path, as LookAtPath finds it: the entry, none, or the reason it cannot tell.
struct Entry {
  bool exists = false;
  int error = 0;  // neither found nor known to be absent: the system's reason
  struct stat info {};
};

Entry Look(const QString& path) {
  const EntryLook look = LookAtPath(path);
  return {look.there, look.error, look.info};
}

// What the restore of `farm` means by the farm file `target` (its database, one of the
// engine's files beside it, its media folder) at `path`, its name or its set-aside name,
// as the one judgement of removals asks it (EntryRemoval.h): one of this user's that no
// other user could have put at that name (another user who may write Media can rename
// there a folder of this user's, another farm's pictures that user may not remove), or
// the farm's as the marker recorded it before anything moved (`files`; none before the
// marker is written). The entry the restore itself moved to the set-aside name tells
// nothing: another user may have put anything at the farm's name before it moved.
RemovalAsk FarmFileAsk(const QString& farm, const QString& target, const QString& path, RecordedFiles* files) {
  RemovalAsk ask{path, 0, true, {}, true};
  if (!files) return ask;
  const QString notRecorded = QStringLiteral("it is not what the restore recorded of the farm's files as it began");
  const QString database = FarmDatabasePath(farm);
  if (target == database) {
    ask.record = [files, notRecorded](int fd, const struct stat& opened) {
      return files->IsRecordedFarmDatabase(fd, opened) ? QString() : notRecorded;
    };
  } else if (target == FarmMediaFolder(farm)) {
    ask.record = [files, notRecorded](int fd, const struct stat& opened) {
      return files->IsRecordedFarmMedia(fd, opened) ? QString() : notRecorded;
    };
  } else {
    ask.record = [files, notRecorded, suffix = target.mid(database.size())](int, const struct stat& opened) {
      return files->IsRecordedSideFile(suffix, opened) ? QString() : notRecorded;
    };
  }
  return ask;
}

// An entry at one of the names a restore acts on, opened and judged as the restore may
// set it aside or remove it (`flaw` empty when it may, or when nothing is there).
struct JudgedEntry {
  QString path;
  ReachedEntry at;
  OpenedEntry entry;
  QString flaw;

  // `text` told of it: its path, kind and owner, why it stays and who may remove it.
  QString Told(const TextId& text) const {
    return FillPlaceholders(Text(text), {path, EntryKindText(entry.info), UserAccountName(entry.info.st_uid), flaw,
                                         WhoMayRemoveEntry(entry.info, at.folder.get())});
  }
};

JudgedEntry Judge(const QString& path, const RemovalAsk& ask) {
  JudgedEntry judged{path, ReachEntry(path), {}, {}};
  if (judged.at.valid()) judged.entry = OpenEntryAt(judged.at.folder.get(), judged.at.name);
  if (judged.entry.there)
    judged.flaw =
        RemovalFlaw(judged.at.folder.get(), QFileInfo(path).path(), judged.entry.fd.get(), judged.entry.info, ask);
  return judged;
}

// Logs that the restore of `farm` left the entry at `path` as it is, and why.
void LogLeft(const QString& farm, const QString& path, const QString& why) {
  const QString line = FillPlaceholders(Text(kTextSetAsideLeft), {farm, path, why});
  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextSetAsideLeft.number, u"%s",
           reinterpret_cast<const char16_t*>(line.utf16()));
}

// Why the entry at the farm file `target` of the restore of `farm` is not to be set aside
// (nor so removed later): not surely the farm's (FarmFileAsk), judged on the entry as
// it is opened now, and logged. Empty when it may be, or nothing is there.
JudgedEntry NotTheFarmsAt(const QString& farm, const QString& target, RecordedFiles& files) {
  JudgedEntry judged = Judge(target, FarmFileAsk(farm, target, target, &files));
  if (!judged.flaw.isEmpty()) LogLeft(farm, target, judged.flaw);
  return judged;
}

// Why the farm file `target` cannot be moved to its set-aside name: an entry is there that
// a restore may not remove (FarmFileAsk, before the marker records the farm's files),
// named with whose it is, why it stays and who may remove it. Empty when nothing is there.
QString SetAsideNameTakenText(const QString& farm, const QString& target) {
  const QString aside = AsidePath(target);
  const JudgedEntry judged = Judge(aside, FarmFileAsk(farm, target, aside, nullptr));
  if (!judged.entry.there) return {};
  if (judged.flaw.isEmpty()) return SubjectWithReason(aside, SystemErrorText(EEXIST));
  return FillPlaceholders(Text(kTextSetAsideNameTaken),
                          {aside, target, EntryKindText(judged.entry.info), UserAccountName(judged.entry.info.st_uid),
                           judged.flaw, WhoMayRemoveEntry(judged.entry.info, judged.at.folder.get())});
}

// The farm files a swap of `farm` sets aside: its database, the engine's files beside it,
// and its media folder unless the pictures move in through the farm's own link.
QStringList SetAsideTargets(const QString& farm, bool intoLink) {
  const QString database = FarmDatabasePath(farm);
  QStringList targets{database};
  for (const char* suffix : kDatabaseSideSuffixes) targets << database + QLatin1String(suffix);
  if (!intoLink) targets << FarmMediaFolder(farm);
  return targets;
}

// Removes what stands at the set-aside name of the farm file `target` once the swap is
// done with it, where it is surely the farm's (FarmFileAsk, by the marker's record
// `files`): a folder emptied through the descriptor it was judged on, and its name
// removed only while it is still that folder's; anything else unlinked. What is left,
// and why, is logged.
void RemoveSetAside(const QString& farm, const QString& target, RecordedFiles* files) {
  const QString aside = AsidePath(target);
  const ReachedEntry entry = ReachEntry(aside);
  if (!entry.valid()) return;
  QString why;
  if (!RemoveEntryIfMayAt(entry.folder.get(), QFileInfo(aside).path(), entry.name,
                          FarmFileAsk(farm, target, aside, files), &why))
    LogLeft(farm, aside, why);
}

// Undoes SetAside when nothing took the target's place.
void PutBack(const QString& target) {
  if (!Exists(target) && Exists(AsidePath(target))) RenamePath(AsidePath(target), target);
}

// Locks the database file `name` of the open folder `folder`, which is to take the farm's
// name, into *coming (LockDatabaseFile); false with errno set when it cannot be.
bool LockComingDatabase(int folder, const QByteArray& name, FarmLock* coming) {
  const int fd = ::openat(folder, name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  int error = 0;
  const bool locked = LockDatabaseFile(fd, coming, &error) == FarmLockResult::Taken;
  fnODBCCloseBesideDatabases(fd);
  errno = locked ? 0 : error ? error : EAGAIN;
  return locked;
}

// A scratch folder of a swap, held open from the first look to the last move: the
// restore's own, or the one the marker names, opened without following a link (but the
// user's own on the way, as ReachEntry follows it) and used only when it is this user's
// own, no other user may write into it, and its owner file proves it the program's
// (ScratchFolderRecordFlaw) or it holds nothing. Another user who swaps the folder's name
// for a folder of its own meanwhile changes nothing that the swap moves in.
class HeldScratch {
 public:
  HeldScratch() = default;
  HeldScratch(const QString& path, int heldFd) : path_(path) {
    if (path.isEmpty()) return;
    if (heldFd >= 0) {
      folder_ = FolderFd(::fcntl(heldFd, F_DUPFD_CLOEXEC, 0));
      if (!folder_.valid() || ::fstat(folder_.get(), &self_) != 0) {
        error_ = errno;
        folder_ = FolderFd();
      }
      return;
    }
    const ReachedEntry entry = ReachEntry(path_);
    if (!entry.valid()) {
      if (entry.error != ENOENT) error_ = entry.error;
      return;
    }
    folder_ = FolderFd(OpenSubFolderAt(entry.folder.get(), entry.name));
    if (!folder_.valid()) {
      const int error = errno;
      const EntryLook look = LookAt(entry.folder.get(), entry.name);
      if (look.there) flaw_ = OwnEntryFlaw(look.info, S_IFDIR, path_);
      if (flaw_.isEmpty() && error != ENOENT) error_ = error;
      return;
    }
    struct stat info {};
    if (::fstat(folder_.get(), &info) != 0) {
      error_ = errno;
    } else {
      flaw_ = OwnEntryFlaw(info, S_IFDIR, path_);
      // Bits that let others write it matter where another user could (OtherWriters.h).
      if (flaw_.isEmpty() && (info.st_mode & (S_IWGRP | S_IWOTH)) && !OtherWriters().Of(path_, info, folder_.get()).None())
        flaw_ = FillNumbered(QStringLiteral("%1 may be written by users other than its owner"), {path_});
      // What a marker names is used, and removed with all it holds, only as the restore's
      // own: another user may have renamed a folder of this user's to its name.
      if (flaw_.isEmpty()) flaw_ = ScratchFolderRecordFlaw(folder_.get(), path_);
      self_ = info;
    }
    if (error_ || !flaw_.isEmpty()) folder_ = FolderFd();
  }

  // Why it cannot be used: it cannot be seen, or is not one that only this user can
  // change. Empty when it can, or when it is gone.
  QString Problem() const {
    if (!flaw_.isEmpty()) return flaw_;
    return error_ ? SubjectWithReason(path_, SystemErrorText(error_)) : QString();
  }
  const QString& path() const { return path_; }
  int fd() const { return folder_.get(); }
  bool valid() const { return folder_.valid(); }

  Entry At(const QByteArray& name) const {
    Entry entry;
    if (!folder_.valid()) {
      entry.error = flaw_.isEmpty() ? error_ : EACCES;
      return entry;
    }
    const EntryLook look = LookAt(folder_.get(), name);
    entry.exists = look.there;
    entry.error = look.error;
    entry.info = look.info;
    return entry;
  }

  // Deletes the folder with what it still holds: what this object opened, and its name
  // only while it names that folder.
  void Remove() {
    if (!folder_.valid()) return;
    EmptyFolderAt(folder_.get(), kScratchFolderOwnerFile);
    const ReachedEntry entry = ReachEntry(path_);
    folder_ = FolderFd();
    if (!entry.valid()) return;
    const EntryLook look = LookAt(entry.folder.get(), entry.name);
    if (look.there && SameFile(look.info, self_)) ::unlinkat(entry.folder.get(), entry.name.constData(), AT_REMOVEDIR);
  }

 private:
  QString path_;
  FolderFd folder_;
  struct stat self_ {};
  int error_ = 0;
  QString flaw_;
};

// The sub-folders of a media scratch folder in the folder a farm's own link leads to:
// the staged pictures, and the farm's own while they are set aside (then once all are).
constexpr char kStagedMediaName[] = "media";
constexpr char kReplacingName[] = "replacing";
constexpr char kReplacedName[] = "replaced";

// The staged files of a swap: the database in its scratch folder, and the media folder
// there or in a scratch folder of its own on the file system of the farm's pictures.
class StagedFiles {
 public:
  explicit StagedFiles(const FarmSwapPlan& plan)
      : farm_(plan.farm),
        intoLink_(plan.intoLink && !plan.mediaScratch.isEmpty()),
        scratch_(plan.scratchFolder, plan.scratchFd),
        mediaScratch_(plan.mediaScratch, plan.mediaScratchFd),
        database_(QFile::encodeName(QFileInfo(plan.stagedDatabase).fileName())),
        media_(QFile::encodeName(QFileInfo(plan.stagedMedia).fileName())) {}

  // Why the staged files cannot be used: a scratch folder cannot be seen, or is not one
  // that only this user can change, or the pictures' is gone while the database's is
  // still there (it goes first: a link on its way was changed). Empty when they can, or
  // when they are gone.
  QString Problem() const {
    if (QString problem = scratch_.Problem(); !problem.isEmpty()) return problem;
    if (QString problem = mediaScratch_.Problem(); !problem.isEmpty()) return problem;
    if (!mediaScratch_.path().isEmpty() && scratch_.valid() && !mediaScratch_.valid())
      return FillPlaceholders(Text(kTextRestoredPicturesNotFound), {mediaScratch_.path()});
    return {};
  }
  Entry Database() const { return scratch_.At(database_); }
  Entry Media() const { return MediaHolder().At(media_); }
  QString DatabaseContent() const {
    return scratch_.valid() ? ContentStateAt(scratch_.fd(), database_) : QStringLiteral("none");
  }
  // Moves the farm file `target` to its set-aside name, never over an entry there, where
  // the restore may set aside, and so later remove, the entry at `target`: the farm's as
  // the marker's record `files` tells it (NotTheFarmsAt), judged on the entry as opened.
  // What moved is that very entry, or it goes back. What it set aside is kept in mind
  // (SetAsideBy). False with errno set: EEXIST, the set-aside name is taken; EPERM, the
  // entry stays where it is as not surely the farm's (Left() names it, and why).
  bool SetAside(const QString& target, RecordedFiles& files) {
    left_ = NotTheFarmsAt(farm_, target, files);
    if (!left_.flaw.isEmpty()) {
      errno = EPERM;
      return false;
    }
    if (!left_.entry.there) return true;
    const ReachedEntry aside = ReachEntry(AsidePath(target));
    const int error = !aside.valid() ? aside.error
                                     : RenameNoReplaceAt(left_.at.folder.get(), left_.at.name, aside.folder.get(),
                                                         aside.name);
    if (error) {
      errno = error;
      return false;
    }
    const EntryLook moved = LookAt(aside.folder.get(), aside.name);
    if (!moved.there || !SameFile(moved.info, left_.entry.info)) {
      // Another entry took the judged one's place at the last instant: it goes back.
      if (moved.there) RenameNoReplaceAt(aside.folder.get(), aside.name, left_.at.folder.get(), left_.at.name);
      left_.flaw = SubjectWithReason(target, QStringLiteral("another entry took its place as it was set aside"));
      LogLeft(farm_, target, left_.flaw);
      errno = EPERM;
      return false;
    }
    setAside_[target] = left_.entry.info;
    left_ = {};
    return true;
  }
  // The entry the last SetAside left where it is, and why.
  const JudgedEntry& Left() const { return left_; }
  // The entry this object moved from `target` to its set-aside name, as it was found
  // before it moved; null when it moved none.
  const struct stat* SetAsideBy(const QString& target) const {
    const auto found = setAside_.find(target);
    return found == setAside_.end() ? nullptr : &found->second;
  }
  // Puts the staged database in the place of `target`, the old one set aside first;
  // false with errno set. With the farm's lock `lock`, the staged database is locked
  // first and held by `lock` once it is in; one that cannot be locked is not moved.
  bool MoveDatabaseIn(const QString& target, FarmLock* lock, RecordedFiles& files) {
    FarmLock coming;
    if (lock && (!scratch_.valid() || !LockComingDatabase(scratch_.fd(), database_, &coming))) {
      if (!scratch_.valid()) errno = EBADF;
      return false;
    }
    if (!MoveIn(scratch_, database_, target, files)) return false;
    if (lock) lock->TakeDatabaseOf(std::move(coming));
    return true;
  }
  // The same of the media folder; into the folder a link of the farm's leads to, the
  // pictures one by one (MovePicturesThroughLink).
  bool MoveMediaIn(const QString& target, RecordedFiles& files) {
    return intoLink_ ? MovePicturesThroughLink() : MoveIn(MediaHolder(), media_, target, files);
  }
  // Gives the staged database the access of the farm's database `current`
  // (KeepFarmFileAccess).
  bool KeepAccessOf(const QString& current, QString* why) const {
    return KeepFarmFileAccess(current, scratch_.fd(), database_, scratch_.path() + u'/' + QFile::decodeName(database_),
                              why);
  }
  // Moves the farm's database `from` back to where the database was staged.
  bool TakeBackDatabase(const QString& from) {
    const ReachedEntry source = ReachEntry(from);
    int error = !scratch_.valid() ? EBADF : !source.valid() ? source.error : 0;
    if (!error) error = RenameNoReplaceAt(source.folder.get(), source.name, scratch_.fd(), database_);
    errno = error;
    return error == 0;
  }
  // Deletes the scratch folders with what they still hold: the database's first, so that
  // a start that finds the pictures' gone while the database's is there knows that a
  // link on the way to them was changed (Problem).
  void Remove() {
    scratch_.Remove();
    mediaScratch_.Remove();
  }

 private:
  const HeldScratch& MediaHolder() const { return mediaScratch_.path().isEmpty() ? scratch_ : mediaScratch_; }

  bool MoveIn(const HeldScratch& from, const QByteArray& name, const QString& target, RecordedFiles& files) {
    if (!from.valid()) {
      errno = EBADF;
      return false;
    }
    if (!SetAside(target, files)) return false;
    const ReachedEntry to = ReachEntry(target);
    const int error = !to.valid() ? to.error : RenameNoReplaceAt(from.fd(), name, to.folder.get(), to.name);
    errno = error;
    return error == 0;
  }

  // Moves the staged pictures into the folder the farm's own link leads to, the folder
  // that holds the media scratch folder, which the link keeps leading to: first every
  // entry of that folder but the scratch folder into its "replacing", which then becomes
  // "replaced"; then every staged entry up. The name the farm's pictures wait under tells
  // a start after a kill how far the move got: entries are set aside only while it is
  // "replacing", so no restored one ever is. False with errno set.
  bool MovePicturesThroughLink() {
    if (!mediaScratch_.valid()) {
      errno = EBADF;
      return false;
    }
    const int scratch = mediaScratch_.fd();
    const FarmMediaFolderAccess linked = OpenFarmMediaFolder(farm_, false);
    const FolderFd holder(::openat(scratch, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat held {};
    struct stat holding {};
    if (!linked.folder.valid() || !holder.valid() || ::fstat(linked.folder.get(), &held) != 0 ||
        ::fstat(holder.get(), &holding) != 0 || !SameFile(held, holding)) {
      errno = linked.folder.valid() && holder.valid() ? EXDEV : ENOENT;
      return false;
    }
    const int folder = linked.folder.get();
    const QByteArray self = NameInFolder(mediaScratch_.path());
    int error = 0;
    if (LookAt(scratch, kReplacingName).there) {
      const FolderFd aside(OpenSubFolderAt(scratch, kReplacingName));
      if (!aside.valid()) return false;
      for (const QByteArray& name : EntryNamesAt(folder, &error)) {
        if (name == self) continue;
        if ((error = RenameNoReplaceAt(folder, name, aside.get(), name)) != 0) break;
      }
      if (!error) error = RenameNoReplaceAt(scratch, kReplacingName, scratch, kReplacedName);
      if (error) {
        errno = error;
        return false;
      }
    }
    const FolderFd staged(OpenSubFolderAt(scratch, QByteArray(kStagedMediaName)));
    if (!staged.valid()) return errno == ENOENT;
    const std::vector<QByteArray> names = EntryNamesAt(staged.get(), &error);
    // With neither, the farm's pictures are already gone with the scratch folder: the
    // staged ones all moved up before.
    if (!error && !names.empty() && !LookAt(scratch, kReplacedName).there) error = ENOENT;
    for (const QByteArray& name : names) {
      if (error) break;
      error = RenameNoReplaceAt(staged.get(), name, folder, name);
    }
    errno = error;
    return error == 0;
  }

  QString farm_;
  bool intoLink_ = false;
  HeldScratch scratch_;
  HeldScratch mediaScratch_;
  QByteArray database_;
  QByteArray media_;
  std::map<QString, struct stat> setAside_;  // by the farm file's path
  JudgedEntry left_;
};

// A swap as its marker records it: the plan, and the record of the files it acts on
// (SwapRecord.h), so that no start finishes a swap over later work, wherever the swap or
// a copy of the application folder left those files.
struct MarkedSwap {
  FarmSwapPlan plan;
  SwapRecord record;
};

// Where a marker's media scratch folder lies: in Media, or in the farm's media folder.
const QString kInMediaFolder = QStringLiteral("Media");
const QString kInFarmMediaFolder = QStringLiteral("farm");

QJsonObject MarkerObject(const MarkedSwap& swap) {
  const FarmSwapPlan& plan = swap.plan;
  QJsonObject object;
  object[QStringLiteral("farm")] = plan.farm;
  object[QStringLiteral("stagedDatabase")] = plan.stagedDatabase;
  object[QStringLiteral("stagedMedia")] = plan.stagedMedia;
  object[QStringLiteral("hasMedia")] = plan.hasMedia;
  object[QStringLiteral("scratchFolder")] = plan.scratchFolder;
  if (!plan.mediaScratch.isEmpty()) {
    object[QStringLiteral("mediaScratch")] = plan.mediaScratch;
    object[QStringLiteral("mediaScratchIn")] = plan.intoLink ? kInFarmMediaFolder : kInMediaFolder;
  }
  swap.record.WriteTo(&object);
  return object;
}

// Whether `path`, in its canonical form, is an entry of `folder` (canonical too).
bool IsEntryOf(const QString& path, const QString& folder) {
  const QFileInfo info(path);
  return !info.fileName().isEmpty() && info.path() == folder;
}

// The name of the restore's scratch folder that a marker's text names under `key`
// (".restore-Ab12Cd"); empty when it names none.
QString NamedScratchFolder(const QJsonObject& object, const char* key = "scratchFolder") {
  const QString name = QFileInfo(QDir::cleanPath(object[QLatin1String(key)].toString())).fileName();
  return name.startsWith(QLatin1String(".restore-")) && IsScratchFolderName(name) ? name : QString();
}

// A marker's swap; false for one that is not in the program's format or names other
// paths than a restore's own: a scratch folder of a restore and two entries of it. The
// marker names them by the paths they had when the restore began; they are taken by
// their names in `temp`, the Temp folder of the application folder the marker lies in
// now, which may have been moved or copied elsewhere since. The paths are compared in
// their canonical form, in which no "." or ".." remains.
bool ParseMarker(const QByteArray& content, const QString& temp, MarkedSwap* swap) {
  const QJsonObject object = MarkerObjectOf(content);
  const auto path = [&](const char* key) { return QDir::cleanPath(object[QLatin1String(key)].toString()); };
  const QString scratch = path("scratchFolder");
  const QString stagedDatabase = path("stagedDatabase");
  const QString stagedMedia = path("stagedMedia");
  const QString scratchName = NamedScratchFolder(object);
  FarmSwapPlan* plan = &swap->plan;
  plan->farm = object[QStringLiteral("farm")].toString();
  plan->scratchFolder = QDir::cleanPath(temp) + u'/' + scratchName;
  plan->stagedDatabase = plan->scratchFolder + u'/' + QFileInfo(stagedDatabase).fileName();
  plan->stagedMedia = plan->scratchFolder + u'/' + QFileInfo(stagedMedia).fileName();
  plan->hasMedia = object[QStringLiteral("hasMedia")].toBool();
  swap->record = SwapRecord::ReadFrom(object);
  const bool valid = CheckFarmName(plan->farm, false) == FarmNameCheck::Valid && !scratchName.isEmpty() &&
                     IsEntryOf(stagedDatabase, scratch);
  // Markers of earlier programs staged the pictures beside the database.
  if (!object.contains(QStringLiteral("mediaScratch")))
    return valid && IsEntryOf(stagedMedia, scratch) && stagedDatabase != stagedMedia;
  // The pictures' scratch folder, taken by its name in the Media folder beside `temp`,
  // or in the farm's folder there.
  const QString mediaScratchName = NamedScratchFolder(object, "mediaScratch");
  const QString in = object[QStringLiteral("mediaScratchIn")].toString();
  plan->intoLink = in == kInFarmMediaFolder;
  const QString media = QDir::cleanPath(temp + QStringLiteral("/../Media"));
  plan->mediaScratch = (plan->intoLink ? media + u'/' + plan->farm : media) + u'/' + mediaScratchName;
  plan->stagedMedia = plan->mediaScratch + u'/' + QLatin1String(kStagedMediaName);
  return valid && !mediaScratchName.isEmpty() && (plan->intoLink || in == kInMediaFolder) &&
         IsEntryOf(stagedMedia, path("mediaScratch")) && QFileInfo(stagedMedia).fileName() == kStagedMediaName;
}

// Why the scratch files a marker names are not what its writer's restore made: its own
// scratch folder, no link, truly inside the application's Temp folder, holding a staged
// database that is one plain file (the administrator's restore gives it the farm's
// owner). Files already moved out, or out of this user's sight, are not judged.
QString StagedFilesFlaw(const FarmSwapPlan& plan, const QString& temp, uid_t writer) {
  const auto notWriters = [&](const QString& path, bool folder) -> QString {
    const Entry entry = Look(path);
    if (!entry.exists) return {};
    const struct stat& info = entry.info;
    const bool kind = folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode) && info.st_nlink == 1;
    if (kind && (info.st_uid == writer || writer == 0)) return {};
    return FillNumbered(QStringLiteral("%1 is not a %2 the restore of the user %3 made"),
                        {path, folder ? QStringLiteral("folder") : QStringLiteral("file"), UserAccountName(writer)});
  };
  QString flaw = notWriters(plan.scratchFolder, true);
  if (flaw.isEmpty() && Exists(plan.scratchFolder) &&
      QFileInfo(plan.scratchFolder).canonicalPath() != QFileInfo(temp).canonicalFilePath())
    flaw = FillNumbered(QStringLiteral("%1 is not in the folder %2"), {plan.scratchFolder, temp});
  if (flaw.isEmpty()) flaw = notWriters(plan.stagedDatabase, false);
  if (flaw.isEmpty() && !plan.mediaScratch.isEmpty()) flaw = notWriters(plan.mediaScratch, true);
  if (flaw.isEmpty()) flaw = notWriters(plan.stagedMedia, true);
  return flaw;
}

// A restore marker as this user finds it: whether it holds the farm of its name
// (JudgeMarker). Only one that is readable, in the program's format, names the farm of
// its name and the scratch files of its writer's restore stands for a swap (`swap`).
MarkerStanding JudgeSwap(const MarkerFile& file, const QString& temp, const FarmDatabaseFiles& farms,
                         MarkedSwap* swap) {
  QString formatFlaw;
  if (file.readable) {
    if (!ParseMarker(file.content, temp, swap))
      formatFlaw = QStringLiteral("not a restore this program can finish");
    else if (u'.' + swap->plan.farm.toLower() + QStringLiteral(".restoring") != QFileInfo(file.path).fileName())
      formatFlaw =
          FillNumbered(QStringLiteral("names the farm %1, which is not the farm of its name"), {swap->plan.farm});
    else
      formatFlaw = StagedFilesFlaw(swap->plan, temp, file.owner);
  }
  // Judged against the very file the swap acts on, the farm as the marker spells it.
  const QString farm =
      file.readable && formatFlaw.isEmpty() ? swap->plan.farm : MarkerFarm(file.path, QStringLiteral(".restoring"));
  return JudgeMarker(file, {farm}, formatFlaw, farms, FarmChange::Restore);
}

bool WriteMarker(const MarkedSwap& swap, QString* error) {
  return WriteMarkerFile(RestoreMarkerPath(swap.plan.farm), QJsonDocument(MarkerObject(swap)).toJson(), error);
}

// The farm file at `path` as the swap finds it: under its own name, or, when a swap
// killed between the two renames of a move left nothing there, the entry it was set
// aside as.
QString WhereFound(const QString& path) { return !Exists(path) && Exists(AsidePath(path)) ? AsidePath(path) : path; }

// Puts a farm file the swap set aside back under its own name, when nothing took its
// place and `isRecorded` tells it is still what the marker recorded.
void PutBackAsMarked(const QString& path, const std::function<bool(const QString&)>& isRecorded) {
  if (Exists(path) || !Exists(AsidePath(path)) || !isRecorded(AsidePath(path))) return;
  RenamePath(AsidePath(path), path);
}

// An entry at the farm's media path (a folder, a file, a link) while the swap has still
// to move the restored media in and the farm's own lie set aside, as the marker recorded
// them: another program made it, and neither finishing nor undoing the swap may take it
// for the farm's or put anything in its place. An empty folder holds nothing:
// `removeEmpty` removes it. Answers the entry in the way, or empty.
QString MediaInTheWay(const MarkedSwap& swap, RecordedFiles& files, bool removeEmpty) {
  const QString media = FarmMediaFolder(swap.plan.farm);
  if (!Exists(media) || !Exists(AsidePath(media)) || !Look(swap.plan.stagedMedia).exists ||
      !files.MayBeFarmMedia(AsidePath(media)))
    return {};
  if (removeEmpty) {
    // Only an empty folder goes: a link or anything else at the name stays.
    const ReachedEntry entry = ReachEntry(media);
    if (entry.valid() && ::unlinkat(entry.folder.get(), entry.name.constData(), AT_REMOVEDIR) == 0) return {};
  }
  return media;
}

// What the entry at `path` is, as a message names it: "a folder", "a file", "a symbolic
// link"; "an entry" for any other kind.
QString EntryKind(const QString& path) {
  const Entry entry = Look(path);
  if (S_ISDIR(entry.info.st_mode)) return QStringLiteral("a folder");
  if (S_ISREG(entry.info.st_mode)) return QStringLiteral("a file");
  if (S_ISLNK(entry.info.st_mode)) return QStringLiteral("a symbolic link");
  return QStringLiteral("an entry");
}

// What a start tells of a restore it settled or left: the line, and what sums up many
// farms' lines of the same kind (MarkersLeft::Said).
struct SwapSaid {
  QString line;
  QString summary;
};

const QString kInTheWaySummary = QStringLiteral(
    "%1 restores are not finished, as something the restore did not make is in the way of each farm's pictures (%2); "
    "the program's log names each and what to do.");
const QString kChangedSummary = QStringLiteral(
    "%1 restores were not finished, as their farms changed after the restores began: those farms are kept as they "
    "were before the restores (%2). Restore their backups again to replace them; the program's log says what changed "
    "of each.");
const QString kRestoreBusySummary =
    QStringLiteral("%1 restores are left for a later start, as their farms are in use (%2); the program's log says by "
                   "whom.");
const QString kNotFinishedSummary =
    QStringLiteral("%1 restores could not be finished (%2); the program's log says why of each.");
const QString kOverChangedSummary = QStringLiteral(
    "%1 restores were finished although the pictures of their farms had changed after the restores began: their "
    "restored databases were worked on since, so the backups' pictures replaced the changed ones (%2).");

// "<path> changed after the restore began", and for a marker of an earlier program,
// which recorded the media folder by what a copy changes, why that may be so of a media
// folder only copied since.
QString ChangedText(const MarkedSwap& swap, const QString& path) {
  const QString untold = swap.record.MediaCopyUntold();
  if (path == FarmMediaFolder(swap.plan.farm) && !untold.isEmpty())
    return FillNumbered(QStringLiteral("%1 changed after the restore began (or was copied %2 since, which this "
                                       "restore's marker cannot tell apart)"),
                        {path, untold});
  return FillNumbered(QStringLiteral("%1 changed after the restore began"), {path});
}

bool IsEmptyPlainFile(const QString& path) {
  const Entry entry = Look(path);
  return entry.exists && S_ISREG(entry.info.st_mode) && entry.info.st_size == 0;
}

// Why the staged database `staged` is not the one the restore checked and recorded in its
// marker: not one plain file, or neither that very file nor one holding the same bytes
// (once a copy of the folder gave it a new inode). A marker of the program before, which
// recorded neither, takes it as it is.
QString StagedDatabaseFlaw(const MarkedSwap& swap, RecordedFiles& files, const StagedFiles& staging,
                           const Entry& staged) {
  const QString notIt = swap.plan.stagedDatabase +
                        QStringLiteral(" is not the database the restore checked (%1); the farm is left as it is");
  if (!S_ISREG(staged.info.st_mode)) return notIt.arg(QStringLiteral("it is not a plain file"));
  if (staged.info.st_nlink != 1) return notIt.arg(QStringLiteral("it has more than one name"));
  const QString mismatch = files.StagedDatabaseMismatch(staged.info, [&] { return staging.DatabaseContent(); });
  return mismatch.isEmpty() ? QString() : notIt.arg(mismatch);
}

// Why the staged media folder cannot take the place of the farm's media folder `media`
// as the swap moves it in once the restored database is in: by a rename, when the
// farm's media folder is a link of the user's own (which the swap keeps, and so cannot
// replace) or the folder that holds it lies on another file system than the staged one;
// entry by entry into the folder that link leads to, when the link is gone; at all, when
// what stands at the name is not surely the farm's own, which the swap would set aside
// and remove (NotTheFarmsAt, by the marker's record `files`). Told before anything
// moves, so that no restore stops between the backup's database and the farm's old
// pictures. Empty when nothing stands in the way.
QString MediaMoveObstacle(const FarmSwapPlan& plan, const QString& media, const Entry& stagedMedia,
                          RecordedFiles& files) {
  if (!stagedMedia.exists) return {};
  const ReachedEntry target = ReachEntry(media);
  // No Media folder is made by the move; one that cannot be reached (the user's own link
  // to a disk that is not there) would leave the restored database without its pictures.
  if (!target.valid() && target.error == ENOENT) return {};
  if (!target.valid())
    return (target.refusal.isEmpty() ? SubjectWithReason(media, SystemErrorText(target.error)) : target.refusal) +
           QStringLiteral("; the farm is left as it is");
  const EntryLook look = LookAt(target.folder.get(), target.name);
  const bool link = look.there && S_ISLNK(look.info.st_mode);
  if (plan.intoLink)
    return link ? QString() : FillPlaceholders(Text(kTextRestoredPicturesLinkGone), {media});
  if (link)
    return FillNumbered(QStringLiteral("%1 is a symbolic link, which a restore keeps but cannot put the backup's "
                                       "pictures through; the farm is left as it is. To restore the backup, put a "
                                       "folder in the link's place for the time of the restore"),
                        {media});
  struct stat folder {};
  if (::fstat(target.folder.get(), &folder) == 0 && folder.st_dev != stagedMedia.info.st_dev)
    return FillNumbered(QStringLiteral("%1 lies on another file system than %2, where the backup is unpacked, and "
                                       "the pictures cannot be moved there whole; the farm is left as it is"),
                        {media, QFileInfo(plan.stagedMedia).absolutePath()});
  if (const JudgedEntry left = NotTheFarmsAt(plan.farm, media, files); !left.flaw.isEmpty())
    return left.Told(kTextNotTheFarmsOwnLeft);
  return {};
}

enum class SwapEnd {
  Done,          // the restored files are in place; marker and scratch are gone
  NotSwapped,    // the database could not be moved in: the farm is as it was
  Failed,        // a later move failed: the marker stays for the next start
};

// Carries out a marked swap, or what a killed one left of it. The farm's media are set
// aside only once its database is known to be the restored one: the staged copy was
// moved in here, or the farm's database is that very file or holds what it held. Marker
// and scratch folder go last, so that a swap that got that far is never begun again.
SwapEnd CarryOut(const MarkedSwap& swap, RecordedFiles& files, StagedFiles& staging, const QString& marker,
                 QString* error, const RestoreStepHook& atStep) {
  const FarmSwapPlan& plan = swap.plan;
  const auto step = [&](RestoreStep reached) {
    if (atStep) atStep(reached);
  };
  const QString database = FarmDatabasePath(plan.farm);
  const QString media = FarmMediaFolder(plan.farm);
  if (const QString problem = staging.Problem(); !problem.isEmpty()) {
    *error = problem;
    return SwapEnd::Failed;
  }
  const Entry staged = staging.Database();
  if (staged.error) {
    *error = SubjectWithReason(plan.stagedDatabase, SystemErrorText(staged.error));
    return SwapEnd::Failed;
  }
  if (staged.exists) {
    // What moves in is the database the restore checked, judged on the entry itself in
    // the scratch folder only this user can change.
    if (const QString flaw = StagedDatabaseFlaw(swap, files, staging, staged); !flaw.isEmpty()) {
      *error = flaw;
      return SwapEnd::NotSwapped;
    }
    // Nothing moves while what stands at the farm's names is not surely the farm's own.
    if (Exists(database)) {
      if (const JudgedEntry left = NotTheFarmsAt(plan.farm, database, files); !left.flaw.isEmpty()) {
        *error = left.Told(kTextNotTheFarmsOwnLeft);
        return SwapEnd::NotSwapped;
      }
    }
    if (const QString obstacle = MediaMoveObstacle(plan, media, staging.Media(), files); !obstacle.isEmpty()) {
      *error = obstacle;
      return SwapEnd::NotSwapped;
    }
    // Whoever finishes the restore, the farm stays open to whom it was.
    if (!staging.KeepAccessOf(WhereFound(database), error)) return SwapEnd::NotSwapped;
    // The old database's journal files must never meet the restored file.
    for (const char* suffix : kDatabaseSideSuffixes) {
      // An empty one holds nothing of the old database: one that only the user whose
      // program left it may move (in a sticky folder), or that is not surely the farm's,
      // stays.
      const QString side = database + QLatin1String(suffix);
      if (staging.SetAside(side, files)) continue;
      const int failure = errno;
      if (IsEmptyPlainFile(side)) continue;
      const Entry entry = Look(side);
      const uid_t owner = entry.exists ? entry.info.st_uid : 0;
      *error = failure == EPERM && !staging.Left().flaw.isEmpty() ? staging.Left().Told(kTextNotTheFarmsOwnLeft)
               : failure == EEXIST                               ? SetAsideNameTakenText(plan.farm, side)
                                                                 : QString();
      if (error->isEmpty()) *error = SubjectWithReason(side, QStringLiteral("cannot be set aside; ") + WhoMayRemove(side, owner));
      for (const char* each : kDatabaseSideSuffixes) PutBack(database + QLatin1String(each));
      return SwapEnd::NotSwapped;
    }
    if (!staging.MoveDatabaseIn(database, plan.lock, files)) {
      const int failure = errno;
      *error = failure == EPERM && !staging.Left().flaw.isEmpty() ? staging.Left().Told(kTextNotTheFarmsOwnLeft)
               : failure == EEXIST && !staging.SetAsideBy(database) ? SetAsideNameTakenText(plan.farm, database)
                                                                    : QString();
      if (error->isEmpty())
        *error = SubjectWithReason(database, QStringLiteral("cannot be replaced (") + SystemErrorText(failure) + u')');
      PutBack(database);
      if (!Exists(database)) return SwapEnd::Failed;
      for (const char* suffix : kDatabaseSideSuffixes) PutBack(database + QLatin1String(suffix));
      return SwapEnd::NotSwapped;
    }
  } else if (!files.IsRestoredDatabase(database)) {
    *error =
        FillNumbered(QStringLiteral("%1: the restored database is gone, and %2 is not it; the farm is left as it is"),
                     {plan.stagedDatabase, database});
    return SwapEnd::Failed;
  }
  step(RestoreStep::DatabaseSwapped);
  const FolderFd mediaFolders = OpenApplicationSubFolder(QStringLiteral("Media"), true);
  const Entry stagedMedia = staging.Media();
  if (stagedMedia.exists && (!mediaFolders.valid() || !staging.MoveMediaIn(media, files))) {
    const int failure = errno;
    if (failure == EPERM && !staging.Left().flaw.isEmpty()) {
      // What took the place of the farm's pictures stays where it is. A restored database
      // as it was staged goes back out, and the farm's own takes back its place: the farm
      // is as it was. One worked on since keeps the restore waiting for the name.
      if (files.IsRestoredUntouched(database) && files.IsFarmDatabase(AsidePath(database)) &&
          staging.TakeBackDatabase(database)) {
        PutBack(database);
        for (const char* suffix : kDatabaseSideSuffixes) PutBack(database + QLatin1String(suffix));
        *error = staging.Left().Told(kTextNotTheFarmsOwnLeft);
        return SwapEnd::NotSwapped;
      }
      *error = staging.Left().Told(kTextNotTheFarmsOwnHoldsTheRestore);
      return SwapEnd::Failed;
    }
    *error = failure == EEXIST && !plan.intoLink && !staging.SetAsideBy(media) ? SetAsideNameTakenText(plan.farm, media)
                                                                                : QString();
    if (error->isEmpty())
      *error = SubjectWithReason(media, QStringLiteral("cannot be replaced (") + SystemErrorText(failure) + u')');
    return SwapEnd::Failed;
  }
  // A backup without media leaves the farm without a media folder.
  if (!plan.hasMedia && mediaFolders.valid())
    ::unlinkat(mediaFolders.get(), QFile::encodeName(plan.farm).constData(), AT_REMOVEDIR);
  step(RestoreStep::MediaSwapped);
  // What was set aside goes where it is surely the farm's: what the marker recorded of
  // it, wherever this run or a killed one moved it.
  RemoveSetAside(plan.farm, database, &files);
  for (const char* suffix : kDatabaseSideSuffixes) RemoveSetAside(plan.farm, database + QLatin1String(suffix), &files);
  RemoveSetAside(plan.farm, media, &files);
  step(RestoreStep::SetAsideRemoved);
  staging.Remove();
  if (UnlinkAtPath(marker) != 0) {
    *error = SubjectWithReason(marker, QStringLiteral("cannot be removed"));
    return SwapEnd::Failed;
  }
  return SwapEnd::Done;
}

// Puts the farm back as it was before a swap that is dropped: every file the swap set
// aside returns to its place. False when one cannot, as it is no longer as the marker
// recorded it or something took its place: then nothing more is done, and the marker
// stays with what it names.
bool PutBackSetAside(const MarkedSwap& swap, RecordedFiles& files) {
  const QString database = FarmDatabasePath(swap.plan.farm);
  const QString media = FarmMediaFolder(swap.plan.farm);
  PutBackAsMarked(database, [&](const QString& path) { return files.IsFarmDatabase(path); });
  if (Exists(AsidePath(database))) return false;
  for (const char* suffix : kDatabaseSideSuffixes) {
    const QString side = database + QLatin1String(suffix);
    PutBack(side);
    // One whose place a file of the farm's present database took belonged to a database
    // that is no more.
    if (Exists(side)) RemoveSetAside(swap.plan.farm, side, &files);
  }
  PutBackAsMarked(media, [&](const QString& path) { return files.MayBeFarmMedia(path); });
  return !Exists(AsidePath(media));
}

// What a start does with a swap its marker records. It is finished, unless a farm file
// the swap has still to replace changed since the marker was written (worked on by a
// program other than these two, as the open of a farm waits for its restore): then the
// restore is dropped and the farm is wholly as it was before it, every file the swap set
// aside back in place. Once the restored database is in, the rest follows it: the media
// are moved in too, or, when the farm's media changed, the database is put back. Only a
// restored database that was worked on since keeps the restore going over changed media.
// A farm file found set aside by the swap itself, as the marker recorded it, is the farm
// unchanged. A folder another program put in the way of the media holds the swap where it
// is until the user moves it away. `said` receives what the user is to be told; true
// when the swap is finished.
bool SettleMarkedSwap(const MarkedSwap& swap, const QString& marker, SwapSaid* said) {
  const FarmSwapPlan& plan = swap.plan;
  const QString database = FarmDatabasePath(plan.farm);
  const QString media = FarmMediaFolder(plan.farm);
  RecordedFiles files(swap.record);
  StagedFiles staging(plan);
  const Entry staged = staging.Database();
  const Entry stagedMedia = staging.Media();
  QString changed;
  QString over;
  if (staged.error || stagedMedia.error) {
    // CarryOut says why the staged files cannot be seen.
  } else if (const QString inTheWay = MediaInTheWay(swap, files, true); !inTheWay.isEmpty()) {
    *said = {FillNumbered(
                 QStringLiteral("The restore of %1 is not finished: %2 is in the way, %3 the restore did not make; the "
                                "farm's pictures are kept meanwhile in %4. Move %2 out of %5: the next start of the "
                                "program then finishes the restore."),
                 {plan.farm, inTheWay, EntryKind(inTheWay), AsidePath(media), QFileInfo(media).absolutePath()}),
             kInTheWaySummary};
    return false;
  } else if (staged.exists) {
    if (!files.IsFarmDatabase(WhereFound(database))) changed = database;
    else if (!files.IsFarmMedia(WhereFound(media))) changed = media;
  } else if (stagedMedia.exists && !plan.intoLink && !files.IsFarmMedia(WhereFound(media))) {
    // Not so through a link: the pictures set aside there wait in the scratch folder,
    // which goes with a restore that is dropped; once its database is in, it is finished.
    if (files.IsRestoredUntouched(database) && files.IsFarmDatabase(AsidePath(database))) {
      changed = media;
      // Back into the scratch folder: killed after this, the next start finds the swap as
      // one that never moved the database in.
      if (!staging.TakeBackDatabase(database)) {
        *said = {FillNumbered(
                     QStringLiteral("The restore of %1 could not be finished: %2, and %3 cannot take back its place "
                                    "(%4); both are left as they are."),
                     {plan.farm, ChangedText(swap, media), AsidePath(database), SystemErrorText(errno)}),
                 kNotFinishedSummary};
        return false;
      }
    } else {
      over = media;
    }
  }
  if (!changed.isEmpty()) {
    if (!PutBackSetAside(swap, files)) {
      *said = {
          FillNumbered(QStringLiteral("The restore of %1 was not finished: %2, and what the restore set aside (%3, %4) "
                                      "cannot take back its place; %5 is left as it is."),
                       {plan.farm, ChangedText(swap, changed), AsidePath(database), AsidePath(media), marker}),
          kNotFinishedSummary};
      return false;
    }
    // The marker first: a start finds no marker whose staged files are gone.
    UnlinkAtPath(marker);
    staging.Remove();
    *said = {FillNumbered(QStringLiteral(
                              "The restore of %1 was not finished: %2. The farm is kept as it was before the restore; "
                              "restore the backup again to replace it."),
                          {plan.farm, ChangedText(swap, changed)}),
             kChangedSummary};
    return false;
  }
  QString error;
  switch (CarryOut(swap, files, staging, marker, &error, {})) {
    case SwapEnd::Done:
      if (!over.isEmpty())
        *said = {FillNumbered(
                     QStringLiteral("The restore of %1 was finished: its restored database was worked on since, so the "
                                    "backup's pictures replaced %2, which had changed after the restore began."),
                     {plan.farm, over}),
                 kOverChangedSummary};
      return true;
    case SwapEnd::NotSwapped:
      UnlinkAtPath(marker);
      staging.Remove();
      *said = {FillNumbered(QStringLiteral("The restore of %1 could not be finished, and the farm is as it was: %2"),
                            {plan.farm, error}),
               kNotFinishedSummary};
      return false;
    case SwapEnd::Failed:
      break;
  }
  *said = {FillNumbered(QStringLiteral("The restore of %1 could not be finished: %2"), {plan.farm, error}),
           kNotFinishedSummary};
  return false;
}

// The scratch files of the folder of farms: restore markers' and new farms' databases,
// with the journal the engine keeps beside a database while it writes one.
bool IsDatabasesScratchName(const QString& name) {
  constexpr QLatin1StringView kJournal("-journal");
  return IsWholeFileScratchName(name) ||
         (name.endsWith(kJournal) && IsWholeFileScratchName(name.chopped(kJournal.size())));
}

const QString kRestoreSuffix = QStringLiteral(".restoring");

// Scratch folders the start leaves, named one by one in what it says; more are summed up.
constexpr qsizetype kScratchFoldersSaidOneByOne = 3;

QString MarkerIn(const QString& databasesFolder, const QString& farm) {
  return databasesFolder + u'.' + farm.toLower() + kRestoreSuffix;
}

// Why a restore of this user's that is pending on `farm` waits for the user: a folder in
// the way of the farm's media (MediaInTheWay), and what to do. Empty when the next start
// can settle it alone.
QString RestoreHeldBy(const QString& databasesFolder, const MarkedSwap& swap, uid_t writer) {
  if (writer != ::geteuid() || QDir::cleanPath(databasesFolder) != QDir::cleanPath(DatabasesFolder())) return {};
  RecordedFiles files(swap.record);
  const QString media = MediaInTheWay(swap, files, false);
  if (media.isEmpty()) return {};
  return FillNumbered(
      QStringLiteral("a restore of it is not finished: %1 is in the way, %2 the restore did not make; move it out "
                     "of %3, and the next start of the program finishes the restore"),
      {media, EntryKind(media), QFileInfo(media).absolutePath()});
}

}  // namespace

bool KeepFarmFileAccess(const QString& current, int folder, const QByteArray& name, const QString& path, QString* why) {
  const Entry farm = Look(current);
  const struct stat& info = farm.info;
  struct stat made {};
  if (!farm.exists || !S_ISREG(info.st_mode)) return true;
  if (::fstatat(folder, name.constData(), &made, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(made.st_mode)) {
    *why = SubjectWithReason(path, SystemErrorText(errno ? errno : EINVAL));
    return false;
  }
  const mode_t mode = info.st_mode & 0777;
  int ownerError = 0;
  if (made.st_uid != info.st_uid) {
    if (::fchownat(folder, name.constData(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW) == 0) made.st_gid = info.st_gid;
    else ownerError = errno;
  }
  if (made.st_gid != info.st_gid &&
      ::fchownat(folder, name.constData(), uid_t(-1), info.st_gid, AT_SYMLINK_NOFOLLOW) != 0) {
    *why = SubjectWithReason(current,
                             QStringLiteral("its group cannot be kept by a restore (") + SystemErrorText(errno) + u')');
    return false;
  }
  const mode_t ownerAccess = (mode >> 6) & 06;
  // The restored file as its owner would open it, once its group and mode are set.
  struct stat restored = made;
  restored.st_gid = info.st_gid;
  restored.st_mode = S_IFREG | mode;
  if (ownerError && !permissions::Grants(restored, {}, permissions::CredentialsOf(info.st_uid), ownerAccess)) {
    *why = SubjectWithReason(current, FillNumbered(QStringLiteral("it belongs to the user %1, who could no longer open "
                                                                  "it once another user restored it (%2); %1 can "
                                                                  "restore it"),
                                                   {UserAccountName(info.st_uid), SystemErrorText(ownerError)}));
    return false;
  }
  // The entry is a plain file of a folder only this user can change: nothing can have
  // put a link in its place since it was looked at.
  if (::fchmodat(folder, name.constData(), mode, 0) == 0 || IsModeChangeRefused(errno)) return true;
  *why = SubjectWithReason(path, SystemErrorText(errno));
  return false;
}

QString RestoreMarkerPath(const QString& farm) { return MarkerIn(DatabasesFolder(), farm); }

bool ClearSetAsideNames(const QString& farm, bool intoLink, QString* refusal) {
  for (const QString& target : SetAsideTargets(farm, intoLink)) {
    if (!Exists(target)) continue;
    const QString aside = AsidePath(target);
    const ReachedEntry entry = ReachEntry(aside);
    if (!entry.valid()) continue;
    const EntryLook look = LookAt(entry.folder.get(), entry.name);
    if (look.error) {
      *refusal = SubjectWithReason(aside, SystemErrorText(look.error));
      return false;
    }
    if (!look.there) continue;
    const RemovalAsk ask = FarmFileAsk(farm, target, aside, nullptr);
    if (!Judge(aside, ask).flaw.isEmpty()) {
      *refusal = SetAsideNameTakenText(farm, target);
      return false;
    }
    // What a killed program of this user's left there, which no other user can take.
    if (QString why; !RemoveEntryIfMayAt(entry.folder.get(), QFileInfo(aside).path(), entry.name, ask, &why)) {
      *refusal = why;
      return false;
    }
  }
  return true;
}

QString ReplacedFilePath(const QString& path) { return AsidePath(path); }

QString UnfinishedRestoreOf(const QString& databasesFolder, const QString& farm) {
  MarkerScan scan(databasesFolder);
  return UnfinishedRestoreOf(scan, farm);
}

QString UnfinishedRestoreOf(MarkerScan& scan, const QString& farm) {
  if (scan.folder().isEmpty()) return {};
  const MarkerFile& file = scan.Read(u'.' + farm.toLower() + kRestoreSuffix);
  MarkedSwap swap;
  // The scratch folders of restores lie in the Temp folder beside the databases folder.
  const QString temp = QDir::cleanPath(scan.folder() + QStringLiteral("../Temp"));
  if (!file.there || !JudgeSwap(file, temp, scan.Farms(), &swap).flaw.isEmpty()) return {};
  // Only a restore this user's start would finish waits for what is in its way.
  const QString held = file.ActedOnHere() ? RestoreHeldBy(scan.folder(), swap, file.owner) : QString();
  return held.isEmpty() ? PendingWorkText(file, QStringLiteral("a restore of it")) : held;
}

bool SwapInRestoredFiles(const FarmSwapPlan& plan, QString* error, const RestoreStepHook& atStep) {
  MarkedSwap swap{plan, {}};
  StagedFiles staging(plan);
  if (QString problem = staging.Problem(); !problem.isEmpty()) {
    *error = problem;
    return false;
  }
  const Entry staged = staging.Database();
  if (!staged.exists) {
    *error = SubjectWithReason(plan.stagedDatabase, SystemErrorText(staged.error ? staged.error : ENOENT));
    return false;
  }
  if (!ClearSetAsideNames(plan.farm, plan.intoLink, error)) {
    staging.Remove();
    return false;
  }
  swap.record = SwapRecord::Take(FarmDatabasePath(plan.farm), FarmMediaFolder(plan.farm), staged.info,
                                 staging.DatabaseContent(), plan.contentAhead);
  if (!WriteMarker(swap, error)) return false;
  if (atStep) atStep(RestoreStep::Marked);
  const QString marker = RestoreMarkerPath(plan.farm);
  RecordedFiles files(swap.record);
  switch (CarryOut(swap, files, staging, marker, error, atStep)) {
    case SwapEnd::Done: return true;
    case SwapEnd::Failed: return false;
    case SwapEnd::NotSwapped: break;
  }
  // Nothing was moved: the restore ends here, and no later start takes it up. The marker
  // goes first: a start finds no marker whose staged files are gone.
  UnlinkAtPath(marker);
  staging.Remove();
  return false;
}

QStringList FinishInterruptedRestores(int* finished, MarkerScan* shared) {
  if (finished) *finished = 0;
  MarkerScan own;
  MarkerScan& scan = shared ? *shared : own;
  if (scan.folder().isEmpty()) return {};
  scan.FarmsMoved();
  const QString temp = TempFolder();
  MarkersLeft left(scan.folder(), QStringLiteral("restore"));
  for (const QString& name : scan.Names(kRestoreSuffix)) {
    const MarkerFile& file = scan.Read(name);
    if (!file.there) continue;
    MarkedSwap swap;
    const MarkerStanding standing = JudgeSwap(file, temp, scan.Farms(), &swap);
    if (!left.ToFinish(file, standing, scan.Farms(),
                       FillNumbered(QStringLiteral("the restore of %1"), {swap.plan.farm})))
      continue;
    const QString marker = file.path;
    FarmLock lock;
    int error = 0;
    QString refusal;
    switch (TryLockFarm(scan.folder(), swap.plan.farm, &lock, &error, &refusal)) {
      case FarmLockResult::Taken:
        break;
      case FarmLockResult::InUse:
        left.Said(swap.plan.farm,
                  FillNumbered(QStringLiteral("The restore of %1 is left for a later start: %2"),
                               {swap.plan.farm,
                                FarmInUseText(swap.plan.farm, ReadFarmLockHolder(scan.folder(), swap.plan.farm))}),
                  kRestoreBusySummary);
        continue;
      case FarmLockResult::ReadOnly:
      case FarmLockResult::Failed:
        left.Said(swap.plan.farm,
                  FillNumbered(QStringLiteral("The restore of %1 is left for a later start: %2"),
                               {swap.plan.farm, FarmLockFailedText(swap.plan.farm, error, refusal)}),
                  kRestoreBusySummary);
        continue;
    }
    SwapSaid said;
    swap.plan.lock = &lock;
    if (SettleMarkedSwap(swap, marker, &said) && finished) ++*finished;
    if (!said.line.isEmpty()) left.Said(swap.plan.farm, said.line, said.summary);
    if (!EntryThere(marker)) scan.Removed(name);
    lock.Release();
  }
  return left.Lines();
}

QStringList RemoveAbandonedScratch(MarkerScan* shared) {
  if (ApplicationFolderPath().isEmpty()) return {};
  MarkerScan own;
  MarkerScan& scan = shared ? *shared : own;
  // No scratch folder that a marker names goes while the marker stands, whatever else
  // holds it back from being finished.
  QSet<QString> needed;
  const QString temp = TempFolder();
  for (const QString& name : scan.Names(kRestoreSuffix)) {
    const MarkerFile& file = scan.Read(name);
    if (!file.readable) continue;
    const QJsonObject object = MarkerObjectOf(file.content);
    needed.insert(NamedScratchFolder(object));
    needed.insert(NamedScratchFolder(object, "mediaScratch"));
  }
  QStringList left;
  QStringList leftPaths;
  // Only this user's own scratch folders go: real folders, opened without following a
  // link and emptied through their descriptors, and only those that hold nothing or that
  // their owner file proves the program's own (RemoveScratchFolderAt). Another user's entry,
  // or a link put under a scratch folder's name, stays as it is; a folder of this user's
  // that is not proven stays and is said. `restoresOnly`: among the pictures, where only
  // restores make scratch folders.
  const auto removeIn = [&](int in, const QString& path, bool restoresOnly) {
    for (const QByteArray& entry : EntryNamesAt(in)) {
      const QString name = QFile::decodeName(entry);
      if (!IsScratchFolderName(name) || needed.contains(name)) continue;
      if (restoresOnly && !name.startsWith(QLatin1String(".restore-"))) continue;
      const EntryLook look = LookAt(in, entry);
      if (!look.there || !S_ISDIR(look.info.st_mode) || look.info.st_uid != ::geteuid()) continue;
      const QString folderPath = path + u'/' + name;
      const ScratchFolderRemoval removal = RemoveScratchFolderAt(in, entry, folderPath);
      if (!removal.said.isEmpty()) {
        left << removal.said;
        leftPaths << folderPath;
      }
    }
  };
  const FolderFd tempFolder = OpenApplicationSubFolder(QStringLiteral("Temp"));
  if (tempFolder.valid()) removeIn(tempFolder.get(), temp, false);
  // A restore stages the pictures in Media when that is the user's own link to another
  // disk, and in the folder a farm's own link leads to.
  const FolderFd media = OpenApplicationSubFolder(QStringLiteral("Media"));
  if (media.valid()) {
    removeIn(media.get(), ApplicationFolderPath() + QStringLiteral("Media"), true);
    for (const QByteArray& entry : EntryNamesAt(media.get())) {
      const EntryLook look = LookAt(media.get(), entry);
      const QString farm = QFile::decodeName(entry);
      if (!look.there || !S_ISLNK(look.info.st_mode) || CheckFarmName(farm, false) != FarmNameCheck::Valid) continue;
      const FarmMediaFolderAccess linked = OpenFarmMediaFolder(farm, false);
      if (linked.folder.valid()) removeIn(linked.folder.get(), FarmMediaFolder(farm), true);
    }
  }
  // The scratch files of restore markers, new farms and archives whose writes never ended.
  // A file goes under its name only where it could be removed anyway: whoever may rename
  // a file into such a name may remove it.
  RemoveAbandonedScratchFiles(DatabasesFolder(), IsDatabasesScratchName);
  RemoveAbandonedScratchFiles(BackupsFolder(), IsWholeFileScratchName);
  if (left.size() <= kScratchFoldersSaidOneByOne) return left;
  for (const QString& line : left)
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", reinterpret_cast<const char16_t*>(line.utf16()));
  QString named = leftPaths.mid(0, kScratchFoldersSaidOneByOne).join(QStringLiteral(", "));
  named += QStringLiteral(" and %1 more").arg(leftPaths.size() - kScratchFoldersSaidOneByOne);
  return {FillPlaceholders(Text(kTextScratchFoldersNotProven), {QString::number(left.size()), named})};
}

