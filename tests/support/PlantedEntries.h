// Entries another user (kOtherUser) puts in a shared folder where a program might write:
// a link to a file of this user's, a FIFO, and a file of its own that everyone may write.
// A test plants one, runs the program and checks, by StateOf, that nobody changed it.
#pragma once

#include "support/OtherUser.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

enum class Plant { LinkToOwnFile, Fifo, OthersFile };

struct PlantCase {
  const char* name;
  Plant plant;
};
inline constexpr PlantCase kPlants[] = {{"a link to a file of this user's", Plant::LinkToOwnFile},
                                        {"a FIFO", Plant::Fifo},
                                        {"a file of the other user's that everyone may write", Plant::OthersFile}};
inline constexpr SharedFolderKind kSharedFolderKinds[] = {SharedFolderKind::Sticky, SharedFolderKind::Group};
inline const char* SharedFolderKindName(SharedFolderKind kind) {
  return kind == SharedFolderKind::Sticky ? "sticky folder" : "group folder";
}

// What an entry is, read without opening it: enough to tell that nobody changed it.
struct EntryState {
  mode_t mode = 0;
  uid_t owner = 0;
  ino_t inode = 0;
  QByteArray content;  // a file's bytes, a link's target
  bool operator==(const EntryState&) const = default;
};

inline void PrintTo(const EntryState& state, std::ostream* out) {
  *out << "mode " << std::oct << state.mode << std::dec << ", owner " << state.owner << ", inode " << state.inode
       << ", \"" << state.content.toStdString() << '"';
}

inline EntryState StateOf(const QString& path) {
  EntryState state;
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return state;
  state = {info.st_mode, info.st_uid, info.st_ino, {}};
  if (S_ISLNK(info.st_mode)) {
    state.content = QFile::symLinkTarget(path).toUtf8();
  } else if (S_ISREG(info.st_mode)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) state.content = file.readAll();
  }
  return state;
}

// Plants `plant` at `path`, owned by kOtherUser: a link leads to `ownFile`, the other
// user's file holds `othersContent`. False when it could not be made.
inline bool PlantEntry(const QString& path, Plant plant, const QString& ownFile, const QByteArray& othersContent) {
  const QByteArray local = QFile::encodeName(path);
  switch (plant) {
    case Plant::LinkToOwnFile:
      if (::symlink(QFile::encodeName(ownFile).constData(), local.constData()) != 0) return false;
      break;
    case Plant::Fifo:
      if (::mkfifo(local.constData(), 0666) != 0) return false;
      break;
    case Plant::OthersFile: {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(othersContent) != othersContent.size()) return false;
      file.close();
      if (::chmod(local.constData(), 0666) != 0) return false;
      break;
    }
  }
  return ::lchown(local.constData(), kOtherUser, kOtherUser) == 0;
}

// A link kOtherUser makes at `at` (to `target`) in a folder every user may write (the
// folder holding `at` is made sticky 1777): a link of this user's own in a folder only
// it may write is the user's own set-up and is followed.
inline bool PlantOthersLink(const QString& at, const QString& target) {
  const QByteArray folder = QFile::encodeName(at.section(QLatin1Char('/'), 0, -2));
  const QByteArray local = QFile::encodeName(at);
  return ::chmod(folder.constData(), 01777) == 0 &&
         ::symlink(QFile::encodeName(target).constData(), local.constData()) == 0 &&
         ::lchown(local.constData(), kOtherUser, kOtherUser) == 0;
}
