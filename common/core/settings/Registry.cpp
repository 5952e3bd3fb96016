#include "core/settings/Registry.h"

#include "core/texts/CaseFold.h"
#include "core/EventLoopTurn.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/WholeFile.h"
#include "core/settings/RegistryHive.h"
#include "core/settings/RegistryReadPass.h"

#include "TWACMisc.h"
#include "Utf16.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001u});
const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002u});

namespace {

enum class Root { CurrentUser, LocalMachine };

const char16_t* RootName(Root root) {
  return root == Root::CurrentUser ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE";
}

// Identifies one version of the hive file: the file is only ever replaced by a rename,
// so a new version has a new inode, and a file edited in place changes size or times.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileStamp Of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

struct HiveState {
  std::mutex lock;
  std::string filePath;  // the file that `hive` was read from
  bool valid = false;
  FileStamp stamp;
  RegistryHive hive;
  bool damaged = false;  // the file has lines that could not be read
  std::string damagedFile;  // the file found damaged since the start, for the user
  // An open RegistryWriteBatch: its depth, the lock file it holds and whether `hive`
  // has changes that are not written yet.
  int batchDepth = 0;
  int batchLockFd = -1;
  bool batchDirty = false;
  uint64_t checkedTurn = 0;  // the main loop's turn in which the file was last looked at
};

HiveState& State(Root root) {
  static HiveState states[2];
  return states[root == Root::CurrentUser ? 0 : 1];
}

std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/TWK";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/TWK";
}

constexpr char kUserHiveName[] = "registry.reg";
constexpr char kMachineHiveName[] = "machine.reg";

std::string HiveFile(Root root) {
  return ConfigFolder() + '/' + (root == Root::CurrentUser ? kUserHiveName : kMachineHiveName);
}

int32_t StatusOfErrno(int error) {
  switch (error) {
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    default: return ERROR_REGISTRY_IO_FAILED;
  }
}

// What the status of this thread's last change leaves out: the file the system refused,
// and its reason (errno), 0 when the change did not fail that way.
struct WriteFailure {
  std::string file;
  int error = 0;
};
thread_local WriteFailure t_writeFailure;

// The status of a change that failed at the file `path`, kept with the system's reason.
int32_t ChangeFailure(const std::string& path, int error) {
  t_writeFailure = {path, error};
  return StatusOfErrno(error);
}

void LogDamage(const std::string& path, const std::vector<RegistryProblem>& problems) {
  constexpr size_t kShown = 5;
  for (size_t i = 0; i < problems.size() && i < kShown; ++i) {
    if (problems[i].line > 0) {
      fnLogMsg(0, nullptr, kLogNotice, 0, u"Settings file %S, line %d cannot be read (%S); the line is ignored",
               path.c_str(), problems[i].line, problems[i].reason.c_str());
    } else {
      fnLogMsg(0, nullptr, kLogNotice, 0, u"Settings file %S: %S", path.c_str(), problems[i].reason.c_str());
    }
  }
  if (problems.size() > kShown)
    fnLogMsg(0, nullptr, kLogNotice, 0, u"Settings file %S: %d more lines cannot be read", path.c_str(),
             int(problems.size() - kShown));
  fnLogMsg(0, nullptr, kLogNotice, 0,
           u"Settings file %S is damaged: the values that could be read are kept; the file as found is "
           u"saved as %S.bad when settings are next written",
           path.c_str(), path.c_str());
}

bool ReadWholeFile(int fd, std::string& text) {
  text.clear();
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, size_t(n));
  }
}

