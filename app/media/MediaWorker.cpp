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
  // Runs on the receiver's thread, where the owner stops pieces: a piece stopped after
  // its result was posted is dropped there.
  QMetaObject::invokeMethod(
      shared->receiver,
      [shared, number, deliver = std::move(deliver)] {
        if (shared->piece != number) return;
        shared->owner->delivered();
        deliver();
      },
      Qt::QueuedConnection);
}

void MediaWorker::delivered() {
  if (thread_.joinable()) thread_.join();  // it ended with the post
  busy_ = false;
}

void MediaWorker::stop() {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->piece;  // no piece before this is listened to
    shared_->cancelled = true;
  }
  if (thread_.joinable()) thread_.join();
  shared_->cancelled = false;
  busy_ = false;
}
