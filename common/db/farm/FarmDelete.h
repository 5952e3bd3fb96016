// The delete of a farm, made whole against a kill: a marker recording the delete is
// written before anything goes, so that a delete killed once its database was removed is
// finished at the next start (its media folder and the engine's side files go too), and
// one killed before leaves the farm whole. Either way the name is free afterwards.
#pragma once

#include <QString>
#include <QStringList>

class JobProgress;
class MarkerScan;

// Deletes the farm's database file with the engine's side files, then its media folder
// (its files and sub-folders, never following a link out of it) where no other user
// could have put that folder at the farm's name (FarmMediaFolderAccess::removal; else
// it stays, and the log says why). Backups stay, and so does every file of another farm.
// A name that breaks the farm-name rules deletes nothing. Refused while something stands in the way of the delete (FarmPending.h: work
// pending on the farm, a farm this user may not open and change). Answers 1, or 0 with
// the reason in `reason` when it was refused or the database file cannot be removed:
// then nothing of the farm was deleted. The caller holds the farm's lock. `progress`,
// when given, is told the percent of the media folder's files deleted so far (a farm
// with many pictures takes minutes on a slow disk). The database is never read: its
// marker records its entry and, once it is gone, that it is.
int DeleteAcrefieldFiles(const QString& farm, QString* reason = nullptr, JobProgress* progress = nullptr);

// The marker of a delete of `farm`: "Databases/.<farm in lower case>.deleting".
QString DeleteMarkerPath(const QString& farm);

// A delete, this user's or another's, that is still pending for `farm`: what it is, its
// marker and whose start finishes it (PendingWorkText). Empty when there is none, or its
// marker holds nothing (FarmMarkers.h). `databasesFolder`: another folder of farms than
// the application folder's.
QString PendingDeleteOf(const QString& farm, const QString& databasesFolder = {});
// The same with the markers as `scan` finds them.
QString PendingDeleteOf(const QString& farm, MarkerScan& scan);

// Finishes every delete that a killed program of this user left behind, for farms of
// this user's whose lock it can take (another user's marker, one that holds nothing and
// one that others could have changed are said and left): one whose database is gone
// loses its media folder too, one whose database is still the farm's is dropped, the
// farm whole. Answers what the user is to be told, one line each, or one line for many
// alike (MarkersLeft). A database at the farm's name is the one the delete began with
// while its marker says the delete had not removed it (a copy of the folder included),
// another once it says it had; for the markers of earlier programs, as the database they
// recorded tells. `scan`: the markers as the start finds them, when it shares them
// with the other finishers.
QStringList FinishInterruptedDeletes(MarkerScan* scan = nullptr);