// Brings the parsed hive up to date with its file; call with the state's lock held.
int32_t Refresh(HiveState& st, Root root) {
  if (st.batchDirty) return ERROR_SUCCESS;  // the newest version is ours, in memory
  const std::string path = HiveFile(root);
  if (path != st.filePath) {
    st.filePath = path;
    st.valid = false;
    // The first look at a settings folder clears what writes killed before their rename
    // left in it: the hives' and the mail password file's. The settings folder is the
    // user's own, never below the application folder, and is opened without asking the
    // settings where that folder is: they are being read.
    const FolderFd folder(OpenFolderNoLink(QFile::decodeName(path.substr(0, path.rfind('/')).c_str())));
    RemoveAbandonedScratchFilesAt(folder.get(), IsWholeFileScratchName);
  }
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0) {
    if (errno != ENOENT) return ChangeFailure(path, errno);
    if (!st.valid || st.stamp.exists) {
      st.hive = RegistryHive();
      st.hive.keys[u""];
      st.stamp = FileStamp();
      st.damaged = false;
      st.valid = true;
    }
    return ERROR_SUCCESS;
  }
  if (st.valid && FileStamp::Of(sb) == st.stamp) return ERROR_SUCCESS;

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ChangeFailure(path, errno);
  std::string text;
  const bool read = ::fstat(fd, &sb) == 0 && ReadWholeFile(fd, text);
  const int readError = errno;
  ::close(fd);
  if (!read) return ChangeFailure(path, readError);

  std::vector<RegistryProblem> problems;
  st.hive = ParseRegistryText(text, RootName(root), &problems);
  st.stamp = FileStamp::Of(sb);
  st.damaged = !problems.empty();
  st.valid = true;
  if (st.damaged) {
    LogDamage(path, problems);
    if (root == Root::CurrentUser) st.damagedFile = path;
  }
  return ERROR_SUCCESS;
}

// The status of a hive file (or its lock file or folder) that could not be written; the
// system's reason goes to the log, as the status alone does not keep it, and is kept for
// LastSettingsFileFailure.
int32_t HiveWriteFailure(const std::string& path, int error) {
  const QString reason = SystemErrorText(error);
  fnLogMsg(0, nullptr, kLogNotice, 0, u"Settings file %S cannot be written: %s", path.c_str(),
           reinterpret_cast<const char16_t*>(reason.utf16()));
  return ChangeFailure(path, error);
}

// Writes the hive to its file: a temporary file beside it, flushed to disk, then
// renamed over it. Call with the state's lock and the lock file held.
int32_t WriteHive(HiveState& st, Root root) {
  const std::string& path = st.filePath;
  const std::string text = FormatRegistryText(st.hive, RootName(root));
  QString scratch;
  const int fd = CreateScratchFile(QFile::decodeName(path.substr(0, path.rfind('/')).c_str()), 0600, &scratch);
  if (fd < 0) return HiveWriteFailure(path, errno);
  const std::string temp = QFile::encodeName(scratch).toStdString();
  // The reason kept is the first call's that failed: a later call may change errno.
  int error = WriteAllBytes(fd, text.data(), text.size());
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return HiveWriteFailure(path, error);
  }
  ReachScratchStep(scratch);
  if (st.damaged) {
    // Keep the damaged file as it was found, for whoever wants to recover its rest.
    const std::string kept = path + ".bad";
    ::unlink(kept.c_str());
    if (::link(path.c_str(), kept.c_str()) == 0)
      fnLogMsg(0, nullptr, kLogNotice, 0, u"Settings file %S: the damaged file is kept as %S", path.c_str(),
               kept.c_str());
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return HiveWriteFailure(path, error);
  }
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0) {
    st.valid = false;
    return ERROR_SUCCESS;
  }
  st.stamp = FileStamp::Of(sb);
  st.damaged = false;
  return ERROR_SUCCESS;
}

int32_t MakeFolders(const std::string& file) {
  std::string folder = file.substr(0, file.rfind('/'));
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return HiveWriteFailure(part, errno);
  }
  return ERROR_SUCCESS;
}

// Refresh for a read: the file is looked at once per turn of the main loop, so that a
// dialog reading many values pays for one look, while a change another program made is
// still seen from the next turn on. Elsewhere (workers, no loop running) it is looked at
// once per read pass, or else on every read.
thread_local uint64_t t_readPass = 0;  // the open RegistryReadPass of the thread, 0: none
std::atomic<uint64_t> g_readPasses{0};

int32_t RefreshForRead(HiveState& st, Root root) {
  uint64_t turn = CurrentEventLoopTurn();
  if (turn == 0) turn = t_readPass;
  if (turn != 0 && st.valid && st.checkedTurn == turn) return ERROR_SUCCESS;
  const int32_t status = Refresh(st, root);
  st.checkedTurn = status == ERROR_SUCCESS ? turn : 0;
  return status;
}

// Reads the hive under the in-process lock, fresh from its file.
template <class Reader>
int32_t ReadHive(Root root, Reader&& reader) {
  HiveState& st = State(root);
  std::lock_guard guard(st.lock);
  if (const int32_t status = RefreshForRead(st, root)) return status;
  return reader(static_cast<const RegistryHive&>(st.hive));
}

