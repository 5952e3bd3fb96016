// A watchdog for work that may open a named pipe a test planted and wait there for good
// (the fault under test): a watch that is not ended within its bound opens the pipes for
// writing, again and again until it is ended, which lets such an open go on (it reads an
// empty file), and then tells that the work was held. The bound only turns a hang into
// a failure; a test that passes never reaches it.
//
//   PipeWatch watch({pipe});
//   DoTheWork();
//   EXPECT_FALSE(watch.End()) << "the work waited on the pipe";
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class PipeWatch {
 public:
  explicit PipeWatch(const QStringList& pipes, std::chrono::seconds bound = std::chrono::seconds(60)) {
    for (const QString& pipe : pipes) pipes_ << QFile::encodeName(pipe);
    watcher_ = std::thread([this, bound] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ended_.wait_for(lock, bound, [this] { return done_; })) return;
      held_ = true;
      while (!done_) {
        for (const QByteArray& pipe : pipes_) {
          // Succeeds only while a reader waits in its open; that open then goes on.
          const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (writer >= 0) ::close(writer);
        }
        ended_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
      }
    });
  }
  ~PipeWatch() { End(); }
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;

  // Ends the watch; whether the work had to be let go from a pipe.
  bool End() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    return held_;
  }

 private:
  QList<QByteArray> pipes_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool held_ = false;
  std::thread watcher_;
};
