// The markers that restores, renames and deletes leave in the databases folder while they
// move a farm's files, ".<farm in lower case><suffix>", and whose they are. A marker is
// written so that no other user can change it (WriteMarkerFile), and is acted on only by
// the user who wrote it. One that its user's program could not have written for the farm
// it names (a link to another file, an empty one, one not in the program's format, one
// naming a farm its user may not change) holds nothing: no start acts on it and no
// command waits for it. One whose mode lets other users change it (as the program before
// wrote them, or as a file system that keeps no modes shows every file) is its writer's
// all the same and holds its farm; its writer's program acts on it only where no other
// user could have changed it, and else says what to check.
#pragma once

#include "core/files/FolderEntries.h"
#include "core/files/OtherWriters.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>

#include <sys/stat.h>
#include <sys/types.h>

class FarmContentAhead;

// Writes `content` as the marker at `path`, whole, with a mode only its writer may
// change (0644) whatever the umask; false with the reason, naming the path.
bool WriteMarkerFile(const QString& path, const QByteArray& content, QString* reason);

// The JSON object a marker's text holds (empty when it holds none), every name exactly as
// written: a JSON reader drops a U+FEFF at the start of a string, and the program before
// took farm names beginning with one. Read exactly, such a name is refused as a farm
// name (CheckFarmName) instead of being taken for the farm of the name without it.
QJsonObject MarkerObjectOf(const QByteArray& content);

// A marker as this user finds it: opened without following a link and judged on the
// opened file, so that what is judged is what is read.
struct MarkerFile {
  QString path;
  bool there = false;     // an entry is at the path
  uid_t owner = 0;
  qint64 size = 0;
  bool readable = false;  // a plain file this user could read: `content` holds it whole
  QByteArray content;
  // Why no program of its owner wrote it as it is: not a plain file, a second link to
  // the file (as to another user's file every user may write), longer than any marker.
  // Empty when it may be its owner's marker.
  QString flaw;
  // For a marker of this user's: why users other than this user could have changed it
  // (its mode lets them and they can reach it, OtherWriters.h), naming them. Empty when
  // none could, and for other users' markers.
  QString openTo;

  bool Trusted() const { return there && flaw.isEmpty(); }
  // A marker of this user's that no other user could have changed: the only kind this
  // user's program acts on.
  bool ActedOnHere() const;
};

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
  QHash<QString, struct stat> found_;  // a file's name -> the entry as it was listed
};

// The markers of a folder of farms as one command finds them: the folder is listed once,
// each marker is read at most once (thousands of other users' markers may lie there),
// and the farm databases are listed once, again only after the command moved one. The
// markers are reached through the folder's descriptor, as it was opened when first
// needed, never through a link.
class MarkerScan {
 public:
  // `databasesFolder` (ending in '/'): another folder of farms than the application
  // folder's.
  explicit MarkerScan(const QString& databasesFolder = {});
  MarkerScan(const MarkerScan&) = delete;
  MarkerScan& operator=(const MarkerScan&) = delete;

  // The folder, ending in '/'; empty when there is no application folder.
  const QString& folder() const { return folder_; }
  // The names of the markers with `suffix` (".restoring"), the suffix in any case as
  // folder listings match it.
  QStringList Names(const QString& suffix);
  // The marker of that name in the folder, read the first time it is asked for.
  const MarkerFile& Read(const QString& name);
  // The command removed the marker of that name, or found it gone.
  void Removed(const QString& name);
  const FarmDatabaseFiles& Farms();
  // The command moved or removed a farm database: the next Farms() lists them again.
  void FarmsMoved() { farms_.reset(); }
  // For a later command that goes on with this scan (the open of a farm after the start):
  // the folder and its farms are listed again, and a marker read before is read again
  // only when its entry is no longer the file that was read, unchanged.
  void Refresh();

 private:
  struct Kept {
    MarkerFile file;
    struct stat seen {};   // the entry as it was judged
    bool recheck = false;  // listed again since: to be looked at before it is taken as read
  };
  // The folder, opened once; -1 when it cannot be.
  int OpenedFolder();

