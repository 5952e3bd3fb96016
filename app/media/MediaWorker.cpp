#include "media/MediaWorker.h"

#include <QMetaObject>

#include <utility>
#include <vector>

namespace {

MediaWorker::TestHook& InstalledHook() {
  static MediaWorker::TestHook hook;
  return hook;
}

// The threads of abandoned pieces. A piece's thread lets go of what it shares with its
// owner as it ends: once that is gone, joining it takes no time.
struct Abandoned {
  std::thread thread;
  std::weak_ptr<void> shared;
};

std::mutex& AbandonedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Pieces still abandoned when the program ends are waited for: they were all stopped.
struct AbandonedList {
  std::vector<Abandoned> pieces;
  ~AbandonedList() {
    for (Abandoned& piece : pieces) piece.thread.join();
  }
};

std::vector<Abandoned>& AbandonedPieces() {
  static AbandonedList list;
  return list.pieces;
}

}  // namespace

void MediaWorker::SetHookForTests(TestHook hook) {
  InstalledHook() = std::move(hook);
}

MediaWorker::TestHook MediaWorker::HookForTests() { return InstalledHook(); }

MediaWorker::MediaWorker(QObject* receiver) : receiver_(receiver), shared_(std::make_shared<Shared>()) {
  shared_->receiver = receiver;
  shared_->owner = this;
}

MediaWorker::~MediaWorker() {
  stop();
  std::lock_guard lock(shared_->mutex);
  shared_->receiver = nullptr;
}

void MediaWorker::Post(const std::shared_ptr<Shared>& shared, uint64_t number, std::function<void()> deliver) {
  // The result waits in `shared` until the receiver's thread takes it, where the owner
  // stops pieces: a stop before then drops it at once.
  shared->delivery = std::move(deliver);
  QMetaObject::invokeMethod(
      shared->receiver,
      [shared, number] {
        std::function<void()> deliver;
        {
          std::lock_guard lock(shared->mutex);
          if (shared->piece != number || !shared->delivery) return;
          deliver = std::move(shared->delivery);
          shared->delivery = nullptr;
        }
        shared->owner->delivered();
        deliver();
      },
      Qt::QueuedConnection);
}

bool MediaWorker::resultWaiting() const {
  std::lock_guard lock(shared_->mutex);
  return bool(shared_->delivery);
}

void MediaWorker::delivered() {
  if (thread_.joinable()) thread_.join();  // it ended with the post
  busy_ = false;
}

void MediaWorker::RunPieces(std::shared_ptr<Shared> shared, Queued queued) {
  for (;;) {
    if (queued.hook) {
      std::unique_lock lock(shared->mutex);
      const QObject* receiver = shared->receiver;
      lock.unlock();
      queued.hook(receiver, shared->cancelled);
    }
    queued.piece(shared, queued.number);
    queued = Queued{};  // what the piece held goes before the next begins
    std::lock_guard lock(shared->mutex);
    if (!shared->next.piece) {
      shared->running = false;
      return;
    }
    queued = std::exchange(shared->next, Queued{});
    shared->cancelled = false;
  }
}

void MediaWorker::queueNewest(Piece piece) {
  std::function<void()> dropped;  // a result on its way, of a piece moved on from
  Queued replaced;                // a piece asked for before, not begun
  std::unique_lock lock(shared_->mutex);
  Queued queued{std::move(piece), HookForTests(), ++shared_->piece};
  dropped = std::exchange(shared_->delivery, nullptr);
  busy_ = true;
  if (shared_->running) {
    shared_->cancelled = true;
    replaced = std::exchange(shared_->next, std::move(queued));
    lock.unlock();
    return;
  }
  shared_->running = true;
  shared_->cancelled = false;
  lock.unlock();
  if (thread_.joinable()) thread_.join();  // it has ended: letting go of `running` was its last step
  thread_ = std::thread(RunPieces, shared_, std::move(queued));
}

void MediaWorker::cancel() {
  std::function<void()> dropped;
  Queued replaced;
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->piece;  // no piece before this is listened to
    if (shared_->running) shared_->cancelled = true;
    dropped = std::exchange(shared_->delivery, nullptr);
    replaced = std::exchange(shared_->next, Queued{});
  }
  busy_ = false;
}

void MediaWorker::stop() {
  std::function<void()> dropped;  // a result on its way goes here, with what it made
  Queued replaced;
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->piece;  // no piece before this is listened to
    shared_->cancelled = true;
    dropped = std::exchange(shared_->delivery, nullptr);
    replaced = std::exchange(shared_->next, Queued{});
  }
  // A piece looks at its stop flag between its steps: the wait is for one step at most.
  if (thread_.joinable()) thread_.join();
  shared_->cancelled = false;
  busy_ = false;
}

void MediaWorker::abandon() {
  const std::shared_ptr<Shared> left = std::exchange(shared_, std::make_shared<Shared>());
  shared_->receiver = receiver_;
  shared_->owner = this;
  Queued replaced;
  {
    std::lock_guard lock(left->mutex);
    ++left->piece;           // a result already posted is dropped where it arrives
    left->receiver = nullptr;  // one still to come finds nobody
    left->cancelled = true;
    replaced = std::exchange(left->next, Queued{});  // the thread ends with the piece it runs
  }
  busy_ = false;
  if (!thread_.joinable()) return;
  std::vector<Abandoned> ended;
  {
    std::lock_guard lock(AbandonedMutex());
    std::vector<Abandoned>& pieces = AbandonedPieces();
    for (auto it = pieces.begin(); it != pieces.end();) {
      if (it->shared.expired()) {
        ended.push_back(std::move(*it));
        it = pieces.erase(it);
      } else {
        ++it;
      }
    }
    pieces.push_back({std::move(thread_), std::weak_ptr<void>(left)});
  }
  for (Abandoned& piece : ended) piece.thread.join();
}

void MediaWorker::JoinAbandoned() {
  std::vector<Abandoned> pieces;
  {
    std::lock_guard lock(AbandonedMutex());
    pieces.swap(AbandonedPieces());
  }
  for (Abandoned& piece : pieces) piece.thread.join();
}
