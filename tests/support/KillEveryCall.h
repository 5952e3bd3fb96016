// A writer killed at every file-system call it makes, as a crash or a power cut may end
// it between any two of them: the k-th call of a rename, a delete or a restore is where
// a farm can be left half one way, half the other. The test case runs again in a copy
// of its test program into which a small library is loaded first
// (KillEveryCallLibrary.cpp); there the writer runs in a forked child once to count
// its calls (N), then once for every k from 1 to N, killed (SIGKILL) just before call
// k, and once more to its end. After each run the next start of the program runs twice,
// and the test checks what the files became.
//
//   TEST_F(Farms, ARestoreKilledAtAnyCall) {
//     if (!InCopyCountingCalls()) return;
//     ForEachKillPoint({.setUp = [&] { MakeFarmAndBackup(); },
//                       .writer = [&] { RestoreTheBackup(); },
//                       .start = FinishInterruptedFarmWork,
//                       .folder = app_,
//                       .check = [&](const KillRun& run) { ExpectWholeFarm(run); }});
//   }
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// A file-system call the writer made (or was killed just before).
struct FileCall {
  QString call;    // the function: "renameat2", "open64", "write", ...
  QString path;    // absolute; for a write or a flush the file the descriptor names
  QString second;  // the target of a rename or a link; else empty
  // "renameat2 <path> -> <second>", each path shown below `folder` when it lies there.
  QString Text(const QString& folder = QString()) const;
};

// How a writer's child ended.
struct WriterRun {
  std::vector<FileCall> calls;  // in order; when killed, the last is the call it was killed at
  bool killed = false;          // by the kill (SIGKILL)
  QString failure;              // how it ended otherwise, when not with its writer's end
};

// In the test program: runs the running test case again in a copy of the program that
// counts calls, adds the copy's output to the failure when the copy fails, and answers
// false. In the copy: true.
bool InCopyCountingCalls();

// In the copy: runs `writer` in a forked child that counts its calls and is killed just
// before the first call that `killBefore` accepts (called in the child, one call at a
// time; it may keep state); with none it runs to its end.
WriterRun RunCountedWriter(const std::function<void()>& writer,
                           const std::function<bool(const FileCall&)>& killBefore = {});

// Inside a writer, for the scope: calls go uncounted and are never killed at. For what
// the test does in the child in another program's place.
class UncountedCalls {
 public:
  UncountedCalls();
  ~UncountedCalls();
  UncountedCalls(const UncountedCalls&) = delete;
  UncountedCalls& operator=(const UncountedCalls&) = delete;
};

// One run of the writer, as the check gets it.
struct KillRun {
  int k = 0;      // the call killed at, from 1; calls + 1: the writer ran to its end
  int calls = 0;  // the calls of the counting run
  bool killed = false;
  FileCall at;              // the call killed at
  QStringList firstStart;     // what the next start answered
  QStringList secondStart;    // what the start after it answered
  QStringList earlierStarts;  // with a folder of another program: what the starts said before it went
  std::string where;          // "killed at call 12 of 40: renameat2 Databases/Hill.db -> ..."
  // Whether another program copied the folder or changed it between the kill and the
  // starts; false for the run that starts on the folder as the kill left it.
  bool changedAfterTheKill = false;
};

struct KillPoints {
  std::function<void()> setUp;                // makes the fixture in `folder`, afresh
  std::function<void()> writer;               // what is killed
  std::function<QStringList()> start;         // what the next start of the program runs
  QString folder;                             // emptied before every setUp; the second start must leave it as it is
  std::function<void(const KillRun&)> check;  // what the files must be after the starts
  // A writer of very many calls is run in parts, each a test of its own: this part takes
  // the runs k with (k - 1) % parts == part.
  int part = 0;
  int parts = 1;
  // What may happen to the folder between the kill and the next start, each checked as a
  // run of its own besides the plain one. `renumbered`: the folder as the kill left it
  // copied (the same names, modes, sizes and times, new inode numbers, as a move to
  // another disk or a file-level backup brought back leaves it), and once the plain run
  // is checked, the copy put in its place. `foreignFolder` (a path below `folder`): after
  // a kill of its own, another program makes that folder, holding a file, where the kill
  // left none; after the two starts the user moves it away, and two more starts follow,
  // which the run's firstStart and secondStart hold.
  bool renumbered = false;
  QString foreignFolder{};
  // Checks the folder while the other program's folder is still there, after the two
  // starts (which the run's earlierStarts hold).
  std::function<void(const KillRun&)> checkInTheWay{};
  // Like `renumbered`, the folder as the kill left it copied as a copy that keeps no
  // times makes it ("cp -r"): every entry has a new inode number and a later time of
  // last change.
  bool copiedWithNewTimes = false;
  // After a kill of its own, another program gives the entries this names (paths below
  // `folder`, asked of the folder as the kill left it) a later time of last change, each
  // keeping its inode; a kill where it names none has no such run.
  std::function<QStringList()> retimed{};
};

// Runs the writer killed at each of its calls in turn, and to its end, each time on a
// fresh fixture, followed by two starts and the check. The harness itself fails a run
// where the writer was not killed at its call (its calls differ from the counting run)
// or ended otherwise, where the second start changed a file below `folder`, or where it
// answered a line the first did not, and a run where the other program's folder is not
// found whole where it was made. Every failure is traced with the run's `where`.
// In the copy only. ACRE_KILL_AT_CALL=k in the environment runs only the run of that k.
void ForEachKillPoint(const KillPoints& points);

// The folder `folder` (ending in '/') copied beside itself, keeping names, modes, sizes
// and times, and the copy put in its place: every entry has a new inode number, as after
// a move to another disk or a file-level backup brought back. False when it failed.
bool CopyFolderIntoPlace(const QString& folder);
// The folder `from` copied to the new path `to` in the same way, as the application
// folder is when the farms move to another disk. False when it failed.
bool CopyFolderKeepingTimes(const QString& from, const QString& to);

// CopyFolderIntoPlace as a copy that keeps no times makes it: every entry also has a time
// of last change an hour later than it had.
bool CopyFolderWithNewTimesIntoPlace(const QString& folder);

// Sets the time of last change of the entry at `path` (never through a link) an hour
// later, as another program may; false when it failed.
bool ChangeTimeOf(const QString& path);
