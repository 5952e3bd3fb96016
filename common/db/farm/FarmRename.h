// The rename of a farm, made whole against a kill: its database, its media folder and,
// when asked, its backups take the new name one after the other, after a marker
// recording the rename was written. A rename killed at any point is completed at the
// next start, so that a farm never keeps its database under one name and its pictures
// or backups under the other.
#pragma once

#include <QString>
#include <QStringList>

// Records the rename of `from` to `to` (a change of case only is a new name) and gives
// the database and the media folder the new name; never replaces an existing file or
// folder. The two move together: when the media folder cannot follow, the database gets
// its old name back and the marker goes. With `backups` the marker stays until
// EndFarmRename, once the backups are renamed too. `reason` receives the system's
// reason on failure. The caller holds the farm's lock.
bool RenameFarmFiles(const QString& from, const QString& to, bool backups, QString* reason);

// Removes the marker of a rename to `to` whose backups were renamed, or failed with
// their error shown.
void EndFarmRename(const QString& to);

// The marker of a rename to `to`: "Databases/.<to in lower case>.renaming".
QString RenameMarkerPath(const QString& to);

// Completes every rename that a killed program of this user left behind, for farms
// whose locks it can take. Answers, one line each, the markers it left and why (another
// user's, one naming a farm other than its own, a rename whose new names are taken).
QStringList FinishInterruptedRenames();
