// The last step of a restore, made safe against a crash: the farm's database and media
// folder are replaced by restored copies staged beside them, after a marker recording
// the swap was written. A restore killed at any point leaves either the farm as it was
// (no marker yet) or a marker from which the next start of either program finishes the
// swap. Also the clean-up, at start, of the scratch files of killed jobs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class FarmContentAhead;
class FarmLock;
class MarkerScan;

// Points of a restore, in order, for callers that must stop there (tests kill the
// process at each of them).
enum class RestoreStep {
  Staged,            // the archive is extracted and checked; the farm is untouched
  Marked,            // the marker is written; nothing is moved yet
  DatabaseSwapped,   // the restored database is in place
  MediaSwapped,      // the restored media folder is in place (or the old one set aside)
  SetAsideRemoved,   // the farm's former files are deleted; the marker remains
};
using RestoreStepHook = std::function<void(RestoreStep)>;

// What a swap replaces and with what. Each staged file lies on the file system of the
// farm's file it replaces (the pictures perhaps on another disk, mediaScratch), so that
// every move is a rename.
struct FarmSwapPlan {
  QString farm;            // as its database spells it
  QString stagedDatabase;  // the restored, checked database
  QString stagedMedia;     // the restored media folder
  bool hasMedia = false;   // false: the farm ends without a media folder
  QString scratchFolder;   // removed once the swap is done
  // The scratch folder as its restore holds it open (ScratchFolder::fd), or -1: a start
  // that finishes the swap opens the folder the marker names. Not recorded.
  int scratchFd = -1;
  // What the restore read of the farm's files while it unpacked (SwapRecord.h), or none.
  // Not recorded.
  FarmContentAhead* contentAhead = nullptr;
  // Where the pictures are staged when the scratch folder's file system is not theirs:
  // a scratch folder of its own ("media" in it) on the file system of the farm's
  // pictures; empty when they are staged in the scratch folder. It lies in Media (the
  // user's own link leads Media to another disk) or, where the farm's media folder is
  // the user's own link, which the swap keeps, in the folder that link leads to
  // (`intoLink`): there the farm's pictures are set aside into its "replacing" (then
  // "replaced"), and the staged ones moved up in their place.
  QString mediaScratch;
  bool intoLink = false;
  int mediaScratchFd = -1;  // as scratchFd; not recorded
  // The farm's lock its swap holds, or null. The restored database is locked before it
  // takes the farm's name and held by this lock from then on, so that no other program
  // finds the farm free at its name while the swap works on it. The farm's own database
  // put back (a swap that failed, or is dropped) needs no such hand-over: the lock
  // followed it as it was set aside, or, where a start found no database at the farm's
  // name to lock, the swap's marker refuses every other program's use of the farm until
  // the swap is settled. Not recorded.
  FarmLock* lock = nullptr;
};

// Records the swap and carries it out; the caller holds the farm's lock (plan.lock). False with
// `error` when a move failed: when the database could not be moved in, the farm stays
// as it was and the staged files go; after that, the marker stays, and the next start
// finishes the swap. Nothing moves, and the staged files go, where what stands at the
// names the farm's files are set aside to cannot be cleared (ClearSetAsideNames). What
// stands at the farm's own names is set aside, and removed once replaced, only where it
// is what the marker recorded of the farm's files or no other user could have put it
// there (EntryRemoval.h): anything else stays where it is, named in `error` with whose it
// is and who may remove it, and logged; the farm is then kept as it was (the restored
// database taken back out where it was already in).
bool SwapInRestoredFiles(const FarmSwapPlan& plan, QString* error, const RestoreStepHook& atStep = {});

