#include "ui/lists/RowFollower.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <utility>

RowFollower::RowFollower(QAbstractItemView* view, std::function<void()> answer)
    : QObject(view), answer_(std::move(answer)) {
  // Both signals: a row taken away moves the current row without a selection, and a
  // Ctrl+click takes the selection off the current row.
  QItemSelectionModel* selection = view->selectionModel();
  connect(selection, &QItemSelectionModel::currentChanged, this, &RowFollower::changed);
  connect(selection, &QItemSelectionModel::selectionChanged, this, &RowFollower::changed);
  view->installEventFilter(this);
}

void RowFollower::settle() { waiting_ = false; }

void RowFollower::flush() {
  if (!waiting_) return;
  waiting_ = false;
  answer_();
}

bool RowFollower::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // Seen before the view moves its row for the repeat.
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) keyHeld_ = true;
      break;
    case QEvent::KeyRelease:
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
      [[fallthrough]];
    case QEvent::FocusOut:
      // The key was let go, or its release goes elsewhere.
      if (std::exchange(keyHeld_, false) && waiting_) post();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

void RowFollower::changed() {
  waiting_ = true;
  if (!keyHeld_) post();
}

void RowFollower::post() {
  if (posted_) return;
  posted_ = true;
  QMetaObject::invokeMethod(this, &RowFollower::answerPosted, Qt::QueuedConnection);
}

void RowFollower::answerPosted() {
  posted_ = false;
  if (keyHeld_) return;
  flush();
}
