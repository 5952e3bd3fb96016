// A folder on a file system that does not change modes, as a network share that the
// desktop mounts: chmod, fchmod and fchmodat answer "Operation not supported" for
// everything under it. A test run has no such mount, so the test case runs again in a
// copy of its test program into which a small library is loaded first that answers so
// (RefusedModesLibrary.cpp).
//
//   TEST(Files, OnAShare) {
//     const QString share = RefusedModesFolder();
//     if (share.isEmpty()) return RunCaseWithModesRefused(TestHome() + "/share");
//     ... what the copy does on `share` ...
//   }
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// The address sanitizer's runtime as this program has it loaded: a library loaded first
// into a copy (LD_PRELOAD) must come after it.
QStringList SanitizerRuntimes();

// This process's environment with the built library `library` loaded first into a child
// (after the sanitizer runtimes, before what LD_PRELOAD held already).
QProcessEnvironment EnvironmentPreloading(const QString& library);

// Runs the running test case again in a copy of this program with `environment`, and
// waits until it has ended; the test fails, with the copy's output, when the copy does.
void RunCaseInCopy(const QProcessEnvironment& environment);

// In the copy: the folder (an absolute path without links or a final '/'); the test
// fails when changes of mode are not refused there after all. Empty in the test
// program itself.
QString RefusedModesFolder();

// Runs the running test case again in such a copy for `folder` (made when missing) and
// waits until it has ended. The copy has a temporary home of its own; the test fails,
// with the copy's output, when the copy fails.
void RunCaseWithModesRefused(const QString& folder);

// In the copy, for the scope: every file and folder made under the folder gets `mode`
// less the umask, whatever was asked, as a share that shows all its files alike.
class ScopedModeOfNewFiles {
 public:
  explicit ScopedModeOfNewFiles(mode_t mode);
  ~ScopedModeOfNewFiles();
  ScopedModeOfNewFiles(const ScopedModeOfNewFiles&) = delete;
  ScopedModeOfNewFiles& operator=(const ScopedModeOfNewFiles&) = delete;
};

// In the copy, for the scope: the changes of mode under the folder succeed and change
// nothing, as some shares answer them, instead of being refused.
class ScopedModeChangesIgnored {
 public:
  ScopedModeChangesIgnored();
  ~ScopedModeChangesIgnored();
  ScopedModeChangesIgnored(const ScopedModeChangesIgnored&) = delete;
  ScopedModeChangesIgnored& operator=(const ScopedModeChangesIgnored&) = delete;
};

// In the copy, for the scope: every file and folder under the folder shows `owner` as
// its owner, whoever made it, as a share mounted for one owner shows them all.
class ScopedOwnerOfEveryFile {
 public:
  explicit ScopedOwnerOfEveryFile(uid_t owner);
  ~ScopedOwnerOfEveryFile();
  ScopedOwnerOfEveryFile(const ScopedOwnerOfEveryFile&) = delete;
  ScopedOwnerOfEveryFile& operator=(const ScopedOwnerOfEveryFile&) = delete;
};

// How a share may show every file made on it: as one owner's, in one mode, or both.
struct ShareLook {
  const char* name;
  std::optional<uid_t> owner;
  std::optional<mode_t> mode;
};

// In the copy, for the scope: files under the folder show as `look` says.
class ScopedShareLook {
 public:
  explicit ScopedShareLook(const ShareLook& look);
  ScopedShareLook(const ScopedShareLook&) = delete;
  ScopedShareLook& operator=(const ScopedShareLook&) = delete;

 private:
  std::optional<ScopedOwnerOfEveryFile> owner_;
  std::optional<ScopedModeOfNewFiles> shown_;
};
