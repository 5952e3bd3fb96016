#include "core/files/FileLockHolders.h"

#include "core/files/FolderEntries.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The most that is read of the kernel's list of locks, of the list of mounts, of a
// process's status and of what the kernel tells of one of its descriptors.
constexpr qsizetype kListCapacity = 16 * 1024 * 1024;
constexpr qsizetype kMountsCapacity = 4 * 1024 * 1024;
constexpr qsizetype kStatusCapacity = 64 * 1024;
constexpr qsizetype kDescriptorCapacity = 1024 * 1024;

// What the file `name` of the open folder `folder` holds from its start, at most
// `capacity` bytes; empty when it cannot be read.
QByteArray ReadAt(int folder, const QByteArray& name, qsizetype capacity) {
  const FolderFd fd(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  QByteArray text;
  if (!fd.valid()) return text;
  qsizetype got = 0;
  for (;;) {
    if (text.size() - got < 4096) text.resize(qMin(capacity, qMax<qsizetype>(4096, text.size() * 2)));
    if (got >= text.size()) break;
    const ssize_t n = ::read(fd.get(), text.data() + got, size_t(text.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  text.resize(got);
  return text;
}

bool AllDigits(const QByteArray& name) {
  return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file asked about: as stat answers (by which a descriptor of it is found), and as the
// kernel's lists name it, "major:minor:inode" in hexadecimal device numbers of the file
// system that holds it: the device its mount shows, which stat does not answer on every
// file system (a sub-volume, an overlay).
struct LockedFile {
  dev_t device = 0;
  ino_t inode = 0;
  QByteArray listed;
  bool valid = false;
};

QByteArray Hex(unsigned number) { return QByteArray::number(number, 16).rightJustified(2, '0'); }

LockedFile LockedFileAt(int proc, int folder, const QByteArray& name) {
  LockedFile file;
  struct statx info {};
  const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | (name.isEmpty() ? AT_EMPTY_PATH : 0);
  if (::statx(folder, name.isEmpty() ? "" : name.constData(), flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) != 0)
    return file;
  file.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  file.inode = info.stx_ino;
  unsigned major = info.stx_dev_major;
  unsigned minor = info.stx_dev_minor;
  if (info.stx_mask & STATX_MNT_ID) {
    // "36 35 98:0 /mnt1 /mnt2 rw ...": the mount's number, its parent's, its device.
    const QByteArray id = QByteArray::number(qulonglong(info.stx_mnt_id)) + ' ';
    for (const QByteArray& line : ReadAt(proc, "self/mountinfo", kMountsCapacity).split('\n')) {
      if (!line.startsWith(id)) continue;
      const QList<QByteArray> words = line.split(' ');
      const QList<QByteArray> numbers = words.size() > 2 ? words[2].split(':') : QList<QByteArray>();
      bool majorOk = false;
      bool minorOk = false;
      const unsigned mountMajor = numbers.size() == 2 ? numbers[0].toUInt(&majorOk) : 0;
      const unsigned mountMinor = numbers.size() == 2 ? numbers[1].toUInt(&minorOk) : 0;
      if (majorOk && minorOk) {
        major = mountMajor;
        minor = mountMinor;
      }
      break;
    }
  }
  file.listed = Hex(major) + ':' + Hex(minor) + ':' + QByteArray::number(qulonglong(file.inode));
  file.valid = true;
  return file;
}

// One lock as the kernel's list shows it: "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952929 0 EOF",
// "2: OFDLCK ADVISORY  READ  -1 fe:00:10952929 100 100", "3: POSIX  ADVISORY  READ 77 ...";
// a lock waited for: "4: -> FLOCK ...". A descriptor's "lock:" lines are alike.
struct LockLine {
  FileLockKind kind = FileLockKind::Flock;
  bool exclusive = false;
  qint64 process = 0;
  QByteArray file;  // "major:minor:inode"
  qint64 start = 0;
  qint64 end = -1;  // -1: to the end of any file

  bool sameLock(const LockLine& other) const {
    return kind == other.kind && exclusive == other.exclusive && file == other.file && start == other.start &&
           end == other.end;
  }
};

std::optional<LockLine> ParseLockLine(const QByteArray& text) {
  const QList<QByteArray> words = text.simplified().split(' ');
  if (words.size() < 8 || words[1] == "->") return std::nullopt;
  LockLine line;
  if (words[1] == "FLOCK") line.kind = FileLockKind::Flock;
  else if (words[1] == "OFDLCK") line.kind = FileLockKind::OwnDescription;
  else if (words[1] == "POSIX") line.kind = FileLockKind::Record;
  else return std::nullopt;
  line.exclusive = words[3] == "WRITE";
  line.process = words[4].toLongLong();
  line.file = words[5];
  line.start = words[6].toLongLong();
  line.end = words[7] == "EOF" ? -1 : words[7].toLongLong();
  return line;
}

bool Asked(const LockLine& line, const FileLockQuestion& question) {
  if (std::find(question.kinds.begin(), question.kinds.end(), line.kind) == question.kinds.end()) return false;
  if (question.type == FileLockQuestion::Type::Read && line.exclusive) return false;
  if (question.type == FileLockQuestion::Type::Write && !line.exclusive) return false;
  if (line.kind == FileLockKind::Flock) return true;
  return line.start <= qint64(question.last) && (line.end < 0 || line.end >= qint64(question.first));
}

// The ids of a line of a process's status ("Uid:\treal\teffective\tsaved\tfile system").
std::vector<uint32_t> Numbers(const QByteArray& line) {
  std::vector<uint32_t> numbers;
  for (const QByteArray& word : line.mid(line.indexOf(':') + 1).simplified().split(' ')) {
    bool ok = false;
    const uint32_t number = word.toUInt(&ok);
    if (ok) numbers.push_back(number);
  }
  return numbers;
}

// The holder's name and the user and groups its accesses to files are judged by.
void Describe(int proc, FileLockHolder* holder) {
  bool user = false;
  bool group = false;
  const QByteArray status = ReadAt(proc, QByteArray::number(holder->process) + "/status", kStatusCapacity);
  for (const QByteArray& line : status.split('\n')) {
    if (line.startsWith("Name:")) holder->name = QString::fromUtf8(line.mid(5).trimmed());
    // The fourth id is the one the kernel judges accesses to files by.
    if (const std::vector<uint32_t> ids = Numbers(line); line.startsWith("Uid:") && ids.size() >= 4) {
      holder->credentials.user = ids[3];
      user = true;
    } else if (line.startsWith("Gid:") && ids.size() >= 4) {
      holder->credentials.group = ids[3];
      group = true;
    } else if (line.startsWith("Groups:")) {
      holder->credentials.groups.assign(ids.begin(), ids.end());
    }
  }
  holder->described = user && group;
}

// One search for the holders of the locks the list shows on a file.
class Search {
 public:
  Search(int proc, const LockedFile& file, std::vector<LockLine> listed)
      : proc_(proc), file_(file), listed_(std::move(listed)), open_(listed_) {}

  // What looking into a process came to.
  enum class Look { Looked, Closed, Gone };

  // Looks into the descriptors of `process` (once): each of the file's that shows a lock
  // of the list makes it that lock's holder.
  Look LookInto(qint64 process) {
    if (!looked_.insert(process).second) return Look::Looked;
    const QByteArray entry = QByteArray::number(process);
    const FolderFd descriptors(::openat(proc_, (entry + "/fd").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptors.valid()) return errno == ENOENT || errno == ESRCH ? Look::Gone : Look::Closed;
    // Found without the file system being asked (a share that does not answer holds
    // nothing up).
    for (const QByteArray& fd : EntryNamesAt(descriptors.get())) {
      struct statx info {};
      if (!AllDigits(fd) ||
          ::statx(descriptors.get(), fd.constData(), AT_STATX_DONT_SYNC, STATX_TYPE | STATX_INO, &info) != 0 ||
          info.stx_ino != file_.inode || makedev(info.stx_dev_major, info.stx_dev_minor) != file_.device)
        continue;
      const QByteArray shown = ReadAt(proc_, entry + "/fdinfo/" + fd, kDescriptorCapacity);
      for (const QByteArray& text : shown.split('\n')) {
        if (!text.startsWith("lock:")) continue;
        const std::optional<LockLine> line = ParseLockLine(text.mid(5));
        if (!line || line->file != file_.listed) continue;
        const auto listed =
            std::find_if(listed_.begin(), listed_.end(), [&](const LockLine& one) { return one.sameLock(*line); });
        if (listed == listed_.end()) continue;
        FileLockHolder& holder = HolderOf(process, *listed);
        holder.lookedInto = true;
        Explain(*line);
      }
    }
    return Look::Looked;
  }

  // The holder `process` of the listed lock `line`, named by the list.
  FileLockHolder& HolderOf(qint64 process, const LockLine& line) {
    for (FileLockHolder& holder : holders_) {
      if (holder.process != process) continue;
      holder.exclusive = holder.exclusive || line.exclusive;
      return holder;
    }
    holders_.push_back({});
    FileLockHolder& holder = holders_.back();
    holder.process = process;
    holder.kind = line.kind;
    holder.exclusive = line.exclusive;
    return holder;
  }

  // The listed lock `line` has its holder.
  void Explain(const LockLine& line) {
    const auto open = std::find_if(open_.begin(), open_.end(), [&](const LockLine& one) { return one.sameLock(line); });
    if (open != open_.end()) open_.erase(open);
  }

  bool allExplained() const { return open_.empty(); }
  const std::vector<LockLine>& open() const { return open_; }
  std::vector<FileLockHolder>& holders() { return holders_; }

 private:
  int proc_;
  const LockedFile& file_;
  std::vector<LockLine> listed_;
  std::vector<LockLine> open_;
  std::vector<FileLockHolder> holders_;
  std::set<qint64> looked_;
};

}  // namespace

FileLocks FindFileLocks(int folder, const QByteArray& name, const FileLockQuestion& question) {
  FileLocks found;
  const FolderFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!proc.valid()) return found;
  const LockedFile file = LockedFileAt(proc.get(), folder, name);
  if (!file.valid) return found;

  std::vector<LockLine> listed;
  const qint64 self = ::getpid();
  for (const QByteArray& text : ReadAt(proc.get(), "locks", kListCapacity).split('\n')) {
    const std::optional<LockLine> line = ParseLockLine(text);
    if (!line || line->file != file.listed || !Asked(*line, question)) continue;
    if (question.othersOnly && line->kind == FileLockKind::Record && line->process == self) continue;
    listed.push_back(*line);
  }
  found.listed = int(listed.size());
  if (listed.empty()) return found;

  Search search(proc.get(), file, listed);
  for (const LockLine& line : listed) {
    if (line.process <= 0) continue;
    if (line.kind == FileLockKind::Record) {
      // Its process's own for as long as the process lives.
      search.HolderOf(line.process, line);
      search.Explain(line);
    } else if (line.kind == FileLockKind::Flock && search.LookInto(line.process) == Search::Look::Closed) {
      // Another user's process: named by the list, where its status can be read.
      FileLockHolder probe;
      probe.process = line.process;
      Describe(proc.get(), &probe);
      if (!probe.described) continue;
      FileLockHolder& holder = search.HolderOf(line.process, line);
      holder.described = true;
      holder.name = probe.name;
      holder.credentials = probe.credentials;
      search.Explain(line);
    }
  }
  for (const qint64 process : question.lookFirst) {
    if (search.allExplained()) break;
    if (process > 0) (void)search.LookInto(process);
  }
  // A record lock's holder is its listed process or none this user can find.
  const auto onlyRecords = [&] {
    return std::all_of(search.open().begin(), search.open().end(),
                       [](const LockLine& line) { return line.kind == FileLockKind::Record; });
  };
  if (!onlyRecords()) {
    for (const QByteArray& entry : EntryNamesAt(proc.get())) {
      if (onlyRecords()) break;
      if (AllDigits(entry)) (void)search.LookInto(entry.toLongLong());
    }
  }
  found.unseen = !search.allExplained();
  found.holders = std::move(search.holders());
  for (FileLockHolder& holder : found.holders) {
    if (!holder.described) Describe(proc.get(), &holder);
    if (!holder.described) found.unseen = true;
  }
  // A process the list names that ended since holds nothing any more.
  std::erase_if(found.holders, [](const FileLockHolder& holder) { return !holder.lookedInto && !holder.described; });
  return found;
}
