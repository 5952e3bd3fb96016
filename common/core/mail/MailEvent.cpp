/*
 * Two flags under one mutex, with a condition variable, form a process-wide auto-reset event whose
 * waiters sleep until it is signalled or closed.
 */
#include "core/mail/MailEvent.h"

#include <condition_variable>
#include <mutex>

namespace {

struct MailEvent {
  std::mutex mutex;
  std::condition_variable wake;
  bool exists = false;
  bool signalled = false;
};

MailEvent& Event() {
  static MailEvent event;
  return event;
}

}  // namespace

void CreateMailEvent() {
  MailEvent& event = Event();
  std::lock_guard lock(event.mutex);
  event.exists = true;
  event.signalled = true;
  MailTransferAbort() = false;
}

void CloseMailEvent() {
  MailEvent& event = Event();
  {
    std::lock_guard lock(event.mutex);
    event.exists = false;
    event.signalled = false;
  }
  // All waiters must wake here, since SignalMailEvent wakes none once the event is gone.
  event.wake.notify_all();
}

bool SignalMailEvent() {
  MailEvent& event = Event();
  {
    std::lock_guard lock(event.mutex);
    if (!event.exists) return false;
    // Signals do not add up: two before a wait let one wait through.
    event.signalled = true;
  }
  event.wake.notify_one();
  return true;
}

bool WaitMailEvent() {
  MailEvent& event = Event();
  std::unique_lock lock(event.mutex);
  // The condition is tested before sleeping, so an earlier signal is not missed.
  event.wake.wait(lock, [&] { return event.signalled || !event.exists; });
  if (!event.exists) return false;
  event.signalled = false;
  return true;
}

std::atomic<bool>& MailTransferAbort() {
  static std::atomic<bool> abort{false};
  return abort;
}