// A restored database takes the permissions, owner and group of the one it replaces,
// not those of whoever restores it: a farm the users of a shared folder could all write
// stays so, and a farm kept to its owner stays the owner's. Where the system lets only
// the owner give a file away, the restore goes ahead only when the owner keeps using
// the farm through its group; else it is refused (false, with `why`). A farm restored
// anew keeps what it was given. The restored database is the entry `name` of the open
// folder `folder` (a scratch folder only this user can change), `path` naming it.
bool KeepFarmFileAccess(const QString& current, int folder, const QByteArray& name, const QString& path, QString* why);

// The marker of a farm's swap: "Databases/.<farm in lower case>.restoring".
QString RestoreMarkerPath(const QString& farm);

// The name a swap gives a farm file (`path`) while it moves the restored one in: between
// the two renames the farm has no file under its own name, only this one.
QString ReplacedFilePath(const QString& path);

// Clears those names for a restore of `farm` before it moves anything: the database's,
// the engine's files' beside it and, unless the pictures move in through the farm's own
// link (`intoLink`), the media folder's, where the farm has that file. What a killed
// program left there is removed where it is this user's and no other user could have
// put it at that name (another user who may write Media can rename there another farm's
// folder, whose pictures that user may not remove); anything else stays and refuses the
// restore (false), `refusal` naming it, whose it is and who may remove it. The swap
// never moves a farm file over what is there, and removes what it set aside only where
// it is surely that.
bool ClearSetAsideNames(const QString& farm, bool intoLink, QString* refusal);

// Finishes every swap that a killed restore of this user left behind, for farms whose
// lock it can take, from the scratch folder and staged files of this user's restore
// inside the application's Temp folder; `finished` receives how many it finished.
// Answers, one line each, the markers it left and why: another user's (only its writer
// can see its staged files), one that holds nothing (FarmMarkers.h: one naming a farm
// other than its own, or scratch files not its writer's), and swaps that could not be
// finished. A swap whose database was never moved in is dropped, the farm as it was;
// so is one whose farm changed since its marker was written while restored files
// were still to replace the farm's (said, the farm left as it is). The farm's files are
// told by what the marker recorded of them (SwapRecord.h: each entry, and what it holds),
// so that a swap is finished or dropped also once the folder was copied, to new inode
// numbers or with new times.
// Something another program put in the way of the farm's media (a folder, a file, a
// link) holds the swap, said by its path and kind, until the user moves it away; an
// empty folder is removed. A farm another program holds is left for a later start, said. The marker names its
// staged files by the paths they had when the restore began: they are taken by their
// names in the Temp folder beside the marker, wherever the application folder lies now.
// Many lines alike are summed up in one (MarkersLeft). `scan`: the markers as the start
// finds them, when it shares them with the other finishers.
QStringList FinishInterruptedRestores(int* finished = nullptr, MarkerScan* scan = nullptr);

// Why the farm `farm` of `databasesFolder` (ending in '/') is not to be opened for
// changes: a restore of it is pending, which only the user who began it can finish, at
// that user's next start; the text names that user and the marker (PendingWorkText), or,
// for this user's restore held by an entry in the way of the farm's media, that entry
// and what to do. Empty when none is pending, or its marker holds nothing (FarmMarkers.h).
QString UnfinishedRestoreOf(const QString& databasesFolder, const QString& farm);
// The same with the markers as `scan` finds them.
QString UnfinishedRestoreOf(MarkerScan& scan, const QString& farm);

// Deletes what killed backups and restores left behind: their scratch folders below
// "Temp" (and a restore's among the pictures) that no running job holds and no restore
// marker names, when they hold nothing or their owner file proves them the program's own
// (JudgeScratchFolder, AbandonedScratch.h), and the abandoned scratch files of restore
// markers and new farms in the databases folder and of archives in the backups folder.
// Answers, a line each, the folders of this user's under a scratch folder's name that
// are not proven and stay; when there are many, one line sums them up and the program's
// log names each. `scan`: the markers as the start finds them, when it shares them with
// the finishers.
QStringList RemoveAbandonedScratch(MarkerScan* scan = nullptr);

