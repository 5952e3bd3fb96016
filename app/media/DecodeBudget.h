// The memory the pictures decoded at once may take together, in the whole program: a
// decode takes its share before it reads and holds it until its pixels are gone. A
// render the user moved on from may still run until its next step (nobody waits for it
// to end), and its share counts until it does.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>

class DecodeBudget {
 public:
  explicit DecodeBudget(qint64 bytes) : bytes_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  // A share of the budget, given back when the object goes.
  class Share {
   public:
    Share() = default;
    ~Share() { release(); }
    Share(Share&& other) noexcept;
    Share& operator=(Share&& other) noexcept;
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    bool taken() const { return budget_ != nullptr; }
    void release();

   private:
    friend class DecodeBudget;
    Share(DecodeBudget* budget, qint64 bytes) : budget_(budget), bytes_(bytes) {}
    DecodeBudget* budget_ = nullptr;
    qint64 bytes_ = 0;
  };

  // A share of `bytes` (the whole budget at most: a decode alone always gets it): waits
  // while the shares held leave too little, and gives up (a share not taken) once
  // `cancelled` (when given) is raised.
  Share take(qint64 bytes, const std::atomic<bool>* cancelled);
  // What the shares held now take together.
  qint64 held() const;

 private:
  void giveBack(qint64 bytes);

  const qint64 bytes_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  qint64 held_ = 0;
};
