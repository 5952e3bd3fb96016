#include "support/KillEveryCall.h"

#include "support/ChildProcess.h"
#include "support/RefusedModes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using KillDecision = int (*)(const char* call, const char* path, const char* second);
using BeginCounting = void (*)(long killAt, int log, KillDecision decide);
using EndCounting = long (*)();
using HoldCounting = void (*)(int hold);

template <typename Function>
Function Exported(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

// How long a writer's child may take: a few of the program's file commands on a tiny
// farm. Only a child that hangs waits this long.
constexpr int kWriterWaitMs = 120000;

// The decision of the running child (each child is a copy of this process).
const std::function<bool(const FileCall&)>* g_killBefore = nullptr;

int Decide(const char* call, const char* path, const char* second) {
  return (*g_killBefore)(FileCall{QString::fromUtf8(call), QFile::decodeName(path), QFile::decodeName(second)}) ? 1 : 0;
}

std::vector<FileCall> ReadCalls(int log) {
  QByteArray text;
  char block[65536];
  for (off_t at = 0;;) {
    const ssize_t size = ::pread(log, block, sizeof block, at);
    if (size <= 0) break;
    text.append(block, size);
    at += size;
  }
  std::vector<FileCall> calls;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() == 3)
      calls.push_back({QString::fromUtf8(parts[0]), QFile::decodeName(parts[1]), QFile::decodeName(parts[2])});
  }
  return calls;
}

// Waits until the child has ended (or kills it once it took far too long); its status.
int WaitForChild(pid_t child, QString* failure) {
  const int watch = int(::syscall(SYS_pidfd_open, child, 0));
  pollfd ended{watch, POLLIN, 0};
  if (watch >= 0 && ::poll(&ended, 1, kWriterWaitMs) == 0) {
    ::kill(child, SIGKILL);
    *failure = QStringLiteral("the writer did not end within %1 s").arg(kWriterWaitMs / 1000);
  }
  if (watch >= 0) ::close(watch);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

WriterRun RunWriter(const std::function<void()>& writer, long killAt,
                    const std::function<bool(const FileCall&)>& killBefore) {
  static const auto begin = Exported<BeginCounting>("AcreCountCallsBegin");
  static const auto end = Exported<EndCounting>("AcreCountCallsEnd");
  WriterRun run;
  if (!begin || !end) {
    run.failure = QStringLiteral("the library that counts calls is not loaded");
    return run;
  }
  const int log = ::memfd_create("acre-calls", MFD_CLOEXEC);
  if (log < 0 || ::fcntl(log, F_SETFL, O_APPEND) != 0) {
    run.failure = QStringLiteral("no log for the calls");
    if (log >= 0) ::close(log);
    return run;
  }
  g_killBefore = &killBefore;
  // What this process has not written yet would be written twice, by the child too.
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    EndWithParent(parent);
    begin(killAt, log, killBefore ? &Decide : nullptr);
    writer();
    end();
    ::_exit(0);
  }
  if (child < 0) {
    ::close(log);
    run.failure = QStringLiteral("fork failed");
    return run;
  }
  const int status = WaitForChild(child, &run.failure);
  run.calls = ReadCalls(log);
  ::close(log);
  if (!run.failure.isEmpty()) return run;
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFSIGNALED(status) && !run.killed)
    run.failure = QStringLiteral("the writer died of signal %1").arg(WTERMSIG(status));
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    run.failure = QStringLiteral("the writer's child ended with %1").arg(WEXITSTATUS(status));
  return run;
}

// Every entry below `folder`, hidden ones too, with what it holds (a file's digest, a
// link's target); folders as themselves.
std::map<QString, QByteArray> Entries(const QString& folder) {
  std::map<QString, QByteArray> entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    QByteArray& held = entries[QDir(folder).relativeFilePath(path)];
    if (info.isSymLink()) {
      held = "link to " + QFile::encodeName(info.symLinkTarget());
    } else if (info.isDir()) {
      held = "folder";
    } else {
      QFile file(path);
      held = file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                            : QByteArray("unreadable");
    }
  }
  return entries;
}

QString Changes(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after) {
  QStringList changes;
  for (const auto& [path, held] : before) {
    const auto found = after.find(path);
    if (found == after.end())
      changes << QStringLiteral("removed ") + path;
    else if (found->second != held)
      changes << QStringLiteral("changed ") + path;
  }
  for (const auto& [path, held] : after)
    if (!before.count(path)) changes << QStringLiteral("made ") + path;
  return changes.join(QStringLiteral(", "));
}

// How much later than the entries it copies a copy that keeps no times makes its own, at
// the least: a copy made soon after the files were written could otherwise give them the
// very times they had.
constexpr time_t kLaterSeconds = 3600;

