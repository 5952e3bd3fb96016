#include "db/farm/FarmRename.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/ProgressJob.h"
#include "core/files/WholeFile.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kRenameSuffix = QStringLiteral(".renaming");
// The note of a rename that an open under the old name dropped, for the user's next start
// to tell: ".<old name in lower case>.notrenamed", or where that name is taken,
// ".<old name in lower case>.<16 random hex digits>.notrenamed".
const QString kNotRenamedSuffix = QStringLiteral(".notrenamed");

struct MarkedRename {
  QString from;
  QString to;
  bool backups = false;
  // The database when the rename began: which of two databases is the renamed farm,
  // when a farm of the other name appeared since. Not recorded in the markers of the
  // earliest programs.
  MarkedDatabase database;
};


bool NamesFarm(const MarkedRename& rename, const QString& farm) {
  return SameFarmName(rename.from, farm) || SameFarmName(rename.to, farm);
}

QString Taken(const QString& path) { return SubjectWithReason(path, SystemErrorText(EEXIST)); }

bool WriteRenameMarker(const MarkedRename& rename, QString* reason) {
  QJsonObject object;
  object[QStringLiteral("from")] = rename.from;
  object[QStringLiteral("to")] = rename.to;
  object[QStringLiteral("backups")] = rename.backups;
  rename.database.WriteTo(&object);
  return WriteMarkerFile(RenameMarkerPath(rename.to), QJsonDocument(object).toJson(), reason);
}

bool ParseRenameMarker(const QByteArray& content, MarkedRename* rename) {
  const QJsonObject object = MarkerObjectOf(content);
  rename->from = object[QStringLiteral("from")].toString();
  rename->to = object[QStringLiteral("to")].toString();
  rename->backups = object[QStringLiteral("backups")].toBool();
  rename->database = MarkedDatabase::ReadFrom(object);
  return CheckFarmName(rename->from, false) == FarmNameCheck::Valid &&
         CheckFarmName(rename->to, false) == FarmNameCheck::Valid && rename->from != rename->to;
}

// A rename marker as this user finds it, in the folder of farms `folder`: what it names
// and whether it holds them (JudgeMarker). Only a marker that is readable, at the name
// its new name gives it, and one a program of its user could have written, stands for
// a rename (`rename`); one this user cannot read names at least the farm of its name.
MarkerStanding JudgeRename(const MarkerFile& file, const FarmDatabaseFiles& farms, MarkedRename* rename) {
  const QString name = QFileInfo(file.path).fileName();
  QStringList named{MarkerFarm(file.path, kRenameSuffix)};
  QString formatFlaw;
  if (file.readable) {
    if (!ParseRenameMarker(file.content, rename))
      formatFlaw = QStringLiteral("not a rename this program can finish");
    else if (u'.' + rename->to.toLower() + kRenameSuffix != name)
      formatFlaw = FillNumbered(QStringLiteral("names the farm %1, which is not the farm of its name"), {rename->to});
    else
      named = {rename->from, rename->to};
  }
  return JudgeMarker(file, named, formatFlaw, farms, FarmChange::RenameOrDelete);
}

QString Title(const MarkedRename& rename) {
  return FillNumbered(QStringLiteral("The rename of %1 to %2"), {rename.from, rename.to});
}

// The rename as a clause: "the rename of Hill to Dale".
QString Work(const MarkedRename& rename) {
  return FillNumbered(QStringLiteral("the rename of %1 to %2"), {rename.from, rename.to});
}

// Takes the lock of `farm`; else answers what holds it.
QString TakeLock(const QString& farm, FarmLock* lock) {
  int error = 0;
  QString refusal;
  switch (TryLockFarm(DatabasesFolder(), farm, lock, &error, &refusal)) {
    case FarmLockResult::Taken:
      return {};
    case FarmLockResult::InUse:
      return FarmInUseText(farm, ReadFarmLockHolder(DatabasesFolder(), farm));
    case FarmLockResult::ReadOnly:
    case FarmLockResult::KeptBack:
    case FarmLockResult::Failed:
      break;
  }
  return FarmLockFailedText(farm, error, refusal);
}

