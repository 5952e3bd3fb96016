// Holds the decode of a picture file in the middle of its file: at the `atBlock`-th block
// the decoder takes for the picture's pixels, the reading thread waits until the read's
// stop flag is raised or the test lets it go, so that a test can act while the picture is
// half read. Counts the blocks of pixels the decoder asks for once its stop flag is raised.
#pragma once

#include "media/PictureLibrary.h"
#include "support/TestEnv.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class HeldRead {
 public:
  explicit HeldRead(int atBlock) : atBlock_(atBlock) {
    SetPictureReadHookForTests([this](const std::atomic<bool>* cancelled, PictureRead read) {
      if (read == PictureRead::Pixels) block(cancelled);
    });
  }
  ~HeldRead() {
    open();
    SetPictureReadHookForTests(nullptr);
  }
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;

  bool holding() const { return holding_; }
  // The blocks asked for by reads whose stop flag was raised.
  int blocksAfterStop() const { return afterStop_; }
  // Lets the read held (and every later one) go.
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  void block(const std::atomic<bool>* cancelled) {
    const auto stopped = [cancelled] { return cancelled && *cancelled; };
    std::unique_lock lock(mutex_);
    if (stopped()) {
      ++afterStop_;
      return;
    }
    if (++blocks_ != atBlock_) return;
    holding_ = true;
    // A stop raises its flag without a word to this thread: the flag is looked at again
    // every few milliseconds. A read never stopped goes on once the wait for state ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStateWaitMs);
    while (!open_ && !stopped() && std::chrono::steady_clock::now() < until)
      changed_.wait_for(lock, std::chrono::milliseconds(5));
    holding_ = false;
  }

  const int atBlock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> holding_{false};
  std::atomic<int> afterStop_{0};
  int blocks_ = 0;
  bool open_ = false;
};
