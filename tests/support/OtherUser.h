// A second user of the computer, as on a shared application folder: an unprivileged uid
// that a test run as root (as the tests run in CI) switches to in a child process.
#pragma once

#include "support/ChildProcess.h"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr uid_t kOtherUser = 65534;

// A group the account files know nothing of (no entry, no member, no account's own
// group): only a process given it holds it, as a program started for its user may.
inline constexpr gid_t kUnlistedGroup = 64100;

// Whether this test program can run work as kOtherUser.
inline bool CanBeOtherUser() { return ::geteuid() == 0; }

// A user of the computer: its uid, its own group, and the other groups it belongs to.
struct TestUser {
  uid_t uid;
  gid_t group;
  std::vector<gid_t> groups;
};

// In a child made with fork(): becomes `user`, or ends the child with 100.
inline void BecomeUser(const TestUser& user) {
  if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.group) != 0 ||
      ::setuid(user.uid) != 0)
    ::_exit(100);
}

inline void BecomeOtherUser() { BecomeUser({kOtherUser, kOtherUser, {}}); }

// Runs `work` in a child as `user`; answers what it answers (0: as expected), 100 when
// the child could not become that user, 102 when it did not end by itself.
inline int AsUser(const TestUser& user, const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    BecomeUser(user);
    ::_exit(work());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 101;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

inline int AsOtherUser(const std::function<int()>& work) { return AsUser({kOtherUser, kOtherUser, {}}, work); }

// Runs `work` in a child as `user` and answers the text it answers; "child failed: <code>"
// (as AsUser) when it did not end as it should.
inline std::string AsUserAnswering(const TestUser& user, const std::function<std::string()>& work) {
  return InChildAnswering([&user] { BecomeUser(user); }, work);
}

// The folders a family or an office shares: Sticky, one every user may write and only a
// file's owner may remove a file from (1777, as the temporary folder); Group, one the
// members of kOtherUser's group may write, whose new files belong to that group (setgid,
// 2770). Turns the existing folder `path` into one; false when it cannot.
enum class SharedFolderKind { Sticky, Group };
inline bool MakeSharedFolder(const char* path, SharedFolderKind kind) {
  if (kind == SharedFolderKind::Sticky) return ::chmod(path, 01777) == 0;
  return ::chown(path, ::geteuid(), kOtherUser) == 0 && ::chmod(path, 02770) == 0;
}
