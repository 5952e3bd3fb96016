// What the kernel reports of the entries of one folder as they are made, opened or moved
// there (inotify), for tests that must know what a command did to a folder, not only
// what it left.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

#include <sys/inotify.h>
#include <unistd.h>

class FolderEvents {
 public:
  // Watches `folder` for the events of `mask` (IN_OPEN, IN_CREATE | IN_MOVED_TO ...).
  FolderEvents(const QString& folder, uint32_t mask) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), mask), 0) << folder.toStdString();
  }
  ~FolderEvents() { ::close(fd_); }
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  // The names of the entries of the events since the last call, one for each event, in
  // their order; the events of the folder itself are left out. The kernel queues each
  // event as the call that caused it returns, so every one is here.
  QStringList Take() {
    QStringList names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t size; (size = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        EXPECT_FALSE(event->mask & IN_Q_OVERFLOW) << "events were lost";
        if (event->len > 0) names << QFile::decodeName(event->name);
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};
