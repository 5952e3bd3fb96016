// Holds each piece of the media workers whose results go to a widget of one class before
// the piece runs, until the test lets it go or the piece is stopped, so that a test can
// look at the window while the work is under way. A hold deaf to stops stands for a step
// that never looks at its stop flag (a picture's read): only the test lets it go.
#pragma once

#include "media/MediaWorker.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class HeldWorker {
 public:
  enum class Stops { Heard, Ignored };
  explicit HeldWorker(const char* receiverClass, Stops stops = Stops::Heard)
      : receiverClass_(receiverClass), stops_(stops) {
    MediaWorker::SetHookForTests([this](const QObject* receiver, const std::atomic<bool>& cancelled) {
      ++begun_;
      if (receiver && receiver->inherits(receiverClass_.constData())) hold(cancelled);
    });
  }
  ~HeldWorker() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
    // A piece abandoned in the hold still runs this object's code.
    MediaWorker::JoinAbandoned();
    MediaWorker::SetHookForTests(nullptr);
  }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  bool holding() const { return holding_ > 0; }
  // The pieces held so far, the one held now included.
  int pieces() const { return pieces_; }
  // Whether the `n`th piece is held now.
  bool holdingPiece(int n) const { return holding_ > 0 && pieces_ == n; }
  // The pieces of every media worker begun so far, those whose window had stopped
  // listening included (they are not held).
  int begun() const { return begun_; }
  // The pieces that have left the hold so far.
  int left() const { return left_; }
  // Whether the piece held now was asked to stop.
  bool stopAsked() const {
    std::lock_guard lock(mutex_);
    return held_ && *held_;
  }
  // Lets the piece held (or the next one) go.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // Lets every piece go, the ones held now and all that come.
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  void hold(const std::atomic<bool>& cancelled) {
    std::unique_lock lock(mutex_);
    ++pieces_;
    ++holding_;
    held_ = &cancelled;
    const bool hears = stops_ == Stops::Heard;
    // A stop raises its flag without a word to this thread: the flag is looked at again
    // every few milliseconds.
    while (!released_ && !open_ && !(hears && cancelled)) changed_.wait_for(lock, std::chrono::milliseconds(5));
    released_ = false;
    held_ = nullptr;
    --holding_;
    ++left_;
  }

  const QByteArray receiverClass_;
  const Stops stops_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const std::atomic<bool>* held_ = nullptr;  // the stop flag of the piece held
  std::atomic<int> holding_{0};
  std::atomic<int> pieces_{0};
  std::atomic<int> begun_{0};
  std::atomic<int> left_{0};
  bool released_ = false;
  bool open_ = false;
};

// Lets a hold deaf to stops go should the window thread not come back from what it was
// asked: a window that waits for the render it moved on from would otherwise wait for
// ever, and the test would never tell it.
class Unjam {
 public:
  explicit Unjam(HeldWorker& held)
      : thread_([this, &held] {
          std::unique_lock lock(mutex_);
          if (!changed_.wait_for(lock, std::chrono::milliseconds(kStateWaitMs), [this] { return answered_; }))
            held.open();
        }) {}
  ~Unjam() {
    {
      std::lock_guard lock(mutex_);
      answered_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Unjam(const Unjam&) = delete;
  Unjam& operator=(const Unjam&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool answered_ = false;
  std::thread thread_;
};