// `info`'s time of last change (and of last access) `later` seconds later.
bool SetTimesLater(int folder, const char* path, const struct stat& info, time_t later) {
  timespec times[2] = {info.st_atim, info.st_mtim};
  times[0].tv_sec += later;
  times[1].tv_sec += later;
  return ::utimensat(folder, path, times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Copies `from` to `to` as a copy that keeps attributes does: the same names, modes,
// sizes and times (a folder's once its entries are in), every entry a new inode; or with
// `newTimes` as one that keeps no times does, every time later than the original's.
bool CopyKeepingTimes(const QString& from, const QString& to, bool newTimes = false) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  struct stat info {};
  if (::lstat(source.constData(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    if (::mkdir(target.constData(), 0700) != 0) return false;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
      if (!CopyKeepingTimes(from + u'/' + name, to + u'/' + name, newTimes)) return false;
  } else if (S_ISLNK(info.st_mode)) {
    if (::symlink(QFile::encodeName(QFile::symLinkTarget(from)).constData(), target.constData()) != 0) return false;
  } else if (!S_ISREG(info.st_mode) || !QFile::copy(from, to)) {
    return false;
  }
  if (!S_ISLNK(info.st_mode) && ::chmod(target.constData(), info.st_mode & 07777) != 0) return false;
  return SetTimesLater(AT_FDCWD, target.constData(), info, newTimes ? kLaterSeconds : 0);
}

// A copy of the folder (ending in '/') beside it, by CopyKeepingTimes; empty when it failed.
QString CopyBeside(const QString& folder, bool newTimes = false) {
  const QString copy = folder.chopped(1) + (newTimes ? QStringLiteral(".new-times") : QStringLiteral(".copy"));
  QDir(copy).removeRecursively();
  return CopyKeepingTimes(folder.chopped(1), copy, newTimes) ? copy : QString();
}

// The copy in the place of the folder.
bool PutInPlace(const QString& copy, const QString& folder) {
  return QDir(folder).removeRecursively() && QDir().rename(copy, folder.chopped(1));
}

constexpr char kForeignFile[] = "/made by another program.txt";
constexpr char kForeignContent[] = "another program's file";

}  // namespace

bool CopyFolderKeepingTimes(const QString& from, const QString& to) {
  return CopyKeepingTimes(QDir::cleanPath(from), QDir::cleanPath(to));
}

bool CopyFolderIntoPlace(const QString& folder) {
  const QString copy = CopyBeside(folder);
  return !copy.isEmpty() && PutInPlace(copy, folder);
}

bool CopyFolderWithNewTimesIntoPlace(const QString& folder) {
  const QString copy = CopyBeside(folder, true);
  return !copy.isEmpty() && PutInPlace(copy, folder);
}

bool ChangeTimeOf(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  return ::lstat(name.constData(), &info) == 0 && SetTimesLater(AT_FDCWD, name.constData(), info, kLaterSeconds);
}

QString FileCall::Text(const QString& folder) const {
  const auto shown = [&](const QString& path) {
    return !folder.isEmpty() && path.startsWith(folder) ? path.mid(folder.size()) : path;
  };
  return call + u' ' + shown(path) + (second.isEmpty() ? QString() : QStringLiteral(" -> ") + shown(second));
}

bool InCopyCountingCalls() {
  if (Exported<BeginCounting>("AcreCountCallsBegin")) return true;
  RunCaseInCopy(EnvironmentPreloading(QStringLiteral("libAcreKillEveryCall.so")));
  return false;
}

WriterRun RunCountedWriter(const std::function<void()>& writer,
                           const std::function<bool(const FileCall&)>& killBefore) {
  return RunWriter(writer, 0, killBefore);
}

UncountedCalls::UncountedCalls() {
  if (const auto hold = Exported<HoldCounting>("AcreCountCallsHold")) hold(1);
}

UncountedCalls::~UncountedCalls() {
  if (const auto hold = Exported<HoldCounting>("AcreCountCallsHold")) hold(0);
}

void ForEachKillPoint(const KillPoints& points) {
  if (!Exported<BeginCounting>("AcreCountCallsBegin")) {
    ADD_FAILURE() << "ForEachKillPoint runs in the copy that counts calls (InCopyCountingCalls)";
    return;
  }
  const QString folder = QDir::cleanPath(points.folder) + u'/';
  const auto freshFixture = [&] {
    QDir(folder).removeRecursively();
    points.setUp();
    return !testing::Test::HasFatalFailure();
  };
  if (!freshFixture()) return;
  const WriterRun counted = RunCountedWriter(points.writer);
  ASSERT_TRUE(counted.failure.isEmpty() && !counted.killed) << "the counting run: " << counted.failure.toStdString();
  const int calls = int(counted.calls.size());
  const int only = qEnvironmentVariableIntValue("ACRE_KILL_AT_CALL");

  // Two starts: the second changes nothing the first left, and says nothing new.
  const auto twoStarts = [&](QStringList* first, QStringList* second) {
    *first = points.start();
    const auto afterFirst = Entries(folder);
    *second = points.start();
    const QString changed = Changes(afterFirst, Entries(folder));
    EXPECT_TRUE(changed.isEmpty()) << "the second start changed what the first left: " << changed.toStdString();
    for (const QString& line : *second)
      EXPECT_TRUE(first->contains(line)) << "the second start says what the first did not: " << line.toStdString();
  };
  const QString foreign = points.foreignFolder.isEmpty() ? QString() : folder + points.foreignFolder;
  const QString movedAway = folder.chopped(1) + QStringLiteral(".moved-away");

  // What becomes of the folder between the kill and the starts, each a run of its own.
  enum class Then { Nothing, ForeignFolder, Retimed };
  for (int k = 1; k <= calls + 1; ++k) {
    if (only > 0 ? k != only : (k - 1) % points.parts != points.part) continue;
    // The folder as the kill left it serves the plain run and, copied before the starts,
    // the copied ones. The other program's folder and the changed times need a kill of
    // their own, where the plain run's kill left them something to do (the runs are
    // alike).
    bool foreignPlaceFree = false;
    QStringList retimed;
    for (const Then then : {Then::Nothing, Then::ForeignFolder, Then::Retimed}) {
      if ((then == Then::ForeignFolder && !foreignPlaceFree) || (then == Then::Retimed && retimed.isEmpty())) continue;
      if (!freshFixture()) return;
      const WriterRun run = RunWriter(points.writer, k, {});
      KillRun result;
      result.k = k;
      result.calls = calls;
      result.killed = run.killed;
      if (run.killed && !run.calls.empty()) result.at = run.calls.back();
      const QString killed =
          run.killed ? QStringLiteral("killed at call %1 of %2: %3").arg(k).arg(calls).arg(result.at.Text(folder))
                     : QStringLiteral("run %1: the writer ran to its end (%2 calls)").arg(k).arg(run.calls.size());
      QString after;
      if (then == Then::ForeignFolder)
        after = QStringLiteral("; then another program made %1, moved away after two starts").arg(points.foreignFolder);
      if (then == Then::Retimed)
        after = QStringLiteral("; then another program changed the time of %1").arg(retimed.join(QStringLiteral(", ")));
      result.where = (killed + after).toStdString();
      result.changedAfterTheKill = then != Then::Nothing;
      SCOPED_TRACE(result.where);
      if (!run.failure.isEmpty()) {
        ADD_FAILURE() << run.failure.toStdString();
        break;
      }
      if (run.killed != (k <= calls) || (run.killed && int(run.calls.size()) != k)) {
        ADD_FAILURE() << "the writer made " << run.calls.size() << " calls this time, the counting run " << calls
                      << (k <= calls ? QStringLiteral(" (the call to kill at: %1)").arg(counted.calls[k - 1].Text(folder))
                                     : QString())
                             .toStdString();
        break;
      }
      if (then == Then::ForeignFolder) {
        ASSERT_TRUE(QDir().mkpath(foreign));
        QFile file(foreign + QLatin1String(kForeignFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kForeignContent) > 0);
        file.close();
        QStringList second;
        twoStarts(&result.earlierStarts, &second);
        if (points.checkInTheWay) points.checkInTheWay(result);
        // The user moves the other program's folder away; nothing of it is lost.
        QDir(movedAway).removeRecursively();
        EXPECT_TRUE(QDir().rename(foreign, movedAway)) << "the folder of the other program is gone";
        QFile kept(movedAway + QLatin1String(kForeignFile));
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == kForeignContent)
            << "the file of the other program is not whole";
        QDir(movedAway).removeRecursively();
        twoStarts(&result.firstStart, &result.secondStart);
        points.check(result);
        continue;
      }
      if (then == Then::Retimed) {
        for (const QString& entry : retimed) {
          ASSERT_TRUE(ChangeTimeOf(folder + entry)) << "the time of " << entry.toStdString() << " could not be changed";
        }
        twoStarts(&result.firstStart, &result.secondStart);
        points.check(result);
        continue;
      }
      foreignPlaceFree = !foreign.isEmpty() && !QFileInfo::exists(foreign) && !QFileInfo(foreign).isSymLink();
      if (points.retimed) retimed = points.retimed();
      // The copies of the folder as the kill left it, each put in its place in turn.
      std::vector<std::pair<QString, QString>> copies;
      for (const bool newTimes : {false, true}) {
        if (!(newTimes ? points.copiedWithNewTimes : points.renumbered)) continue;
        const QString copy = CopyBeside(folder, newTimes);
        ASSERT_FALSE(copy.isEmpty()) << "the folder could not be copied";
        copies.emplace_back(copy, newTimes ? QStringLiteral("; then the folder copied with new times")
                                           : QStringLiteral("; then the folder copied to new inode numbers"));
      }
      twoStarts(&result.firstStart, &result.secondStart);
      points.check(result);
      for (const auto& [copy, what] : copies) {
        KillRun copied = result;
        copied.firstStart.clear();
        copied.secondStart.clear();
        copied.where = (killed + what).toStdString();
        copied.changedAfterTheKill = true;
        SCOPED_TRACE(copied.where);
        ASSERT_TRUE(PutInPlace(copy, folder)) << "the copy could not take the folder's place";
        twoStarts(&copied.firstStart, &copied.secondStart);
        points.check(copied);
      }
    }
  }
}
