// A test run as root acting as an ordinary user of the computer, as a farm's user runs
// the program: the whole process (every thread: the C library passes a change of ids on
// to all of them) takes the user's ids and groups, keeping root as its saved id, so that
// it can become root again for what only the administrator may do (planting another
// user's entries) and at the end of the test.
//
//   ActingUser acting(kFarmUser);
//   ASSERT_TRUE(acting.ok());
//   ...  // the program's work, as the farm user
//   acting.AsRoot([&] { ... });
#pragma once

#include "support/OtherUser.h"

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

// A farm's user (neither root nor kOtherUser), a member of kOtherUser's group: the group
// an office's shared folder is given (MakeSharedFolder).
inline const TestUser kFarmUser{64000, 64000, {kOtherUser}};

class ActingUser {
 public:
  // Acts as `user` from now on; ok() tells whether it does (only root can).
  explicit ActingUser(TestUser user) : user_(std::move(user)) {
    ok_ = ::getresuid(&root_.uid, &root_.euid, &root_.suid) == 0 &&
          ::getresgid(&root_.gid, &root_.egid, &root_.sgid) == 0 && root_.euid == 0 && SaveRootGroups() &&
          Become();
    if (!ok_) BackToRoot();
  }
  ~ActingUser() {
    // A test program that went on under the wrong user would fail its later tests
    // for reasons nobody could see.
    if (!BackToRoot()) {
      std::fputs("the test program could not become root again\n", stderr);
      std::abort();
    }
  }
  ActingUser(const ActingUser&) = delete;
  ActingUser& operator=(const ActingUser&) = delete;

  bool ok() const { return ok_; }

  // Runs `work` as root, then acts as the user again; false when a change of ids failed.
  bool AsRoot(const std::function<void()>& work) {
    if (!BackToRoot()) return false;
    work();
    return Become();
  }

 private:
  bool SaveRootGroups() {
    const int count = ::getgroups(0, nullptr);
    if (count < 0) return false;
    rootGroups_.resize(size_t(count));
    return ::getgroups(count, rootGroups_.data()) == count;
  }
  // The groups first: a process that is no longer root may not change them.
  bool Become() {
    const bool done = ::setgroups(user_.groups.size(), user_.groups.data()) == 0 &&
                      ::setresgid(user_.group, user_.group, root_.sgid) == 0 &&
                      ::setresuid(user_.uid, user_.uid, root_.suid) == 0;
    KeepDumpable();
    return done;
  }
  bool BackToRoot() {
    const bool done = ::setresuid(root_.uid, root_.euid, root_.suid) == 0 &&
                      ::setresgid(root_.gid, root_.egid, root_.sgid) == 0 &&
                      ::setgroups(rootGroups_.size(), rootGroups_.data()) == 0;
    KeepDumpable();
    return done;
  }
  // A change of ids leaves the process unable to dump its core or be traced by a
  // debugger: it is kept as it was, as a program its user starts is.
  static void KeepDumpable() { ::prctl(PR_SET_DUMPABLE, 1); }

  struct Ids {
    uid_t uid = 0, euid = 0, suid = 0;
    gid_t gid = 0, egid = 0, sgid = 0;
  };
  TestUser user_;
  Ids root_;
  std::vector<gid_t> rootGroups_;
  bool ok_ = false;
};

// Gives `folder` and everything in it to `user` (links themselves, never followed); false
// when an entry could not be given.
inline bool GiveFolderTo(const QString& folder, const TestUser& user) {
  bool given = ::lchown(QFile::encodeName(folder).constData(), user.uid, user.group) == 0;
  QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
  while (entries.hasNext())
    given = ::lchown(QFile::encodeName(entries.next()).constData(), user.uid, user.group) == 0 && given;
  return given;
}
