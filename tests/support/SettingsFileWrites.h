// Counts how often the settings file is replaced (each durable write renames a new
// version over it) while the watcher lives, through inotify on its folder.
#pragma once

#include "support/TestEnv.h"

#include <QDir>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

class SettingsFileWrites {
 public:
  SettingsFileWrites() {
    const QString folder = TestHome() + QStringLiteral("/.config/TWK");
    QDir().mkpath(folder);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_MOVED_TO);
  }
  ~SettingsFileWrites() {
    if (fd_ >= 0) ::close(fd_);
  }
  SettingsFileWrites(const SettingsFileWrites&) = delete;
  SettingsFileWrites& operator=(const SettingsFileWrites&) = delete;

  // Replacements of the current user's settings file since the last call; -1 when the
  // folder cannot be watched.
  int count() {
    if (fd_ < 0) return -1;
    alignas(inotify_event) char buffer[8192];
    while (true) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::strcmp(event->name, "registry.reg") == 0) ++count_;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    const int seen = count_;
    count_ = 0;
    return seen;
  }

 private:
  int fd_ = -1;
  int count_ = 0;
};