  QString folder_;
  bool opened_ = false;
  FolderFd fd_;
  std::optional<QStringList> names_;
  std::unordered_map<QString, Kept> read_;
  std::optional<FarmDatabaseFiles> farms_;
  OtherWriters writers_;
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

// Why work that `file`, a marker that holds its farm, records stands in the way of a
// command: `work` ("a restore of it", "the rename of Hill to Dale") is not finished, and
// whose start finishes it; for a marker of this user's that others could have changed,
// what this user is to check and do first.
QString PendingWorkText(const MarkerFile& file, const QString& work);

// What a start says of the markers it did not act on and of the work it settled, summed
// up when there are many: other users' pending work, each left for its writer's start,
// markers that hold nothing, said to the user whose farm they name or who made them,
// markers of this user's that others could have changed, and what became of each piece
// of this user's work.
class MarkersLeft {
 public:
  // `work`: what the markers are of ("restore").
  MarkersLeft(QString folder, QString work);
  // Whether the start's user is told of a marker that holds nothing: it is this user's,
  // or names a farm of this user's.
  static bool Concerns(const MarkerFile& file, const QStringList& farms, const FarmDatabaseFiles& files);
  // Whether this user's start is to act on the marker `file` judged as `standing`: one
  // that holds nothing, another user's, one this user cannot read and one that others
  // could have changed are kept here to be said. `work`: what the marker records, as a
  // clause ("the rename of Hill to Dale").
  bool ToFinish(const MarkerFile& file, const MarkerStanding& standing, const FarmDatabaseFiles& files,
                const QString& work);
  // What the start did with, or left of, the work on `farm`: `line`. Where more than a few
  // farms share one `summary`, a line sums them up instead: `summary` with %1 their
  // number and %2 their names; then each of their lines goes to the program's log.
  void Said(const QString& farm, const QString& line, const QString& summary);
  QStringList Lines() const;

 private:
  struct Left {
    QString path;
    uid_t owner;
    QString flaw;
    QString work{};
    QStringList farms{};
  };
  struct Outcome {
    QString summary;
    QStringList farms;
    QStringList lines;
  };
  QString folder_;
  QString work_;
  QList<Outcome> outcomes_;
  QList<Left> unreadable_;
  QList<Left> open_;
  QList<Left> pending_;
  QList<Left> stray_;
};

// Whether there is an entry at `path`, a link to nothing included, looked at as
// LookAtPath looks (below the application folder never through a link); one that cannot
// be told counts as there.
bool EntryThere(const QString& path);

// The device and inode of the file at `path`, its size and the time its content last
// changed: what markers of earlier programs recorded of a farm's database; empty when
// there is none.
QString MarkedFileIdentity(const QString& path);

// What a rename's marker, and a delete's of the program before, records of the farm's
// database as the work began, to tell it later from another database of the same name:
// the entry (MarkedFileIdentity) and what it holds (ContentStateAt, SwapRecord.h). A copy of the application folder
// gives the database a new inode and perhaps a new time and keeps what it holds, so the
// content decides; the entry only spares reading the file again while it is unchanged.
struct MarkedDatabase {
  QString entry;
  QString content;  // empty in the markers of earlier programs

  // The database of `farm` in the application's folder of farms as it is now: reads the
  // whole file, never through a link, unless `ahead` read it already (while the user
  // answered the command's questions) and it is that very file, unchanged since.
  static MarkedDatabase Take(const QString& farm, FarmContentAhead* ahead = nullptr);
  // As a marker's fields ("database", "databaseContent"), and back; a field a marker
  // lacks is empty.
  void WriteTo(QJsonObject* object) const;
  static MarkedDatabase ReadFrom(const QJsonObject& object);
  bool Recorded() const { return !entry.isEmpty() || !content.isEmpty(); }
};

// Whether the file at `path` is the database a marker recorded, and, where it cannot be
// told, why.
struct DatabaseMatch {
  bool same = false;
  // For a marker of an earlier program, which recorded the entry alone, a file that is
  // not that entry may yet be a copy of it: how a copy would have changed it ("with new
  // file times"), which that marker cannot see past. Empty when the content decided.
  QString untold;
};
// A recorded content decides by the bytes alone; a marker of an earlier program matches
// the same inode or, where it recorded them, the same size and time (another size is
// another database).
DatabaseMatch MatchMarkedDatabase(const QString& path, const MarkedDatabase& marked);

// "<path> is not the database <work> began with (...)", or for a marker of an earlier
// program that could not tell, that it cannot be told for it and why. `work`: "the
// rename", "the delete".
QString NotMarkedDatabaseText(const QString& path, const DatabaseMatch& match, const QString& work);