// Takes the lock file of the hive file `path` (creating its folders); waits while
// another process holds it.
int32_t LockHiveFile(const std::string& path, int& lockFd) {
  if (const int32_t status = MakeFolders(path)) return status;
  const std::string lockPath = path + ".lock";
  lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return HiveWriteFailure(lockPath, errno);
  while (::flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int error = errno;
      ::close(lockFd);
      lockFd = -1;
      return HiveWriteFailure(lockPath, error);
    }
  }
  return ERROR_SUCCESS;
}

// Changes the hive: under the lock file, re-reads the file, applies `change` (which sets
// `changed` when it changed anything) and writes the file back (inside a write batch:
// when the batch ends).
template <class Change>
int32_t ChangeHive(Root root, Change&& change) {
  HiveState& st = State(root);
  std::lock_guard guard(st.lock);
  t_writeFailure = {};
  const bool inBatch = st.batchLockFd >= 0;
  int lockFd = -1;
  if (!inBatch) {
    if (const int32_t status = LockHiveFile(HiveFile(root), lockFd)) return status;
  }
  int32_t status = Refresh(st, root);
  if (status == ERROR_SUCCESS) {
    bool changed = false;
    status = change(st.hive, changed);
    if (status == ERROR_SUCCESS && changed) {
      if (inBatch) {
        st.batchDirty = true;
      } else {
        status = WriteHive(st, root);
        if (status != ERROR_SUCCESS) st.valid = false;  // the file still has the old version
      }
    }
  }
  if (lockFd >= 0) ::close(lockFd);  // releases the lock
  return status;
}

Root RootOf(HKEY key) { return key == HKEY_LOCAL_MACHINE ? Root::LocalMachine : Root::CurrentUser; }

// ---- Handles ----

struct OpenKey {
  Root root = Root::CurrentUser;
  std::u16string path;  // FoldCase of the key's path
};

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, OpenKey> keys;
  uintptr_t next = 0x100;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

bool Resolve(HKEY key, OpenKey& out) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    out = {key == HKEY_CURRENT_USER ? Root::CurrentUser : Root::LocalMachine, {}};
    return true;
  }
  HandleTable& table = Handles();
  std::lock_guard guard(table.lock);
  const auto it = table.keys.find(reinterpret_cast<uintptr_t>(key));
  if (it == table.keys.end()) return false;
  out = it->second;
  return true;
}

HKEY NewHandle(const OpenKey& key) {
  HandleTable& table = Handles();
  std::lock_guard guard(table.lock);
  const uintptr_t id = table.next++;
  table.keys.emplace(id, key);
  return reinterpret_cast<HKEY>(id);
}