// What a start tells of a rename it settled or left: the line, and what sums up many
// farms' lines of the same kind (MarkersLeft::Said).
struct RenameSaid {
  QString line;
  QString summary;
};

const QString kUndoneSummary = QStringLiteral(
    "%1 renames, ended part way, were undone; those farms keep their old names (%2). The program's log says why of "
    "each.");
const QString kNotCompletedSummary =
    QStringLiteral("%1 renames could not be completed (%2); the program's log says why of each and what to do.");
const QString kBackupsLeftSummary = QStringLiteral(
    "%1 renames were completed but for their backups (%2); the program's log names what failed of each.");
const QString kRenameBusySummary =
    QStringLiteral("%1 renames are left for a later start, as their farms are in use (%2); the program's log says by "
                   "whom.");

RenameSaid Undone(const MarkedRename& rename, const QString& reason) {
  return {FillNumbered(QStringLiteral("%1, ended part way, was undone: %2. The farm keeps the name %3."),
                       {Title(rename), reason, rename.from}),
          kUndoneSummary};
}

RenameSaid NotCompleted(const QString& line) { return {line, kNotCompletedSummary}; }

// Both databases are there: the one the marker recorded is the renamed farm, the other
// a farm made since under the other name. Its database never moved: the rename is undone
// (answers true). It did: the rest of the rename could not be told from the other farm's
// files, and is left to the user.
bool BothDatabases(const MarkedRename& rename, const QString& marker, RenameSaid* said) {
  const QString from = FarmDatabasePath(rename.from);
  const QString to = FarmDatabasePath(rename.to);
  if (MatchMarkedDatabase(from, rename.database).same) {
    UnlinkAtPath(marker);
    *said = Undone(rename, Taken(to));
    return true;
  }
  if (MatchMarkedDatabase(to, rename.database).same) {
    const QString backups = rename.backups
                                ? FillNumbered(QStringLiteral(", and its backups from the names %1_... to %2_..."),
                                               {rename.from, rename.to})
                                : QString();
    *said = NotCompleted(FillNumbered(
        QStringLiteral("%1 could not be completed: %2 is another farm, made under the old name after the rename "
                       "began, and the rest of the rename cannot be told from its files. Move the pictures of %3 "
                       "from %4 to %5%6 by hand, then delete %7."),
        {Title(rename), from, rename.to, FarmMediaFolder(rename.from), FarmMediaFolder(rename.to), backups, marker}));
    return false;
  }
  *said = NotCompleted(FillNumbered(
      QStringLiteral("%1 could not be completed: %2 and %3 are both there; %4 is left as it is. Move away the one "
                     "that is not the farm %5; the next start then completes the rename."),
      {Title(rename), from, to, marker, rename.from}));
  return false;
}

enum class Completion { Done, Undone, Left };

// The rest of a marked rename, whose farms' locks the caller holds. The marker goes
// unless the rename is left; `said` receives what the user is to be told, if anything.
// A media folder that cannot follow gives the database its old name back: the farm stays
// whole under one name. A database under the old name that is not the one the marker
// recorded is never moved: nothing of the rename took effect, and it is undone.
Completion Complete(const MarkedRename& rename, const QString& marker, RenameSaid* said) {
  const QString oldDatabase = FarmDatabasePath(rename.from);
  const QString newDatabase = FarmDatabasePath(rename.to);
  const bool oldThere = EntryThere(oldDatabase);
  const bool newThere = EntryThere(newDatabase);
  if (oldThere && newThere) return BothDatabases(rename, marker, said) ? Completion::Undone : Completion::Left;
  if (oldThere && rename.database.Recorded()) {
    if (const DatabaseMatch match = MatchMarkedDatabase(oldDatabase, rename.database); !match.same) {
      UnlinkAtPath(marker);
      *said = Undone(rename, NotMarkedDatabaseText(oldDatabase, match, QStringLiteral("the rename")));
      return Completion::Undone;
    }
  }
  QString reason;
  if (!oldThere && !newThere) reason = SubjectWithReason(oldDatabase, SystemErrorText(ENOENT));
  if (oldThere && !RenameNoReplace(oldDatabase, newDatabase, &reason)) reason = SubjectWithReason(newDatabase, reason);
  if (!reason.isEmpty()) {
    *said = NotCompleted(FillNumbered(QStringLiteral("%1 could not be completed: %2"), {Title(rename), reason}));
    return Completion::Left;
  }
  const QString media = FarmMediaFolder(rename.from);
  if (EntryThere(media) && !RenameNoReplace(media, FarmMediaFolder(rename.to), &reason)) {
    reason = SubjectWithReason(FarmMediaFolder(rename.to), reason);
    QString back;
    if (!RenameNoReplace(newDatabase, oldDatabase, &back)) {
      *said = NotCompleted(
          FillNumbered(QStringLiteral("%1 could not be completed: %2; nor could %3 take its old name back: %4"),
                       {Title(rename), reason, newDatabase, back}));
      return Completion::Left;
    }
    UnlinkAtPath(marker);
    *said = Undone(rename, reason);
    return Completion::Undone;
  }
  if (rename.backups) {
    // As after the Rename command: a failure is said, and the rest keep their names.
    JobProgress progress;
    QString error;
    if (RenameFarmBackups(rename.from, rename.to, progress, &error) != kJobSucceeded)
      *said = {FillNumbered(QStringLiteral("%1 was completed but for its backups: %2"), {Title(rename), error}),
               kBackupsLeftSummary};
  }
  UnlinkAtPath(marker);
  return Completion::Done;
}


