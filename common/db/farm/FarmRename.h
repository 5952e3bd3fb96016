// The rename of a farm, made whole against a kill: its database, its media folder and,
// when asked, its backups take the new name one after the other, after a marker
// recording the rename was written. A rename killed at any point is completed at the
// next start, so that a farm never keeps its database under one name and its pictures
// or backups under the other.
#pragma once

#include <QString>
#include <QStringList>

class FarmContentAhead;
class MarkerScan;

// Records the rename of `from` to `to` (a change of case only is a new name) and gives
// the database and the media folder the new name; never replaces an existing file or
// folder. First it asks what stands in the way (FarmPending.h), which settles what a
// killed rename left pending for `from` and refuses while other work is pending on either
// name or the farm is another user's. Then every new name must be free before the marker is
// written: no farm of that name in any case, no media folder of that name in the way
// (one holding files, or any when the farm has its own), with `backups` no backup under
// a new backup name, and no pending rename naming `to`. The two move together: when the
// media folder cannot follow, the database gets its old name back and the marker goes.
// With `backups` the marker stays until EndFarmRename, once the backups are renamed too.
// `reason` receives what stands in the way, or the system's reason. The caller holds the
// farm's lock. `ahead`: the read of the database that the command began while the user
// answered its questions (MarkedDatabase::Take).
bool RenameFarmFiles(const QString& from, const QString& to, bool backups, QString* reason,
                     FarmContentAhead* ahead = nullptr);

// Removes the marker of a rename to `to` whose backups were renamed, or failed with
// their error shown.
void EndFarmRename(const QString& to);

// The marker of a rename to `to`: "Databases/.<to in lower case>.renaming".
QString RenameMarkerPath(const QString& to);

// A rename, this user's or another's, that is still pending and names `farm` as its old
// or its new name: what it is, its marker and whose start finishes it ("the rename of
// Hill to Dale is not finished (...); the next start of the program by the user ann
// finishes it", PendingWorkText). A marker this user cannot read names the farm of its
// name only; one that holds nothing (FarmMarkers.h) names none. Empty when there is none.
// `databasesFolder`: another folder of farms than the application folder's.
QString PendingRenameOf(const QString& farm, const QString& databasesFolder = {});
// The same with the markers as `scan` finds them.
QString PendingRenameOf(const QString& farm, MarkerScan& scan);

// Settles the renames pending for `farm`, whose lock the caller holds: one whose
// database took its new name is completed (the farm as the user sees it becomes whole),
// one of `farm` whose database never moved is dropped (nothing of it took effect), with a
// note beside the farm that the user's next start tells (FinishInterruptedRenames) where
// `noteDropped`: not for a command that itself renames or deletes the farm. False
// with the reason when one cannot be settled: another user's, this user's that others
// could have changed, one whose other farm's lock is taken, one that could not be
// completed.
bool SettlePendingRenames(const QString& farm, QString* reason, MarkerScan& scan, bool noteDropped);

// Completes every rename that a killed program of this user left behind, of a farm this
// user owns; a rename whose database never moved and is no longer the one its marker
// recorded is undone. Answers what the user is to be told, one line each, or one line
// for many alike (MarkersLeft): the markers it left and why (another user's, one naming
// a farm other than its own or another user's farm, one that holds nothing, one others
// could have changed, a farm whose lock it could not take, a rename whose new names are
// taken, naming what takes them), a rename it undid because the media folder could not
// follow, backups that kept their old names; and, once each, the renames of this user's
// that an open under the old name dropped, where the farm still has that name (the note
// is removed as it is told). `scan`: the markers as the start finds them, when it shares
// them with the other finishers.
QStringList FinishInterruptedRenames(MarkerScan* scan = nullptr);
