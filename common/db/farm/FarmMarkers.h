// The markers that restores, renames and deletes leave in the databases folder while they
// move a farm's files, ".<farm in lower case><suffix>", and whose they are. A marker is
// written so that no other user can change it (WriteMarkerFile), and is acted on only by
// the user who wrote it. One that its user's program could not have written for the farm
// it names (a link to another file, one others may write, an empty one, one not in the
// program's format, one naming a farm its user may not change) holds nothing: no start
// acts on it and no command waits for it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

// The names of the markers with `suffix` (".restoring"), the suffix in any case as
// folder listings match it.
// `folder`: another folder of farms than the application folder's (ending in '/').
QStringList MarkerNames(const QString& suffix, const QString& folder = {});

// Writes `content` as the marker at `path`, whole, with a mode only its writer may
// change (0644) whatever the umask; false with the reason, naming the path.
bool WriteMarkerFile(const QString& path, const QByteArray& content, QString* reason);

// A marker as this user finds it: opened without following a link and judged on the
// opened file, so that what is judged is what is read.
struct MarkerFile {
  QString path;
  bool there = false;     // an entry is at the path
  uid_t owner = 0;
  qint64 size = 0;
  bool readable = false;  // a plain file this user could read: `content` holds it (its first 64 KiB)
  QByteArray content;
  // Why no program of its owner wrote it as it is: not a plain file, a second link to
  // the file (as to another user's file every user may write), a file others may write.
  // Empty when it may be its owner's marker.
  QString flaw;

  bool Trusted() const { return there && flaw.isEmpty(); }
};

MarkerFile ReadMarkerFile(const QString& path);

// The farm databases of a folder of farms, listed once, by name without regard to case.
class FarmDatabaseFiles {
 public:
  explicit FarmDatabaseFiles(const QString& databasesFolder);
  // The database of `farm`, the one spelled exactly as `farm` where case tells several
  // apart: false when it has none.
  bool Find(const QString& farm, struct stat* info, QString* path = nullptr) const;

 private:
  QString folder_;
  QHash<QString, QStringList> names_;  // the name folded to upper case -> the files' names
};

// Who may change a farm: a rename and a delete only its database's owner; a restore
// whoever may write its database. The administrator may do all, and anyone a farm that
// has no database.
enum class FarmChange { Restore, RenameOrDelete };

// Empty when `user` may change every one of `farms` (`files` knows their databases) as
// `change` does; else why not, naming the farm and its owner.
QString FarmChangeRefusal(uid_t user, const QStringList& farms, const FarmDatabaseFiles& files, FarmChange change);

// What a marker names and whether it holds the farms it names: `flaw` empty when it does.
struct MarkerStanding {
  QStringList farms;
  QString flaw;
};

// A marker's standing, from what its kind read of it: `named` the farms it names (for a
// marker this user cannot read, the farm of its file name), `formatFlaw` why its content
// is not in the program's format (empty when it is, or when it cannot be read).
MarkerStanding JudgeMarker(const MarkerFile& file, const QStringList& named, const QString& formatFlaw,
                           const FarmDatabaseFiles& files, FarmChange change);

// The farm of a marker's file name: ".hill.renaming" -> "hill".
QString MarkerFarm(const QString& path, const QString& suffix);

// What a start says of the markers it did not act on, summed up when there are many:
// other users' pending work, each left for its writer's start, and markers that hold
// nothing, said to the user whose farm they name or who made them.
class MarkersLeft {
 public:
  // `work`: what the markers are of ("restore").
  MarkersLeft(QString folder, QString work);
  void Pending(const MarkerFile& file);
  void Stray(const MarkerFile& file, const QString& flaw);
  // Whether the start's user is told of a marker that holds nothing: it is this user's,
  // or names a farm of this user's.
  static bool Concerns(const MarkerFile& file, const QStringList& farms, const FarmDatabaseFiles& files);
  // Whether this user's start is to act on the marker `file` judged as `standing`: one
  // that holds nothing, or another user's, is kept here to be said; one this user cannot
  // read adds a line to `left`.
  bool ToFinish(const MarkerFile& file, const MarkerStanding& standing, const FarmDatabaseFiles& files,
                QStringList* left);
  QStringList Lines() const;

 private:
  struct Left {
    QString path;
    uid_t owner;
    QString flaw;
  };
  QString folder_;
  QString work_;
  QList<Left> pending_;
  QList<Left> stray_;
};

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