// Why `to` cannot be the new name of `from`: the first of its new names that is taken,
// or the rename pending that names it. Empty when every one is free.
QString NewNameTaken(const QString& from, const QString& to, bool backups, MarkerScan& scan) {
  const QString pending = PendingRenameOf(to, scan);
  if (!pending.isEmpty()) return pending;
  const QString existing = ExistingFarmName(to);
  if (!existing.isEmpty() && existing != from) return Taken(FarmDatabasePath(existing));
  // Where case is not told apart, a change of case finds the farm's own files there.
  if (EntryThere(FarmDatabasePath(to)) && !IsSameEntryInOtherCase(FarmDatabasePath(from), FarmDatabasePath(to)))
    return Taken(FarmDatabasePath(to));
  // A folder of the new name holding files would be taken for the farm's: its next
  // open would delete what none of its rows names.
  const QString media = FarmMediaFolder(to);
  if (EntryThere(media) && !IsSameEntryInOtherCase(FarmMediaFolder(from), media) &&
      (EntryThere(FarmMediaFolder(from)) || !IsFolderEmpty(media)))
    return Taken(media);
  if (backups) {
    const QString backup = TakenBackupName(from, to);
    if (!backup.isEmpty()) return Taken(backup);
  }
  return {};
}

}  // namespace

namespace {

// Leaves the note that `rename`, this user's, was dropped and why, beside the farm in the
// folder of farms `folder`. Written whole under a name never taken from another entry: the
// note's own name when it is free, else a random one no other user can have foreseen.
// Nothing is said when it cannot be written: the farm is whole under its old name.
void LeaveNotRenamedNote(const MarkedRename& rename, const QString& folder) {
  const FolderFd opened = folder == DatabasesFolder() ? OpenApplicationSubFolder(QStringLiteral("Databases"))
                                                      : OpenFolderBelow(folder, QString());
  if (!opened.valid()) return;
  QJsonObject object;
  object[QStringLiteral("from")] = rename.from;
  object[QStringLiteral("to")] = rename.to;
  const QString stem = folder + u'.' + rename.from.toLower();
  WholeFile note(stem + kNotRenamedSuffix, FileAccess::OwnerWritable);
  QString error;
  if (!note.InFolder(opened.get()) || !note.Open(&error)) return;
  note.device().write(QJsonDocument(object).toJson(QJsonDocument::Compact));
  (void)note.CommitToFreeName(
      [&](const QString& scratch, QString* reason) {
        const QByteArray from = QFile::encodeName(QFileInfo(scratch).fileName());
        constexpr int kAttempts = 8;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
          const QString path =
              attempt == 0 ? stem + kNotRenamedSuffix
                           : stem + u'.' +
                                 QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0') +
                                 kNotRenamedSuffix;
          const int failed =
              RenameNoReplaceAt(opened.get(), from, opened.get(), QFile::encodeName(QFileInfo(path).fileName()));
          if (failed == 0) return path;
          *reason = SystemErrorText(failed);
          if (failed != EEXIST) break;
        }
        return QString();
      },
      &error);
}

