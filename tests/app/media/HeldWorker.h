// Holds each piece of the media workers whose results go to a widget of one class before
// the piece runs, until the test lets it go or the piece is stopped, so that a test can
// look at the window while the work is under way.
#pragma once

#include "media/MediaWorker.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class HeldWorker {
 public:
  explicit HeldWorker(const char* receiverClass) : receiverClass_(receiverClass) {
    MediaWorker::SetHookForTests([this](const QObject* receiver, const std::atomic<bool>& cancelled) {
      if (receiver && receiver->inherits(receiverClass_.constData())) hold(cancelled);
    });
  }
  ~HeldWorker() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
    MediaWorker::SetHookForTests(nullptr);
  }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  bool holding() const { return holding_; }
  // The pieces held so far, the one held now included.
  int pieces() const { return pieces_; }
  // Whether the `n`th piece is held now.
  bool holdingPiece(int n) const { return holding_ && pieces_ == n; }
  // Lets the piece held (or the next one) go.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  void hold(const std::atomic<bool>& cancelled) {
    std::unique_lock lock(mutex_);
    ++pieces_;
    holding_ = true;
    // A stop raises its flag without a word to this thread: the flag is looked at again
    // every few milliseconds.
    while (!released_ && !open_ && !cancelled) changed_.wait_for(lock, std::chrono::milliseconds(5));
    released_ = false;
    holding_ = false;
  }

  const QByteArray receiverClass_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> holding_{false};
  std::atomic<int> pieces_{0};
  bool released_ = false;
  bool open_ = false;
};
