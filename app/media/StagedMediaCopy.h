// The program's copy of a media item's file written beside the copy it replaces and put
// in place only together with the item's row: a copy ended early, cancelled, or whose row
// was never written leaves the farm's copy as it was; a row written leaves its copy put
// in place, by the save or, when a crash came between the two, by the farm's next open.
//
// The staged copy carries in its name the name of the copy it becomes and the token of
// the row it belongs to (a digest of what the row stores, its time stamp included): the
// open puts it in place when the row stored is that row, and removes it otherwise once
// no save can still be using it (MediaCopySweep.h).
#pragma once

#include "core/files/FolderEntries.h"
#include "db/DbError.h"
#include "db/records/MediaRecords.h"

#include "TWACODBC.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// The token of a media row as stored: a digest of its key and of the file its copy was
// made of (name and time, trimmed as the rows are read), 16 lower-case hex digits. A
// later save of the row's other fields (its comment, its date) keeps it: a copy staged
// for the row stays the row's until another file is chosen.
QByteArray MediaRowToken(const MediaObjectRecord& row);
// The token the program before gave, of every text and key the row stores: copies it
// staged are known by it.
QByteArray EarlierMediaRowToken(const MediaObjectRecord& row);
// Whether a copy staged with `token` was staged for `row` as it is stored.
bool StagedForRow(const MediaObjectRecord& row, const QByteArray& token);

// The parts of a staged copy's name ".copy-<token>-<16 hex digits>-<copy's name>"; false
// for any other name.
struct StagedCopyName {
  QByteArray token;
  QByteArray copy;  // "<8 digits>.<extension>"
};
bool ParseStagedCopyName(const QByteArray& name, StagedCopyName* parts);

class StagedMediaCopy {
 public:
  // Writes `file` whole into the media folder of `farmName` (made when missing, used only
  // when it may hold the farm's pictures) beside `copy` (a path from GetMediaCopyPath),
  // for the row `row` (stamped as it will be stored), with the mode of the farm's own
  // files. Looks at `cancelled` between blocks and stops there. Null with why (empty when
  // cancelled) when it was not written; nothing of it is left then.
  static std::unique_ptr<StagedMediaCopy> Write(const QString& farmName, const QString& file, const QString& copy,
                                                const MediaObjectRecord& row, const std::atomic<bool>& cancelled,
                                                QString* why);
  ~StagedMediaCopy();  // removes the staged file unless it was put in place or kept
  StagedMediaCopy(const StagedMediaCopy&) = delete;
  StagedMediaCopy& operator=(const StagedMediaCopy&) = delete;

  const QString& copy() const { return copy_; }
  // Once the row is written: the staged file takes the copy's name, replacing the copy
  // there. Empty, or why not: the staged file then stays for the farm's next open.
  QString putInPlace();

  // For tests: `hook` runs on the writing thread after each block written with the bytes
  // written so far and the stop flag, so that a test can hold a copy half written.
  using StepHook = std::function<void(int64_t written, const std::atomic<bool>& cancelled)>;
  static void SetStepHookForTests(StepHook hook);

 private:
  StagedMediaCopy() = default;

  FolderFd folder_;
  QByteArray staged_;
  QByteArray name_;  // the copy's
  QString copy_;
  bool done_ = false;  // put in place, or kept for the next open
};

// The save of an item's row (stamped already) with the copy staged for it (null: none):
// the row is written, then the copy put in place, then the copy `oldCopy` of the item's
// file as it was removed when it had another name. What went wrong: the row's write
// (then nothing was changed, and `staged` is removed with its object), or why the copy
// could not be put in place (the row is written; the farm's next open puts it there).
struct MediaItemSave {
  DbResult row;
  QString copyNotPlaced;
};
MediaItemSave SaveMediaItemWithCopy(DbHandle database, MediaObjectRecord& row, StagedMediaCopy* staged,
                                    const QString& oldCopy);
