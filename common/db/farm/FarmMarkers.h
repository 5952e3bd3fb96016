// The markers that restores and renames leave in the databases folder while they move a
// farm's files, ".<farm in lower case><suffix>", and whose they are: a marker is acted
// on only by the user who wrote it, as only that user can see into what it names.
#pragma once

#include <QString>
#include <QStringList>

// The names of the markers with `suffix` (".restoring"), the suffix in any case as
// folder listings match it.
// `folder`: another folder of farms than the application folder's (ending in '/').
QStringList MarkerNames(const QString& suffix, const QString& folder = {});

// Whether this user wrote the marker at `path`. Else false, with a line saying whose it
// is added to `left`; false without one for a marker that is no longer there.
bool IsOwnMarker(const QString& path, QStringList* left);

// Whether there is an entry at `path`, a link to nothing included.
bool EntryThere(const QString& path);

// The device and inode of the file at `path`, its size and the time its content last
// changed, as markers record which file a farm's was when its work began; empty when
// there is none.
QString MarkedFileIdentity(const QString& path);

// Whether the file at `path` is the one a marker recorded (MarkedFileIdentity): the same
// inode, or, once a copy of the folder gave every file a new one, the same size and
// time. Markers of the program before recorded the device and inode alone.
bool IsMarkedFile(const QString& path, const QString& recorded);