// What the notes of dropped renames that this user's programs left in the folder tell,
// one line each; each note is removed once read, so that it is told once. A note is
// believed only where this user's program could have written it (this user's plain file
// of one link, FarmMarkers.h); any other file under such a name is left as it is, unread.
// A note whose farm has since gone (deleted, or renamed after all) is removed unsaid.
QStringList TellDroppedRenames(MarkerScan& scan) {
  QStringList lines;
  for (const QString& name : scan.Names(kNotRenamedSuffix)) {
    const MarkerFile& file = scan.Read(name);
    if (!file.Trusted() || file.owner != ::geteuid() || !file.readable) continue;
    const QJsonObject object = MarkerObjectOf(file.content);
    const QString from = object[QStringLiteral("from")].toString();
    const QString to = object[QStringLiteral("to")].toString();
    const bool valid = CheckFarmName(from, false) == FarmNameCheck::Valid &&
                       CheckFarmName(to, false) == FarmNameCheck::Valid && name.startsWith(u'.' + from.toLower() + u'.');
    const QString path = file.path;
    if (UnlinkAtPath(path) != 0) continue;
    scan.Removed(name);
    if (!valid || !EntryThere(FarmDatabasePath(from))) continue;
    lines << FillPlaceholders(Text(kTextRenameDidNotHappen), {from, to, from});
  }
  return lines;
}

}  // namespace

bool SettlePendingRenames(const QString& farm, QString* reason, MarkerScan& scan, bool noteDropped) {
  for (const QString& name : scan.Names(kRenameSuffix)) {
    const MarkerFile& file = scan.Read(name);
    const QString marker = file.path;
    MarkedRename pending;
    const MarkerStanding standing = JudgeRename(file, scan.Farms(), &pending);
    if (!standing.flaw.isEmpty() || !file.readable || !NamesFarm(pending, farm)) continue;
    if (!file.ActedOnHere()) {
      *reason = PendingWorkText(file, Work(pending));
      return false;
    }
    const bool oldThere = EntryThere(FarmDatabasePath(pending.from));
    const bool newThere = EntryThere(FarmDatabasePath(pending.to));
    if (oldThere && !newThere) {
      // The farm is opened under its old name, which its user's next start could not
      // tell from a rename never asked for: the rename is dropped, and unless the user is
      // renaming or deleting the farm right now, a note left for that start to say so,
      // where the user may rename it again.
      if (SameFarmName(pending.from, farm)) {
        const bool dropped = UnlinkAtPath(marker) == 0;
        scan.Removed(name);
        if (dropped && noteDropped) LeaveNotRenamedNote(pending, scan.folder());
      }
      continue;
    }
    // The other farm the pending rename names needs its lock too.
    const QString other = SameFarmName(pending.to, farm) ? pending.from : pending.to;
    FarmLock lock;
    if (!SameFarmName(other, farm)) {
      const QString busy = TakeLock(other, &lock);
      if (!busy.isEmpty()) {
        *reason = FillNumbered(QStringLiteral("%1 is not finished: %2"), {Title(pending), busy});
        return false;
      }
    }
    RenameSaid said;
    const Completion completion = Complete(pending, marker, &said);
    lock.Release();
    scan.FarmsMoved();
    if (!EntryThere(marker)) scan.Removed(name);
    if (completion != Completion::Done || !said.line.isEmpty()) {
      *reason = said.line;
      return false;
    }
  }
  return true;
}

QString RenameMarkerPath(const QString& to) { return DatabasesFolder() + u'.' + to.toLower() + kRenameSuffix; }

