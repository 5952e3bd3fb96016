#include "media/MediaWorker.h"

#include <QMetaObject>

namespace {

MediaWorker::TestHook& InstalledHook() {
  static MediaWorker::TestHook hook;
  return hook;
}

}  // namespace

void MediaWorker::SetHookForTests(TestHook hook) {
  InstalledHook() = std::move(hook);
}

MediaWorker::TestHook MediaWorker::HookForTests() { return InstalledHook(); }

MediaWorker::MediaWorker(QObject* receiver) : shared_(std::make_shared<Shared>()) {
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

void MediaWorker::stop() {
  std::function<void()> dropped;  // a result on its way goes here, with what it made
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->piece;  // no piece before this is listened to
    shared_->cancelled = true;
    dropped = std::move(shared_->delivery);
    shared_->delivery = nullptr;
  }
  // A piece looks at its stop flag between its steps: the wait is for one step at most.
  if (thread_.joinable()) thread_.join();
  shared_->cancelled = false;
  busy_ = false;
}