std::u16string_view Text(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

std::u16string ChildPath(const std::u16string& parent, std::u16string_view sub) {
  if (parent.empty()) return std::u16string(sub);
  if (sub.empty()) return parent;
  return parent + u'\\' + std::u16string(sub);
}

bool ValidKeyName(std::u16string_view path) {
  return path.find_first_of(u"\n\r") == std::u16string_view::npos;
}

const RegistryKeyNode* FindKey(const RegistryHive& hive, const std::u16string& foldedPath) {
  const auto it = hive.keys.find(foldedPath);
  return it == hive.keys.end() ? nullptr : &it->second;
}

// Calls visit(node) for every direct sub-key of the key `foldedPath`; stops when it answers false.
template <class Visit>
void ForEachChild(const RegistryHive& hive, const std::u16string& foldedPath, Visit&& visit) {
  const std::u16string prefix = foldedPath.empty() ? std::u16string() : foldedPath + u'\\';
  for (auto it = hive.keys.lower_bound(prefix); it != hive.keys.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (it->first.size() == prefix.size()) continue;  // the root itself
    if (it->first.find(u'\\', prefix.size()) != std::u16string::npos) continue;
    if (!visit(it->second)) return;
  }
}

int32_t CopyName(std::u16string_view name, char16_t* buffer, uint32_t* capacity) {
  if (!buffer || !capacity) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *capacity) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *capacity = uint32_t(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

// Read passes are numbered apart from the event loop's turns.
RegistryReadPass::RegistryReadPass() : outer_(t_readPass) {
  if (t_readPass == 0) t_readPass = (uint64_t{1} << 63) | ++g_readPasses;
}

RegistryReadPass::~RegistryReadPass() { t_readPass = outer_; }

std::string SettingsFilePath() { return HiveFile(Root::CurrentUser); }

SettingsFileFailure LastSettingsFileFailure() {
  if (t_writeFailure.error == 0) return {};
  return {t_writeFailure.file, SystemErrorText(t_writeFailure.error).toStdString()};
}

std::string DamagedSettingsFile() {
  HiveState& st = State(Root::CurrentUser);
  std::lock_guard guard(st.lock);
  Refresh(st, Root::CurrentUser);
  return st.damagedFile;
}

int32_t RegCreateKey(HKEY parent, const char16_t* subKey, HKEY* result, uint32_t* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey base;
  if (!Resolve(parent, base)) return ERROR_INVALID_HANDLE;
  const std::u16string sub = NormalizeKeyPath(Text(subKey));
  if (!ValidKeyName(sub) || !IsAllowedKeyPath(ChildPath(base.path, sub))) return ERROR_INVALID_PARAMETER;
  const std::u16string path = ChildPath(base.path, FoldCase(sub));
  bool existed = false;
  int32_t status = ReadHive(base.root, [&](const RegistryHive& hive) {
    if (!FindKey(hive, base.path)) return ERROR_KEY_DELETED;
    existed = FindKey(hive, path) != nullptr;
    return ERROR_SUCCESS;
  });
  if (status == ERROR_SUCCESS && !existed) {
    status = ChangeHive(base.root, [&](RegistryHive& hive, bool& changed) {
      const RegistryKeyNode* parentNode = FindKey(hive, base.path);
      if (!parentNode) return ERROR_KEY_DELETED;
      existed = FindKey(hive, path) != nullptr;
      if (!existed) {
        EnsureRegistryKey(hive, ChildPath(parentNode->path, sub));
        changed = true;
      }
      return ERROR_SUCCESS;
    });
  }
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle({base.root, path});
  return ERROR_SUCCESS;
}

int32_t RegOpenKey(HKEY parent, const char16_t* subKey, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey base;
  if (!Resolve(parent, base)) return ERROR_INVALID_HANDLE;
  const std::u16string path = ChildPath(base.path, FoldCase(NormalizeKeyPath(Text(subKey))));
  const int32_t status = ReadHive(base.root, [&](const RegistryHive& hive) {
    if (!FindKey(hive, base.path)) return ERROR_KEY_DELETED;
    return FindKey(hive, path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (status == ERROR_SUCCESS) *result = NewHandle({base.root, path});
  return status;
}

int32_t RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  HandleTable& table = Handles();
  std::lock_guard guard(table.lock);
  return table.keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int32_t RegQueryValue(HKEY key, const char16_t* name, uint32_t* type, void* data, uint32_t* size) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  const std::u16string folded = FoldCase(Text(name));
  return ReadHive(open.root, [&](const RegistryHive& hive) {
    const RegistryKeyNode* node = FindKey(hive, open.path);
    if (!node) return ERROR_KEY_DELETED;
    const auto it = node->values.find(folded);
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const RegistryValue& value = it->second;
    if (type) *type = value.type;
    if (!size) return ERROR_SUCCESS;
    const uint32_t needed = uint32_t(value.data.size());
    if (data && *size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (data && needed) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
  });
}

int32_t RegSetValue(HKEY key, const char16_t* name, uint32_t type, const void* data, uint32_t size) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  const std::u16string_view valueName = Text(name);
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> newData(bytes, bytes + size);
  return ChangeHive(open.root, [&](RegistryHive& hive, bool& changed) {
    const auto node = hive.keys.find(open.path);
    if (node == hive.keys.end()) return ERROR_KEY_DELETED;
    auto [it, inserted] = node->second.values.try_emplace(FoldCase(valueName));
    RegistryValue& value = it->second;
    if (inserted) value.name = std::u16string(valueName);
    if (inserted || value.type != type || value.data != newData) {
      value.type = type;
      value.data = std::move(newData);
      changed = true;
    }
    return ERROR_SUCCESS;
  });
}

int32_t RegDeleteValue(HKEY key, const char16_t* name) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  const std::u16string folded = FoldCase(Text(name));
  return ChangeHive(open.root, [&](RegistryHive& hive, bool& changed) {
    const auto node = hive.keys.find(open.path);
    if (node == hive.keys.end()) return ERROR_KEY_DELETED;
    if (node->second.values.erase(folded) == 0) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

int32_t RegDeleteTree(HKEY key, const char16_t* subKey) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  const std::u16string sub = FoldCase(NormalizeKeyPath(Text(subKey)));
  const std::u16string path = ChildPath(open.path, sub);
  return ChangeHive(open.root, [&](RegistryHive& hive, bool& changed) {
    if (!hive.keys.count(open.path)) return ERROR_KEY_DELETED;
    const auto target = hive.keys.find(path);
    if (target == hive.keys.end()) return ERROR_FILE_NOT_FOUND;
    if (!target->second.values.empty()) changed = true;
    target->second.values.clear();
    const std::u16string prefix = path.empty() ? std::u16string() : path + u'\\';
    for (auto it = hive.keys.lower_bound(prefix); it != hive.keys.end();) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      if (it->first.empty()) {  // the root key stays
        ++it;
        continue;
      }
      it = hive.keys.erase(it);
      changed = true;
    }
    // Without a sub-key the key itself stays (emptied); else it goes too.
    if (!sub.empty()) {
      hive.keys.erase(path);
      changed = true;
    }
    return ERROR_SUCCESS;
  });
}

int32_t RegQueryInfoKey(HKEY key, uint32_t* subKeyCount, uint32_t* valueCount) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  return ReadHive(open.root, [&](const RegistryHive& hive) {
    const RegistryKeyNode* node = FindKey(hive, open.path);
    if (!node) return ERROR_KEY_DELETED;
    if (valueCount) *valueCount = uint32_t(node->values.size());
    if (subKeyCount) {
      uint32_t count = 0;
      ForEachChild(hive, open.path, [&](const RegistryKeyNode&) { return ++count, true; });
      *subKeyCount = count;
    }
    return ERROR_SUCCESS;
  });
}

int32_t RegEnumKey(HKEY key, uint32_t index, char16_t* name, uint32_t* capacity) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  return ReadHive(open.root, [&](const RegistryHive& hive) {
    if (!FindKey(hive, open.path)) return ERROR_KEY_DELETED;
    int32_t status = ERROR_NO_MORE_ITEMS;
    uint32_t at = 0;
    ForEachChild(hive, open.path, [&](const RegistryKeyNode& child) {
      if (at++ != index) return true;
      const size_t slash = child.path.rfind(u'\\');
      status = CopyName(slash == std::u16string::npos ? std::u16string_view(child.path)
                                                     : std::u16string_view(child.path).substr(slash + 1),
                        name, capacity);
      return false;
    });
    return status;
  });
}

int32_t RegEnumValue(HKEY key, uint32_t index, char16_t* name, uint32_t* capacity, uint32_t* type) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  return ReadHive(open.root, [&](const RegistryHive& hive) {
    const RegistryKeyNode* node = FindKey(hive, open.path);
    if (!node) return ERROR_KEY_DELETED;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->values.begin();
    std::advance(it, index);
    if (type) *type = it->second.type;
    return CopyName(it->second.name, name, capacity);
  });
}

RegistryWriteBatch::RegistryWriteBatch(HKEY root) : root_(root == HKEY_LOCAL_MACHINE ? 1 : 0) {
  HiveState& st = State(RootOf(root));
  std::lock_guard guard(st.lock);
  if (st.batchDepth == 0) {
    int lockFd = -1;
    if (LockHiveFile(HiveFile(RootOf(root)), lockFd) != ERROR_SUCCESS) return;  // changes write one by one
    st.batchLockFd = lockFd;
  }
  ++st.batchDepth;
  open_ = true;
}

RegistryWriteBatch::~RegistryWriteBatch() { End(); }

int32_t RegistryWriteBatch::End() {
  if (!open_) return ERROR_SUCCESS;
  open_ = false;
  const Root root = root_ == 1 ? Root::LocalMachine : Root::CurrentUser;
  HiveState& st = State(root);
  std::lock_guard guard(st.lock);
  if (--st.batchDepth > 0) return ERROR_SUCCESS;
  int32_t status = ERROR_SUCCESS;
  if (st.batchDirty) {
    st.batchDirty = false;
    t_writeFailure = {};
    status = WriteHive(st, root);
    if (status != ERROR_SUCCESS) st.valid = false;
  }
  ::close(st.batchLockFd);
  st.batchLockFd = -1;
  return status;
}
