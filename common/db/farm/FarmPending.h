// What a killed program left pending on the farms (renames, deletes and restores part
// way) and what stands in the way of a command on a farm because of it: one place that
// every command on a farm's files asks, so that no kind of pending work is missed by one
// of them.
#pragma once

#include <QString>
#include <QStringList>

class MarkerScan;

// The commands that open, make, rename, delete or restore a farm; View opens a farm this
// user may only view (FarmAccess.h), without its lock.
enum class FarmCommand { Open, View, New, Rename, Delete, Restore };

// What stands in the way of a command, and what kind of thing it is.
struct FarmObstacle {
  enum Kind {
    None,
    PendingRestore,  // a restore of one of the names is not finished
    PendingRename,   // a rename naming one of the names is not finished, nor could be settled now
    PendingDelete,   // a delete of one of the names is not finished
    MediaInUse,      // the media folder of the name holds files, perhaps another farm's
    NotOwner,        // the farm is another user's, which only its owner may rename or delete
    MediaNotFarms,   // the entry at the farm's media folder may not hold its pictures (FarmMediaFolder.h)
  };
  Kind kind = None;
  QString reason;  // a clause naming what, whose and what to do: "a restore of it by ..."
  explicit operator bool() const { return kind != None; }
};

// What stands in the way of `command` on `farm` (and, for a rename, on its new name
// `newName`): a pending restore, rename or delete of either name (a marker that holds the
// name, FarmMarkers.h), a media folder holding files that a new farm would take (New, a
// Restore that makes the farm, a rename's new name), another user's farm (Rename,
// Delete), an entry at the media folder of either name that may not hold that farm's
// pictures (a link, a file, another user's folder: New, Rename, Delete, Restore). Open,
// Rename, Delete and Restore first
// settle what this user's own killed renames left pending for `farm`, whose lock their
// caller holds (one whose database moved is completed, one whose database never moved is
// dropped); New and View settle nothing. `scan`: the markers as the command finds them, when it
// asks more of them; else each is read here, once.
FarmObstacle FarmCommandObstacle(FarmCommand command, const QString& farm, const QString& newName = {},
                                 MarkerScan* scan = nullptr);

// Work pending on `farm` of the folder of farms `databasesFolder` (ending in '/'), of any
// user: a restore, a delete or a rename naming it; settles nothing. What the reminders
// program asks before it opens a farm to change a reminder.
FarmObstacle PendingFarmWork(const QString& databasesFolder, const QString& farm);

// Finishes, or undoes where it cannot be finished, every rename, delete and restore that
// a killed program of this user left behind, then removes the scratch files of killed
// jobs, reading each marker once. Answers, one line each, what the user is to be told:
// markers of other users, markers that hold nothing, markers of this user's that others
// could have changed, folders under a scratch folder's name that are left as they are
// (RemoveAbandonedScratch), and work alike on many farms, summed up when there are many.
// What the next start of the main program runs before any farm is opened; the farm it
// opens then goes on with `scan` (when given), refreshed (MarkerScan::Refresh).
QStringList FinishInterruptedFarmWork(MarkerScan* scan = nullptr);