bool RenameFarmFiles(const QString& from, const QString& to, bool backups, QString* reason,
                     FarmContentAhead* ahead) {
  QString why;
  QString& text = reason ? *reason : why;
  if (CheckFarmName(from, false) != FarmNameCheck::Valid || CheckFarmName(to, false) != FarmNameCheck::Valid) {
    text = SystemErrorText(EINVAL);
    return false;
  }
  MarkerScan scan;
  if (const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::Rename, from, to, &scan); obstacle) {
    text = obstacle.reason;
    return false;
  }
  text = NewNameTaken(from, to, backups, scan);
  if (!text.isEmpty()) return false;
  // Backups that cannot be reached now would keep the old name.
  if (backups && !(text = BackupsFolderRefusal()).isEmpty()) return false;
  const QString marker = RenameMarkerPath(to);
  const QString database = FarmDatabasePath(from);
  // A file beside the farm that the engine may not use, under either name: one under the
  // old name would stay behind for the next farm of that name to meet, one under the new
  // name would meet the farm. The farm keeps its name until it is removed.
  text = FarmSideFileRefusal(database);
  if (text.isEmpty()) text = FarmSideFileRefusal(database, FarmDatabasePath(to));
  if (!text.isEmpty()) return false;
  if (!WriteRenameMarker({from, to, backups, MarkedDatabase::Take(from, ahead)}, &text)) return false;
  bool renamed = RenameNoReplace(database, FarmDatabasePath(to), &text);
  bool whole = true;
  const QString media = FarmMediaFolder(from);
  if (renamed && QFileInfo::exists(media) && !RenameNoReplace(media, FarmMediaFolder(to), &text)) {
    text = SubjectWithReason(FarmMediaFolder(to), text);
    // Left with the marker when the database cannot take its name back either: the next
    // start puts it back.
    whole = RenameNoReplace(FarmDatabasePath(to), database);
    renamed = false;
  }
  if (whole && (!renamed || !backups)) UnlinkAtPath(marker);
  return renamed;
}

void EndFarmRename(const QString& to) { UnlinkAtPath(RenameMarkerPath(to)); }

QString PendingRenameOf(const QString& farm, MarkerScan& scan) {
  if (scan.folder().isEmpty()) return {};
  for (const QString& name : scan.Names(kRenameSuffix)) {
    const MarkerFile& file = scan.Read(name);
    MarkedRename pending;
    if (!JudgeRename(file, scan.Farms(), &pending).flaw.isEmpty()) continue;
    // One this user cannot read names the farm of its name only: a new farm under the
    // old name of the rename it records would find that farm's media folder in use, as
    // one this user cannot list is.
    const bool names =
        file.readable ? NamesFarm(pending, farm) : SameFarmName(MarkerFarm(file.path, kRenameSuffix), farm);
    if (!names) continue;
    return PendingWorkText(
        file, file.readable ? Work(pending)
                            : FillNumbered(QStringLiteral("a rename to %1"), {MarkerFarm(file.path, kRenameSuffix)}));
  }
  return {};
}

QString PendingRenameOf(const QString& farm, const QString& databasesFolder) {
  MarkerScan scan(databasesFolder);
  return PendingRenameOf(farm, scan);
}

QStringList FinishInterruptedRenames(MarkerScan* shared) {
  MarkerScan own;
  MarkerScan& scan = shared ? *shared : own;
  if (scan.folder().isEmpty()) return {};
  scan.FarmsMoved();
  MarkersLeft left(scan.folder(), QStringLiteral("rename"));
  for (const QString& name : scan.Names(kRenameSuffix)) {
    const MarkerFile& file = scan.Read(name);
    if (!file.there) continue;
    MarkedRename rename;
    const MarkerStanding standing = JudgeRename(file, scan.Farms(), &rename);
    if (!left.ToFinish(file, standing, scan.Farms(), Work(rename))) continue;
    FarmLock fromLock;
    FarmLock toLock;
    QString busy = TakeLock(rename.from, &fromLock);
    if (busy.isEmpty() && !SameFarmName(rename.from, rename.to)) busy = TakeLock(rename.to, &toLock);
    if (!busy.isEmpty()) {
      left.Said(rename.from, FillNumbered(QStringLiteral("%1 is left for a later start: %2"), {Title(rename), busy}),
                kRenameBusySummary);
    } else {
      RenameSaid said;
      (void)Complete(rename, file.path, &said);
      if (!said.line.isEmpty()) left.Said(rename.from, said.line, said.summary);
      scan.FarmsMoved();
      if (!EntryThere(file.path)) scan.Removed(name);
    }
    toLock.Release();
    fromLock.Release();
  }
  return left.Lines() + TellDroppedRenames(scan);
}
