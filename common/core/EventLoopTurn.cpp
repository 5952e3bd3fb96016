#include "core/EventLoopTurn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

// Touched only on the main thread.
uint64_t g_turn = 1;
// The dispatcher whose turns are counted; a new one (after the old was destroyed) is
// connected again.
QPointer<QAbstractEventDispatcher> g_counted;

}  // namespace

uint64_t CurrentEventLoopTurn() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread() || QThread::currentThread()->loopLevel() == 0) return 0;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return 0;
  if (dispatcher != g_counted) {
    // A turn ends when the loop is about to wait and when it wakes; counting both also
    // covers a loop that runs its events without waiting.
    const auto next = [] { ++g_turn; };
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, next);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, next);
    g_counted = dispatcher;
    ++g_turn;
  }
  return g_turn;
}
