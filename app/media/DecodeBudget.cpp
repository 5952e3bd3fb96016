/*
 * Hands out movable shares of a fixed byte budget and blocks a taker until its share fits.
 */
#include "media/DecodeBudget.h"

#include <algorithm>
#include <chrono>
#include <utility>

DecodeBudget::Share::Share(Share&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Share& DecodeBudget::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void DecodeBudget::Share::release() {
  // Both fields are cleared as the bytes go back, so a second release does nothing.
  if (budget_) std::exchange(budget_, nullptr)->giveBack(std::exchange(bytes_, 0));
}

DecodeBudget::Share DecodeBudget::take(qint64 bytes, const std::atomic<bool>* cancelled) {
  // With a budget of 100, a request for 500 becomes 100 and waits until nothing is held.
  bytes = std::clamp<qint64>(bytes, 0, bytes_);
  std::unique_lock lock(mutex_);
  const auto fits = [&] { return held_ + bytes <= bytes_; };
  // A stop raises its flag without a word to this thread: the flag is looked at again
  // every few milliseconds while the decode waits.
  while (!fits()) {
    if (cancelled && *cancelled) return {};
    changed_.wait_for(lock, std::chrono::milliseconds(10));
  }
  // Checked again because the flag may have risen during the last wait, or before a request that
  // fits at once.
  if (cancelled && *cancelled) return {};
  held_ += bytes;
  return Share(this, bytes);
}

qint64 DecodeBudget::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void DecodeBudget::giveBack(qint64 bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  changed_.notify_all();
}
