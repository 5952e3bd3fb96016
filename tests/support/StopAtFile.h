// A test case's copy killed at a chosen moment, as a crash or a power cut ends a program,
// or one of its threads held in the middle of its work while the rest goes on:
// the case runs again in a copy of its test program that stops just before it renames a
// file onto a given path or deletes that path (StopAtFileLibrary.cpp), and is killed
// there with SIGKILL. The copy works in the home of the test that started it.
//
//   TEST(Files, KilledWrite) {
//     if (IsStoppedCopy()) return WriteTheFile(ChildRole());   // the copy's part
//     ASSERT_TRUE(KillCopyAt(path, "write"));                  // the test's part
//     ... what the killed copy left ...
//   }
#pragma once

#include <QString>

// In the copy: true. In the test program itself: false.
bool IsStoppedCopy();
// In the copy: the `role` KillCopyAt was given.
QString ChildRole();
// The home the test works in: the test's own, or in the copy that of the test that
// started it (whose HOME and XDG folders the copy takes over when it starts the case).
QString WorkingHome();

// Where a copy stops: at the `occurrence`-th call that renames a file onto `path`, or
// deletes it; `path` is an absolute path whose folder has no links, or with `pattern` a
// shell pattern of such paths whose '*' stays within one step ("/a/.part-*/b").
struct StopPlace {
  QString path;
  int occurrence = 1;
  bool pattern = false;
};

// Runs the running test case again in a copy told `role`, waits until it stopped at
// `place` and kills it. False, with the copy's output added to the test's failure, when
// the copy ended without stopping there.
bool KillCopyAt(const StopPlace& place, const QString& role);
inline bool KillCopyAt(const QString& path, const QString& role) { return KillCopyAt(StopPlace{path}, role); }

// In the test program: runs the running test case again in a copy into which the same
// library is loaded, waits for its end (the test fails, with the copy's output, when
// the copy does) and answers false. In the copy: true; there a HeldDelete can hold a
// thread of the program just before it deletes a path, so that a test looks at the
// program in the middle of a long delete:
//
//   TEST(Farms, DeleteInProgress) {
//     if (!InCopyHoldingDeletes()) return;
//     HeldDelete held(pathOfOneOfTheFiles);
//     ... start the delete; look at the program while it cannot have ended ...
//     ASSERT_TRUE(held.Release());
//   }
bool InCopyHoldingDeletes();

// For the scope: the first thread that deletes `path` (an absolute path whose folder
// has no links) waits there until Release, while the other threads go on. The main
// thread is never held: work it does itself runs through.
class HeldDelete {
 public:
  explicit HeldDelete(const QString& path);
  ~HeldDelete();  // lets a thread still held go on
  HeldDelete(const HeldDelete&) = delete;
  HeldDelete& operator=(const HeldDelete&) = delete;

  // Waits, handling events, until the held thread has come to the path, and lets it go
  // on; false when no thread came.
  bool Release();

 private:
  QString pipe_;
  bool released_ = false;
};
