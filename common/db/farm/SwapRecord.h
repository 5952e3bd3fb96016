// What a restore's marker records of the files its swap acts on, and how a later start
// tells them again wherever the swap, or a copy of the application folder, left them:
// the farm's database and media folder as they were when the restore began, and the
// restored database that takes the database's place.
//
// Each file is recorded twice. Once as the entry itself (device, inode, size and time):
// a rename keeps it, and a look tells it. Once by what it holds, without inode numbers
// or times: a database by the SHA-256 of its bytes, a media folder by the names (the bytes
// the system names them by, UTF-8 or not), kinds and sizes of everything in it with the
// bytes of every file. A copy of the application
// folder (to another disk, back from a file-level backup, by a copy that keeps no times)
// gives every file a new inode and perhaps a new time, and keeps what it holds: where the
// entry no longer matches, the content decides. Reading the content costs a read of the
// whole file or folder: a restore reads each once when it begins, a start only what a
// look no longer tells.
//
// Markers of earlier programs recorded less: the entries alone, or the media folder by
// names, sizes and times (which a copy that keeps no times changes). What they lack is
// judged as those programs judged it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>

class QJsonObject;
class FarmContentAhead;

struct SwapRecord {
  QString stagedDatabaseFile;  // the restored database's device and inode, which the farm's database has once moved in
  // The entries: the farm's database, the restored database as staged, and the farm's
  // media folder with every entry below it.
  QString farmDatabase;
  QString restoredDatabase;
  QString farmMedia;
  // What they hold. The databases' also name their size and time, which only earlier
  // programs compared.
  QString farmDatabaseContent;
  QString restoredDatabaseContent;
  QString farmMediaListing;  // names, kinds, sizes and times below the media folder
  QString farmMediaContent;  // names, kinds, sizes and bytes below the media folder
  // The media folder itself as the entry it is (device and inode), which stays that
  // folder's whatever its pictures become; earlier programs did not record it.
  QString farmMediaFolder;
  // The engine's files beside the farm's database, a line each: its suffix and its entry
  // ("none" where there was none). Markers of earlier programs did not record them.
  QString farmSideFiles;

  // The record of the farm's database `database` (with the engine's files beside it) and
  // media folder `media` as they are now, and of the restored database staged as `staged`, holding `stagedContent`
  // (ContentStateAt). What `ahead` (when given) read of them is taken where it still
  // holds; the rest is read here.
  static SwapRecord Take(const QString& database, const QString& media, const struct stat& staged,
                         const QString& stagedContent, FarmContentAhead* ahead = nullptr);

  // The record as a marker's fields, and back; a field a marker lacks is empty.
  void WriteTo(QJsonObject* object) const;
  static SwapRecord ReadFrom(const QJsonObject& object);

  // Whether the record cannot tell the farm's media folder from a copy of it: an earlier
  // program recorded it by inode numbers alone, or by sizes and times too. Empty when it
  // can: else what such a copy changed that the record cannot see past.
  QString MediaCopyUntold() const;
};

// The content a record holds of a farm's database and media folder, read on a thread of
// its own while the restore does the rest of its work (it unpacks the archive), so that
// the restore waits for no read of every picture once it is unpacked. The read only
// reads: it opens nothing for writing and changes no file. Each content is taken only
// while every entry it was read from is as it was before the read began: by inode, mode,
// size, and the times of its content's and its entry's last change, the latter set by the
// system alone, which no program can set back. A file written, moved, added, removed or
// given other times meanwhile, and the record reads the farm's files again.
class FarmContentAhead {
 public:
  // Starts the read of the database `database` and the media folder `media` (none when
  // empty: the database alone, as a rename's marker records it).
  FarmContentAhead(const QString& database, const QString& media);
  // Ends the read at once, within the file it reads, and waits for it.
  ~FarmContentAhead();
  FarmContentAhead(const FarmContentAhead&) = delete;
  FarmContentAhead& operator=(const FarmContentAhead&) = delete;

  // Once the read ended: what it found `database` to hold (as SwapRecord records a
  // database), when that is the database it read and unchanged since; else empty.
  QString DatabaseContent(const QString& database);
  // The same of the database as `entry` looked at it now (through the caller's own way to
  // it): what the read found, when `entry` is the very file it read, unchanged since.
  QString DatabaseContentOf(const struct stat& entry);
  // The same of the media folder `media` (SwapRecord::farmMediaContent).
  QString MediaContent(const QString& media);

 private:
  void Read();
  void Wait();

  const QString database_;
  const QString media_;
  std::atomic<bool> stop_{false};
  // Written by the read, and read once it ended: the entries as they were before the read
  // began, and what they held.
  QString databaseBefore_;
  QString databaseContent_;
  QString mediaBefore_;
  QString mediaContent_;
  std::thread thread_;
};

// What the entry `name` of the open folder `folder` holds, as SwapRecord records a
// database's: its kind and, for a plain file, its size and the SHA-256 of its bytes, read
// from the file as it was opened, never through a link.
QString ContentStateAt(int folder, const QByteArray& name);

// The files a record names, told wherever the swap moved them: by entry where that is
// unchanged, else by what they hold. Each content is read at most once per state of the
// file or folder it is read from.
class RecordedFiles {
 public:
  explicit RecordedFiles(const SwapRecord& record) : record_(record) {}

  // The farm's database before the swap. A marker of an earlier program recorded
  // nothing: whatever is there is taken as it left it.
  bool IsFarmDatabase(const QString& path);
  // The farm's media folder before the swap; the same for an earlier program's marker.
  // Where the record holds the content, only the very entries or that content tell it:
  // names, sizes and times alike can hide other bytes.
  bool IsFarmMedia(const QString& path);
  // The same, or perhaps it where the record cannot tell a copy of the folder from a
  // changed one (MediaCopyUntold). What the swap itself set aside is the farm's then,
  // and may take back its place.
  bool MayBeFarmMedia(const QString& path);
  // Whether the folder open as `fd` (found as `info`) is the farm's media folder the
  // record names: that very folder, whatever its pictures became since, or as
  // IsFarmMedia tells it. False where the record names none.
  bool IsRecordedFarmMedia(int fd, const struct stat& info);
  // The same of the farm's database, open as `fd` (for reading, where this user may),
  // found as `info`: false where the record names none.
  bool IsRecordedFarmDatabase(int fd, const struct stat& info);
  // Whether `info` is the very entry the record names as the engine's file with the
  // suffix `suffix` ("-journal") beside the farm's database: false where it names none.
  bool IsRecordedSideFile(const QString& suffix, const struct stat& info) const;
  // The restored database as it was staged.
  bool IsRestoredUntouched(const QString& path);
  // The restored database, perhaps worked on since: the very file, or as it was staged.
  bool IsRestoredDatabase(const QString& path);
  // Why the staged database `staged` (a plain file) is not the one recorded: neither
  // that very file nor one holding the same bytes (`content` answers its ContentStateAt
  // when asked). Empty when it is, or when the record names none.
  QString StagedDatabaseMismatch(const struct stat& staged, const std::function<QString()>& content) const;

 private:
  bool IsFile(const QString& path, const QString& entry, const QString& content);

  const SwapRecord& record_;
  QHash<QString, QString> contents_;       // a database's content by its entry
  QHash<QString, QString> mediaContents_;  // a media folder's content by the entries below it
};
