#include "core/files/FileLockHolders.h"

#include "core/files/FolderEntries.h"

#include <QByteArray>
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

// The most that is read of the kernel's list of locks, of a process's status and of what
// the kernel tells of one of its descriptors.
constexpr qsizetype kListCapacity = 16 * 1024 * 1024;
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

// One lock as the kernel's list shows it: "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952929 0 EOF",
// "2: OFDLCK ADVISORY  READ  -1 fe:00:10952929 100 100"; a lock waited for: "3: -> FLOCK ...".
struct LockLine {
  FileLockKind kind = FileLockKind::Flock;
  bool exclusive = false;
  qint64 process = 0;
  QByteArray file;  // "major:minor:inode"
  qint64 start = 0;
  qint64 end = -1;  // -1: to the end of any file
};

std::optional<LockLine> ParseLockLine(const QByteArray& text) {
  QList<QByteArray> words = text.simplified().split(' ');
  if (words.size() < 8 || words[1] == "->") return std::nullopt;
  LockLine line;
  if (words[1] == "FLOCK") line.kind = FileLockKind::Flock;
  else if (words[1] == "OFDLCK") line.kind = FileLockKind::OwnDescription;
  else return std::nullopt;
  line.exclusive = words[3] == "WRITE";
  line.process = words[4].toLongLong();
  line.file = words[5];
  line.start = words[6].toLongLong();
  line.end = words[7] == "EOF" ? -1 : words[7].toLongLong();
  return line;
}

bool Covers(const LockLine& line, FileLockKind kind, off_t byte) {
  if (line.kind != kind) return false;
  return kind == FileLockKind::Flock || (line.start <= byte && (line.end < 0 || line.end >= byte));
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

bool AllDigits(const QByteArray& name) {
  return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<FileLockHolder> FileLockHolders(const struct stat& file, FileLockKind kind, off_t byte) {
  std::vector<FileLockHolder> holders;
  const FolderFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!proc.valid()) return holders;
  const auto holderOf = [&](qint64 process) -> FileLockHolder& {
    for (FileLockHolder& holder : holders)
      if (holder.process == process) return holder;
    holders.push_back({});
    holders.back().process = process;
    return holders.back();
  };

  // The descriptors of every process this user may look into: those of the file, found
  // without the file system being asked (a share that does not answer holds nothing
  // up), and what the kernel shows of their locks.
  std::set<qint64> lookedInto;
  for (const QByteArray& entry : EntryNamesAt(proc.get())) {
    if (!AllDigits(entry)) continue;
    const FolderFd descriptors(::openat(proc.get(), (entry + "/fd").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptors.valid()) continue;
    const qint64 process = entry.toLongLong();
    lookedInto.insert(process);
    for (const QByteArray& fd : EntryNamesAt(descriptors.get())) {
      struct statx info {};
      if (!AllDigits(fd) ||
          ::statx(descriptors.get(), fd.constData(), AT_STATX_DONT_SYNC, STATX_TYPE | STATX_INO, &info) != 0 ||
          info.stx_ino != file.st_ino || makedev(info.stx_dev_major, info.stx_dev_minor) != file.st_dev)
        continue;
      const QByteArray shown = ReadAt(proc.get(), entry + "/fdinfo/" + fd, kDescriptorCapacity);
      for (const QByteArray& text : shown.split('\n')) {
        if (!text.startsWith("lock:")) continue;
        const std::optional<LockLine> line = ParseLockLine(text.mid(5));
        if (!line || !Covers(*line, kind, byte)) continue;
        FileLockHolder& holder = holderOf(process);
        holder.lookedInto = true;
        holder.exclusive = holder.exclusive || line->exclusive;
      }
    }
  }

  // A flock the kernel's list names by a process this user may not look into. The list
  // shows the file by the device its file system names (not the one stat answers on every
  // file system): a file of another device with the same inode number may add a holder,
  // never hide one.
  if (kind == FileLockKind::Flock) {
    const QByteArray inode = ':' + QByteArray::number(qulonglong(file.st_ino));
    const QByteArray device =
        QByteArray::number(major(file.st_dev), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(minor(file.st_dev), 16).rightJustified(2, '0') + inode;
    std::vector<LockLine> exact;
    std::vector<LockLine> sameInode;
    for (const QByteArray& text : ReadAt(proc.get(), "locks", kListCapacity).split('\n')) {
      const std::optional<LockLine> line = ParseLockLine(text);
      if (!line || line->kind != kind || line->process <= 0) continue;
      if (line->file == device) exact.push_back(*line);
      else if (line->file.endsWith(inode) && line->file.count(':') == 2) sameInode.push_back(*line);
    }
    for (const LockLine& line : exact.empty() ? sameInode : exact) {
      if (lookedInto.count(line.process)) continue;
      FileLockHolder& holder = holderOf(line.process);
      holder.exclusive = holder.exclusive || line.exclusive;
    }
  }
  for (FileLockHolder& holder : holders) Describe(proc.get(), &holder);
  // A process the list names that has ended since is no holder.
  std::erase_if(holders, [](const FileLockHolder& holder) { return !holder.lookedInto && !holder.described; });
  return holders;
}
