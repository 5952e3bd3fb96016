// The media dialogs' file work on a thread of its own, one piece at a time, so that the
// window keeps painting while a large picture is read, rendered or copied. The work
// never touches a widget: its result is handed to the window's thread by a posted call,
// or dropped once the owner has stopped listening.
//
// One rule for every piece, whatever the window that started it does (closed, its farm
// switched, the program ended): a stop raises the piece's flag, which the piece looks at
// between its steps, so that it ends at its next step; stop() returns once it has ended,
// and by then its result, made or on its way, is destroyed. A piece's result owns what
// the piece wrote, and undoes it when destroyed unless the window took it: the files and
// rows are left as before the piece or as after the window took its result. The thread is
// joined before the next piece starts and at the latest with the object. A piece that
// leaves nothing behind but its result (a render) may be abandoned instead: it goes on
// alone until its next step, nobody waits for it, and its result is dropped. Renders that
// replace each other (the picture of each item the user moves to) run one at a time on
// the worker's thread: the one moved on from is asked to stop, not waited for, and of
// those asked for meanwhile only the newest runs after it.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class MediaWorker {
 public:
  // Results are handed to `receiver`'s thread while it lives (the object's owner).
  explicit MediaWorker(QObject* receiver);
  ~MediaWorker();
  MediaWorker(const MediaWorker&) = delete;
  MediaWorker& operator=(const MediaWorker&) = delete;

  // Whether a piece runs, or its result is on its way.
  bool busy() const { return busy_; }
  // Whether a piece's result waits to be taken on the receiver's thread.
  bool resultWaiting() const;

  // Runs `work(cancelled)` on the worker's thread and then `done(result)` on the
  // receiver's, unless the piece is stopped first. A piece still running is stopped.
  template <class Result>
  void start(std::function<std::shared_ptr<Result>(const std::atomic<bool>& cancelled)> work,
             std::function<void(std::shared_ptr<Result>)> done) {
    stop();
    uint64_t number = 0;
    {
      std::lock_guard lock(shared_->mutex);
      number = ++shared_->piece;
      shared_->running = true;
    }
    busy_ = true;
    thread_ = std::thread(RunPieces, shared_,
                          Queued{MakePiece<Result>(std::move(work), std::move(done)), HookForTests(), number});
  }
  // Runs `work` as start() does, without waiting for the piece that runs: that one is
  // asked to stop and its result dropped, and this one runs on the same thread once it
  // has ended. Pieces asked for meanwhile replace each other, so only the newest runs:
  // the worker never runs more than one piece at a time, nor one it moved on from past
  // that piece's next step. Only for work that changes nothing but its result (a render).
  template <class Result>
  void startNewest(std::function<std::shared_ptr<Result>(const std::atomic<bool>& cancelled)> work,
                   std::function<void(std::shared_ptr<Result>)> done) {
    queueNewest(MakePiece<Result>(std::move(work), std::move(done)));
  }
  // Asks the piece that runs to stop and drops its result, and a piece asked for that
  // has not begun, without waiting: the piece ends at its next step on the worker's
  // thread, before any piece started after it.
  void cancel();
  // Stops the piece that runs: it ends at its next step and its result is dropped,
  // destroyed before this returns (here, or where it was made).
  void stop();
  // Drops the piece that runs without waiting for it: its stop flag is raised, it ends
  // alone at its next step and its result is dropped there. Only for work that changes
  // nothing but the result it makes: a copy or a write is stopped, never abandoned.
  void abandon();
  // Waits until every abandoned piece has ended (before the libraries they use go, at
  // the program's end and in tests).
  static void JoinAbandoned();

  // For tests: `hook` runs on the worker's thread before each piece with the receiver of
  // its result and its stop flag (null: none), so that a test can hold a piece while it
  // looks at the window.
  using TestHook = std::function<void(const QObject* receiver, const std::atomic<bool>& cancelled)>;
  static void SetHookForTests(TestHook hook);

 private:
  struct Shared;
  // One piece's work, its result posted to the receiver as the piece `number` while the
  // receiver still listens to that piece.
  using Piece = std::function<void(const std::shared_ptr<Shared>& shared, uint64_t number)>;
  struct Queued {
    Piece piece;
    TestHook hook;
    uint64_t number = 0;
  };
  // What the owner shares with the thread; it outlives whichever of them ends last.
  struct Shared {
    std::mutex mutex;
    QObject* receiver = nullptr;  // null once the owner stopped listening
    uint64_t piece = 0;           // the piece listened to
    std::atomic<bool> cancelled{false};
    MediaWorker* owner = nullptr;
    std::function<void()> delivery;  // the result posted and not yet taken
    bool running = false;            // the thread runs pieces
    Queued next;                     // the piece the thread runs once the one running ends

    bool listening(uint64_t number) const { return receiver && piece == number; }
  };

  template <class Result>
  static Piece MakePiece(std::function<std::shared_ptr<Result>(const std::atomic<bool>& cancelled)> work,
                         std::function<void(std::shared_ptr<Result>)> done) {
    return [work = std::move(work), done = std::move(done)](const std::shared_ptr<Shared>& shared,
                                                             uint64_t number) mutable {
      std::shared_ptr<Result> result = work(shared->cancelled);
      work = nullptr;  // what it held goes with the result
      std::unique_lock lock(shared->mutex);
      if (!shared->listening(number)) {
        lock.unlock();
        result.reset();  // dropped: it goes here and now
        return;
      }
      Post(shared, number, [result = std::move(result), done] { done(result); });
    };
  }
  // The thread's body: the piece it was started with, then each piece queued meanwhile.
  static void RunPieces(std::shared_ptr<Shared> shared, Queued queued);
  void queueNewest(Piece piece);
  // Hands a result to the receiver's thread; called with the mutex held.
  static void Post(const std::shared_ptr<Shared>& shared, uint64_t piece, std::function<void()> deliver);

  void delivered();
  static TestHook HookForTests();

  QObject* receiver_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool busy_ = false;
};
